#include "OMSEngine.h"

#include "utils/TrafficWatch.h"

#include <QV/Base/Common/LogMacros.h>

#include <stdexcept>

namespace {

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

} // namespace

std::shared_ptr<OMSEngine> OMSEngine::instance()
{
    static std::shared_ptr<OMSEngine> engine = std::make_shared<OMSEngine>();
    return engine;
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
    m_network.stop();
    m_dispatcher.stop();
    for (auto* group : {&m_networkThreads, &m_dispatcherThreads}) {
        for (auto& t : *group) {
            if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
            if (t.joinable()) t.detach();
        }
    }
    m_trafficWatch.reset();
}

void OMSEngine::init(int netThreads, int dispatcherThreads)
{
    QV_LOG_INFO("", "[OMS-ENGINE] := net thread num: %d", netThreads);
    QV_LOG_INFO("", "[OMS-ENGINE] := dispatcher thread num: %d", dispatcherThreads);
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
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

size_t OMSEngine::networkThreadCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_networkThreads.size();
}
