#include "ScenarioReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace CQGStandIn {

namespace {

constexpr std::size_t kMaxLine = 1024;
constexpr std::size_t kMaxAccounts = 1000;
constexpr std::size_t kMaxPositions = 10000;
constexpr std::size_t kMaxSummaries = 16;

bool toInt(const std::string& word, int& value)
{
    if (word.empty() || word.size() > 11) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
}

bool toDouble(const std::string& word, double& value)
{
    if (word.empty() || word.size() > 64) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

} // namespace

bool readScenario(const std::string& text, Scenario& scenario, std::string& why)
{
    scenario = Scenario();
    std::size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (line.size() > kMaxLine) {
            why = at + "longer than " + std::to_string(kMaxLine) + " characters";
            return false;
        }
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        if (w[0] == "account") {
            ScenarioAccount account;
            if (w.size() < 3 || (w.size() - 3) % 3 != 0 || !toInt(w[1], account.id)) {
                why = at + "account <id> <name> [<currency> <balance> <previous>]...";
                return false;
            }
            account.name = w[2];
            for (std::size_t i = 3; i + 2 < w.size(); i += 3) {
                Summary s;
                s.currency = w[i];
                if (!toDouble(w[i + 1], s.balance) || !toDouble(w[i + 2], s.previous) ||
                    account.summaries.size() >= kMaxSummaries) {
                    why = at + "a balance is no number, or too many currencies";
                    return false;
                }
                account.summaries.push_back(s);
            }
            if (scenario.accounts.size() >= kMaxAccounts) {
                why = at + "too many accounts";
                return false;
            }
            scenario.accounts.push_back(account);
        } else if (w[0] == "position") {
            int account = 0;
            Position p;
            if ((w.size() != 6 && w.size() != 8) || !toInt(w[1], account) || !toInt(w[3], p.side) ||
                (p.side != 1 && p.side != 2) || !toInt(w[4], p.quantity) || !toDouble(w[5], p.averagePrice) ||
                (w.size() == 8 && (!toDouble(w[6], p.ote) || !toDouble(w[7], p.upl)))) {
                why = at + "position <account id> <full name> <side 1|2> <quantity> <average price> [<ote> <upl>]";
                return false;
            }
            p.fullName = w[2];
            if (scenario.positions.size() >= kMaxPositions) {
                why = at + "too many positions";
                return false;
            }
            scenario.positions.emplace_back(account, p);
        } else if (w[0] == "autofill" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
            scenario.autoFill = w[1] == "on";
        } else {
            why = at + "unknown statement \"" + w[0] + "\"";
            return false;
        }
        if (end == text.size()) break;
    }
    return true;
}

} // namespace CQGStandIn
