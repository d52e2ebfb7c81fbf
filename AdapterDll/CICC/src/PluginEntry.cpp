// The plug-in's export: the factory looks "createTradeAdapter" up by name.
#include "AdapterCICC.h"

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    return boost::shared_ptr<TradeAdapter>(new AdapterCICC(params));
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)
