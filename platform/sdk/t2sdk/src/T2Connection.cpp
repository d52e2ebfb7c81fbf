#include "T2Connection.h"

#include "T2Pack.h"
#include "T2Subscriber.h"
#include "T2Wire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace t2_standin {

IF2UnPacker* makeUnPacker(void* buffer, unsigned int length);

namespace {
// The least time a connect or a subscription waits, whatever its caller asks: the
// environment's T2_STANDIN_LEAST_WAIT_MS, for tests that run many copies at once, where the
// caller's fixed second is not enough for a loaded machine. Unset: the caller's limit holds.
unsigned int leastWaitMs()
{
    static const unsigned int least = [] {
        const char* text = std::getenv("T2_STANDIN_LEAST_WAIT_MS");
        if (!text) return 0u;
        const unsigned long v = std::strtoul(text, nullptr, 10);
        return v > 600000ul ? 600000u : static_cast<unsigned int>(v);
    }();
    return least;
}
} // namespace

T2Connection::T2Connection(std::string servers, std::string loginName)
    : m_servers(std::move(servers)), m_loginName(std::move(loginName))
{
}

T2Connection::~T2Connection() { Close(); }

int T2Connection::Create(CCallbackInterface* callback)
{
    m_callback = callback;
    m_created = true;
    m_pushMode = false;
    return 0;
}

int T2Connection::Create2BizMsg(CCallbackInterface* callback)
{
    if (!callback) return T2_ERR_ARGUMENT;
    m_callback = callback;
    m_created = true;
    m_pushMode = true;
    return 0;
}

int T2Connection::Connect(unsigned int timeoutMs)
{
    if (!m_created || m_fd >= 0) return T2_ERR_ARGUMENT;
    timeoutMs = std::max(timeoutMs, leastWaitMs());
    // The servers entry may list several addresses; the first that answers is used.
    std::string list = m_servers;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t end = list.find_first_of(";,", at);
        const std::string one = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!one.empty()) m_fd = connectTo(one, static_cast<int>(timeoutMs));
        if (m_fd >= 0 || end == std::string::npos) break;
        at = end + 1;
    }
    if (m_fd < 0) return T2_ERR_CONNECT;
    m_frames.reset();
    m_linkDown = false;
    m_closing = false;
    if (m_pushMode) {
        m_reader = std::thread([this] { readLoop(); });
        if (m_callback) {
            m_callback->OnConnect(this);
            m_callback->OnSafeConnect(this);
            m_callback->OnRegister(this);
        }
    }
    return 0;
}

int T2Connection::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    dropAnswer();
    return 0;
}

void T2Connection::dropAnswer()
{
    if (m_answer) m_answer->Release();
    m_answer = nullptr;
    m_answerBytes.clear();
}

int T2Connection::SendBiz(int functionNo, IF2Packer* packer, int, int, int)
{
    if (m_fd < 0 || m_pushMode) return T2_ERR_SEND;
    if (!packer || packer->GetPackLen() <= 0) return T2_ERR_ARGUMENT;
    const uint32_t handle = ++m_nextHandle == 0 ? ++m_nextHandle : m_nextHandle;
    std::string body = "R";
    putU32(body, handle);
    putU32(body, static_cast<uint32_t>(functionNo));
    body.append(static_cast<const char*>(packer->GetPackBuf()), static_cast<std::size_t>(packer->GetPackLen()));
    if (!sendFrame(m_fd, body)) return T2_ERR_SEND;
    return static_cast<int>(handle & 0x7FFFFFFF);
}

int T2Connection::RecvBiz(int hSend, void** result, unsigned int timeoutMs, unsigned int)
{
    if (!result) return T2_ERR_ARGUMENT;
    *result = nullptr;
    dropAnswer();
    if (m_fd < 0 || m_pushMode) return T2_ERR_SEND;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return T2_ERR_TIMEOUT;
        const char* body = nullptr;
        std::size_t size = 0;
        bool timedOut = false;
        if (!m_frames.nextView(m_fd, body, size, static_cast<int>(left), timedOut))
            return timedOut ? T2_ERR_TIMEOUT : T2_ERR_CLOSED;
        Reader r(reinterpret_cast<const uint8_t*>(body), size);
        uint8_t type = 0;
        uint32_t handle = 0;
        int32_t kind = 0;
        if (!r.u8(type) || type != 'A' || !r.u32(handle) || !r.i32(kind)) return T2_ERR_BAD_ANSWER;
        // An answer to an earlier call that timed out: not ours, skip it.
        if (static_cast<int>(handle & 0x7FFFFFFF) != hSend) continue;
        const std::size_t offset = size - r.left();
        if (kind == T2_RECV_TEXT) {
            m_answerText.assign(body + offset, size - offset);
            *result = const_cast<char*>(m_answerText.c_str());
            return T2_RECV_TEXT;
        }
        if (kind != T2_RECV_ANSWER && kind != T2_RECV_BIZ_ERROR) return 3; // undecodable
        m_answerBytes.assign(body + offset, size - offset);
        m_answer = makeUnPacker(m_answerBytes.empty() ? nullptr : &m_answerBytes[0],
                                static_cast<unsigned int>(m_answerBytes.size()));
        if (!m_answer) {
            m_answerBytes.clear();
            return T2_ERR_BAD_ANSWER;
        }
        m_answer->AddRef();
        *result = m_answer;
        return kind;
    }
}

