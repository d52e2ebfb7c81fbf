#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// One value bound to a statement parameter. Statements carry only table and column names;
// every value travels as one of these.
struct VozudSqlValue {
    enum class Kind { Narrow, Wide, Integer };
    Kind kind = Kind::Narrow;
    std::string text;   // Narrow: as it is; Wide: UTF-8, bound as UTF-16
    int64_t number = 0; // Integer

    static VozudSqlValue narrow(std::string t) { return {Kind::Narrow, std::move(t), 0}; }
    static VozudSqlValue wide(std::string utf8) { return {Kind::Wide, std::move(utf8), 0}; }
    static VozudSqlValue integer(int64_t n) { return {Kind::Integer, std::string(), n}; }
};
using VozudSqlValues = std::vector<VozudSqlValue>;

// The back-office database through the ODBC driver manager: one connection and its
// statements. Each operation of the settlement adapter uses an object of its own, so
// no handle is shared between threads. Values read back are copied within their length
// indicators; driver diagnostics are kept with their real length, never logged with
// the values bound.
class VozudOdbc {
public:
    VozudOdbc() = default;
    ~VozudOdbc();
    VozudOdbc(const VozudOdbc&) = delete;
    VozudOdbc& operator=(const VozudOdbc&) = delete;

    // 0 when connected to the data source, -1 otherwise (handles freed, lastError set).
    int connectSQL(const std::string& dsn, const std::string& user, const std::string& password);
    void disconnectSQL();
    bool connected() const { return m_hdbc != nullptr; }

    // Several writes as one: autocommit off until commit or rollback.
    bool begin();
    bool commit();
    void rollback();

    // One insert with a wide (UTF-16) statement text: 0, or -1 on failure.
    int ExecInserst(const std::string& sql, const VozudSqlValues& values);
    // The number of rows a query yields, -1 on failure (a fetch failing before the end
    // of the rows is a failure).
    int ExecQryCount(const std::string& sql, const VozudSqlValues& values);
    // The first row of a query as narrow texts, each cut to its size - 1 bytes (NULL or
    // empty: empty text): 1 with a row, 0 without, -1 on failure.
    int ExecQryRow(const std::string& sql, const VozudSqlValues& values, const std::vector<std::size_t>& sizes,
                   std::vector<std::string>& row);
    // The processing state: column 1 (processed, taken only when exactly one character),
    // 2 (error message) and, when present, 3 (status) of the last row; 0, or -1 on failure.
    int ExecQry(const std::string& sql, const VozudSqlValues& values, std::string& processed, std::string& errorMsg,
                std::string& status);

    const std::string& lastError() const { return m_lastError; }

    // UTF-8 to UTF-16 code units; invalid sequences are skipped.
    static std::u16string toUtf16(const std::string& utf8);

private:
    void* m_henv = nullptr;
    void* m_hdbc = nullptr;
    std::string m_lastError;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
