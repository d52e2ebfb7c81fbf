// libFixApi.so: the stand-in FixApi kit. Each connection owns one thread that runs its I/O
// service: the socket is opened, written, read and closed only there, and push callbacks run
// there too. Callers of Fix_Run hand their frame to that thread and wait, with a limit, for
// the answer that carries their request's number; an answer that comes after the limit finds
// no one waiting and is dropped.
#include <QV/sdk/fixapi/FixApi.h>
#include <QV/sdk/fixapi/FixApiStandIn.h>

#include "FixWire.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using boost::asio::ip::tcp;
using namespace fixapi_standin;

std::atomic<long> g_runTimeoutMs{10000};
std::atomic<long> g_reconnectDelayMs{1000};
std::atomic<int> g_threads{0};
std::atomic<int> g_reconnects{0};
std::atomic<int> g_held{0};
std::atomic<int> g_open{0};
std::atomic<int> g_initCount{0};
std::atomic<long> g_nextHandle{0};

std::mutex g_infoMutex;
std::string g_appName, g_appVersion;
std::string g_info[4];

class Connection;

// A request handle, or the handle of a pushed message while its callback runs.
struct Session {
    std::shared_ptr<Connection> conn;
    std::string node;
    uint32_t function = 0;
    std::vector<std::pair<uint32_t, std::string>> fields;
    // The answer: written by the connection's thread under its mutex before the waiting
    // caller is woken, read by the caller afterwards.
    bool done = false;
    bool answered = false;
    int32_t code = FIX_CODE_NO_ANSWER;
    std::string error;
    ServerMessage answer;
    const ServerMessage* pushed = nullptr; // a message handle's message

    const ServerMessage* view() const { return pushed ? pushed : (answered ? &answer : nullptr); }
};

std::shared_mutex g_handlesMutex;
std::unordered_map<long, std::shared_ptr<Session>> g_sessions;
std::unordered_map<long, std::shared_ptr<Connection>> g_connections;

std::shared_ptr<Session> findSession(long handle)
{
    std::shared_lock<std::shared_mutex> lock(g_handlesMutex);
    auto it = g_sessions.find(handle);
    return it == g_sessions.end() ? nullptr : it->second;
}

std::shared_ptr<Connection> findConnection(long handle)
{
    std::shared_lock<std::shared_mutex> lock(g_handlesMutex);
    auto it = g_connections.find(handle);
    return it == g_connections.end() ? nullptr : it->second;
}

struct Subscription {
    uint32_t id = 0;
    uint32_t pushCode = 0;
    FIX_PUSH_CALLBACK callback = nullptr;
    std::string text, customer, password; // the password as encoded
    bool active = false;
};

class Connection {
public:
    enum State { Connecting, Up, Down, Closed };

    Connection(long handle, std::string host, uint16_t port, std::string user, std::string password, long timeoutMs)
        : m_handle(handle), m_host(std::move(host)), m_port(port), m_user(std::move(user)),
          m_password(std::move(password)), m_timeoutMs(timeoutMs)
    {
        std::lock_guard<std::mutex> lock(g_infoMutex);
        m_appName = g_appName;
        m_appVersion = g_appVersion;
        for (int i = 0; i < 4; ++i) m_info[i] = g_info[i];
    }

