#pragma once

#include <boost/thread/shared_mutex.hpp>

#include <map>
#include <memory>
#include <string>

class HttpConnection;

// Owns the connections of the process: one per calling thread, host and port, kept for the
// life of the process. Any thread; the lock is never held during network I/O.
class HttpConnectionManager {
public:
    static HttpConnectionManager& instance();

    virtual ~HttpConnectionManager();

    // A usable connection for this thread, host name and port; replaces an unusable one.
    std::shared_ptr<HttpConnection> getConnection(const std::string& hostName, const std::string& port);

private:
    HttpConnectionManager();

    boost::shared_mutex mutex_;
    std::map<std::string, std::shared_ptr<HttpConnection>> connections_;
};
