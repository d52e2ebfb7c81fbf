#include <SarvikBLL/SqliteBase.h>

#include <QV/Base/Persistence/SqlDB.h>

using QV::Base::Persistence::SqlDB;

SqliteBase::SqliteBase() = default;

SqliteBase::~SqliteBase() = default;

void SqliteBase::initSqlLite(const std::string& url)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (url != m_url) m_db.reset();
        m_url = url;
        if (m_url.empty()) return;
        if (!m_db) m_db = std::shared_ptr<SqlDB>(SqlDB::open(m_url));
    }
    creatTable();
}

std::shared_ptr<SqlDB> SqliteBase::connection()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db && !m_url.empty()) m_db = std::shared_ptr<SqlDB>(SqlDB::open(m_url));
    return m_db;
}

bool SqliteBase::connect()
{
    return connection() != nullptr;
}

void SqliteBase::ensureTable(const char* table, const char* createStatement)
{
    const auto db = connection();
    if (!db) return;
    bool exists = false;
    if (auto rs = db->query("select name from sqlite_master where type = 'table' and name = ?", {table}))
        exists = rs->step() == 0;
    if (!exists) db->execute(createStatement);
}

int SqliteBase::exec(const char* statement, const Values& values)
{
    const auto db = connection();
    return db ? db->execute(statement, values) : -1;
}

bool SqliteBase::select(const char* statement, const Values& values, const std::function<void(Row&)>& row)
{
    const auto db = connection();
    if (!db) return false;
    auto rs = db->query(statement, values);
    if (!rs) return false;
    while (rs->step() == 0) row(*rs);
    return true;
}
