#include "HttpConnectionManager.h"

#include "HttpConnection.h"

#include <mutex>

#include <sys/syscall.h>
#include <unistd.h>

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
    const std::string key = std::to_string(static_cast<long>(::syscall(SYS_gettid))) + "_" + hostName + ":" + port;
    std::shared_ptr<HttpConnection> connection;
    {
        std::lock_guard<boost::shared_mutex> lock(mutex_);
        connection = connections_[key];
    }
    if (connection && connection->usable()) return connection;

    connection = std::make_shared<HttpConnection>();
    connection->init();
    std::lock_guard<boost::shared_mutex> lock(mutex_);
    connections_[key] = connection;
    return connection;
}
