// libCITICs_HsT2Hlp.so: the stand-in CITIC helper. A handle is one TCP link to the service
// that the configuration file names; a call sends its request text and reads frames until its
// answer, keeping the pushes that come on the way in the handle's queue. A handle is used by
// one thread at a time.
#include <QV/sdk/citic/CITICs_HsT2Hlp.h>
#include <QV/sdk/citic/CiticWire.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

using namespace citic_wire;
using Clock = std::chrono::steady_clock;

struct Config {
    std::string host = "127.0.0.1";
    int port = 0;
    int connectTimeoutMs = 5000;
    int answerTimeoutMs = 10000;
};

// Rows with a cursor: the first row is current until the first step.
struct Cursor {
    const Table* table = nullptr;
    std::size_t row = 0;
    bool fresh = true;
};

struct Message {
    Push push;
    Cursor cursor;
};

struct Handle {
    Config config;
    int fd = -1;
    uint32_t nextReqNo = 1;
    Answer last;
    Cursor cursor;
    int errorNo = 0;
    std::string errorText;
    std::deque<std::unique_ptr<Message>> queue;
    std::set<Message*> taken; // handed out and not erased
    std::string inbox;        // bytes read and not yet framed
};

std::mutex g_configMutex;
// Loaded configurations by file, kept for the life of the library (a handle points to one).
std::map<std::string, std::unique_ptr<Config>>& configs()
{
    static std::map<std::string, std::unique_ptr<Config>> all;
    return all;
}

Handle* asHandle(HSHLPHANDLE h) { return static_cast<Handle*>(h); }

void setError(Handle* h, int no, const std::string& text)
{
    h->errorNo = no;
    h->errorText = text;
}

