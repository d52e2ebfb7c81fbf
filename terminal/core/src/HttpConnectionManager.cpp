#include "HttpConnectionManager.h"

#include "HttpConnection.h"

#include <QThread>

#include <mutex>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

long threadId()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

} // namespace

// Releases a thread's connections when the thread ends. A QThread's go when it reports
// finished (on that thread, before QThread::wait() returns), so none outlives the wait: the
// waiter may be the process ending and running OpenSSL's cleanup. Other threads' go with the
// thread's own storage. The main thread keeps its own to the end of the process, when the
// program may already have shut libcurl down.
class ThreadConnections {
public:
    void enroll()
    {
        if (m_enrolled || threadId() == static_cast<long>(::getpid())) return;
        m_enrolled = true;
        m_prefix = std::to_string(threadId()) + "_";
        QThread* thread = QThread::currentThread();
        if (!thread) return;
        // The handler owns what it uses: a thread Qt adopted reports finished only after
        // this object is gone. It runs once (a restarted QThread has another thread id).
        auto once = std::make_shared<QMetaObject::Connection>();
        const std::string prefix = m_prefix;
        *once = QObject::connect(
            thread, &QThread::finished, thread,
            [prefix, once] {
                QObject::disconnect(*once);
                HttpConnectionManager::instance().releaseThread(prefix);
            },
            Qt::DirectConnection);
    }
    ~ThreadConnections()
    {
        // Whatever the thread made after it reported finished, or all of a thread Qt adopted.
        if (m_enrolled) HttpConnectionManager::instance().releaseThread(m_prefix);
    }

private:
    bool m_enrolled = false;
    std::string m_prefix;
};

HttpConnectionManager& HttpConnectionManager::instance()
{
    // Never destroyed: posts may still run on other threads while the process ends.
    static HttpConnectionManager* manager = new HttpConnectionManager;
    return *manager;
}

HttpConnectionManager::HttpConnectionManager() = default;
HttpConnectionManager::~HttpConnectionManager() = default;

std::shared_ptr<HttpConnection> HttpConnectionManager::getConnection(const std::string& hostName,
                                                                      const std::string& port)
{
    static thread_local ThreadConnections threadConnections;
    threadConnections.enroll();

    const std::string key = std::to_string(threadId()) + "_" + hostName + ":" + port;
    std::shared_ptr<HttpConnection> connection;
    {
        std::lock_guard<boost::shared_mutex> lock(m_mutex);
        connection = m_connections[key];
    }
    if (connection && connection->usable()) return connection;

    connection = std::make_shared<HttpConnection>();
    connection->init();
    std::lock_guard<boost::shared_mutex> lock(m_mutex);
    m_connections[key] = connection;
    return connection;
}

std::size_t HttpConnectionManager::connectionCount()
{
    std::lock_guard<boost::shared_mutex> lock(m_mutex);
    return m_connections.size();
}

void HttpConnectionManager::releaseThread(const std::string& prefix)
{
    // Destroyed outside the lock: closing a connection may take a moment.
    std::vector<std::shared_ptr<HttpConnection>> released;
    {
        std::lock_guard<boost::shared_mutex> lock(m_mutex);
        auto it = m_connections.lower_bound(prefix);
        while (it != m_connections.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
            released.push_back(std::move(it->second));
            it = m_connections.erase(it);
        }
    }
}
