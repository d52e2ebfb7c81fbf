// The stand-in of the TAP trade API: one link thread per API object connects to the front,
// logs in and hands every frame from the front to the receiver; requests are framed and sent
// on the caller's thread.

#include "TapWire.h"

#include <QV/sdk/tap/StandInJournal.h>
#include <QV/sdk/tap/iTapTradeAPI.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ITapTrade;
using QV::sdk::tap::StandInCall;

namespace {

// The disconnect reasons the stand-in reports (the kit's codes).
constexpr int kCloseInit = 1;     // we closed the link
constexpr int kClosePass = 2;     // the front closed it
constexpr int kReadError = 3;
constexpr int kParseError = 7;
constexpr int kConnectTimeout = 8;
constexpr int kInitError = 9;
// How long a connection attempt may take before it is given up.
constexpr int kConnectTimeoutMs = 3000;
// How often the link thread looks at its stop flag while the front is quiet.
constexpr int kPollMs = 50;

std::mutex g_journalMutex;
std::vector<StandInCall> g_journal;
std::atomic<bool> g_journalOn{true};
std::atomic<int> g_live{0};
std::atomic<int> g_threads{0};
std::atomic<int> g_violations{0};

void journal(const ITapTradeAPI* api, const char* operation, const void* record, std::size_t size,
             TAPIUINT32 sessionID, TAPIINT32 result, const char* host = nullptr, int port = 0)
{
    if (!g_journalOn.load(std::memory_order_relaxed)) return;
    StandInCall call;
    call.api = api;
    call.operation = operation;
    if (host) call.host = host;
    call.port = port;
    if (record) call.record.assign(static_cast<const unsigned char*>(record), static_cast<const unsigned char*>(record) + size);
    call.sessionID = sessionID;
    call.result = result;
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journal.push_back(std::move(call));
}

class TapTradeApi final : public ITapTradeAPI {
public:
    ~TapTradeApi() { release(); }

