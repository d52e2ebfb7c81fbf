#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace utils {
class TrafficWatch;
}

// The process-wide engine of the quote client: the network service that carries every
// connection and all callbacks, the dispatcher service of the traffic watch's report, and
// the threads that run them. Every public method: any thread.
class OMSEngine {
public:
    static std::shared_ptr<OMSEngine> instance();

    OMSEngine();
    ~OMSEngine();
    OMSEngine(const OMSEngine&) = delete;
    OMSEngine& operator=(const OMSEngine&) = delete;

    // Makes sure at least this many threads run each service: repeated calls (one per quote
    // interface initialisation) add none once the count is reached. Throws std::runtime_error
    // "Failed to init oms engine, error: { ... }" when a thread cannot start.
    void init(int netThreads, int dispatcherThreads);

    boost::asio::io_context& networkService() { return m_network; }
    std::shared_ptr<utils::TrafficWatch> trafficWatch() const { return m_trafficWatch; }
    size_t networkThreadCount() const;

private:
    boost::asio::io_context m_network;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_networkWork;
    boost::asio::io_context m_dispatcher;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_dispatcherWork;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_networkThreads;
    std::vector<std::thread> m_dispatcherThreads;
    std::shared_ptr<utils::TrafficWatch> m_trafficWatch;
};
