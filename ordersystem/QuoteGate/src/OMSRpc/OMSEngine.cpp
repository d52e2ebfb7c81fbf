#include "OMSEngine.h"

#include "utils/TrafficWatch.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetTimeSource.h>

#include <atomic>
#include <stdexcept>

namespace {

// Plain data, readable through the whole exit, also after every destructor has run.
std::atomic<bool> g_exiting{false};

// Handlers catch their own exceptions; whatever escapes one is logged and the loop goes on,
// so the one network thread of the process never ends by accident.
void runLoop(boost::asio::io_context& io)
{
    for (;;) {
        try {
            io.run();
            return;
        } catch (const std::exception& e) {
            QV_LOG_ERROR("", "[OMS-ENGINE] handler raised: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR("", "[OMS-ENGINE] handler raised: unknown error");
        }
    }
}

// Shuts the engine down among the exit handlers. Those run in the reverse order in which
// objects of static lifetime were built, so this one is built after everything the engine's
// threads reach on their own (logging, the transport's clock): it runs before any of them goes.
struct ExitGuard {
    explicit ExitGuard(std::shared_ptr<OMSEngine> engine) : engine(std::move(engine)) {}
    ~ExitGuard()
    {
        g_exiting = true;
        engine->shutdown();
    }
    std::shared_ptr<OMSEngine> engine;
};

std::shared_ptr<OMSEngine>* createEngine()
{
    QV::Base::Common::Log::isInfoEnabled("");
    QV::Base::Common::Log::isDebugEnabled("QVStdFile");
    QV::Base::Rpc::NetTimeSource::steady();
    // Never destroyed: the clients' sockets and timers belong to its services, and a client
    // may outlive the exit handlers (never deleted) or be deleted by one of them.
    auto* engine = new std::shared_ptr<OMSEngine>(std::make_shared<OMSEngine>());
    static ExitGuard guard(*engine);
    return engine;
}

} // namespace

std::shared_ptr<OMSEngine> OMSEngine::instance()
{
    static std::shared_ptr<OMSEngine>* const engine = createEngine();
    return *engine;
}

bool OMSEngine::exiting()
{
    return g_exiting.load(std::memory_order_acquire);
}

OMSEngine::OMSEngine()
    : m_networkWork(boost::asio::make_work_guard(m_network)),
      m_dispatcherWork(boost::asio::make_work_guard(m_dispatcher)),
      m_trafficWatch(std::make_shared<utils::TrafficWatch>(m_dispatcher, std::string(), 30))
{
    m_trafficWatch->arm();
}

OMSEngine::~OMSEngine()
{
    shutdown();
}

void OMSEngine::shutdown()
{
    std::vector<std::thread> threads;
    std::shared_ptr<utils::TrafficWatch> watch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shutDown) return;
        m_shutDown = true;
        // Services first: a handler in progress finishes, no other one starts.
        m_network.stop();
        m_dispatcher.stop();
        for (auto* group : {&m_networkThreads, &m_dispatcherThreads}) {
            for (auto& t : *group) threads.push_back(std::move(t));
            group->clear();
        }
        watch.swap(m_trafficWatch);
    }
    for (auto& t : threads) {
        if (t.get_id() == std::this_thread::get_id()) {
            t.detach(); // exit called from a callback: this thread ends with the process
        } else if (t.joinable()) {
            t.join();
        }
    }
    // Then the watch, which nothing on those threads can reach any more.
    watch.reset();
}

void OMSEngine::init(int netThreads, int dispatcherThreads)
{
    QV_LOG_INFO("", "[OMS-ENGINE] := net thread num: %d", netThreads);
    QV_LOG_INFO("", "[OMS-ENGINE] := dispatcher thread num: %d", dispatcherThreads);
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shutDown) return;
        while (static_cast<int>(m_networkThreads.size()) < netThreads) {
            m_networkThreads.emplace_back([this] { runLoop(m_network); });
        }
        while (static_cast<int>(m_dispatcherThreads.size()) < dispatcherThreads) {
            m_dispatcherThreads.emplace_back([this] { runLoop(m_dispatcher); });
        }
        m_trafficWatch->setLogger("QVStdFile");
    } catch (const std::exception& e) {
        throw std::runtime_error(QV::Base::Common::Log::format("Failed to init oms engine, error: { %s }", e.what()));
    }
}

std::shared_ptr<utils::TrafficWatch> OMSEngine::trafficWatch() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_trafficWatch;
}

size_t OMSEngine::networkThreadCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_networkThreads.size();
}
