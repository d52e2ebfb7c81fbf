// The plug-in's entries: one create function for each of its three adapters.
#include "AdapterCTP_MktInfo.h"
#include "AdapterCTP_Quote.h"
#include "AdapterCTP_Trade.h"

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    return boost::make_shared<AdapterCTP_Trade>(params);
}

boost::shared_ptr<QuoteAdapter> QuoteAdapter::createQuoteAdapter(const AdapterParams& params)
{
    return boost::make_shared<AdapterCTP_Quote>(params);
}

boost::shared_ptr<MktInfoAdapter> MktInfoAdapter::createMktInfoAdapter(const AdapterParams& params)
{
    return boost::make_shared<AdapterCTP_MktInfo>(params);
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)
QV_ADAPTER_PLUGIN_ENTRY(createQuoteAdapter, &QV::Base::Adapter::QuoteAdapter::createQuoteAdapter)
QV_ADAPTER_PLUGIN_ENTRY(createMktInfoAdapter, &QV::Base::Adapter::MktInfoAdapter::createMktInfoAdapter)

// Tests shorten how long the market-information adapters they make next wait for the query.
extern "C" __attribute__((visibility("default"))) void QV_CTP_setMktInfoTimeoutMs(int milliseconds)
{
    QV::Base::Adapter::AdapterCTP_MktInfo::setDefaultQueryTimeout(std::chrono::milliseconds(milliseconds));
}
