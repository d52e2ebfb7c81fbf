#include <QV/Base/Persistence/SqlDB.h>

#include "SqlBind.h"

#include <QV/Base/Common/LogMacros.h>

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <thread>

namespace QV {
namespace Base {
namespace Persistence {

namespace {

constexpr size_t statementCacheCap = 32;

bool startsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (at + i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    }
    return true;
}

// One lock for one whole call, so another thread's statement cannot replace the error
// message or interleave with a prepared statement being stepped.
class ConnectionLock {
public:
    explicit ConnectionLock(sqlite3* db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~ConnectionLock() { sqlite3_mutex_leave(m_mutex); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

} // namespace

std::string SqlDB::pathFromUrl(const std::string& url)
{
    if (!startsWithNoCase(url, 0, "sqlite://")) return std::string();
    if (url.find('\0') != std::string::npos) return std::string();
    std::string rest = url.substr(9);
    if (rest == ":memory:") return rest;

    if (startsWithNoCase(rest, 0, "file:")) {
        rest.erase(0, 5);
        if (rest.compare(0, 2, "//") == 0) {
            // An authority may follow "file://": only the empty one and localhost name this machine.
            rest.erase(0, 2);
            if (startsWithNoCase(rest, 0, "localhost/")) rest.erase(0, 9);
            if (rest.empty() || rest[0] != '/') return std::string();
        }
        if (rest.empty() || rest[0] != '/') return std::string();
    }

    // A folder ending in "/" inserted before "/name.db" doubles the slash; so does an absolute
    // folder after "file:///". Any run of slashes is one separator.
    std::string path;
    path.reserve(rest.size());
    for (char c : rest) {
        if (c == '/' && !path.empty() && path.back() == '/') continue;
        path.push_back(c);
    }
    if (path.empty() || path.back() == '/') return std::string();
    return path;
}

std::unique_ptr<SqlDB> SqlDB::open(const std::string& url)
{
    const std::string path = pathFromUrl(url);
    if (path.empty()) {
        QV_LOG_ERROR("QV", "not a database URL: %s", url.c_str());
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // SQLite reads the file only at the first statement; read the schema now so a damaged
        // or foreign file is refused here rather than failing every later statement.
        rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // Several table objects and threads open one file: with write-ahead logging readers do
        // not block the writer, and a commit needs no sync of the main file.
        rc = sqlite3_exec(db, "pragma journal_mode=wal; pragma synchronous=normal", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        QV_LOG_ERROR("QV", "cannot open database %s (%d: %s)", path.c_str(), rc,
                     db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::unique_ptr<SqlDB>(new SqlDB(db, path));
}

SqlDB::SqlDB(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}

SqlDB::~SqlDB()
{
    for (auto& entry : m_cache) sqlite3_finalize(entry.second);
    // Cursors still held keep the connection until they are destroyed.
    sqlite3_close_v2(m_db);
}

std::string SqlDB::errorMessage(int rc) const
{
    if (rc == SQLITE_RANGE) return "parameter count does not match the values given";
    if (rc == SQLITE_MISUSE) return "one statement per call";
    return sqlite3_errmsg(m_db);
}

void SqlDB::recordFailure(const std::string& sql, int rc, const std::string& message)
{
    QV_LOG_ERROR("QV", "sqlite statement failed on %s (%d: %s): %s", m_path.c_str(), rc, message.c_str(), sql.c_str());
    std::lock_guard<std::mutex> guard(m_errorMutex);
    m_lastError = message;
}

int SqlDB::execute(const std::string& sql, const SqlValues& values)
{
    // SQLite's busy handler waits for other connections' locks, but a write on a connection
    // whose read snapshot is older than another connection's commit fails at once; that
    // snapshot belongs to a cursor another thread is still reading. Wait for it outside the lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        std::string message;
        const int rc = executeOnce(sql, values, message);
        if (rc != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            if (rc != SQLITE_OK) recordFailure(sql, rc, message);
            return rc;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int SqlDB::executeOnce(const std::string& sql, const SqlValues& values, std::string& message)
{
    ConnectionLock lock(m_db);
    sqlite3_stmt* stmt = nullptr;
    auto cached = m_cache.find(sql);
    if (cached != m_cache.end()) {
        stmt = cached->second;
    } else {
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
        if (rc != SQLITE_OK || !stmt) {
            // A blank statement prepares to nothing: nothing to run.
            if (rc != SQLITE_OK) message = errorMessage(rc);
            return rc;
        }
        // Only one statement per call: a second one would silently not run.
        while (tail && std::isspace(static_cast<unsigned char>(*tail))) ++tail;
        if (tail && *tail && *tail != ';') {
            sqlite3_finalize(stmt);
            message = errorMessage(SQLITE_MISUSE);
            return SQLITE_MISUSE;
        }
        if (m_cache.size() >= statementCacheCap) {
            for (auto& entry : m_cache) sqlite3_finalize(entry.second);
            m_cache.clear();
        }
        m_cache.emplace(sql, stmt);
    }

    int rc = bindValues(stmt, values, false);
    if (rc == SQLITE_OK) {
        do {
            rc = sqlite3_step(stmt);
        } while (rc == SQLITE_ROW);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) message = errorMessage(rc);
    // The texts were bound without copying: let go of them before the values die.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_OK) {
        std::lock_guard<std::mutex> guard(m_errorMutex);
        m_lastError.clear();
    }
    return rc;
}

std::unique_ptr<ResultSet> SqlDB::query(const std::string& sql, const SqlValues& values)
{
    ConnectionLock lock(m_db);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK && !stmt) rc = SQLITE_MISUSE;
    if (rc == SQLITE_OK) rc = bindValues(stmt, values, true);
    if (rc != SQLITE_OK) {
        recordFailure(sql, rc, errorMessage(rc));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return std::unique_ptr<ResultSet>(new ResultSet(m_db, stmt, sql));
}

int SqlDB::changes() const
{
    return sqlite3_changes(m_db);
}

long long SqlDB::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

std::string SqlDB::lastError() const
{
    std::lock_guard<std::mutex> guard(m_errorMutex);
    return m_lastError;
}

} // namespace Persistence
} // namespace Base
} // namespace QV
