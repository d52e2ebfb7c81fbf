#include "AdapterCITIC_Trade.h"

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    return boost::make_shared<AdapterCITIC_Trade>(params);
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)
