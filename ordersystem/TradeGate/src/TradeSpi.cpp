#include <ordersystem/TradeGate/TradeGate.h>
#include <ordersystem/TradeGate/TradeSpi.h>

namespace QV {

TradeSpi::~TradeSpi() = default;
TradeGate::~TradeGate() = default;

} // namespace QV
