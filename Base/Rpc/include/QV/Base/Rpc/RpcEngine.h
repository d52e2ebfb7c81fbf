#pragma once

#include <QV/Base/Rpc/Export.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>

namespace QV {
namespace Base {
namespace Rpc {

// The threads of a process's networking: a network I/O service (sockets, timers, RPC
// dispatch and answer time-outs) and an application I/O service (server commands and
// whatever callers post), run by one thread group. Always owned by a boost::shared_ptr.
// init, uninit and join: the owner's thread only, never one of the engine's threads.
// The other operations: any thread.
class QV_RPC_API RpcEngine : public boost::enable_shared_from_this<RpcEngine> {
public:
    using io_service = boost::asio::io_context;
    using Strand = boost::asio::io_context::strand;

    RpcEngine();
    RpcEngine(const RpcEngine&) = delete;
    RpcEngine& operator=(const RpcEngine&) = delete;
    // Owners call uninit first; an engine still running is stopped and joined here.
    ~RpcEngine();

    // init(5, 5).
    void init();
    // Starts netThreads threads on the network service, then appThreads on the application
    // service; each call adds threads. A thread that cannot be created is logged and the
    // rest are not started.
    void init(int netThreads, int appThreads);
    // Stops both services and joins every thread. Queued handlers are not run. A stopped
    // engine is not restarted.
    void uninit();
    // Joins every joinable thread without stopping anything.
    void join();

    io_service& netIO() { return m_netIO; }
    io_service& appIO() { return m_appIO; }
    boost::thread_group& threadGroup() { return m_threads; }

    // A new strand on each call; the caller owns it.
    boost::shared_ptr<Strand> createNetStrand();
    boost::shared_ptr<Strand> createAppStrand();

    // Number of threads started by init so far.
    int threadCount() const { return m_started.load(); }

private:
    using WorkGuard = boost::asio::executor_work_guard<io_service::executor_type>;

    void joinAll();

    io_service m_netIO;
    WorkGuard m_netWork;
    io_service m_appIO;
    WorkGuard m_appWork;
    boost::thread_group m_threads;
    std::atomic<int> m_started{0};
};

} // namespace Rpc
} // namespace Base
} // namespace QV
