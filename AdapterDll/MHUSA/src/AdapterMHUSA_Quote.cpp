#include "AdapterMHUSA_Quote.h"

#include "MHEOD_Quote.h"
#include "MHUSAClient.h"

#include <QV/Base/Common/LogMacros.h>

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
    m_eod.reset(new MHEOD_Quote(m_engine->appIO(), m_params.m_source, m_clock));
    QV_LOG_INFO("", "m_reserved:%s", m_params.m_reserved.c_str());
    m_eod->setReserved(m_params.m_reserved);
    m_eod->setRecordFile(m_params.m_recordFile);
    m_eod->sigL1Tick.connect([this](const L1Tick* t) { sigL1Tick(t); });
    m_eod->setPriceClosingPrice();
    m_client = boost::make_shared<MHUSAClient>(m_engine->netIO(), m_params.m_quoteAddrs, this, m_clock);
    m_client->setReconnectDelay(m_reconnectDelay);
    m_client->converter().setEodCloses(m_eod->previousCloses());
    m_eod->setConverter(&m_client->converter());
    m_client->start();
    if (!m_params.m_recordFile.empty()) m_eod->start();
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
    // The engine's threads end before the end-of-day source goes: its timer runs on them.
    m_engine->uninit();
    m_eod.reset();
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
