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
//
// At exit the engine is shut down before anything its threads use is destroyed: the services
// stop, their threads are joined, then the watch is released. The engine itself stays (its
// services are what the clients' sockets and timers belong to), so an interface that is
// still alive then, or released by a later exit handler, never reaches freed memory.
class OMSEngine {
public:
    // The first call builds the engine and arranges its shut-down at exit.
    static std::shared_ptr<OMSEngine> instance();
    // True once the exit shut-down ran: the process is ending, no engine thread runs any
    // more, and clients leave their links to the process's end instead of closing them.
    static bool exiting();

    OMSEngine();
    ~OMSEngine();
    OMSEngine(const OMSEngine&) = delete;
    OMSEngine& operator=(const OMSEngine&) = delete;

    // Makes sure at least this many threads run each service: repeated calls (one per quote
    // interface initialisation) add none once the count is reached. Throws std::runtime_error
    // "Failed to init oms engine, error: { ... }" when a thread cannot start. Adds none after
    // shutdown.
    void init(int netThreads, int dispatcherThreads);
    // Stops the network service, then the dispatcher service, joins their threads (a call
    // from one of them leaves that one to end by itself) and releases the traffic watch.
    // Once only; later calls return at once.
    void shutdown();

    boost::asio::io_context& networkService() { return m_network; }
    // Empty after shutdown.
    std::shared_ptr<utils::TrafficWatch> trafficWatch() const;
    size_t networkThreadCount() const;

private:
    boost::asio::io_context m_network;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_networkWork;
    boost::asio::io_context m_dispatcher;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_dispatcherWork;
    mutable std::mutex m_mutex; // guards the threads, the watch and m_shutDown
    std::vector<std::thread> m_networkThreads;
    std::vector<std::thread> m_dispatcherThreads;
    std::shared_ptr<utils::TrafficWatch> m_trafficWatch;
    bool m_shutDown = false;
};