void copyCut(char* out, std::size_t bufferSize, const char* text, std::size_t size)
{
    const std::size_t n = utf8Cut(text, size, bufferSize - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

void closeLink(Handle* h)
{
    if (h->fd >= 0) ::close(h->fd);
    h->fd = -1;
    h->inbox.clear();
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

enum class ReadResult { Frame, Timeout, Broken };

// One frame body from the link, waiting until `deadline`.
ReadResult readFrame(Handle* h, Clock::time_point deadline, std::string& body)
{
    for (;;) {
        if (h->inbox.size() >= 4) {
            const uint32_t n = getU32(reinterpret_cast<const unsigned char*>(h->inbox.data()));
            if (n > kMaxFrame) return ReadResult::Broken;
            if (h->inbox.size() >= 4u + n) {
                body.assign(h->inbox, 4, n);
                h->inbox.erase(0, 4u + n);
                return ReadResult::Frame;
            }
        }
        if (h->fd < 0) return ReadResult::Broken;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{h->fd, POLLIN, 0};
        const int r = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return ReadResult::Broken;
        if (r == 0) return ReadResult::Timeout;
        char buf[65536];
        const ssize_t got = ::recv(h->fd, buf, sizeof buf, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return ReadResult::Broken;
        h->inbox.append(buf, static_cast<std::size_t>(got));
    }
}

// A body that is a push goes into the queue; false when it is neither push nor answer.
bool takePush(Handle* h, const std::string& body)
{
    auto m = std::make_unique<Message>();
    std::string why;
    if (!decodePush(reinterpret_cast<const unsigned char*>(body.data()), body.size(), m->push, why)) return false;
    h->queue.push_back(std::move(m));
    return true;
}

int connectTo(const Config& c)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(c.port));
    if (::inet_pton(AF_INET, c.host.c_str(), &a.sin_addr) != 1) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (r != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        r = ::poll(&p, 1, c.connectTimeoutMs) == 1 ? 0 : -1;
        int err = 0;
        socklen_t len = sizeof err;
        if (r == 0 && (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)) r = -1;
    }
    if (r != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, flags);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The rows that a read addresses and their cursor.
Cursor* cursorOf(Handle* h, LPMSG_CTRL msg)
{
    if (msg) {
        auto* m = static_cast<Message*>(msg->lpData);
        if (!m || h->taken.count(m) == 0) return nullptr;
        m->cursor.table = &m->push.table;
        return &m->cursor;
    }
    h->cursor.table = &h->last.table;
    return &h->cursor;
}

// The current row's cell `column`, null when it is absent or the row cannot be read.
const Cell* cellOf(Cursor* c, int column)
{
    const Table& t = *c->table;
    if (c->row >= t.rows || !t.reachable[c->row]) return nullptr;
    if (column < 0 || static_cast<std::size_t>(column) >= t.names.size()) return nullptr;
    const Cell& cell = t.cells[c->row * t.names.size() + static_cast<std::size_t>(column)];
    return cell.size == kAbsent ? nullptr : &cell;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

} // namespace

CITICS_HLP_API int CITICs_HsHlp_LoadConfig(HSHLPCFGHANDLE* hConfig, const char* szConfigFile)
{
    if (!hConfig || !szConfigFile) return CITICS_HLP_ERR_ARGUMENT;
    std::ifstream in(szConfigFile);
    if (!in) return CITICS_HLP_ERR_CONFIG;
    auto c = std::make_unique<Config>();
    std::string line;
    bool server = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (key == "server") {
            const auto colon = value.rfind(':');
            if (colon == std::string::npos) return CITICS_HLP_ERR_CONFIG;
            c->host = value.substr(0, colon);
            char* end = nullptr;
            const long port = std::strtol(value.c_str() + colon + 1, &end, 10);
            if (*end != '\0' || port <= 0 || port > 65535) return CITICS_HLP_ERR_CONFIG;
            c->port = static_cast<int>(port);
            server = true;
        } else if (key == "connect_timeout_ms") {
            c->connectTimeoutMs = std::atoi(value.c_str());
        } else if (key == "answer_timeout_ms") {
            c->answerTimeoutMs = std::atoi(value.c_str());
        }
    }
    if (!server) return CITICS_HLP_ERR_CONFIG;
    std::lock_guard<std::mutex> lock(g_configMutex);
    auto& slot = configs()[szConfigFile];
    if (!slot) slot = std::make_unique<Config>();
    *slot = *c; // a handle copies its configuration, so a reload never changes it under one
    *hConfig = slot.get();
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_Init(HSHLPHANDLE* hHandle, HSHLPCFGHANDLE hConfig)
{
    if (!hHandle || !hConfig) return CITICS_HLP_ERR_ARGUMENT;
    auto* h = new Handle;
    {
        std::lock_guard<std::mutex> lock(g_configMutex);
        h->config = *static_cast<Config*>(hConfig);
    }
    *hHandle = h;
    h->fd = connectTo(h->config);
    if (h->fd < 0) {
        setError(h, CITICS_HLP_ERR_CONNECT, "cannot connect to " + h->config.host + ":" + std::to_string(h->config.port));
        return CITICS_HLP_ERR_CONNECT;
    }
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_BizCallAndCommit(HSHLPHANDLE hHandle, int nFuncID, const char* szParam, int nCallType,
                                                 LPMSG_CTRL)
{
    Handle* h = asHandle(hHandle);
    if (!h || !szParam) return CITICS_HLP_ERR_ARGUMENT;
    h->last = Answer{};
    h->cursor = Cursor{};
    if (h->fd < 0) {
        setError(h, CITICS_HLP_ERR_LINK, "not connected");
        return CITICS_HLP_ERR_LINK;
    }
    const uint32_t reqNo = h->nextReqNo++;
    if (!sendAll(h->fd, encodeRequest(reqNo, nFuncID, nCallType, utf8ToGbk(szParam)))) {
        closeLink(h);
        setError(h, CITICS_HLP_ERR_LINK, "link lost while sending");
        return CITICS_HLP_ERR_LINK;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(h->config.answerTimeoutMs);
    std::string body, why;
    for (;;) {
        const ReadResult r = readFrame(h, deadline, body);
        if (r != ReadResult::Frame) {
            closeLink(h); // a late answer would be taken for the next call's
            setError(h, CITICS_HLP_ERR_LINK, r == ReadResult::Timeout ? "no answer in time" : "link lost");
            return CITICS_HLP_ERR_LINK;
        }
        if (!body.empty() && body[0] == 'P') {
            if (!takePush(h, body)) {
                closeLink(h);
                setError(h, CITICS_HLP_ERR_LINK, "bad push from the service");
                return CITICS_HLP_ERR_LINK;
            }
            continue;
        }
        Answer a;
        if (!decodeAnswer(reinterpret_cast<const unsigned char*>(body.data()), body.size(), a, why)) {
            closeLink(h);
            setError(h, CITICS_HLP_ERR_LINK, "bad answer from the service: " + why);
            return CITICS_HLP_ERR_LINK;
        }
        if (a.reqNo != reqNo) continue; // the answer of a call that timed out before
        h->last = std::move(a);
        h->cursor = Cursor{};
        if (h->last.code != 0) {
            setError(h, h->last.code, h->last.error);
            return h->last.code;
        }
        setError(h, 0, std::string());
        return CITICS_HLP_OK;
    }
}

CITICS_HLP_API int CITICs_HsHlp_GetErrorMsg(HSHLPHANDLE hHandle, int* pnErrorNo, char* szErrorMsg)
{
    Handle* h = asHandle(hHandle);
    if (!h) return CITICS_HLP_ERR_ARGUMENT;
    if (pnErrorNo) *pnErrorNo = h->errorNo;
    if (szErrorMsg) copyCut(szErrorMsg, CITICS_HLP_VALUE_BUFFER, h->errorText.data(), h->errorText.size());
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_GetRowCount(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg)
{
    Handle* h = asHandle(hHandle);
    Cursor* c = h ? cursorOf(h, lpMsg) : nullptr;
    return c ? static_cast<int>(c->table->rows) : 0;
}

CITICS_HLP_API int CITICs_HsHlp_GetColCount(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg)
{
    Handle* h = asHandle(hHandle);
    Cursor* c = h ? cursorOf(h, lpMsg) : nullptr;
    return c ? static_cast<int>(c->table->names.size()) : 0;
}

CITICS_HLP_API int CITICs_HsHlp_GetNextRow(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg)
{
    Handle* h = asHandle(hHandle);
    Cursor* c = h ? cursorOf(h, lpMsg) : nullptr;
    if (!c) return CITICS_HLP_ERR_ARGUMENT;
    if (c->fresh)
        c->fresh = false;
    else if (c->row < c->table->rows)
        ++c->row;
    if (c->row >= c->table->rows || !c->table->reachable[c->row]) return CITICS_HLP_ERR_NO_ROW;
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_GetColName(HSHLPHANDLE hHandle, int nIndex, char* szName, LPMSG_CTRL lpMsg)
{
    Handle* h = asHandle(hHandle);
    Cursor* c = h ? cursorOf(h, lpMsg) : nullptr;
    if (!c || !szName) return CITICS_HLP_ERR_ARGUMENT;
    szName[0] = '\0';
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= c->table->names.size()) return CITICS_HLP_ERR_NO_COLUMN;
    const std::string& name = c->table->names[static_cast<std::size_t>(nIndex)];
    copyCut(szName, CITICS_HLP_NAME_BUFFER, name.data(), name.size());
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_GetValueByIndex(HSHLPHANDLE hHandle, int nIndex, char* szValue, LPMSG_CTRL lpMsg)
{
    Handle* h = asHandle(hHandle);
    Cursor* c = h ? cursorOf(h, lpMsg) : nullptr;
    if (!c || !szValue) return CITICS_HLP_ERR_ARGUMENT;
    szValue[0] = '\0';
    const Cell* cell = cellOf(c, nIndex);
    if (!cell) return CITICS_HLP_ERR_NO_COLUMN;
    copyCut(szValue, CITICS_HLP_VALUE_BUFFER, c->table->text.data() + cell->offset, cell->size);
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_GetValue(HSHLPHANDLE hHandle, const char* szKeyName, char* szValue, LPMSG_CTRL lpMsg)
{
    Handle* h = asHandle(hHandle);
    Cursor* c = h ? cursorOf(h, lpMsg) : nullptr;
    if (!c || !szValue || !szKeyName) return CITICS_HLP_ERR_ARGUMENT;
    szValue[0] = '\0';
    const Cell* cell = cellOf(c, c->table->column(szKeyName));
    if (!cell) return CITICS_HLP_ERR_NO_COLUMN;
    copyCut(szValue, CITICS_HLP_VALUE_BUFFER, c->table->text.data() + cell->offset, cell->size);
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_QueueGetMsg(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg, int nWait)
{
    Handle* h = asHandle(hHandle);
    if (!h || !lpMsg) return CITICS_HLP_ERR_ARGUMENT;
    const auto deadline = Clock::now() + std::chrono::milliseconds(10 * (nWait > 0 ? nWait : 0));
    std::string body;
    while (h->queue.empty()) {
        if (h->fd < 0) {
            // A broken link: wait out the time all the same, so a caller's loop does not spin.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left > 0) ::poll(nullptr, 0, static_cast<int>(left));
            setError(h, CITICS_HLP_ERR_LINK, "not connected");
            return CITICS_HLP_ERR_LINK;
        }
        const ReadResult r = readFrame(h, deadline, body);
        if (r == ReadResult::Timeout) return CITICS_HLP_QUEUE_EMPTY;
        if (r == ReadResult::Broken) {
            closeLink(h);
            continue;
        }
        if (!body.empty() && body[0] == 'P' && !takePush(h, body)) closeLink(h);
        // an answer nobody waits for is dropped
    }
    std::unique_ptr<Message> m = std::move(h->queue.front());
    h->queue.pop_front();
    const Push& p = m->push;
    lpMsg->nFlags = p.flags;
    lpMsg->nFuncID = p.funcId;
    lpMsg->nReqNo = p.reqNo;
    lpMsg->nIssueType = p.issueType;
    lpMsg->nErrorNo = p.errorNo;
    copyCut(lpMsg->szErrorInfo, sizeof lpMsg->szErrorInfo, p.error.data(), p.error.size());
    lpMsg->nDataLen = p.hasData ? static_cast<int>(p.table.rows) : 0;
    lpMsg->lpData = nullptr;
    if (p.hasData) {
        lpMsg->lpData = m.get();
        h->taken.insert(m.release());
    }
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_QueueEraseMsg(HSHLPHANDLE hHandle, LPMSG_CTRL lpMsg)
{
    Handle* h = asHandle(hHandle);
    if (!h || !lpMsg) return CITICS_HLP_ERR_ARGUMENT;
    auto* m = static_cast<Message*>(lpMsg->lpData);
    if (m && h->taken.erase(m) == 1) delete m;
    lpMsg->lpData = nullptr;
    lpMsg->nDataLen = 0;
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_DisConnect(HSHLPHANDLE hHandle)
{
    Handle* h = asHandle(hHandle);
    if (!h) return CITICS_HLP_ERR_ARGUMENT;
    closeLink(h);
    return CITICS_HLP_OK;
}

CITICS_HLP_API int CITICs_HsHlp_Exit(HSHLPHANDLE hHandle)
{
    Handle* h = asHandle(hHandle);
    if (!h) return CITICS_HLP_ERR_ARGUMENT;
    closeLink(h);
    for (Message* m : h->taken) delete m;
    delete h;
    return CITICS_HLP_OK;
}
