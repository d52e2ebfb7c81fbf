#include <QV/Base/Adapter/SettlementAdapter.h>

#include "NotSupported.h"

namespace QV {
namespace Base {
namespace Adapter {

SettlementAdapter::SettlementAdapter(const AdapterParams& params) : Adapter(params) {}

SettlementAdapter::~SettlementAdapter() = default;

RspInfo SettlementAdapter::reqCreateClinet(CreateClientReq*, CreateClientRsp&) { return notSupported(); }
RspInfo SettlementAdapter::reqUpdateClinet(UpdateClientReq*, UpdateClientRsp&) { return notSupported(); }
RspInfo SettlementAdapter::reqQryClinetInfo(ClientInfoQryReq*, ClientInfoQryRsp&) { return notSupported(); }
RspInfo SettlementAdapter::reqCashInOut(CashInOutReq*, CashInOutRsp&) { return notSupported(); }
RspInfo SettlementAdapter::reqProductInOut(ProductInOutReq*, ProductInOutRsp&) { return notSupported(); }

} // namespace Adapter
} // namespace Base
} // namespace QV
