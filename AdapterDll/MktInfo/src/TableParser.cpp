#include "TableParser.h"

#include <QV/Base/Common/LogMacros.h>

#include <boost/lexical_cast.hpp>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
std::string trimSpaces(const std::string& text)
{
    const auto b = text.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    const auto e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}
} // namespace

void TableParser::reset()
{
    m_rows.clear();
    m_current = 0;
    m_columns.clear();
    m_values.clear();
}

ApiResult TableParser::parse(const std::string& text)
{
    reset();
    std::size_t at = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", at)) {
        m_rows.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    if (at < text.size()) m_rows.push_back(text.substr(at));
    while (!m_rows.empty() && m_rows.back().empty()) m_rows.pop_back();
    if (m_rows.empty()) {
        reset();
        return {-1, "all rows in content are empty."};
    }
    const std::string& head = m_rows[0];
    std::size_t start = 0;
    int position = 0;
    for (;;) {
        const std::size_t bar = head.find('|', start);
        const std::string name = trimSpaces(head.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        m_columns.emplace(name, position++); // a repeated name keeps its first position
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return nextRow();
}

bool TableParser::isEnd() const { return m_rows.empty() || m_current + 1 >= m_rows.size(); }

ApiResult TableParser::nextRow()
{
    if (isEnd()) return {-1, "has come to an end."};
    m_values.clear();
    const std::string& row = m_rows[m_current + 1];
    std::size_t i = 0;
    while (i < row.size()) {
        while (i < row.size() && row[i] == '|') ++i;
        if (i >= row.size()) break;
        const std::size_t end = row.find('|', i);
        m_values.push_back(trimSpaces(row.substr(i, end == std::string::npos ? std::string::npos : end - i)));
        i = end == std::string::npos ? row.size() : end;
    }
    if (m_values.size() != m_columns.size()) {
        m_values.clear();
        return {-1, "data_row_field_count not equal field_name_count"};
    }
    ++m_current;
    return {};
}

const std::string* TableParser::field(const std::string& name) const
{
    const auto it = m_columns.find(name);
    // A repeated head name can put a position past the fields of a row: read as missing.
    if (it == m_columns.end() || it->second < 0 || static_cast<std::size_t>(it->second) >= m_values.size()) return nullptr;
    const std::string& value = m_values[static_cast<std::size_t>(it->second)];
    return value.empty() ? nullptr : &value;
}

template <>
std::string TableParser::getFieldValueEx(const std::string& name, const std::string& defaultValue, bool& usedDefault) const
{
    const std::string* v = field(name);
    usedDefault = v == nullptr;
    return v ? *v : defaultValue;
}

template <>
int TableParser::getFieldValueEx(const std::string& name, const int&, bool& usedDefault) const
{
    const std::string* v = field(name);
    usedDefault = true;
    if (!v) return 0;
    try {
        const int n = boost::lexical_cast<int>(*v);
        usedDefault = false;
        return n;
    } catch (const boost::bad_lexical_cast&) {
        QV_LOG_WARN("", "market info lexical_cast exception, key:%s, value:%s", name.c_str(), v->c_str());
        return 0;
    }
}

template <>
double TableParser::getFieldValueEx(const std::string& name, const double& defaultValue, bool& usedDefault) const
{
    const std::string* v = field(name);
    usedDefault = true;
    if (!v) return defaultValue;
    try {
        const double n = boost::lexical_cast<double>(*v);
        usedDefault = false;
        return n;
    } catch (const boost::bad_lexical_cast&) {
        QV_LOG_WARN("", "market info lexical_cast exception, key:%s, value:%s", name.c_str(), v->c_str());
        return defaultValue;
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
