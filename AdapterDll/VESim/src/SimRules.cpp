#include <VESim/SimRules.h>

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Common/LogMacros.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace QV {
namespace AdapterDll {
namespace VESim {

using QV::Base::Adapter::splitString;

namespace {

// A rule's status as the simulator knows it: a whole decimal number among the outcomes.
bool isOutcome(const std::string& text)
{
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int status = std::atoi(text.c_str());
    return status == 2 || status == 4 || status == 6 || status == 7 || status == 8 || status == 10;
}

} // namespace

int SimRules::parse(const std::string& text, std::string* error)
{
    m_rules.clear();
    std::vector<std::string> rules;
    splitString(text, ",", rules);
    for (const std::string& rule : rules) {
        std::vector<std::string> parts;
        if (splitString(rule, ":", parts) != 2) {
            QV_LOG_INFO("", "parse rule error,%s", rule.c_str());
            if (error && error->empty())
                *error = "rule \"" + rule + "\" is not status:pattern|pattern (e.g. 6:600*|000001)";
            continue;
        }
        std::vector<std::string> patterns;
        splitString(parts[1], "|", patterns);
        if (error && error->empty() && !isOutcome(parts[0]))
            *error = "rule \"" + rule + "\" has the status \"" + parts[0] + "\"; one of 2, 4, 6, 7, 8, 10 is expected";
        if (error && error->empty() && patterns.empty()) *error = "rule \"" + rule + "\" has no instrument pattern";
        m_rules[std::atoi(parts[0].c_str())] = patterns;
    }
    return static_cast<int>(m_rules.size());
}

int SimRules::match(const std::string& id) const
{
    for (const auto& rule : m_rules) {
        for (const std::string& pattern : rule.second) {
            const std::string::size_type star = pattern.find('*');
            const bool hit = star == std::string::npos ? id == pattern : id.compare(0, star, pattern, 0, star) == 0 &&
                                                                             id.size() >= star;
            if (hit) return rule.first;
        }
    }
    QV_LOG_INFO("", "match rule failed");
    return 0;
}

int loadNumberFile(const std::string& path, std::map<std::string, double>& table, std::string& error)
{
    table.clear();
    std::ifstream in(path);
    if (!in) return 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        if (splitString(line, ",", fields) != 2) continue;
        const char* begin = fields[1].c_str();
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(begin, &end);
        if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
            error = path + ": not a number in line \"" + line + "\"";
            table.clear();
            return -1;
        }
        table[fields[0]] = value;
    }
    return 0;
}

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
