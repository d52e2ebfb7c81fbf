#include "AdapterVDESH_Quote.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/feeds/VdeClient/VdeClient.h>

namespace QV {
namespace Base {
namespace Adapter {

AdapterVDESH_Quote::AdapterVDESH_Quote(const AdapterParams& params)
    : QuoteAdapter(params), m_client(new Feeds::VdeClient)
{
    m_client->init(m_params.m_quoteAddrs, m_params.m_parseSource, m_params.m_subSource);
    m_client->sigConnectionState.connect([this](bool connected) { onStatusChanged(connected); });
    m_client->sigL2Index.connect([this](L2Index* r) { forwardL2Index(r); });
    m_client->sigL2Tick.connect([this](L2Tick* r) { forwardL2Tick(r); });
    m_client->sigL2Order.connect([this](L2Order* r) { forwardL2Order(r); });
    m_client->sigL2Trade.connect([this](L2Trade* r) { forwardL2Trade(r); });
    m_client->sigRawMD.connect([this](RawMD* r) { forwardRawMD(r); });
}

AdapterVDESH_Quote::~AdapterVDESH_Quote()
{
    m_running = false;
    if (m_client) m_client->stop();
    m_client.reset();
}

void AdapterVDESH_Quote::setReconnectDelay(std::chrono::milliseconds delay)
{
    if (m_client) m_client->setReconnectDelay(delay);
}

int AdapterVDESH_Quote::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_client || m_running.load()) return -1;
    setStatus(1);
    m_running = true;
    if (m_client->start() != 0) {
        m_running = false;
        setStatus(0);
        QV_LOG_ERROR("", "AdapterID: %s, the feed client did not start (address %s)", m_params.m_adapterID.c_str(),
                     m_params.m_quoteAddrs.c_str());
        return -1;
    }
    return 0;
}

int AdapterVDESH_Quote::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    setStatus(3);
    m_running = false;
    if (m_client) m_client->stop();
    // The client reports the loss only when it was started; either way the adapter is
    // stopped now and may be started again.
    setStatus(0);
    return 0;
}

void AdapterVDESH_Quote::onStatusChanged(bool connected)
{
    // Runs on the client's threads or inside its stop: never takes the adapter's lock.
    if (connected) {
        QV_LOG_INFO("", "AdapterID: %s, connected.", m_params.m_adapterID.c_str());
        if (m_running.load()) setStatus(2);
    } else {
        QV_LOG_INFO("", "AdapterID: %s, disconnected.", m_params.m_adapterID.c_str());
        if (m_running.load()) setStatus(1);
    }
}

void AdapterVDESH_Quote::stamp(BaseMD& record)
{
    setSource(record.m_source, m_params.m_source);
    QV::AdapterDll::RecorderClock::localDateTime(0, record.m_adapterDate, record.m_adapterTime);
}

void AdapterVDESH_Quote::forwardL2Index(L2Index* r)
{
    if (!r) return;
    stamp(*r);
    sigL2Index(r);
}

void AdapterVDESH_Quote::forwardL2Tick(L2Tick* r)
{
    if (!r) return;
    stamp(*r);
    sigL2Tick(r);
}

void AdapterVDESH_Quote::forwardL2Order(L2Order* r)
{
    if (!r) return;
    stamp(*r);
    sigL2Order(r);
}

void AdapterVDESH_Quote::forwardL2Trade(L2Trade* r)
{
    if (!r) return;
    stamp(*r);
    sigL2Trade(r);
}

void AdapterVDESH_Quote::forwardRawMD(RawMD* r)
{
    if (!r) return;
    setSource(r->m_source, m_params.m_source);
    sigRawMD(r);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
