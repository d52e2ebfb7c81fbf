#pragma once

// SQLite databases by URL.
//
//   auto db = SqlDB::open("sqlite://file:///" + folder + "/setting.db");
//   if (!db) ...                                  // could not open, or not a database (logged)
//   db->execute("create table if not exists t(k text primary key, v real)");
//   db->execute("replace into t values(?,?)", {"601318", 45.67});      // 0 on success
//   if (auto rs = db->query("select k, v from t where v > ?", {10.0})) {
//       while (rs->step() == 0)
//           use(rs->getString(0), rs->getDouble(1));
//   }
//
// URLs: "sqlite://" followed by a file URL ("file:///abs/path.db"; the doubled slash that an
// absolute folder inserted after "file:///" gives is tolerated, as is any run of slashes) or by a
// plain path ("sqlite:///abs/path.db", "sqlite://relative.db"), or "sqlite://:memory:". The path
// is taken as it stands: no percent-decoding, no URI parameters. The file is created when
// missing; its folder must exist.
//
// Values are only ever bound to "?" parameters, never spliced into the statement text.
// A statement that fails is logged (statement text and SQLite's message, never the bound
// values, which may be secrets) and reported: execute returns SQLite's non-zero result code,
// query returns null, ResultSet::step returns -1.
//
// Threads: the connection is opened in SQLite's serialized mode, so one SqlDB may be used from
// several threads; each call runs whole under the connection's lock. A transaction
// (execute("begin") ... execute("commit")) spans the connection, not the thread: callers that
// share a connection and use transactions serialize them themselves. Several SqlDB objects
// may open the same file; a writer waits up to busyTimeoutMs for another connection's lock.
// Files are kept in write-ahead-log mode ("x.db-wal" and "x.db-shm" appear beside "x.db").
// Cursors are used by one thread at a time.

#include <QV/Base/Persistence/Export.h>
#include <QV/Base/Persistence/ResultSet.h>
#include <QV/Base/Persistence/SqlValue.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace QV {
namespace Base {
namespace Persistence {

class QV_PERSISTENCE_API SqlDB {
public:
    // How long a statement waits for another connection's lock on the same file.
    static constexpr int busyTimeoutMs = 5000;

    // Null when the URL is not one of the forms above, the file cannot be opened or created,
    // or it is not a SQLite database (damaged or foreign file). Any thread.
    static std::unique_ptr<SqlDB> open(const std::string& url);

    // The file path an URL names ("" when the URL is not a database URL; ":memory:" for
    // the in-memory form). Exposed so callers and tests see what open would use.
    static std::string pathFromUrl(const std::string& url);

    ~SqlDB();
    SqlDB(const SqlDB&) = delete;
    SqlDB& operator=(const SqlDB&) = delete;

    // Runs one statement with its values bound in order. 0 (SQLITE_OK) on success, otherwise
    // SQLite's result code. Rows a statement yields are skipped. Any thread.
    int execute(const std::string& sql, const SqlValues& values = {});

    // Prepares one statement (normally a select) with its values bound; the caller steps the
    // cursor. Null when the statement cannot be prepared or bound. Any thread.
    std::unique_ptr<ResultSet> query(const std::string& sql, const SqlValues& values = {});

    // Rows changed by this connection's last insert, update or delete; rowid of its last insert.
    int changes() const;
    long long lastInsertRowId() const;

    // SQLite's message for the last failure on this connection ("" after success). Any thread.
    std::string lastError() const;

    const std::string& path() const { return m_path; }

private:
    SqlDB(sqlite3* db, std::string path);
    int executeOnce(const std::string& sql, const SqlValues& values, std::string& message);
    std::string errorMessage(int rc) const;
    void recordFailure(const std::string& sql, int rc, const std::string& message);

    sqlite3* m_db;
    std::string m_path;
    mutable std::mutex m_errorMutex;
    std::string m_lastError;
    // Statements of execute, prepared once and reused (bulk writes repeat one statement);
    // only touched under the connection's lock.
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

} // namespace Persistence
} // namespace Base
} // namespace QV
