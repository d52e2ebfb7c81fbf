// libKCBPCli.so: the stand-in KCBP client. One handle is one TCP link to the server named
// in its connect option; a request is gathered field by field, sent whole by
// KCBPCLI_SQLExecute, and its answer is read with a limit of the handle's time-out.
// A handle is used by one thread at a time (the sessions lock around it).
#include <QV/sdk/kcbp/KCBPCli.h>

#include "KcbpWire.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kcbp_standin;

struct KcbpHandle {
    int fd = -1;
    tagKCBPConnectOption option{};
    int timeoutMs = 10000;
    std::string funcParam;
    std::vector<std::pair<std::string, std::string>> fields;
    bool writing = false;
    bool answered = false;
    Answer answer;      // its storage is reused from answer to answer
    std::string reply;  // the last answer's bytes (reused likewise)
    int set = -1;       // current result set
    int row = -1;       // current row of it
    int nextColumn = 0; // where the next column read is looked for first: rows are read in order
};

KcbpHandle* asHandle(KCBPCLIHANDLE h) { return static_cast<KcbpHandle*>(h); }

void closeLink(KcbpHandle* h)
{
    if (h->fd >= 0) ::close(h->fd);
    h->fd = -1;
}

std::string textOfField(const char* field, std::size_t n)
{
    const void* end = std::memchr(field, '\0', n);
    return std::string(field, end ? static_cast<const char*>(end) - field : n);
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly n bytes before the deadline: 0, or the network result.
int recvAll(int fd, char* out, std::size_t n, std::chrono::steady_clock::time_point deadline)
{
    std::size_t done = 0;
    while (done < n) {
        // What has arrived is taken at once; poll only when nothing has.
        ssize_t ready = ::recv(fd, out + done, n - done, MSG_DONTWAIT);
        if (ready > 0) {
            done += static_cast<std::size_t>(ready);
            continue;
        }
        if (ready == 0) return KCBP_NET_RESET;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return KCBP_NET_RECV_FAIL;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return KCBP_NET_TIMEOUT;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r == 0) return KCBP_NET_TIMEOUT;
        if (r < 0) return KCBP_NET_RECV_FAIL;
        ssize_t got = ::recv(fd, out + done, n - done, 0);
        if (got == 0) return KCBP_NET_RESET;
        if (got < 0) return KCBP_NET_RECV_FAIL;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

int readFrame(KcbpHandle* h, std::string& body)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(h->timeoutMs);
    char head[4];
    int r = recvAll(h->fd, head, 4, deadline);
    if (r != 0) return r;
    uint32_t n = (uint32_t(uint8_t(head[0])) << 24) | (uint32_t(uint8_t(head[1])) << 16) |
                 (uint32_t(uint8_t(head[2])) << 8) | uint32_t(uint8_t(head[3]));
    if (n > kMaxFrame) return KCBP_NET_RECV_FAIL;
    body.resize(n);
    return n ? recvAll(h->fd, &body[0], n, deadline) : 0;
}

int connectTcp(const std::string& host, int port, int timeoutMs, int& fd)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (port <= 0 || port > 65535 || ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0)
        return KCBP_ERR_CONNECT;
    int result = KCBP_ERR_CONNECT;
    for (addrinfo* a = list; a; a = a->ai_next) {
        int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            int one = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fd = s;
            result = 0;
            break;
        }
        ::close(s);
    }
    ::freeaddrinfo(list);
    return result;
}

} // namespace

KCBPCLI_API int KCBPCLI_Init(KCBPCLIHANDLE* phHandle)
{
    if (!phHandle) return KCBP_ERR_ARGUMENT;
    *phHandle = new KcbpHandle();
    return 0;
}

KCBPCLI_API int KCBPCLI_Exit(KCBPCLIHANDLE hHandle)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    closeLink(h);
    delete h;
    return 0;
}

