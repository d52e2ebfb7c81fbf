// The back-office database through unixODBC. unixODBC's SQLWCHAR is 16-bit UTF-16 (checked
// at configure time): wide texts are bound as SQLWCHAR buffers, never as wchar_t.
#include "VozudOdbc.h"
#include "VozudText.h"

#include <QV/Base/Common/LogMacros.h>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <deque>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QV_ODBC_DRIVER_ALLOCATES __lsan::ScopedDisabler driverAllocations
#else
#define QV_ODBC_DRIVER_ALLOCATES
#endif

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;

static_assert(sizeof(SQLWCHAR) == 2, "the ODBC driver manager must use 16-bit SQLWCHAR");

namespace {

bool ok(SQLRETURN r)
{
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// A text cut to at most `limit` bytes without splitting a UTF-8 character.
std::string cutUtf8(const char* text, std::size_t length, std::size_t limit)
{
    if (length <= limit) return std::string(text, length);
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text, n);
}

std::string diagnostic(SQLSMALLINT type, SQLHANDLE handle, std::size_t limit)
{
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {0};
    SQLSMALLINT length = 0;
    if (!ok(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length))) return std::string();
    std::size_t real = length < 0 ? 0 : static_cast<std::size_t>(length);
    real = std::min(real, std::strlen(reinterpret_cast<const char*>(message)));
    return cutUtf8(reinterpret_cast<const char*>(message), real, limit);
}

// A statement handle with its bound buffers; freed with itself.
class Statement {
public:
    explicit Statement(SQLHDBC hdbc)
    {
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &m_h))) m_h = SQL_NULL_HSTMT;
    }
    ~Statement()
    {
        if (m_h != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, m_h);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return m_h != SQL_NULL_HSTMT; }
    SQLHSTMT handle() const { return m_h; }

    SQLRETURN prepare(const std::string& sql, bool wideText)
    {
        if (!wideText)
            return SQLPrepare(m_h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        m_sql16 = VozudOdbc::toUtf16(sql);
        std::vector<SQLWCHAR> text(m_sql16.begin(), m_sql16.end());
        text.push_back(0);
        return SQLPrepareW(m_h, text.data(), SQL_NTS);
    }

    SQLRETURN bind(const VozudSqlValues& values)
    {
        SQLUSMALLINT n = 0;
        for (const VozudSqlValue& v : values) {
            ++n;
            m_lengths.push_back(0);
            SQLLEN& ind = m_lengths.back();
            SQLRETURN r;
            switch (v.kind) {
            case VozudSqlValue::Kind::Integer:
                m_numbers.push_back(static_cast<SQLBIGINT>(v.number));
                ind = 0;
                r = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &m_numbers.back(), 0,
                                     &ind);
                break;
            case VozudSqlValue::Kind::Wide: {
                const std::u16string u = VozudOdbc::toUtf16(v.text);
                m_wide.emplace_back(u.begin(), u.end());
                m_wide.back().push_back(0);
                ind = static_cast<SQLLEN>(u.size() * sizeof(SQLWCHAR));
                r = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                     std::max<SQLULEN>(1, u.size()), 0, m_wide.back().data(),
                                     static_cast<SQLLEN>(m_wide.back().size() * sizeof(SQLWCHAR)), &ind);
                break;
            }
            case VozudSqlValue::Kind::Narrow:
            default:
                m_narrow.push_back(v.text);
                ind = static_cast<SQLLEN>(v.text.size());
                r = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                     std::max<SQLULEN>(1, v.text.size()), 0, &m_narrow.back()[0],
                                     static_cast<SQLLEN>(m_narrow.back().size() + 1), &ind);
                break;
            }
            if (!ok(r)) return r;
        }
        return SQL_SUCCESS;
    }

    // Column `column` of the current row as text within `size` bytes (terminator included).
    bool text(SQLUSMALLINT column, std::size_t size, std::string& out, SQLLEN* indicator = nullptr)
    {
        std::vector<char> buffer(size + 1, 0);
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(m_h, column, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(size), &ind);
        if (indicator) *indicator = ind;
        if (!ok(r)) return false;
        if (ind == SQL_NULL_DATA || ind <= 0) {
            out.clear();
            return true;
        }
        std::size_t n = ind == SQL_NO_TOTAL ? size - 1 : static_cast<std::size_t>(ind);
        n = std::min(n, size - 1);
        out.assign(buffer.data(), std::strlen(buffer.data()) < n ? std::strlen(buffer.data()) : n);
        return true;
    }

