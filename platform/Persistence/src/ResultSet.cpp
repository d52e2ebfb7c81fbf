#include <QV/Base/Persistence/ResultSet.h>

#include <QV/Base/Common/LogMacros.h>

#include <sqlite3.h>

namespace QV {
namespace Base {
namespace Persistence {

ResultSet::ResultSet(sqlite3* db, sqlite3_stmt* stmt, std::string sql)
    : m_db(db), m_stmt(stmt), m_sql(std::move(sql))
{
}

ResultSet::~ResultSet()
{
    sqlite3_finalize(m_stmt);
}

int ResultSet::step()
{
    if (m_done) return 1;
    sqlite3_mutex* lock = sqlite3_db_mutex(m_db);
    sqlite3_mutex_enter(lock);
    const int rc = sqlite3_step(m_stmt);
    int result = 0;
    if (rc == SQLITE_DONE) {
        m_done = true;
        result = 1;
    } else if (rc != SQLITE_ROW) {
        m_done = true;
        result = -1;
        QV_LOG_ERROR("QV", "sqlite query failed (%d: %s): %s", rc, sqlite3_errmsg(m_db), m_sql.c_str());
    }
    sqlite3_mutex_leave(lock);
    return result;
}

bool ResultSet::onColumn(int column) const
{
    // Not on a row, or no such column: the reads give their empty value.
    return column >= 0 && column < sqlite3_data_count(m_stmt);
}

int ResultSet::getInt(int column) const
{
    if (!onColumn(column)) return 0;
    return sqlite3_column_int(m_stmt, column);
}

long long ResultSet::getInt64(int column) const
{
    if (!onColumn(column)) return 0;
    return sqlite3_column_int64(m_stmt, column);
}

double ResultSet::getDouble(int column) const
{
    if (!onColumn(column)) return 0.0;
    return sqlite3_column_double(m_stmt, column);
}

std::string ResultSet::getString(int column) const
{
    if (!onColumn(column)) return std::string();
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, column));
}

bool ResultSet::isNull(int column) const
{
    if (!onColumn(column)) return true;
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int ResultSet::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

} // namespace Persistence
} // namespace Base
} // namespace QV
