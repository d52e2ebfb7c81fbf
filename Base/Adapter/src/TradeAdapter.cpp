#include <QV/Base/Adapter/TradeAdapter.h>

namespace QV {
namespace Base {
namespace Adapter {

TradeAdapter::TradeAdapter(const AdapterParams& params) : Adapter(params) {}

TradeAdapter::~TradeAdapter() = default;

int TradeAdapter::reqQryInstrument(const InstrumentQryReq*, int) { return -1; }
int TradeAdapter::reqOrderInsert(const OrderInsert*, int) { return -1; }
int TradeAdapter::reqOrderUpdate(const OrderUpdate*, int) { return -1; }
int TradeAdapter::reqOrderCancel(const OrderCancel*, int) { return -1; }
int TradeAdapter::reqQryOrder(const OrderQryReq*, int) { return -1; }
int TradeAdapter::reqQryTrade(const TradeQryReq*, int) { return -1; }
int TradeAdapter::reqQryTransferSerial(const TransferSerialReq*, int) { return -1; }
int TradeAdapter::reqQryTransferInstrument(const TransferInstrumentReq*, int) { return -1; }
int TradeAdapter::reqQryPosition(const PositionQryReq*, int) { return -1; }
int TradeAdapter::reqQryPositionDetails(const PositionDetailsQryReq*, int) { return -1; }
int TradeAdapter::reqQryTradingAccount(const AccountQryReq*, int) { return -1; }
int TradeAdapter::reqQryPortfolio(const AccountQryReq*, int) { return -1; }
int TradeAdapter::reqQrySettlementInfo(const SettlementInfoReq*, int) { return -1; }
int TradeAdapter::reqQryExchange(const ExchangeReq*, int) { return -1; }
int TradeAdapter::reqQryCurrency(const CurrencyReq*, int) { return -1; }
int TradeAdapter::reqQryIPOList(const IPOListQryReq*, int) { return -1; }
int TradeAdapter::reqIPOApply(const IPOApplyReq*, int) { return -1; }
int TradeAdapter::reqIPOCancel(const IPOCancel*, int) { return -1; }
int TradeAdapter::reqQryIPOOrder(const IPOOrderQryReq*, int) { return -1; }
int TradeAdapter::reqChangePassword(const ChangePasswordReq*, int) { return -1; }
int TradeAdapter::reqSetPassword(const ChangePasswordReq*, int) { return -1; }
int TradeAdapter::reqFundTransfer(const FundTransferReq*, int) { return -1; }
int TradeAdapter::reqAuthenticate(const AuthenticateReq*, int) { return -1; }
int TradeAdapter::reqReleaseHoldOrder(const ReleaseHoldOrderReq*, int) { return -1; }
int TradeAdapter::reqSettlementAccount(const SettlementAccountQryReq*, int) { return -1; }
int TradeAdapter::reqIPOUpdate(const IPOUpdate*, int) { return -1; }
int TradeAdapter::reqConditionOrderInsert(const ReqCondOrderInsert*, int) { return -1; }
int TradeAdapter::reqConditionOrderUpdate(const ReqCondOrderUpdate*, int) { return -1; }
int TradeAdapter::reqConditionOrderCancel(const ReqCondOrderCancel*, int) { return -1; }
int TradeAdapter::reqQryConditionOrder(const OrderQryReq*, int) { return -1; }
int TradeAdapter::reqStockLoanOrderInsert(const ReqStockLoanOrderInsert*, int) { return -1; }
int TradeAdapter::reqStockLoanOrderCancel(const ReqStockLoanOrderCancel*, int) { return -1; }
int TradeAdapter::reqQueryStockLoanOrder(const ReqQueryStockLoanOrder*, int) { return -1; }
int TradeAdapter::reqQueryStockLoanTrade(const ReqQueryStockLoanTrade*, int) { return -1; }
int TradeAdapter::reqQueryStockLoanPosition(const ReqQueryStockLoanPosition*, int) { return -1; }

} // namespace Adapter
} // namespace Base
} // namespace QV
