#pragma once

#include "ApiResult.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Reads a table text: rows separated by CR LF, a head row of column names separated by
// "|" (empty names count), data rows of fields separated by "|" (runs of separators count
// as one), spaces trimmed from both ends. Walk the data rows with nextRow and read fields
// by column name. One thread, one text.
class TableParser {
public:
    // Reads the table and stands on its first data row.
    ApiResult parse(const std::string& text);
    ApiResult nextRow();
    // True on the last row.
    bool isEnd() const;
    void reset();

    // The field of the current row, or the default (0 for int) when the column is missing,
    // the field empty or not convertible (logged); `usedDefault` tells which.
    template <class T>
    T getFieldValueEx(const std::string& name, const T& defaultValue, bool& usedDefault) const;
    template <class T>
    T getFieldValue(const std::string& name, const T& defaultValue) const
    {
        bool used = false;
        return getFieldValueEx(name, defaultValue, used);
    }

    std::size_t columnCount() const { return m_columns.size(); }

private:
    const std::string* field(const std::string& name) const;

    std::vector<std::string> m_rows; // head first
    std::size_t m_current = 0;
    std::map<std::string, int> m_columns;
    std::vector<std::string> m_values;
};

template <>
std::string TableParser::getFieldValueEx(const std::string& name, const std::string& defaultValue, bool& usedDefault) const;
template <>
int TableParser::getFieldValueEx(const std::string& name, const int& defaultValue, bool& usedDefault) const;
template <>
double TableParser::getFieldValueEx(const std::string& name, const double& defaultValue, bool& usedDefault) const;

} // namespace Adapter
} // namespace Base
} // namespace QV
