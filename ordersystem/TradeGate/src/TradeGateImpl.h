#pragma once

#include "DispatchQueue.h"
#include "TradeGateTimings.h"

#include <ordersystem/Comm/Encoder.h>
#include <ordersystem/TradeGate/TradeGate.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace QV {

class Communicator;
class PackageDispatcher;

// The trade client behind QV::TradeGate. Caller threads run every operation under apiMutex;
// one network thread runs the transport, one dispatch thread every callback.
class TradeGateImpl : public TradeGate {
public:
    TradeGateImpl();
    ~TradeGateImpl() override;

    int init(const TradeGateParam& param) override;
    int initAddress(const char* host, int port) override;
    int start() override;
    void stop() override;

    int reqUserLogin(int requestId, ReqUserLoginField* req) override;
    int reqUserLogout(int requestId, UserLogoutField* req) override;
    int reqQryCurrency(int requestId, QryCurrencyField* req) override;
    int reqQryCurrencyExchangeRate(int requestId, QryCurrencyExchangeRateField* req) override;
    int reqQryExchange(int requestId, QryExchangeField* req) override;
    int reqQryParam(int requestId, QryParamField* req) override;
    int reqQryInstrument(int requestId, QryInstrumentField* req) override;
    int reqQryAccount(int requestId, QryAccountField* req) override;
    int reqQryStatement(int requestId, QryStatementField* req) override;
    int reqQryFundTransfer(int requestId, QryFundTransferField* req) override;
    int reqQryPositionTransfer(int requestId, QryPositionTransferField* req) override;
    int reqQryPosition(int requestId, QryPositionField* req) override;
    int reqOrderInsert(int requestId, OrderInsertField* req) override;
    int reqOrderCancel(int requestId, OrderCancelField* req) override;
    int reqOrderUpdate(int requestId, OrderUpdateField* req) override;
    int reqOrderInsertEx(int requestId, OrderInsertExField* req) override;
    int reqQryOrder(int requestId, QryOrderField* req) override;
    int reqQryTrade(int requestId, QryTradeField* req) override;
    int reqQryIPOInstrument(int requestId, QryIPOInstrumentField* req) override;
    int reqQryIPOInstrumentQty(int requestId, QryIPOInstrumentQtyField* req) override;
    int reqIPOOrderInsert(int requestId, IPOOrderInsertField* req) override;
    int reqIPOOrderCancel(int requestId, IPOOrderCancelField* req) override;
    int reqIPOOrderAction(int requestId, IPOOrderActionField* req) override;
    int reqQryIPOOrder(int requestId, QryIPOOrderField* req) override;
    int reqCondOrderInsert(int requestId, ReqCondOrderInsert* req) override;
    int reqCondOrderCancel(int requestId, RespCondOrderInsert* req) override;
    int reqCondOrderUpdate(int requestId, ReqCondOrderInsert* req) override;
    int reqQueryCondOrderDetail(int requestId, ReqQueryCondOrderDetail* req) override;
    int reqModifyPassword(int requestId, ReqModifyPassword* req) override;
    int reqStockLoanOrderInsert(int requestId, ReqStockLoanOrderInsert* req) override;
    int reqStockLoanOrderCancel(int requestId, ReqStockLoanOrderCancel* req) override;
    int reqQueryStockLoanOrder(int requestId, ReqQueryStockLoanOrder* req) override;
    int reqQueryStockLoanTrade(int requestId, ReqQueryStockLoanTrade* req) override;
    int reqQueryStockLoanPosition(int requestId, ReqQueryStockLoanPosition* req) override;

    // Before start: shorter intervals for tests.
    void setTimings(const TradeGateTimings& timings);

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    // The one send path: the record under its struct id (or another it also travels under);
    // a secret body is wiped once handed over. 0, -2 (not sent) or -3 (not started).
    template <class T>
    int sendRequest(int32_t msgId, const T* record, int32_t requestId, uint16_t structId = T::StructId,
        bool secret = false);
    // Hands one built body to the current connection; apiMutex held.
    int sendBody(const unsigned char* body, size_t size);
    static void runLoop(boost::asio::io_context& service, const char* name, std::chrono::microseconds spin);

    std::string host;
    uint16_t port = 0;
    TradeSpi* spi = nullptr;
    int32_t started = 0;
    DispatchQueue dispatchQueue;
    std::unique_ptr<PackageDispatcher> dispatcher; // dispatch thread only, while it runs
    std::unique_ptr<std::thread> dispatchThread;
    boost::asio::io_context networkService;
    std::unique_ptr<WorkGuard> networkWork;
    std::unique_ptr<std::thread> networkThread;
    boost::shared_ptr<Communicator> communicator;
    std::mutex apiMutex;
    // Builds every request under apiMutex; kept so a request costs no allocation.
    Encoder requestEncoder{0, 0};
    // The way this client reaches the order system, announced in every login.
    static constexpr int32_t kAccessWay = 2;
    int32_t accessWay = kAccessWay;
    TradeGateTimings timings;
};

} // namespace QV
