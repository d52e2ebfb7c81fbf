// The plug-in's export: the factory looks "createTradeAdapter" up by name.
#include "AdapterAPEXQ_Trade.h"

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    return boost::shared_ptr<TradeAdapter>(new AdapterAPEXQ_Trade(params));
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)
