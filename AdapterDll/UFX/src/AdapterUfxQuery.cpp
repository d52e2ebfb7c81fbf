// AdapterUfx_Trade: account, position, order and trade queries, and the catch-up after a
// reconnection.
#include "AdapterUfx_Trade.h"

#include "UfxLog.h"

#include <QV/Base/Common/LogMacros.h>

namespace QV {
namespace Base {
namespace Adapter {


int AdapterUfx_Trade::reqQryOrder(const OrderQryReq*, int) { return -1; }
int AdapterUfx_Trade::reqQryTrade(const TradeQryReq*, int) { return -1; }
int AdapterUfx_Trade::reqQryPosition(const PositionQryReq*, int) { return -1; }
int AdapterUfx_Trade::reqQryTradingAccount(const AccountQryReq*, int) { return -1; }

void AdapterUfx_Trade::catchUp() { QV_LOG_DEBUG(kLog, "m_apiDesc=%s,catchUp", m_apiDesc.c_str()); }

} // namespace Adapter
} // namespace Base
} // namespace QV
