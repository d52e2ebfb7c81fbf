#pragma once

#include <ordersystem/TradeGate/Export.h>
#include <ordersystem/TradeGate/TradeSpi.h>

namespace QV {

struct TradeGateParam {
    TradeSpi* spi = nullptr; // not owned; must outlive stop()
};

// The order-system trade client. Made by createApi, ended only by stop(). Every operation may be
// called from any thread except stop(), which must not be called from a callback. Requests
// return 0 when queued, -2 when not connected or refused, -3 when not started.
class TRADEGATE_API TradeGate {
public:
    static TradeGate* createApi();

    TradeGate() = default;
    TradeGate(const TradeGate&) {}
    TradeGate& operator=(const TradeGate&) { return *this; }
    virtual ~TradeGate();

    // 0, or -1 for a null callback object.
    virtual int init(const TradeGateParam& param) = 0;
    // 0; -1 for a port outside 1024..65535 or a null host; -3 when started.
    virtual int initAddress(const char* host, int port) = 0;
    // 0 once the connect is scheduled; -1 without a callback object; -3 when started.
    virtual int start() = 0;
    // Stops, delivers onDisconnected(-4) last, and frees the object.
    virtual void stop() = 0;

    virtual int reqUserLogin(int requestId, ReqUserLoginField* req) = 0;
    virtual int reqUserLogout(int requestId, UserLogoutField* req) = 0;
    virtual int reqQryCurrency(int requestId, QryCurrencyField* req) = 0;
    virtual int reqQryCurrencyExchangeRate(int requestId, QryCurrencyExchangeRateField* req) = 0;
    virtual int reqQryExchange(int requestId, QryExchangeField* req) = 0;
    virtual int reqQryParam(int requestId, QryParamField* req) = 0;
    virtual int reqQryInstrument(int requestId, QryInstrumentField* req) = 0;
    virtual int reqQryAccount(int requestId, QryAccountField* req) = 0;
    virtual int reqQryStatement(int requestId, QryStatementField* req) = 0;
    virtual int reqQryFundTransfer(int requestId, QryFundTransferField* req) = 0;
    virtual int reqQryPositionTransfer(int requestId, QryPositionTransferField* req) = 0;
    virtual int reqQryPosition(int requestId, QryPositionField* req) = 0;
    virtual int reqOrderInsert(int requestId, OrderInsertField* req) = 0;
    virtual int reqOrderCancel(int requestId, OrderCancelField* req) = 0;
    virtual int reqOrderUpdate(int requestId, OrderUpdateField* req) = 0;
    virtual int reqOrderInsertEx(int requestId, OrderInsertExField* req) = 0;
    virtual int reqQryOrder(int requestId, QryOrderField* req) = 0;
    virtual int reqQryTrade(int requestId, QryTradeField* req) = 0;
    virtual int reqQryIPOInstrument(int requestId, QryIPOInstrumentField* req) = 0;
    virtual int reqQryIPOInstrumentQty(int requestId, QryIPOInstrumentQtyField* req) = 0;
    virtual int reqIPOOrderInsert(int requestId, IPOOrderInsertField* req) = 0;
    virtual int reqIPOOrderCancel(int requestId, IPOOrderCancelField* req) = 0;
    virtual int reqIPOOrderAction(int requestId, IPOOrderActionField* req) = 0;
    virtual int reqQryIPOOrder(int requestId, QryIPOOrderField* req) = 0;
    virtual int reqCondOrderInsert(int requestId, ReqCondOrderInsert* req) = 0;
    virtual int reqCondOrderCancel(int requestId, RespCondOrderInsert* req) = 0;
    virtual int reqCondOrderUpdate(int requestId, ReqCondOrderInsert* req) = 0;
    virtual int reqQueryCondOrderDetail(int requestId, ReqQueryCondOrderDetail* req) = 0;
    virtual int reqModifyPassword(int requestId, ReqModifyPassword* req) = 0;
    virtual int reqStockLoanOrderInsert(int requestId, ReqStockLoanOrderInsert* req) = 0;
    virtual int reqStockLoanOrderCancel(int requestId, ReqStockLoanOrderCancel* req) = 0;
    virtual int reqQueryStockLoanOrder(int requestId, ReqQueryStockLoanOrder* req) = 0;
    virtual int reqQueryStockLoanTrade(int requestId, ReqQueryStockLoanTrade* req) = 0;
    virtual int reqQueryStockLoanPosition(int requestId, ReqQueryStockLoanPosition* req) = 0;
};

} // namespace QV