    void release()
    {
        m_stop = true;
        {
            std::lock_guard<std::mutex> lock(m_sendMutex);
            if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
        }
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id()) {
                m_thread.detach(); // released from its own callback: it ends after the callback returns
            } else {
                m_thread.join();
            }
        }
        closeSocket();
    }

    bool released() const { return m_released; }
    void markReleased() { m_released = true; }

    TAPIINT32 SetAPINotify(ITapTradeAPINotify* notify) override
    {
        if (!alive("SetAPINotify")) return TAPIERROR_API_RELEASED;
        m_notify = notify;
        journal(this, "SetAPINotify", nullptr, 0, 0, 0);
        return 0;
    }

    TAPIINT32 SetHostAddress(const char* ip, unsigned short port) override
    {
        if (!alive("SetHostAddress")) return TAPIERROR_API_RELEASED;
        TAPIINT32 result = 0;
        in_addr address{};
        if (ip == nullptr || *ip == '\0' || port == 0) {
            result = TAPIERROR_INPUTERROR_ADDRESS;
        } else if (std::strcmp(ip, "localhost") != 0 && ::inet_pton(AF_INET, ip, &address) != 1) {
            result = TAPIERROR_INPUTERROR_ADDRESS;
        } else {
            m_host = std::strcmp(ip, "localhost") == 0 ? "127.0.0.1" : ip;
            m_port = port;
        }
        journal(this, "SetHostAddress", nullptr, 0, 0, result, ip ? ip : "", port);
        return result;
    }

    TAPIINT32 Login(const TapAPITradeLoginAuth* auth) override
    {
        if (!alive("Login")) return TAPIERROR_API_RELEASED;
        TAPIINT32 result = 0;
        if (auth == nullptr || m_notify == nullptr) {
            result = TAPIERROR_INPUTERROR_NULL;
        } else if (m_host.empty()) {
            result = TAPIERROR_INPUTERROR_ADDRESS;
        } else if (m_thread.joinable()) {
            result = TAPIERROR_API_NOTREADY; // one login per object
        } else {
            std::memcpy(&m_auth, auth, sizeof m_auth);
            m_thread = std::thread([this] { run(); });
        }
        journal(this, "Login", auth, auth ? sizeof *auth : 0, 0, result);
        return result;
    }

    TAPIINT32 RequestVertificateCode(TAPIUINT32*, const void*) override { return unused("RequestVertificateCode"); }

    TAPIINT32 Disconnect() override
    {
        if (!alive("Disconnect")) return TAPIERROR_API_RELEASED;
        m_closing = true;
        {
            std::lock_guard<std::mutex> lock(m_sendMutex);
            if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
        }
        journal(this, "Disconnect", nullptr, 0, 0, 0);
        return 0;
    }

    TAPIINT32 ChangePassword(TAPIUINT32*, const void*) override { return unused("ChangePassword"); }
    TAPIINT32 AuthPassword(TAPIUINT32*, const void*) override { return unused("AuthPassword"); }
    TAPIINT32 HaveCertainRight(TAPIINT32) override { return unused("HaveCertainRight"); }
    TAPIINT32 QryTradingDate(TAPIUINT32*) override { return unused("QryTradingDate"); }
    TAPIINT32 SetReservedInfo(TAPIUINT32*, const char*) override { return unused("SetReservedInfo"); }

    TAPIINT32 QryFund(TAPIUINT32* sessionID, const TapAPIFundReq* req) override
    {
        return request("QryFund", TapWire::QryFund, sessionID, req, sizeof *req, req != nullptr);
    }
    TAPIINT32 QryExchange(TAPIUINT32* sessionID) override
    {
        return request("QryExchange", TapWire::QryExchange, sessionID, nullptr, 0, true);
    }
    TAPIINT32 QryCommodity(TAPIUINT32* sessionID) override
    {
        return request("QryCommodity", TapWire::QryCommodity, sessionID, nullptr, 0, true);
    }
    TAPIINT32 QryContract(TAPIUINT32* sessionID, const TapAPICommodity* req) override
    {
        // A has-filter byte leads the optional filter.
        unsigned char body[1 + sizeof(TapAPICommodity)] = {};
        body[0] = req ? 1 : 0;
        if (req) std::memcpy(body + 1, req, sizeof *req);
        return request("QryContract", TapWire::QryContract, sessionID, body, req ? sizeof body : 1, true);
    }
    TAPIINT32 InsertOrder(TAPIUINT32* sessionID, char* clientOrderNo, const TapAPINewOrder* order) override
    {
        if (clientOrderNo) {
            std::memset(clientOrderNo, 0, 51);
        }
        const TAPIINT32 result =
            request("InsertOrder", TapWire::InsertOrder, sessionID, order, sizeof *order, order != nullptr);
        if (result == 0 && clientOrderNo) {
            std::snprintf(clientOrderNo, 51, "C%u", *sessionID);
        }
        return result;
    }
    TAPIINT32 CancelOrder(TAPIUINT32* sessionID, const TapAPIOrderCancelReq* req) override
    {
        return request("CancelOrder", TapWire::CancelOrder, sessionID, req, sizeof *req, req != nullptr);
    }
    TAPIINT32 AmendOrder(TAPIUINT32*, const void*) override { return unused("AmendOrder"); }
    TAPIINT32 ActivateOrder(TAPIUINT32*, const void*) override { return unused("ActivateOrder"); }
    TAPIINT32 QryOrder(TAPIUINT32* sessionID, const TapAPIOrderQryReq* req) override
    {
        return request("QryOrder", TapWire::QryOrder, sessionID, req, sizeof *req, req != nullptr);
    }
    TAPIINT32 QryOrderProcess(TAPIUINT32*, const void*) override { return unused("QryOrderProcess"); }
    TAPIINT32 QryFill(TAPIUINT32* sessionID, const TapAPIFillQryReq* req) override
    {
        return request("QryFill", TapWire::QryFill, sessionID, req, sizeof *req, req != nullptr);
    }
    TAPIINT32 QryPosition(TAPIUINT32* sessionID, const TapAPIPositionQryReq* req) override
    {
        return request("QryPosition", TapWire::QryPosition, sessionID, req, sizeof *req, req != nullptr);
    }
    TAPIINT32 QryCurrency(TAPIUINT32* sessionID) override
    {
        return request("QryCurrency", TapWire::QryCurrency, sessionID, nullptr, 0, true);
    }

