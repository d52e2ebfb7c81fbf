#include "AdapterMHUSA_Quote.h"

#include "MHUSAClient.h"

#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Adapter {

AdapterMHUSA_Quote::AdapterMHUSA_Quote(const AdapterParams& params) : QuoteAdapter(params) {}

AdapterMHUSA_Quote::~AdapterMHUSA_Quote() { stop(); }

int AdapterMHUSA_Quote::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_status != 0) return 0;
    m_status = 1;
    m_engine = boost::make_shared<Rpc::RpcEngine>();
    m_engine->init(2, 1);
    m_client = boost::make_shared<MHUSAClient>(m_engine->netIO(), m_params.m_quoteAddrs, this, m_clock);
    m_client->setReconnectDelay(m_reconnectDelay);
    m_client->start();
    m_status = 2;
    return 0;
}

int AdapterMHUSA_Quote::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_client) return 0;
    m_status = 3;
    m_client->retire();
    m_client->stop();
    m_engine->uninit();
    m_client.reset();
    m_engine.reset();
    m_status = 0;
    return 0;
}

std::map<std::string, std::string> AdapterMHUSA_Quote::report()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return {{"source", m_params.m_source}, {"addr", m_params.m_quoteAddrs}, {"last L2Tick update time", "0"}};
}

} // namespace Adapter
} // namespace Base
} // namespace QV
