#pragma once

#include <SarvikBLL/Export.h>

#include <QV/Base/Persistence/SqlValue.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Persistence {
class ResultSet;
class SqlDB;
} // namespace Persistence
} // namespace Base
} // namespace QV

// Base of the local table classes: one object per table, holding the connection to the
// database its URL names ("sqlite://file:///<folder>/setting.db"). Every operation opens the
// connection on first use and answers its empty result while no URL is set. Values are always
// bound, never spliced into statements. Any thread; one object may be shared by threads.
class SARVIKBLL_API SqliteBase {
public:
    SqliteBase();
    virtual ~SqliteBase();
    SqliteBase(const SqliteBase&) = delete;
    SqliteBase& operator=(const SqliteBase&) = delete;

    // Sets the database and makes sure the table exists. Another URL than the one held
    // (another user's database) closes the old connection and opens the new one.
    void initSqlLite(const std::string& url);
    // Deletes every row of the table.
    virtual void clearTable() = 0;

    const std::string& url() const { return m_url; }

protected:
    using Row = QV::Base::Persistence::ResultSet;
    using Values = QV::Base::Persistence::SqlValues;

    // True when a connection is held or could be opened from the URL.
    bool connect();
    virtual void creatTable() = 0;

    // The connection of this operation (null: no URL, or the file could not be opened).
    std::shared_ptr<QV::Base::Persistence::SqlDB> connection();
    // Creates the table when the schema has no table of that name.
    void ensureTable(const char* table, const char* createStatement);
    // Runs one statement; its status, as the table classes need no more of it.
    int exec(const char* statement, const Values& values = {});
    // Calls `row` for each row of a query; false when there was no connection or no cursor.
    bool select(const char* statement, const Values& values, const std::function<void(Row&)>& row);

private:
    std::mutex m_mutex;
    std::shared_ptr<QV::Base::Persistence::SqlDB> m_db;
    std::string m_url;
};
