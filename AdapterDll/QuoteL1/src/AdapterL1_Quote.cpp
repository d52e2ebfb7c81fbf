#include "AdapterL1_Quote.h"

#include "QuoteL1Client.h"

#include <QV/Base/Common/Utils.h>
#include <QV/Base/MDParser/MDParser.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Adapter {

int AdapterL1_Quote::tickLevelOf(const std::string& address)
{
    std::string scheme, host, path;
    int port = 0;
    std::map<std::string, std::string> query;
    if (!Common::Utils::parseUrl(address, scheme, host, port, path, query, ',')) return 1;
    const auto it = query.find("szTickLevel");
    return it != query.end() && it->second == "2" ? 2 : 1;
}

AdapterL1_Quote::AdapterL1_Quote(const AdapterParams& params)
    : QuoteAdapter(params), m_engine(boost::make_shared<Rpc::RpcEngine>())
{
    m_engine->init(2, 6);
    std::string item;
    const std::string& text = m_params.m_reserved;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ';') {
            Common::Utils::trim(item);
            if (!item.empty()) m_parserSettings.push_back(item);
            item.clear();
        } else {
            item += text[i];
        }
    }
    m_szTickLevel = tickLevelOf(m_params.m_quoteAddrs);
}

AdapterL1_Quote::~AdapterL1_Quote()
{
    stop();
    m_engine->uninit();
}

int AdapterL1_Quote::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_status != 0) return 0;
    m_status = 1;
    if (!m_client) {
        m_client = boost::make_shared<QuoteL1Client>(this, m_engine->netIO(), m_engine->appIO(), m_params.m_quoteAddrs,
                                                     m_params.m_usingUdp);
        m_client->setReconnectDelay(m_reconnectDelay);
        m_client->parser().initQuoteL1(m_parserSettings);
    }
    m_client->setSubString(m_params.m_subSource);
    m_client->parser().setSzBinaryTickLevel(m_szTickLevel);
    m_client->start();
    m_status = 2;
    return 0;
}

int AdapterL1_Quote::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_client) return 0;
    m_status = 3;
    m_client->stop();
    // Raw blocks still queued for the parser must not raise records after the stop.
    m_client->retire();
    m_client.reset();
    m_status = 0;
    return 0;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