    // The caller's thread: starts the thread and waits for the first sign-on's outcome.
    bool open(const std::shared_ptr<Connection>& self)
    {
        boost::asio::post(m_io, [this] { beginConnect(); });
        m_thread = std::thread([self] {
            ++g_threads;
            self->m_io.run();
            --g_threads;
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        // The connect's own limit, then the answer limit for the sign-on, then a margin.
        m_changed.wait_for(lock, std::chrono::milliseconds(m_timeoutMs + g_runTimeoutMs.load() + 2000),
                           [this] { return m_state != Connecting; });
        return m_state == Up;
    }

    // Any thread but the connection's own (from there the thread is left to end by itself).
    void close()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_state == Closed && !m_thread.joinable()) return;
            m_closing = true;
            m_state = Closed;
            failPending(FIX_CODE_LINK_LOST, "the connection was closed");
            m_changed.notify_all();
        }
        boost::asio::post(m_io, [this] {
            ++m_gen;
            boost::system::error_code ec;
            m_socket.close(ec);
            m_deadline.cancel();
            m_retry.cancel();
            m_io.stop();
        });
        if (!m_thread.joinable()) return;
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }

    void setAutoReconnect(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_autoReconnect = on;
    }

    bool allocate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == Closed) return false;
        if (m_handleCap > 0 && m_held >= m_handleCap) return false;
        ++m_held;
        return true;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_held > 0) --m_held;
    }

    int run(const std::shared_ptr<Session>& s)
    {
        uint32_t id = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            s->done = s->answered = false;
            s->answer.rows = 0;
            s->error.clear();
            if (m_state != Up) {
                s->code = FIX_CODE_NOT_CONNECTED;
                s->error = "not connected";
                return 0;
            }
            id = ++m_nextId;
            m_pending[id] = s;
        }
        send(frame(encodeRequest(id, s->function, s->node, s->fields)));
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(g_runTimeoutMs.load()), [&] { return s->done; });
        if (!s->done) {
            m_pending.erase(id);
            s->done = true;
            s->code = FIX_CODE_TIMEOUT;
            s->error = "no answer in time";
        }
        return s->answered ? 1 : 0;
    }

    long subscribe(uint32_t pushCode, FIX_PUSH_CALLBACK callback, const std::string& text,
                   const std::string& customer, const std::string& password)
    {
        uint32_t id = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_state != Up) return FIX_CODE_NOT_CONNECTED;
            id = ++m_nextSubscription;
            Subscription sub;
            sub.id = id;
            sub.pushCode = pushCode;
            sub.callback = callback;
            sub.text = text;
            sub.customer = customer;
            sub.password = password;
            m_subscriptions.push_back(sub);
        }
        send(frame(encodeSubscribe(id, pushCode, text, customer, password)));
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool answered = m_changed.wait_for(lock, std::chrono::milliseconds(g_runTimeoutMs.load()),
                                                 [&] { return m_subscribeAnswers.count(id) > 0 || m_state != Up; });
        long result = FIX_CODE_TIMEOUT;
        if (answered && m_subscribeAnswers.count(id)) result = m_subscribeAnswers[id];
        else if (answered) result = FIX_CODE_LINK_LOST;
        m_subscribeAnswers.erase(id);
        if (result <= 0) {
            for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it)
                if (it->id == id) {
                    m_subscriptions.erase(it);
                    break;
                }
            return result;
        }
        return id;
    }

    long handle() const { return m_handle; }