KCBPCLI_API int KCBPCLI_SetOptions(KCBPCLIHANDLE hHandle, int nIndex, void* pValue, int nLen)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!pValue) return KCBP_ERR_ARGUMENT;
    if (nIndex == KCBP_OPTION_CONNECT && nLen == static_cast<int>(sizeof(tagKCBPConnectOption))) {
        std::memcpy(&h->option, pValue, sizeof h->option);
        return 0;
    }
    if (nIndex == KCBP_OPTION_TIMEOUT && nLen == 4) {
        int32_t seconds = 0;
        std::memcpy(&seconds, pValue, 4);
        if (seconds <= 0 || seconds > 3600) return KCBP_ERR_ARGUMENT;
        h->timeoutMs = seconds * 1000;
        return 0;
    }
    return KCBP_ERR_ARGUMENT;
}

KCBPCLI_API int KCBPCLI_SQLConnect(KCBPCLIHANDLE hHandle, char* szServerName, char* szUserName, char* szPassword)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    closeLink(h);
    std::string host = textOfField(h->option.szAddress, sizeof h->option.szAddress);
    if (connectTcp(host, h->option.nPort, h->timeoutMs, h->fd) != 0) return KCBP_ERR_CONNECT;
    std::string body = "C";
    putText(body, szServerName ? szServerName : "");
    putText(body, szUserName ? szUserName : "");
    putText(body, szPassword ? szPassword : "");
    std::string reply;
    if (!sendAll(h->fd, frame(body)) || readFrame(h, reply) != 0 || reply.size() != 5 || reply[0] != 'c') {
        closeLink(h);
        return KCBP_ERR_CONNECT;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(reply.data()) + 1;
    int32_t code = static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    if (code != 0) {
        closeLink(h);
        return KCBP_ERR_CONNECT;
    }
    return 0;
}

KCBPCLI_API int KCBPCLI_SQLDisconnect(KCBPCLIHANDLE hHandle)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    closeLink(h);
    return 0;
}

KCBPCLI_API int KCBPCLI_BeginWrite(KCBPCLIHANDLE hHandle)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    h->fields.clear();
    h->funcParam.clear();
    h->writing = true;
    return 0;
}

KCBPCLI_API int KCBPCLI_SetSystemParam(KCBPCLIHANDLE hHandle, int nParam, char* szValue)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (nParam != KCBP_PARAM_RESERVED || !szValue) return KCBP_ERR_ARGUMENT;
    h->funcParam = szValue;
    return 0;
}

KCBPCLI_API int KCBPCLI_SetValue(KCBPCLIHANDLE hHandle, char* szKeyName, char* szValue)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!szKeyName || !szValue || !h->writing) return KCBP_ERR_ARGUMENT;
    h->fields.emplace_back(szKeyName, szValue);
    return 0;
}

KCBPCLI_API int KCBPCLI_SQLExecute(KCBPCLIHANDLE hHandle, char* szProgramName)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!szProgramName) return KCBP_ERR_ARGUMENT;
    h->answered = false;
    h->set = h->row = -1;
    if (h->fd < 0) return KCBP_NET_SEND_FAIL;
    std::string body = "X";
    putText(body, szProgramName);
    putText(body, h->funcParam);
    putU32(body, static_cast<uint32_t>(h->fields.size()));
    for (const auto& f : h->fields) {
        putText(body, f.first);
        putText(body, f.second);
    }
    h->writing = false;
    if (!sendAll(h->fd, frame(body))) {
        closeLink(h);
        return KCBP_NET_SEND_FAIL;
    }
    std::string& reply = h->reply;
    int r = readFrame(h, reply);
    if (r != 0) {
        // A late answer would be read as the next request's: the link is given up.
        closeLink(h);
        return r;
    }
    if (reply.size() == 5 && reply[0] == 'n') {
        // The server reports the link broken under a network result and closes it.
        const auto* b = reinterpret_cast<const uint8_t*>(reply.data()) + 1;
        int code = static_cast<int>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
        closeLink(h);
        bool known = code == KCBP_NET_SEND_FAIL || code == KCBP_NET_RECV_FAIL || code == KCBP_NET_RESET ||
                     code == KCBP_NET_TIMEOUT;
        return known ? code : KCBP_NET_RECV_FAIL;
    }
    std::string error;
    if (!decodeAnswer(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), h->answer, error)) {
        closeLink(h);
        return KCBP_NET_RECV_FAIL;
    }
    h->answered = true;
    return 0;
}