const char* T2Connection::GetErrorMsg(int code)
{
    switch (code) {
    case T2_OK: m_errorText = "ok"; break;
    case T2_ERR_ARGUMENT: m_errorText = "invalid argument or state"; break;
    case T2_ERR_CONNECT: m_errorText = "cannot connect to " + m_servers; break;
    case T2_ERR_SEND: m_errorText = "link is down"; break;
    case T2_ERR_TIMEOUT: m_errorText = "receive timed out"; break;
    case T2_ERR_CLOSED: m_errorText = "link closed by peer"; break;
    case T2_ERR_BAD_ANSWER: m_errorText = "bad packed answer"; break;
    default: m_errorText = "error " + std::to_string(code); break;
    }
    return m_errorText.c_str();
}

int T2Connection::GetConnectStatus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0 && !m_linkDown ? 1 : 0;
}

CSubscribeInterface* T2Connection::NewSubscriber(CSubCallbackInterface* callback, const char*, int, int, int)
{
    if (!callback || !m_pushMode || m_fd < 0) {
        m_lastSubscribeError = "no push connection";
        return nullptr;
    }
    return new T2Subscriber(this, callback);
}

const char* T2Connection::GetMCLastError() { return m_lastSubscribeError.c_str(); }

int T2Connection::subscribe(const std::string& packed, unsigned int timeoutMs, std::string& answer)
{
    timeoutMs = std::max(timeoutMs, leastWaitMs());
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_fd < 0 || m_linkDown) return T2_ERR_SEND;
    m_subscribeAnswered = false;
    if (!sendFrame(m_fd, "S" + packed)) return T2_ERR_SEND;
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_subscribeAnswered || m_linkDown; }))
        return T2_ERR_TIMEOUT;
    if (!m_subscribeAnswered) return T2_ERR_CLOSED;
    answer = m_subscribeAnswer;
    return m_subscribeIndex > 0 ? m_subscribeIndex : (m_subscribeIndex == 0 ? -7 : m_subscribeIndex);
}

int T2Connection::cancel(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0 || m_linkDown) return T2_ERR_SEND;
    std::string body = "C";
    putU32(body, static_cast<uint32_t>(index));
    return sendFrame(m_fd, body) ? 0 : T2_ERR_SEND;
}

void T2Connection::attach(int index, T2Subscriber* subscriber)
{
    std::lock_guard<std::recursive_mutex> lock(m_dispatch);
    m_subscribers[index] = subscriber;
}

void T2Connection::detach(T2Subscriber* subscriber)
{
    std::lock_guard<std::recursive_mutex> lock(m_dispatch);
    for (auto it = m_subscribers.begin(); it != m_subscribers.end();)
        it = it->second == subscriber ? m_subscribers.erase(it) : std::next(it);
}

void T2Connection::takeFrame(const char* body, std::size_t size)
{
    Reader r(reinterpret_cast<const uint8_t*>(body), size);
    uint8_t type = 0;
    int32_t index = 0;
    if (!r.u8(type) || !r.i32(index)) return;
    const std::size_t offset = size - r.left();
    if (type == 's') {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subscribeIndex = index;
        m_subscribeAnswer.assign(body + offset, size - offset);
        m_subscribeAnswered = true;
        m_cv.notify_all();
    } else if (type == 'P') {
        std::lock_guard<std::recursive_mutex> lock(m_dispatch);
        auto it = m_subscribers.find(index);
        if (it != m_subscribers.end()) it->second->deliver(index, body + offset, static_cast<int>(size - offset));
    }
}

void T2Connection::readLoop()
{
    for (;;) {
        // Pushes are delivered from where they were read: no copy of each frame.
        const char* body = nullptr;
        std::size_t size = 0;
        bool timedOut = false;
        if (!m_frames.nextView(m_fd, body, size, -1, timedOut)) break;
        takeFrame(body, size);
    }
    bool closing = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_linkDown = true;
        closing = m_closing;
        m_cv.notify_all();
    }
    if (!closing && m_callback) m_callback->OnClose(this);
}

} // namespace t2_standin