private:
    SQLHSTMT m_h = SQL_NULL_HSTMT;
    std::u16string m_sql16;
    // Bound buffers must stay where they are until the statement runs: deques do not move.
    std::deque<SQLLEN> m_lengths;
    std::deque<SQLBIGINT> m_numbers;
    std::deque<std::string> m_narrow;
    std::deque<std::vector<SQLWCHAR>> m_wide;
};

} // namespace

std::u16string VozudOdbc::toUtf16(const std::string& s)
{
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto cont = [&](std::size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
            len = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFFFFFF;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFFFFFF;
        } else {
            ++i; // not a sequence: skipped
            continue;
        }
        i += len;
        if (cp == 0xFFFFFFFF) continue;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

VozudOdbc::~VozudOdbc()
{
    disconnectSQL();
}

int VozudOdbc::connectSQL(const std::string& dsn, const std::string& user, const std::string& password)
{
    disconnectSQL();
    // Some drivers keep per-connection memory they never free (the SQLite driver does);
    // it is theirs, not a leak of this program.
    QV_ODBC_DRIVER_ALLOCATES;
    SQLHENV env = SQL_NULL_HENV;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        m_lastError = "申请环境句柄失败!";
        QV_LOG_ERROR(kLog, "%s", m_lastError.c_str());
        return -1;
    }
    if (!ok(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER))) {
        m_lastError = "设置环境属性失败!";
        QV_LOG_ERROR(kLog, "%s", m_lastError.c_str());
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return -1;
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        m_lastError = "申请数据库连接句柄失败!";
        QV_LOG_ERROR(kLog, "%s", m_lastError.c_str());
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return -1;
    }
    const SQLRETURN r = SQLConnect(dbc, reinterpret_cast<SQLCHAR*>(const_cast<char*>(dsn.c_str())), SQL_NTS,
                                   reinterpret_cast<SQLCHAR*>(const_cast<char*>(user.c_str())), SQL_NTS,
                                   reinterpret_cast<SQLCHAR*>(const_cast<char*>(password.c_str())), SQL_NTS);
    if (!ok(r)) {
        m_lastError = diagnostic(SQL_HANDLE_DBC, dbc, 254);
        QV_LOG_ERROR(kLog, "连接数据库失败! %s", m_lastError.c_str());
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return -1;
    }
    m_henv = env;
    m_hdbc = dbc;
    QV_LOG_INFO(kLog, "连接数据库成功！");
    return 0;
}

void VozudOdbc::disconnectSQL()
{
    if (!m_hdbc) return;
    QV_ODBC_DRIVER_ALLOCATES;
    SQLDisconnect(static_cast<SQLHDBC>(m_hdbc));
    SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_hdbc));
    SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(m_henv));
    m_hdbc = nullptr;
    m_henv = nullptr;
}

bool VozudOdbc::begin()
{
    return m_hdbc && ok(SQLSetConnectAttr(static_cast<SQLHDBC>(m_hdbc), SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER));
}

bool VozudOdbc::commit()
{
    if (!m_hdbc) return false;
    const bool done = ok(SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_hdbc), SQL_COMMIT));
    SQLSetConnectAttr(static_cast<SQLHDBC>(m_hdbc), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
    return done;
}

void VozudOdbc::rollback()
{
    if (!m_hdbc) return;
    SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_hdbc), SQL_ROLLBACK);
    SQLSetConnectAttr(static_cast<SQLHDBC>(m_hdbc), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
}

namespace {
// Prepares, binds and executes; logs and keeps the diagnostic on failure.
bool run(Statement& st, const std::string& sql, const VozudSqlValues& values, bool wideText, const char* failLine,
         std::string& lastError)
{
    SQLRETURN r = st.prepare(sql, wideText);
    if (ok(r)) r = st.bind(values);
    if (ok(r)) r = SQLExecute(st.handle());
    if (ok(r) || r == SQL_NO_DATA) return true;
    QV_LOG_ERROR(kLog, "%s", failLine);
    lastError = failLine;
    if (r == SQL_ERROR) {
        lastError = diagnostic(SQL_HANDLE_STMT, st.handle(), 99);
        QV_LOG_ERROR(kLog, "reason is :%s ", lastError.c_str());
    }
    return false;
}
} // namespace

