#pragma once

#include <SarvikCore/Export.h>

#include <boost/thread/shared_mutex.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class HttpConnection;

// Owns the connections of the process: one per calling thread, host and port, kept while
// the thread lives (a QThread's are released when it reports finished, before its wait()
// returns; another thread's when it ends; the main thread's live as long as the process).
// Any thread; the lock is never held during network I/O. Exported for the tests only.
class SARVIKCORE_API HttpConnectionManager {
public:
    static HttpConnectionManager& instance();

    virtual ~HttpConnectionManager();

    // A usable connection for this thread, host name and port; replaces an unusable one.
    std::shared_ptr<HttpConnection> getConnection(const std::string& hostName, const std::string& port);

    // Connections held for live threads (the tests count them).
    std::size_t connectionCount();

private:
    HttpConnectionManager();

    // Drops every connection of the thread with this key prefix ("<thread id>_").
    void releaseThread(const std::string& prefix);

    friend class ThreadConnections;

    boost::shared_mutex m_mutex;
    std::map<std::string, std::shared_ptr<HttpConnection>> m_connections;
};
