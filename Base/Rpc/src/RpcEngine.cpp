#include <QV/Base/Rpc/RpcEngine.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/make_shared.hpp>

#include <exception>

namespace QV {
namespace Base {
namespace Rpc {

namespace {
// A handler that raises must not end a thread of the engine: log it and run on.
void runService(boost::asio::io_context& io, const char* which)
{
    for (;;) {
        try {
            boost::system::error_code ec;
            io.run(ec);
            return;
        } catch (const std::exception& e) {
            QV_LOG_ERROR("QV", "RpcEngine %s thread: handler raised: %s", which, e.what());
        } catch (...) {
            QV_LOG_ERROR("QV", "RpcEngine %s thread: handler raised an unknown exception", which);
        }
    }
}
} // namespace

RpcEngine::RpcEngine()
    : m_netWork(boost::asio::make_work_guard(m_netIO)), m_appWork(boost::asio::make_work_guard(m_appIO))
{
}

RpcEngine::~RpcEngine()
{
    // Owners are to uninit first; an engine dropped while its threads run would free the
    // services under them, so stop and join here when that is possible.
    if (!m_netIO.stopped() || !m_appIO.stopped()) {
        m_netIO.stop();
        m_appIO.stop();
    }
    if (!m_threads.is_this_thread_in()) m_threads.join_all();
}

void RpcEngine::init()
{
    init(5, 5);
}

void RpcEngine::init(int netThreads, int appThreads)
{
    try {
        for (int i = 0; i < netThreads; ++i) {
            m_threads.create_thread([this] { runService(m_netIO, "network"); });
            ++m_started;
        }
        for (int i = 0; i < appThreads; ++i) {
            m_threads.create_thread([this] { runService(m_appIO, "application"); });
            ++m_started;
        }
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "RpcEngine::init: cannot start a thread: %s", e.what());
    }
}

void RpcEngine::uninit()
{
    m_netIO.stop();
    m_appIO.stop();
    joinAll();
}

void RpcEngine::join()
{
    joinAll();
}

void RpcEngine::joinAll()
{
    // Joining from one of our own threads would wait for itself.
    if (m_threads.is_this_thread_in()) {
        QV_LOG_ERROR("QV", "RpcEngine: uninit/join called from one of its own threads; not joining");
        return;
    }
    m_threads.join_all();
}

boost::shared_ptr<RpcEngine::Strand> RpcEngine::createNetStrand()
{
    return boost::make_shared<Strand>(m_netIO);
}

boost::shared_ptr<RpcEngine::Strand> RpcEngine::createAppStrand()
{
    return boost::make_shared<Strand>(m_appIO);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
