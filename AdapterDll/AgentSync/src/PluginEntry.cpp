// The plug-in's entry point for the adapter factory.
#include "AdapterExAgent_Trade.h"

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<TradeAdapterEx> TradeAdapterEx::createTradeAdapterEx(const AdapterParams& params)
{
    return boost::make_shared<AdapterExAgent_Trade>(params);
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapterEx, &QV::Base::Adapter::TradeAdapterEx::createTradeAdapterEx)