private:
    bool alive(const char* operation)
    {
        if (!m_released) return true;
        ++g_violations;
        journal(this, operation, nullptr, 0, 0, TAPIERROR_API_RELEASED);
        return false;
    }

    TAPIINT32 unused(const char* operation)
    {
        if (!alive(operation)) return TAPIERROR_API_RELEASED;
        journal(this, operation, nullptr, 0, 0, TAPIERROR_API_NOTREADY);
        return TAPIERROR_API_NOTREADY;
    }

    TAPIINT32 request(const char* operation, uint16_t type, TAPIUINT32* sessionID, const void* record,
                      std::size_t size, bool argumentsPresent)
    {
        if (!alive(operation)) return TAPIERROR_API_RELEASED;
        TAPIUINT32 session = 0;
        TAPIINT32 result = 0;
        if (sessionID == nullptr || !argumentsPresent) {
            result = TAPIERROR_INPUTERROR_NULL;
        } else if (!m_ready.load()) {
            result = TAPIERROR_API_NOTREADY;
        } else {
            session = ++m_session;
            *sessionID = session;
            std::string frame;
            frame.reserve(TapWire::kHeaderSize + 4 + size);
            TapWire::appendFrame(frame, type, &session, 4, record, size);
            if (!send(frame)) result = TAPIERROR_API_NOTREADY;
        }
        journal(this, operation, argumentsPresent ? record : nullptr, argumentsPresent ? size : 0, session, result);
        return result;
    }

    bool send(const std::string& frame)
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (m_fd < 0) return false;
        std::size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    void closeSocket()
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    // Non-blocking connect bounded by kConnectTimeoutMs; 0 or the disconnect reason.
    int connectFront()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return kInitError;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        ::inet_pton(AF_INET, m_host.c_str(), &address.sin_addr);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (rc != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return kInitError;
        }
        if (rc != 0) {
            int waited = 0;
            for (;;) {
                pollfd p{fd, POLLOUT, 0};
                rc = ::poll(&p, 1, kPollMs);
                if (rc > 0) break;
                waited += kPollMs;
                if (m_stop || waited >= kConnectTimeoutMs) {
                    ::close(fd);
                    return kConnectTimeout;
                }
            }
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                ::close(fd);
                return kInitError;
            }
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_fd = fd;
        if (m_stop) ::shutdown(fd, SHUT_RDWR);
        return 0;
    }

    void run()
    {
        ++g_threads;
        int reason = connectFront();
        if (reason == 0) {
            if (!m_stop) m_notify->OnConnect();
            std::string frame;
            TapWire::appendFrame(frame, TapWire::Login, &m_auth, sizeof m_auth);
            std::memset(&m_auth, 0, sizeof m_auth); // the password is not kept beyond the send
            if (!send(frame)) reason = kReadError;
            if (reason == 0) reason = readLoop();
        }
        m_ready = false;
        closeSocket();
        if (m_closing) reason = kCloseInit;
        if (!m_stop) m_notify->OnDisconnect(reason);
        --g_threads;
    }

    int readLoop()
    {
        std::vector<unsigned char> buffer;
        buffer.reserve(2 * TapWire::kMaxBody);
        int reason = kClosePass;
        unsigned char chunk[8192];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            const int rc = ::poll(&p, 1, kPollMs);
            if (rc == 0) continue;
            if (rc < 0 && errno == EINTR) continue;
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) return reason;
            if (n < 0) return reason == kClosePass ? kReadError : reason;
            buffer.insert(buffer.end(), chunk, chunk + n);
            std::size_t offset = 0;
            for (;;) {
                TapWire::Frame frame;
                std::size_t used = 0;
                const TapWire::Decode d = TapWire::decodeFrame(buffer.data() + offset, buffer.size() - offset, frame, used);
                if (d == TapWire::Decode::NeedMore) break;
                if (d == TapWire::Decode::Error) return kParseError;
                bool ready = false;
                if (m_stop) return reason;
                // Requests made from the ready callback itself must find the API ready.
                if (frame.type == TapWire::ApiReady && frame.size == 0) m_ready = true;
                if (!TapWire::dispatch(frame, *m_notify, ready, reason)) return kParseError;
                if (ready) m_ready = true;
                offset += used;
            }
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        return reason;
    }

    ITapTradeAPINotify* m_notify = nullptr;
    std::string m_host;
    unsigned short m_port = 0;
    TapAPITradeLoginAuth m_auth{};
    std::thread m_thread;
    std::mutex m_sendMutex;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_released{false};
    std::atomic<TAPIUINT32> m_session{0};
};

// Released objects are kept (threads ended, sockets closed) so that a late call on one is
// caught as a violation instead of reaching freed memory.
std::mutex g_releasedMutex;
std::vector<std::unique_ptr<TapTradeApi>> g_released;

} // namespace

extern "C" {

TAP_TRADEAPI_EXPORT ITapTradeAPI* CreateITapTradeAPI(const TapAPIApplicationInfo* appInfo, TAPIINT32& iResult)
{
    if (appInfo == nullptr) {
        iResult = TAPIERROR_INPUTERROR_NULL;
        return nullptr;
    }
    iResult = 0;
    ++g_live;
    return new TapTradeApi();
}

TAP_TRADEAPI_EXPORT void FreeITapTradeAPI(ITapTradeAPI* apiObj)
{
    if (apiObj == nullptr) return;
    auto* api = static_cast<TapTradeApi*>(apiObj);
    if (api->released()) {
        ++g_violations;
        return;
    }
    api->markReleased();
    api->release();
    journal(api, "FreeITapTradeAPI", nullptr, 0, 0, 0);
    --g_live;
    std::lock_guard<std::mutex> lock(g_releasedMutex);
    g_released.emplace_back(api);
}

TAP_TRADEAPI_EXPORT const char* GetITapTradeAPIVersion() { return "iTapTradeAPI stand-in 9.3.0.1"; }
}

namespace QV {
namespace sdk {
namespace tap {

std::vector<StandInCall> standInCalls()
{
    std::lock_guard<std::mutex> lock(g_journalMutex);
    return g_journal;
}

void clearStandInCalls()
{
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journal.clear();
}

void setStandInJournal(bool on) { g_journalOn = on; }
int standInLiveObjects() { return g_live.load(); }
int standInRunningThreads() { return g_threads.load(); }
int standInContractViolations() { return g_violations.load(); }

} // namespace tap
} // namespace sdk
} // namespace QV
