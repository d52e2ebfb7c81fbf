// The plug-in's one export: the factory looks "createTradeAdapter" up by name.
#include <QV/Base/Adapter/TradeAdapter.h>

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)
