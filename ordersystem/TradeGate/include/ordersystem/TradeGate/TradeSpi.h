#pragma once

#include <ordersystem/Comm/CondOrderRecords.h>
#include <ordersystem/Comm/IpoRecords.h>
#include <ordersystem/Comm/StockLoanRecords.h>
#include <ordersystem/Comm/TradeRecords.h>
#include <ordersystem/TradeGate/Export.h>

#include <vector>

namespace QV {

// Callbacks of the trade client. Every callback runs on the client's dispatch thread, one at a
// time, in arrival order. Record pointers are valid only during the call. A callback may send
// requests but must not call stop(), must not block for long and must not throw.
class TRADEGATE_API TradeSpi {
public:
    virtual ~TradeSpi();

    virtual void onConnected() {}
    // -2: connection lost or a connect attempt failed (the client retries by itself);
    // -4: the client is stopping; no callback follows.
    virtual void onDisconnected(int /*reason*/) {}
    virtual void onRspError(int /*requestId*/, bool /*isLast*/, RspInfoField* /*info*/) {}
    virtual void onRspUserLogin(int, bool, RspUserLoginField*, RspInfoField*) {}
    virtual void onRspUserLogout(int, bool, UserLogoutField*, RspInfoField*) {}
    virtual void onRspQryCurrency(int, bool, CurrencyField*, RspInfoField*) {}
    virtual void onRspQryCurrencyExchangeRate(int, bool, CurrencyExchangeRateField*, RspInfoField*) {}
    virtual void onRspQryExchange(int, bool, ExchangeField*, RspInfoField*) {}
    virtual void onRspQryParam(int, bool, ParamField*, RspInfoField*) {}
    virtual void onRspQryInstrument(int, bool, InstrumentField*, RspInfoField*) {}
    virtual void onRspQryAccount(int, bool, AccountField*, RspInfoField*) {}
    virtual void onRspQryStatement(int, bool, StatementField*, RspInfoField*) {}
    virtual void onRspQryFundTransfer(int, bool, FundTransferDetail*, RspInfoField*) {}
    virtual void onRspQryPositionTransfer(int, bool, PositionTransferField*, RspInfoField*) {}
    virtual void onRspQryPosition(int, bool, PositionField*, RspInfoField*) {}
    virtual void onRspQryOrder(int, bool, OrderField*, RspInfoField*) {}
    virtual void onRspOrderInsert(int, bool, OrderInsertField*, RspInfoField*) {}
    virtual void onRspOrderUpdate(int, bool, OrderUpdateField*, RspInfoField*) {}
    virtual void onRspOrderCancel(int, bool, OrderCancelField*, RspInfoField*) {}
    virtual void onRspOrderInsertEx(int, bool, void* /*replyBytes*/, RspInfoField*) {}
    virtual void onRspQryTrade(int, bool, TradeField*, RspInfoField*) {}
    virtual void onRspQryIPOInstrument(int, bool, IPOInstrumentField*, RspInfoField*) {}
    virtual void onRspQryIPOInstrumentQty(int, bool, IPOInstrumentQtyField*, RspInfoField*) {}
    virtual void onRspQryIPOOrder(int, bool, IPOOrderField*, RspInfoField*) {}
    virtual void onRspIPOOrderInsert(int, bool, IPOOrderInsertField*, RspInfoField*) {}
    virtual void onRspIPOOrderCancel(int, bool, IPOOrderCancelField*, RspInfoField*) {}
    virtual void onRspIPOOrderAction(int, bool, void* /*replyBytes*/, RspInfoField*) {}
    virtual void onRtnForcedUserLogout(ForcedUserLogout*) {}
    virtual void onRtnOrder(OrderField*) {}
    virtual void onRtnTrade(TradeField*) {}
    virtual void onRtnPosition(PositionField*) {}
    virtual void onRtnFundTransfer(FundTransferDetail*) {}
    virtual void onRtnMsg210005(void* /*pushBytes*/) {}
    virtual void onRtnIPOOrder(IPOOrderField*) {}
    virtual void onRspCondOrderInsert(int, const RspInfoField*, const RespCondOrderInsert*) {}
    virtual void onRspCondOrderCancel(int, const RspInfoField*, const RespCondOrderInsert*) {}
    virtual void onRspCondOrderUpdate(int, const RspInfoField*, const RespCondOrderInsert*) {}
    virtual void onRspQueryCondOrderDetail(int, const RspInfoField*, const std::vector<ConditionOrderDetail*>&) {}
    virtual void onRtnConditionOrderDetail(const ConditionOrderDetail*) {}
    virtual void onRspModifyPassword(int, bool, const RespModifyPassword*, const RspInfoField*) {}
    virtual void onRspStockLoanOrderInsert(int, bool, const RespStockLoanOrderInsert*, const RspInfoField*) {}
    virtual void onRspStockLoanOrderCancel(int, bool, const RespStockLoanOrderCancel*, const RspInfoField*) {}
    virtual void onRspQueryStockLoanOrder(int, bool, const StockLoanOrder*, const RspInfoField*) {}
    virtual void onRspQueryStockLoanTrade(int, bool, const StockLoanTrade*, const RspInfoField*) {}
    virtual void onRspQueryStockLoanPosition(int, bool, const StockLoanPosition*, const RspInfoField*) {}
    virtual void onRtnStockLoanOrder(const StockLoanOrder*) {}
    virtual void onRtnStockLoanTrade(const StockLoanTrade*) {}
    virtual void onRtnStockLoanPosition(const StockLoanPosition*) {}
    virtual void onRtnStockLoanOrderInsertError(const StockLoanOrderInsertError*) {}
    virtual void onRtnStockLoanOrderCancelError(const StockLoanOrderCancelError*) {}
};

} // namespace QV
