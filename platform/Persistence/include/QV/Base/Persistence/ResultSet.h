#pragma once

#include <QV/Base/Persistence/Export.h>

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace QV {
namespace Base {
namespace Persistence {

// The rows of one query, read forward once. Made only by SqlDB::query; owned by the caller.
// One thread at a time; it may outlive its SqlDB (the connection closes after its last cursor).
class QV_PERSISTENCE_API ResultSet {
public:
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // Moves to the next row; the first call moves to the first row.
    // 0: stands on a row; 1: no row left; -1: the statement failed (logged).
    // So `while (rs->step() == 0)` reads every row, and a true result means "done".
    int step();

    // Columns of the current row by 0-based position. NULL reads as 0, 0.0 or "";
    // an integer column read as text gives its decimal form, and so on (SQLite's conversions).
    int getInt(int column) const;
    long long getInt64(int column) const;
    double getDouble(int column) const;
    std::string getString(int column) const;
    bool isNull(int column) const;
    int columnCount() const;

private:
    friend class SqlDB;
    ResultSet(sqlite3* db, sqlite3_stmt* stmt, std::string sql);
    bool onColumn(int column) const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    std::string m_sql;
    bool m_done = false;
};

} // namespace Persistence
} // namespace Base
} // namespace QV