KCBPCLI_API int KCBPCLI_GetErrorCode(KCBPCLIHANDLE hHandle, int* pnErrno)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!pnErrno) return KCBP_ERR_ARGUMENT;
    *pnErrno = h->answered ? h->answer.errorCode : KCBP_ERR_NO_ANSWER;
    return 0;
}

KCBPCLI_API int KCBPCLI_RsOpen(KCBPCLIHANDLE hHandle)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!h->answered) return KCBP_ERR_NO_ANSWER;
    h->set = 0;
    h->row = -1;
    return h->answer.openCode;
}

KCBPCLI_API int KCBPCLI_SQLNumResultCols(KCBPCLIHANDLE hHandle, int* pnCols)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!pnCols) return KCBP_ERR_ARGUMENT;
    *pnCols = 0;
    if (!h->answered || h->set < 0 || h->set >= static_cast<int>(h->answer.sets.size())) return KCBP_ERR_NO_ANSWER;
    const ResultSet& s = h->answer.sets[static_cast<std::size_t>(h->set)];
    // The columns of the first row, as it holds them.
    for (std::size_t c = 0; s.rows > 0 && c < s.names.size(); ++c)
        if (s.cells[c].size != kAbsent) ++*pnCols;
    return 0;
}

KCBPCLI_API int KCBPCLI_RsFetchRow(KCBPCLIHANDLE hHandle)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!h->answered || h->set < 0 || h->set >= static_cast<int>(h->answer.sets.size())) return KCBP_ERR_NO_ANSWER;
    const ResultSet& s = h->answer.sets[static_cast<std::size_t>(h->set)];
    if (h->row + 1 >= static_cast<int>(s.rows)) {
        h->row = static_cast<int>(s.rows);
        return KCBP_ERR_NO_ANSWER;
    }
    ++h->row;
    h->nextColumn = 0;
    return 0;
}

KCBPCLI_API int KCBPCLI_SQLFetch(KCBPCLIHANDLE hHandle)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!h->answered) return KCBP_ERR_NO_ANSWER;
    h->set = 0;
    h->row = -1;
    return KCBPCLI_RsFetchRow(hHandle);
}

KCBPCLI_API int KCBPCLI_RsMore(KCBPCLIHANDLE hHandle)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!h->answered || h->set + 1 >= static_cast<int>(h->answer.sets.size())) {
        if (h->answered) h->set = static_cast<int>(h->answer.sets.size());
        return KCBP_ERR_NO_ANSWER;
    }
    ++h->set;
    h->row = -1;
    return 0;
}

KCBPCLI_API int KCBPCLI_RsGetColByName(KCBPCLIHANDLE hHandle, char* szKeyName, char* vlu)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    if (!szKeyName || !vlu) return KCBP_ERR_ARGUMENT;
    vlu[0] = '\0';
    if (!h->answered || h->set < 0 || h->set >= static_cast<int>(h->answer.sets.size())) return KCBP_ERR_NO_ANSWER;
    const ResultSet& s = h->answer.sets[static_cast<std::size_t>(h->set)];
    if (h->row < 0 || h->row >= static_cast<int>(s.rows)) return KCBP_ERR_NO_ANSWER;
    const int c = Answer::column(s, szKeyName, h->nextColumn);
    if (c < 0) return KCBP_ERR_NO_COLUMN;
    h->nextColumn = c + 1;
    const Cell& cell = s.cells[static_cast<std::size_t>(h->row) * s.names.size() + static_cast<std::size_t>(c)];
    if (cell.size == kAbsent) return KCBP_ERR_NO_COLUMN;
    const char* text = h->answer.text.data() + cell.offset;
    std::size_t n = utf8Cut(text, cell.size, KCBP_COLUMN_BUFFER - 1);
    std::memcpy(vlu, text, n);
    vlu[n] = '\0';
    return 0;
}

KCBPCLI_API int KCBPCLI_SQLCloseCursor(KCBPCLIHANDLE hHandle)
{
    KcbpHandle* h = asHandle(hHandle);
    if (!h) return KCBP_ERR_HANDLE;
    h->set = h->row = -1;
    return 0;
}