private:
    // --- the connection's thread ---
    void beginConnect()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_closing) return;
            m_state = Connecting;
        }
        const unsigned gen = ++m_gen;
        boost::system::error_code ec;
        m_socket.close(ec);
        tcp::resolver resolver(m_io);
        auto endpoints = resolver.resolve(m_host, std::to_string(m_port), ec);
        if (ec) {
            linkLost(gen);
            return;
        }
        m_deadline.expires_after(std::chrono::milliseconds(m_timeoutMs));
        m_deadline.async_wait([this, gen](const boost::system::error_code& e) {
            if (e || gen != m_gen) return;
            linkLost(gen); // not connected in time
        });
        boost::asio::async_connect(m_socket, endpoints,
                                   [this, gen](const boost::system::error_code& e, const tcp::endpoint&) {
                                       if (gen != m_gen) return;
                                       if (e) {
                                           linkLost(gen);
                                           return;
                                       }
                                       boost::system::error_code ignored;
                                       m_socket.set_option(tcp::no_delay(true), ignored);
                                       // The sign-on is answered within the answer limit.
                                       m_deadline.expires_after(std::chrono::milliseconds(g_runTimeoutMs.load()));
                                       m_deadline.async_wait([this, gen](const boost::system::error_code& d) {
                                           if (d || gen != m_gen) return;
                                           linkLost(gen);
                                       });
                                       m_writes.clear();
                                       m_writing = false;
                                       queueWrite(gen, frame(encodeConnect(m_user, m_password, m_appName,
                                                                           m_appVersion, m_info)));
                                       readHead(gen);
                                   });
    }

    void linkLost(unsigned gen)
    {
        if (gen != m_gen) return;
        ++m_gen;
        boost::system::error_code ec;
        m_socket.close(ec);
        m_deadline.cancel();
        m_writes.clear();
        m_writing = false;
        bool retry = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_state != Closed) m_state = Down;
            failPending(FIX_CODE_LINK_LOST, "the link was lost");
            retry = m_autoReconnect && !m_closing && m_everUp;
            m_changed.notify_all();
        }
        if (!retry) return;
        m_retry.expires_after(std::chrono::milliseconds(g_reconnectDelayMs.load()));
        m_retry.async_wait([this](const boost::system::error_code& e) {
            if (!e) beginConnect();
        });
    }

    void queueWrite(unsigned gen, std::string bytes)
    {
        if (gen != m_gen || !m_socket.is_open()) return;
        m_writes.push_back(std::move(bytes));
        if (!m_writing) writeNext(gen);
    }

    void writeNext(unsigned gen)
    {
        m_writing = true;
        boost::asio::async_write(m_socket, boost::asio::buffer(m_writes.front()),
                                 [this, gen](const boost::system::error_code& e, std::size_t) {
                                     if (gen != m_gen) return;
                                     if (e) {
                                         linkLost(gen);
                                         return;
                                     }
                                     m_writes.pop_front();
                                     if (m_writes.empty())
                                         m_writing = false;
                                     else
                                         writeNext(gen);
                                 });
    }

    void readHead(unsigned gen)
    {
        boost::asio::async_read(m_socket, boost::asio::buffer(m_head, 4),
                                [this, gen](const boost::system::error_code& e, std::size_t) {
                                    if (gen != m_gen) return;
                                    if (e) {
                                        linkLost(gen);
                                        return;
                                    }
                                    const uint32_t n = (uint32_t(m_head[0]) << 24) | (uint32_t(m_head[1]) << 16) |
                                                       (uint32_t(m_head[2]) << 8) | uint32_t(m_head[3]);
                                    if (n == 0 || n > kMaxFrame) {
                                        linkLost(gen);
                                        return;
                                    }
                                    m_body.resize(n);
                                    readBody(gen);
                                });
    }

    void readBody(unsigned gen)
    {
        boost::asio::async_read(m_socket, boost::asio::buffer(&m_body[0], m_body.size()),
                                [this, gen](const boost::system::error_code& e, std::size_t) {
                                    if (gen != m_gen) return;
                                    if (e || !dispatch(gen)) {
                                        linkLost(gen);
                                        return;
                                    }
                                    if (gen == m_gen) readHead(gen);
                                });
    }

    bool dispatch(unsigned gen)
    {
        std::string error;
        if (!decodeServerMessage(reinterpret_cast<const uint8_t*>(m_body.data()), m_body.size(), m_message, error))
            return false;
        switch (m_message.kind) {
        case 'c': return signedOn(gen);
        case 'a': {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_pending.find(m_message.id);
            if (it == m_pending.end()) return true; // a late answer: its caller gave up
            Session& s = *it->second;
            std::swap(s.answer, m_message);
            s.code = s.answer.code;
            s.error = s.answer.message;
            s.answered = s.done = true;
            m_pending.erase(it);
            m_changed.notify_all();
            return true;
        }
        case 's': {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (Subscription& sub : m_subscriptions)
                if (sub.id == m_message.id) sub.active = m_message.code > 0;
            m_subscribeAnswers[m_message.id] = m_message.code;
            m_changed.notify_all();
            return true;
        }
        case 'p': pushed(); return true;
        default: return false;
        }
    }

    bool signedOn(unsigned gen)
    {
        m_deadline.cancel();
        std::vector<Subscription> again;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_message.code <= 0) {
                m_state = Down;
                m_changed.notify_all();
                return false; // refused: the link goes (and comes back later if it was up before)
            }
            if (m_closing) return true;
            if (m_everUp) ++g_reconnects;
            m_everUp = true;
            m_state = Up;
            m_handleCap = static_cast<int>(m_message.id);
            for (const Subscription& s : m_subscriptions)
                if (s.active) again.push_back(s);
            m_changed.notify_all();
        }
        // A restored link gets the pushes it had.
        for (const Subscription& s : again)
            queueWrite(gen, frame(encodeSubscribe(s.id, s.pushCode, s.text, s.customer, s.password)));
        return true;
    }

    void pushed()
    {
        std::vector<FIX_PUSH_CALLBACK> callbacks;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Subscription& s : m_subscriptions)
                if (s.active && s.pushCode == m_message.id) callbacks.push_back(s.callback);
        }
        if (callbacks.empty()) return;
        auto s = std::make_shared<Session>();
        s->pushed = &m_message;
        s->code = m_message.code;
        s->error = m_message.message;
        const long msg = ++g_nextHandle;
        {
            std::unique_lock<std::shared_mutex> lock(g_handlesMutex);
            g_sessions[msg] = s;
        }
        for (FIX_PUSH_CALLBACK cb : callbacks) {
            try {
                cb(m_handle, msg, static_cast<long>(m_message.id), nullptr);
            } catch (...) {
                // A callback's failure is its own; the link goes on.
            }
        }
        std::unique_lock<std::shared_mutex> lock(g_handlesMutex);
        g_sessions.erase(msg);
    }

    // Under m_mutex.
    void failPending(int32_t code, const char* why)
    {
        for (auto& p : m_pending) {
            p.second->done = true;
            p.second->code = code;
            p.second->error = why;
        }
        m_pending.clear();
    }

    void send(std::string bytes)
    {
        boost::asio::post(m_io, [this, b = std::move(bytes)]() mutable { queueWrite(m_gen, std::move(b)); });
    }

    const long m_handle;
    const std::string m_host;
    const uint16_t m_port;
    const std::string m_user, m_password;
    const long m_timeoutMs;
    std::string m_appName, m_appVersion, m_info[4];

    boost::asio::io_context m_io;
    // The thread runs until close stops the service, also while the link is down and idle.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work{m_io.get_executor()};
    tcp::socket m_socket{m_io};
    boost::asio::steady_timer m_deadline{m_io};
    boost::asio::steady_timer m_retry{m_io};
    std::thread m_thread;
    // The connection's thread only.
    unsigned m_gen = 0;
    std::deque<std::string> m_writes;
    bool m_writing = false;
    uint8_t m_head[4] = {0, 0, 0, 0};
    std::string m_body;
    ServerMessage m_message;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = Connecting;
    bool m_closing = false;
    bool m_everUp = false;
    bool m_autoReconnect = false;
    int m_handleCap = 0;
    int m_held = 0;
    uint32_t m_nextId = 0;
    uint32_t m_nextSubscription = 0;
    std::unordered_map<uint32_t, std::shared_ptr<Session>> m_pending;
    std::vector<Subscription> m_subscriptions;
    std::unordered_map<uint32_t, int32_t> m_subscribeAnswers;
};

