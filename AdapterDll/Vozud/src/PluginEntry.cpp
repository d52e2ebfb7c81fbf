// The plug-in's exports: the factory looks "createTradeAdapter" and "createSettlementAdapter"
// up by name.
#include "AdapterVozud_Trade.h"

#include <QV/Base/Adapter/SettlementAdapter.h>

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    boost::shared_ptr<AdapterVozud_Trade> adapter(new AdapterVozud_Trade(params));
    // A "/tradeAddrs" the adapter cannot use gives no adapter; the host reports it.
    if (!adapter->configured()) return {};
    return adapter;
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)
QV_ADAPTER_PLUGIN_ENTRY(createSettlementAdapter, &QV::Base::Adapter::SettlementAdapter::createSettlementAdapter)
