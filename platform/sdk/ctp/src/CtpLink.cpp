#include "CtpLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace CtpStandIn {

namespace {
constexpr int kConnectTimeoutMs = 3000;
// How often the link thread looks at its stop flag while the front is quiet.
constexpr int kPollMs = 50;

// "tcp://host:port" or "host:port"; false when it is neither.
bool splitAddress(const std::string& address, std::string& host, int& port)
{
    std::string rest = address;
    const auto scheme = rest.find("://");
    if (scheme != std::string::npos) rest = rest.substr(scheme + 3);
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = rest.substr(0, colon);
    const std::string digits = rest.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(digits);
    if (host == "localhost") host = "127.0.0.1";
    return port > 0 && port < 65536;
}
} // namespace

void Library::record(const void* api, const char* operation, const std::string& text, const void* data,
                     std::size_t size, int requestID, int result)
{
    if (!journalOn.load(std::memory_order_relaxed)) return;
    QV::sdk::ctp::StandInCall call;
    call.api = api;
    call.operation = operation;
    call.text = text;
    if (data) call.record.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    call.requestID = requestID;
    call.result = result;
    std::lock_guard<std::mutex> lock(journalMutex);
    journal.push_back(std::move(call));
}

std::vector<QV::sdk::ctp::StandInCall> Library::calls()
{
    std::lock_guard<std::mutex> lock(journalMutex);
    return journal;
}

void Library::clear()
{
    std::lock_guard<std::mutex> lock(journalMutex);
    journal.clear();
}

QV::sdk::ctp::StandInCounts Library::counts() const
{
    QV::sdk::ctp::StandInCounts c;
    c.liveObjects = live.load();
    c.runningThreads = threads.load();
    c.contractViolations = violations.load();
    return c;
}

Link::Link(Library& library, Callbacks callbacks) : m_library(library), m_callbacks(std::move(callbacks)) {}

Link::~Link() { stop(); }

void Link::addFront(const std::string& address) { m_fronts.push_back(address); }

void Link::start()
{
    if (m_started.exchange(true)) return;
    m_thread = std::thread([this] { run(); });
}

void Link::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    }
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach(); // released from its own callback: it ends when the callback returns
        } else {
            m_thread.join();
        }
    }
}

void Link::join()
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_wake.wait(lock, [this] { return m_stop.load(); });
}

int Link::send(const std::string& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0) return -1;
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

void Link::pause()
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(m_library.reconnectMs.load()), [this] { return m_stop.load(); });
}

int Link::connectTo(const std::string& front)
{
    std::string host;
    int port = 0;
    if (!splitAddress(front, host, port)) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (rc != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    if (rc != 0) {
        int waited = 0;
        for (;;) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, kPollMs) > 0) break;
            waited += kPollMs;
            if (m_stop || waited >= kConnectTimeoutMs) {
                ::close(fd);
                return -1;
            }
        }
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            ::close(fd);
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fd = fd;
    if (m_stop) ::shutdown(fd, SHUT_RDWR);
    return 0;
}

void Link::run()
{
    ++m_library.threads;
    std::size_t next = 0;
    while (!m_stop) {
        if (m_fronts.empty()) {
            pause();
            continue;
        }
        const std::string front = m_fronts[next];
        next = (next + 1) % m_fronts.size();
        if (connectTo(front) != 0) {
            pause();
            continue;
        }
        if (!m_stop) m_callbacks.connected();
        int reason = readLoop();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_stop) break;
        m_callbacks.disconnected(reason);
        pause();
    }
    --m_library.threads;
}

int Link::readLoop()
{
    std::vector<unsigned char> buffer;
    buffer.reserve(64 * 1024);
    int reason = kReadFailure;
    unsigned char chunk[16384];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, kPollMs);
        if (rc == 0 || (rc < 0 && errno == EINTR)) continue;
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return reason;
        buffer.insert(buffer.end(), chunk, chunk + n);
        std::size_t offset = 0;
        for (;;) {
            CtpWire::Frame frame;
            std::size_t used = 0;
            const CtpWire::Decode d = CtpWire::decodeFrame(buffer.data() + offset, buffer.size() - offset, frame, used);
            if (d == CtpWire::Decode::NeedMore) break;
            if (d == CtpWire::Decode::Error) return kBadFrame;
            if (m_stop) return reason;
            if (!m_callbacks.frame(frame, reason)) return kBadFrame;
            offset += used;
        }
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    return reason;
}

} // namespace CtpStandIn