int copyText(const char* data, std::size_t size, char* out, int outSize)
{
    if (!out || outSize <= 0) return 0;
    const std::size_t n = utf8Cut(data, size, static_cast<std::size_t>(outSize - 1));
    std::memcpy(out, data, n);
    out[n] = '\0';
    return 1;
}

bool cellOf(long handle, long tag, long row, std::shared_ptr<Session>& s, const char*& data, std::size_t& size)
{
    s = findSession(handle);
    if (!s || tag < 0 || tag > 0xFFFFFFFFL) return false;
    const ServerMessage* m = s->view();
    if (!m) return false;
    if (row < 0) row = 0;
    return m->cell(static_cast<uint32_t>(row), static_cast<uint32_t>(tag), data, size);
}

int setField(HANDLE_SESSION session, long tag, const char* value)
{
    auto s = findSession(session);
    if (!s || s->pushed || !value || tag < 0 || tag > 0xFFFFFFFFL) return 0;
    s->fields.emplace_back(static_cast<uint32_t>(tag), value);
    return 1;
}

} // namespace

FIXAPI_API int Fix_Initialize()
{
    ++g_initCount;
    return 1;
}

FIXAPI_API int Fix_Uninitialize()
{
    int n = g_initCount.load();
    while (n > 0 && !g_initCount.compare_exchange_weak(n, n - 1)) {
    }
    return 1;
}