int VozudOdbc::ExecInserst(const std::string& sql, const VozudSqlValues& values)
{
    if (!m_hdbc) return -1;
    Statement st(static_cast<SQLHDBC>(m_hdbc));
    if (!st.valid()) {
        QV_LOG_ERROR(kLog, "申请SQL语句句柄失败!");
        return -1;
    }
    return run(st, sql, values, true, "ExecInserst执行SQL语句失败", m_lastError) ? 0 : -1;
}

int VozudOdbc::ExecQryCount(const std::string& sql, const VozudSqlValues& values)
{
    if (!m_hdbc) return -1;
    Statement st(static_cast<SQLHDBC>(m_hdbc));
    if (!st.valid()) {
        QV_LOG_ERROR(kLog, "申请SQL语句句柄失败!");
        return -1;
    }
    QV_LOG_INFO(kLog, "SQL is : %s", sql.c_str());
    if (!run(st, sql, values, false, "ExecQry执行SQL语句失败", m_lastError)) return -1;
    int count = 0;
    for (;;) {
        const SQLRETURN r = SQLFetch(st.handle());
        if (r == SQL_NO_DATA) return count;
        if (!ok(r)) {
            m_lastError = diagnostic(SQL_HANDLE_STMT, st.handle(), 99);
            QV_LOG_ERROR(kLog, "ExecQry执行SQL语句失败");
            return -1;
        }
        ++count;
    }
}

int VozudOdbc::ExecQryRow(const std::string& sql, const VozudSqlValues& values, const std::vector<std::size_t>& sizes,
                          std::vector<std::string>& row)
{
    row.clear();
    if (!m_hdbc) return -1;
    Statement st(static_cast<SQLHDBC>(m_hdbc));
    if (!st.valid()) {
        QV_LOG_ERROR(kLog, "申请SQL语句句柄失败!");
        return -1;
    }
    QV_LOG_INFO(kLog, "SQL is : %s", sql.c_str());
    if (!run(st, sql, values, false, "ExecQry执行SQL语句失败", m_lastError)) return -1;
    const SQLRETURN r = SQLFetch(st.handle());
    if (r == SQL_NO_DATA) return 0;
    if (!ok(r)) {
        m_lastError = diagnostic(SQL_HANDLE_STMT, st.handle(), 99);
        return -1;
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::string v;
        if (!st.text(static_cast<SQLUSMALLINT>(i + 1), sizes[i], v)) {
            m_lastError = diagnostic(SQL_HANDLE_STMT, st.handle(), 99);
            row.clear();
            return -1;
        }
        row.push_back(std::move(v));
    }
    return 1;
}

int VozudOdbc::ExecQry(const std::string& sql, const VozudSqlValues& values, std::string& processed,
                       std::string& errorMsg, std::string& status)
{
    if (!m_hdbc) return -1;
    Statement st(static_cast<SQLHDBC>(m_hdbc));
    if (!st.valid()) {
        QV_LOG_ERROR(kLog, "申请SQL语句句柄失败!");
        return -1;
    }
    QV_LOG_INFO(kLog, "SQL is : %s", sql.c_str());
    if (!run(st, sql, values, false, "ExecQry执行SQL语句失败", m_lastError)) return -1;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st.handle(), &columns);
    for (;;) {
        const SQLRETURN r = SQLFetch(st.handle());
        if (r == SQL_NO_DATA) return 0;
        if (!ok(r)) {
            m_lastError = diagnostic(SQL_HANDLE_STMT, st.handle(), 99);
            QV_LOG_ERROR(kLog, "ExecQry执行SQL语句失败");
            return -1;
        }
        std::string v;
        SQLLEN ind = 0;
        if (columns >= 1 && st.text(1, 2, v, &ind) && ind == 1) processed = v;
        if (columns >= 2 && st.text(2, 256, v, &ind) && ind > 0) errorMsg = v;
        if (columns >= 3 && st.text(3, 11, v, &ind) && ind > 0) status = v;
        QV_LOG_INFO(kLog, "processed is %s,errorMsg is %s,status is %s", processed.c_str(), errorMsg.c_str(),
                    status.c_str());
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
