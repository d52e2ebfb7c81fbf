#include "AdapterMD_Quote.h"

#include "MDClient.h"

#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Adapter {

AdapterMD_Quote::AdapterMD_Quote(const AdapterParams& params) : QuoteAdapter(params) {}

AdapterMD_Quote::~AdapterMD_Quote() { stop(); }

std::string AdapterMD_Quote::subscriptionText(const AdapterParams& p)
{
    return p.m_subSource + "|" + p.m_subExchange + "|" + p.m_subDataType + "|" + p.m_subFlowType;
}

int AdapterMD_Quote::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_status != 0) return 0;
    m_status = 1;
    m_engine = boost::make_shared<Rpc::RpcEngine>();
    m_engine->init(1, 1);
    m_client = boost::make_shared<MDClient>(m_engine->netIO(), m_params.m_quoteAddrs);
    m_client->setReconnectDelay(m_reconnectDelay);
    m_client->setAdapter(this);
    m_client->setSubString(subscriptionText(m_params));
    m_client->start();
    m_status = 2;
    return 0;
}

int AdapterMD_Quote::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_client && !m_engine) {
        m_status = 0;
        return 0;
    }
    m_status = 3;
    if (m_client) m_client->stop();
    if (m_engine) m_engine->uninit();
    // The client's writers write what is queued, then close their files.
    m_client.reset();
    m_engine.reset();
    m_status = 0;
    return 0;
}

int AdapterMD_Quote::subscribeMD(const InstrumentKey&)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return -1;
}

int AdapterMD_Quote::unsubscribeMD(const InstrumentKey&)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return -1;
}

int AdapterMD_Quote::subscribeIndex(const InstrumentKey&)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return -1;
}

int AdapterMD_Quote::unsubscribeIndex(const InstrumentKey&)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return -1;
}

std::map<std::string, std::string> AdapterMD_Quote::report()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::map<std::string, std::string> r;
    r["quoteAddrs"] = m_params.m_quoteAddrs;
    r["subscription"] = subscriptionText(m_params);
    r["recording"] = m_params.m_recordFile.empty() ? "off" : m_params.m_recordFile;
    if (m_client) r["recordsLost"] = std::to_string(m_client->recordsLost());
    return r;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