FIXAPI_API int Fix_SetAppInfo(const char* name, const char* version)
{
    std::lock_guard<std::mutex> lock(g_infoMutex);
    g_appName = name ? name : "";
    g_appVersion = version ? version : "";
    return 1;
}

FIXAPI_API int Fix_SetDefaultInfo(const char* app, const char* operWay, const char* part1, const char* part2)
{
    std::lock_guard<std::mutex> lock(g_infoMutex);
    const char* v[4] = {app, operWay, part1, part2};
    for (int i = 0; i < 4; ++i) g_info[i] = v[i] ? v[i] : "";
    return 1;
}

FIXAPI_API HANDLE_CONN Fix_Connect(const char* address, const char* user, const char* password, long timeoutMs)
{
    if (g_initCount.load() <= 0 || !address) return 0;
    // host@port/tcp
    const std::string a = address;
    const auto at = a.find('@');
    const auto slash = a.find('/', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || at == 0 || slash == std::string::npos || a.compare(slash, 4, "/tcp") != 0) return 0;
    const std::string portText = a.substr(at + 1, slash - at - 1);
    if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) return 0;
    const long port = std::atol(portText.c_str());
    if (port <= 0 || port > 65535) return 0;
    if (timeoutMs <= 0) timeoutMs = 3000;
    const long handle = ++g_nextHandle;
    auto conn = std::make_shared<Connection>(handle, a.substr(0, at), static_cast<uint16_t>(port), user ? user : "",
                                             password ? password : "", timeoutMs);
    if (!conn->open(conn)) {
        conn->close();
        return 0;
    }
    ++g_open;
    std::unique_lock<std::shared_mutex> lock(g_handlesMutex);
    g_connections[handle] = conn;
    return handle;
}

FIXAPI_API int Fix_Close(HANDLE_CONN handle)
{
    std::shared_ptr<Connection> conn;
    {
        std::unique_lock<std::shared_mutex> lock(g_handlesMutex);
        auto it = g_connections.find(handle);
        if (it == g_connections.end()) return 0;
        conn = it->second;
        g_connections.erase(it);
    }
    conn->close();
    --g_open;
    return 1;
}

FIXAPI_API int Fix_SetAutoReconnect(HANDLE_CONN handle, int on)
{
    auto conn = findConnection(handle);
    if (!conn) return 0;
    conn->setAutoReconnect(on != 0);
    return 1;
}

FIXAPI_API HANDLE_SESSION Fix_AllocateSession(HANDLE_CONN handle)
{
    auto conn = findConnection(handle);
    if (!conn || !conn->allocate()) return 0;
    auto s = std::make_shared<Session>();
    s->conn = conn;
    const long id = ++g_nextHandle;
    ++g_held;
    std::unique_lock<std::shared_mutex> lock(g_handlesMutex);
    g_sessions[id] = s;
    return id;
}

FIXAPI_API int Fix_ReleaseSession(HANDLE_SESSION session)
{
    std::shared_ptr<Session> s;
    {
        std::unique_lock<std::shared_mutex> lock(g_handlesMutex);
        auto it = g_sessions.find(session);
        if (it == g_sessions.end() || it->second->pushed) return 0;
        s = it->second;
        g_sessions.erase(it);
    }
    s->conn->release();
    --g_held;
    return 1;
}

FIXAPI_API int Fix_SetNode(HANDLE_SESSION session, const char* node)
{
    auto s = findSession(session);
    if (!s || s->pushed) return 0;
    s->node = node ? node : "";
    return 1;
}

FIXAPI_API int Fix_CreateHead(HANDLE_SESSION session, long function)
{
    auto s = findSession(session);
    if (!s || s->pushed || function < 0 || function > 0xFFFFFFFFL) return 0;
    s->function = static_cast<uint32_t>(function);
    s->fields.clear();
    return 1;
}

FIXAPI_API int Fix_SetItem(HANDLE_SESSION session, long tag, const char* value) { return setField(session, tag, value); }

FIXAPI_API int Fix_SetString(HANDLE_SESSION session, long tag, const char* value)
{
    return setField(session, tag, value);
}

FIXAPI_API int Fix_SetDouble(HANDLE_SESSION session, long tag, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string t = text;
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    return setField(session, tag, t.c_str());
}

FIXAPI_API int Fix_Run(HANDLE_SESSION session)
{
    auto s = findSession(session);
    if (!s || s->pushed) return 0;
    return s->conn->run(s);
}

FIXAPI_API long Fix_GetCode(HANDLE_SESSION session)
{
    auto s = findSession(session);
    return s ? s->code : FIX_CODE_NO_ANSWER;
}

FIXAPI_API int Fix_GetErrMsg(HANDLE_SESSION session, char* out, int size)
{
    auto s = findSession(session);
    if (!s) {
        copyText("", 0, out, size);
        return 0;
    }
    return copyText(s->error.data(), s->error.size(), out, size);
}

FIXAPI_API long Fix_GetCount(HANDLE_SESSION session)
{
    auto s = findSession(session);
    if (!s) return 0;
    const ServerMessage* m = s->view();
    return m ? static_cast<long>(m->rows) : 0;
}

FIXAPI_API char* Fix_GetItem(HANDLE_SESSION session, long tag, char* out, int size, long row)
{
    std::shared_ptr<Session> s;
    const char* data = nullptr;
    std::size_t n = 0;
    if (!cellOf(session, tag, row, s, data, n)) {
        data = "";
        n = 0;
    }
    copyText(data, n, out, size);
    return out;
}

FIXAPI_API long Fix_GetLong(HANDLE_SESSION session, long tag, long row)
{
    std::shared_ptr<Session> s;
    const char* data = nullptr;
    std::size_t n = 0;
    if (!cellOf(session, tag, row, s, data, n)) return 0;
    std::size_t i = 0;
    while (i < n && data[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (data[i] == '-' || data[i] == '+')) negative = data[i++] == '-';
    long value = 0;
    for (; i < n && data[i] >= '0' && data[i] <= '9'; ++i) {
        const int d = data[i] - '0';
        if (value > (std::numeric_limits<long>::max() - d) / 10)
            return negative ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

FIXAPI_API double Fix_GetDouble(HANDLE_SESSION session, long tag, long row)
{
    std::shared_ptr<Session> s;
    const char* data = nullptr;
    std::size_t n = 0;
    if (!cellOf(session, tag, row, s, data, n)) return 0;
    char text[80];
    const std::size_t k = n < sizeof text - 1 ? n : sizeof text - 1;
    std::memcpy(text, data, k);
    text[k] = '\0';
    return std::strtod(text, nullptr);
}

FIXAPI_API int Fix_Encode(char* buffer)
{
    if (!buffer) return 0;
    const void* end = std::memchr(buffer, '\0', FIX_ENCODE_BUFFER);
    if (!end) return 0;
    encodePassword(buffer, static_cast<std::size_t>(static_cast<const char*>(end) - buffer));
    return 1;
}

FIXAPI_API long Fix_MDBSubscibeByCustomer(HANDLE_CONN handle, long pushCode, FIX_PUSH_CALLBACK callback,
                                           const char* text, const char* customer, const char* password)
{
    auto conn = findConnection(handle);
    if (!conn || !callback || pushCode <= 0 || pushCode > 0xFFFFFFFFL) return 0;
    char encoded[FIX_ENCODE_BUFFER] = {0};
    const std::string p = password ? password : "";
    if (p.size() >= sizeof encoded) return 0;
    std::memcpy(encoded, p.data(), p.size());
    encodePassword(encoded, p.size());
    return conn->subscribe(static_cast<uint32_t>(pushCode), callback, text ? text : "", customer ? customer : "",
                           std::string(encoded, p.size()));
}

FIXAPI_API void FixStandIn_SetTimeouts(long runTimeoutMs, long reconnectDelayMs)
{
    if (runTimeoutMs > 0) g_runTimeoutMs = runTimeoutMs;
    if (reconnectDelayMs > 0) g_reconnectDelayMs = reconnectDelayMs;
}

FIXAPI_API int FixStandIn_OpenConnections() { return g_open.load(); }
FIXAPI_API int FixStandIn_HeldSessions() { return g_held.load(); }
FIXAPI_API int FixStandIn_RunningThreads() { return g_threads.load(); }
FIXAPI_API int FixStandIn_Reconnects() { return g_reconnects.load(); }
