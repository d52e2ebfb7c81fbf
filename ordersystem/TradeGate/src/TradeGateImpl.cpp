#include "TradeGateImpl.h"

#include "Communicator.h"
#include "TradeLog.h"

#include <ordersystem/Comm/Encoder.h>
#include <ordersystem/Comm/MessageId.h>

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetPackageHeader.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <cstring>
#include <exception>
#include <future>

namespace QV {

namespace {

// Requests leave compressed with QuickLZ; the connection moves to type 6 once the server uses it.
const Base::Rpc::NetPackageHeader kRequestHeader(0, 0, Base::Common::COMPRESS_QUICKLZ);

// Overwrites a secret before its memory is released.
void wipe(void* p, size_t n)
{
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}

} // namespace

TradeGate* TradeGate::createApi()
{
    return new TradeGateImpl();
}

TradeGateImpl::TradeGateImpl()
    : dispatchWork(std::make_unique<WorkGuard>(dispatchService.get_executor()))
    , networkWork(std::make_unique<WorkGuard>(networkService.get_executor()))
{
}

TradeGateImpl::~TradeGateImpl() = default;

void TradeGateImpl::setTimings(const TradeGateTimings& t)
{
    std::lock_guard<std::mutex> lock(apiMutex);
    timings = t;
}

int TradeGateImpl::init(const TradeGateParam& param)
{
    std::lock_guard<std::mutex> lock(apiMutex);
    if (!param.spi) return -1;
    spi = param.spi;
    return 0;
}

int TradeGateImpl::initAddress(const char* hostText, int portNumber)
{
    std::lock_guard<std::mutex> lock(apiMutex);
    if (started) return -3;
    // Below 1024 is refused by the protocol; above 65535 would wrap to another port.
    if (portNumber < 1024 || portNumber > 65535 || !hostText) return -1;
    host = hostText;
    port = static_cast<uint16_t>(portNumber);
    return 0;
}

void TradeGateImpl::runLoop(boost::asio::io_context& service, const char* name)
{
    // A handler that throws must not end the thread: log it and go on running.
    for (;;) {
        try {
            service.run();
            return;
        } catch (const std::exception& e) {
            QV_LOG_ERROR("QV", "%s thread: handler raised: %s", name, e.what());
        } catch (...) {
            QV_LOG_ERROR("QV", "%s thread: handler raised an unknown exception", name);
        }
    }
}

int TradeGateImpl::start()
{
    std::lock_guard<std::mutex> lock(apiMutex);
    if (started) return -3;
    // Every event is delivered to the callback object without a check, so it must exist.
    if (!spi) return -1;
    try {
        // A failed earlier start may have left the services stopped.
        dispatchService.restart();
        networkService.restart();
        dispatchThread = std::make_unique<std::thread>([this] { runLoop(dispatchService, "dispatch"); });
        networkThread = std::make_unique<std::thread>([this] { runLoop(networkService, "network"); });
        const std::string address = "tcp://" + host + ":" + std::to_string(port);
        communicator = boost::make_shared<Communicator>(networkService, address, spi, dispatchService, timings);
        communicator->start();
    } catch (const std::exception& e) {
        // Nothing may leave the library: undo what was started and report a failure.
        QV_LOG_ERROR("QV", "TradeGate start failed: %s", e.what());
        if (communicator) communicator->stop();
        communicator.reset();
        for (auto* t : {&networkThread, &dispatchThread}) {
            if (*t) {
                (t == &networkThread ? networkService : dispatchService).stop();
                (*t)->join();
                t->reset();
            }
        }
        return -1;
    }
    started = 1;
    return 0;
}

void TradeGateImpl::stop()
{
    boost::shared_ptr<Communicator> local;
    bool tearDown = false;
    {
        std::lock_guard<std::mutex> lock(apiMutex);
        if (started) {
            started = 0; // from here on requests (also from callbacks) get -3
            local = communicator;
            tearDown = true;
        }
    }
    if (tearDown) {
        local->stop();
        {
            std::promise<void> drained;
            boost::asio::post(networkService, [&drained] { drained.set_value(); });
            drained.get_future().wait();
        }
        local.reset();
        {
            std::lock_guard<std::mutex> lock(apiMutex);
            communicator.reset();
        }
        networkWork.reset();
        networkService.stop();
        networkThread->join();
        networkThread.reset();

        TradeSpi* last;
        {
            std::lock_guard<std::mutex> lock(apiMutex);
            last = spi;
        }
        std::promise<void> drained;
        boost::asio::post(dispatchService, [last, &drained] {
            try {
                if (last) last->onDisconnected(-4);
            } catch (const std::exception& e) {
                QV_LOG_WARN("", "[SERVICE] onDisconnected callback failed, error: %s", e.what());
            }
            drained.set_value();
        });
        drained.get_future().wait();
        dispatchWork.reset();
        dispatchService.stop();
        dispatchThread->join();
        dispatchThread.reset();
    }
    {
        std::lock_guard<std::mutex> lock(apiMutex);
        spi = nullptr;
        host.clear();
        port = 0;
    }
    delete this;
}

int TradeGateImpl::sendBody(const unsigned char* body, size_t size)
{
    boost::shared_ptr<Base::Rpc::NetConnection> connection = communicator->activeConnection();
    if (!connection) return -2;
    return connection->sendPackage(kRequestHeader, body, static_cast<int>(size)) ? 0 : -2;
}

template <class T>
int TradeGateImpl::sendRequest(int32_t msgId, const T* record, int32_t requestId)
{
    std::lock_guard<std::mutex> lock(apiMutex);
    if (!started) return -3;
    if (!record) return -2;
    try {
        auto encoder = Encoder::create(msgId, requestId);
        encoder->add(*record);
        return sendBody(encoder->data(), encoder->size());
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "TradeGate request 0x%x not sent: %s", static_cast<unsigned>(msgId), e.what());
        return -2;
    }
}

int TradeGateImpl::sendCondOrderRequest(int32_t msgId, uint16_t structId, const ReqCondOrderInsert* record,
    int32_t requestId)
{
    std::lock_guard<std::mutex> lock(apiMutex);
    if (!started) return -3;
    if (!record) return -2;
    try {
        auto encoder = Encoder::create(msgId, requestId);
        encoder->add(structId, *record);
        return sendBody(encoder->data(), encoder->size());
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "TradeGate request 0x%x not sent: %s", static_cast<unsigned>(msgId), e.what());
        return -2;
    }
}

int TradeGateImpl::reqUserLogin(int requestId, ReqUserLoginField* req)
{
    if (!req) return sendRequest<ReqUserLoginField>(MSG_REQ_USER_LOGIN, nullptr, requestId);
    ReqUserLoginField login;
    std::memcpy(&login, req, sizeof login);
    auto* bytes = reinterpret_cast<unsigned char*>(&login);
    // Every text stretch ends in a NUL: a text longer than its field is cut, never unterminated.
    for (size_t at : {10, 42, 83, 98, 109, 120, 141, 182, 198}) bytes[at] = 0;
    std::memset(login.ApiVer, 0, sizeof login.ApiVer);
    std::memcpy(login.ApiVer, "0.0.3", 5);
    login.AccWay = accessWay;

    int result;
    {
        std::lock_guard<std::mutex> lock(apiMutex);
        if (!started) {
            result = -3;
        } else {
            try {
                auto encoder = Encoder::create(MSG_REQ_USER_LOGIN, requestId);
                encoder->add(login);
                result = sendBody(encoder->data(), encoder->size());
                wipe(const_cast<unsigned char*>(encoder->data()), encoder->size());
            } catch (const std::exception& e) {
                QV_LOG_ERROR("QV", "TradeGate login not sent: %s", e.what());
                result = -2;
            }
        }
    }
    wipe(&login, sizeof login);
    return result;
}

int TradeGateImpl::reqUserLogout(int id, UserLogoutField* r) { return sendRequest(MSG_REQ_USER_LOGOUT, r, id); }
int TradeGateImpl::reqQryCurrency(int id, QryCurrencyField* r) { return sendRequest(MSG_REQ_QRY_CURRENCY, r, id); }
int TradeGateImpl::reqQryCurrencyExchangeRate(int id, QryCurrencyExchangeRateField* r)
{
    return sendRequest(MSG_REQ_QRY_CURRENCY_EXCHANGE_RATE, r, id);
}
int TradeGateImpl::reqQryExchange(int id, QryExchangeField* r) { return sendRequest(MSG_REQ_QRY_EXCHANGE, r, id); }
int TradeGateImpl::reqQryParam(int id, QryParamField* r) { return sendRequest(MSG_REQ_QRY_PARAM, r, id); }
int TradeGateImpl::reqQryInstrument(int id, QryInstrumentField* r)
{
    return sendRequest(MSG_REQ_QRY_INSTRUMENT, r, id);
}
int TradeGateImpl::reqQryAccount(int id, QryAccountField* r) { return sendRequest(MSG_REQ_QRY_ACCOUNT, r, id); }
int TradeGateImpl::reqQryStatement(int id, QryStatementField* r) { return sendRequest(MSG_REQ_QRY_STATEMENT, r, id); }
int TradeGateImpl::reqQryFundTransfer(int id, QryFundTransferField* r)
{
    return sendRequest(MSG_REQ_QRY_FUND_TRANSFER, r, id);
}
int TradeGateImpl::reqQryPositionTransfer(int id, QryPositionTransferField* r)
{
    return sendRequest(MSG_REQ_QRY_POSITION_TRANSFER, r, id);
}
int TradeGateImpl::reqQryPosition(int id, QryPositionField* r) { return sendRequest(MSG_REQ_QRY_POSITION, r, id); }
int TradeGateImpl::reqOrderInsert(int id, OrderInsertField* r) { return sendRequest(MSG_REQ_ORDER_INSERT, r, id); }
int TradeGateImpl::reqOrderCancel(int id, OrderCancelField* r) { return sendRequest(MSG_REQ_ORDER_CANCEL, r, id); }
int TradeGateImpl::reqOrderUpdate(int id, OrderUpdateField* r) { return sendRequest(MSG_REQ_ORDER_UPDATE, r, id); }
int TradeGateImpl::reqOrderInsertEx(int id, OrderInsertExField* r)
{
    return sendRequest(MSG_REQ_ORDER_INSERT_EX, r, id);
}
int TradeGateImpl::reqQryOrder(int id, QryOrderField* r) { return sendRequest(MSG_REQ_QRY_ORDER, r, id); }
int TradeGateImpl::reqQryTrade(int id, QryTradeField* r) { return sendRequest(MSG_REQ_QRY_TRADE, r, id); }
int TradeGateImpl::reqQryIPOInstrument(int id, QryIPOInstrumentField* r)
{
    return sendRequest(MSG_REQ_QRY_IPO_INSTRUMENT, r, id);
}
int TradeGateImpl::reqQryIPOInstrumentQty(int id, QryIPOInstrumentQtyField* r)
{
    if (r) TRADE_LOG_INFO("[TRADE-GATE] [REQ ] [QryIPOInstrumentQty] [Seq|%d] - { %s }", id, recordText(*r).c_str());
    return sendRequest(MSG_REQ_QRY_IPO_INSTRUMENT_QTY, r, id);
}
int TradeGateImpl::reqIPOOrderInsert(int id, IPOOrderInsertField* r)
{
    return sendRequest(MSG_REQ_IPO_ORDER_INSERT, r, id);
}
int TradeGateImpl::reqIPOOrderCancel(int id, IPOOrderCancelField* r)
{
    return sendRequest(MSG_REQ_IPO_ORDER_CANCEL, r, id);
}
int TradeGateImpl::reqIPOOrderAction(int id, IPOOrderActionField* r)
{
    return sendRequest(MSG_REQ_IPO_ORDER_ACTION, r, id);
}
int TradeGateImpl::reqQryIPOOrder(int id, QryIPOOrderField* r) { return sendRequest(MSG_REQ_QRY_IPO_ORDER, r, id); }

int TradeGateImpl::reqCondOrderInsert(int id, ReqCondOrderInsert* r)
{
    if (r) TRADE_LOG_INFO("[TRADE-GATE] [REQ ] [COND-ORDER-INSERT] [Seq|%d] - { %s }", id, recordText(*r).c_str());
    return sendCondOrderRequest(MSG_REQ_COND_ORDER_INSERT, ReqCondOrderInsert::StructId, r, id);
}
int TradeGateImpl::reqCondOrderCancel(int id, RespCondOrderInsert* r)
{
    if (r) TRADE_LOG_INFO("[TRADE-GATE] [REQ ] [COND-ORDER-CANCEL] [Seq|%d] - { %s }", id, recordText(*r).c_str());
    return sendRequest(MSG_REQ_COND_ORDER_CANCEL, r, id);
}
int TradeGateImpl::reqCondOrderUpdate(int id, ReqCondOrderInsert* r)
{
    if (r) TRADE_LOG_INFO("[TRADE-GATE] [REQ ] [COND-ORDER-UPDATE] [Seq|%d] - { %s }", id, recordText(*r).c_str());
    return sendCondOrderRequest(MSG_REQ_COND_ORDER_UPDATE, ReqCondOrderInsert::UpdateStructId, r, id);
}
int TradeGateImpl::reqQueryCondOrderDetail(int id, ReqQueryCondOrderDetail* r)
{
    if (r) {
        TRADE_LOG_INFO("[TRADE-GATE] [REQ ] [QUERY-COND-ORDER-DETAIL] [Seq|%d] - { %s }", id, recordText(*r).c_str());
    }
    return sendRequest(MSG_REQ_QUERY_COND_ORDER_DETAIL, r, id);
}

#define TRADE_LOG_REQUEST(word, id, r)                                                         \
    do {                                                                                       \
        if (r) TRADE_LOG_INFO("[TRADE-GATE] [REQ ] [%s] [Seq|%d] - { %s }", word, id, recordText(*r).c_str()); \
    } while (0)

int TradeGateImpl::reqModifyPassword(int id, ReqModifyPassword* r)
{
    TRADE_LOG_REQUEST("ModifyPassword", id, r); // the text holds user and broker only
    return sendRequest(MSG_REQ_MODIFY_PASSWORD, r, id);
}
int TradeGateImpl::reqStockLoanOrderInsert(int id, ReqStockLoanOrderInsert* r)
{
    TRADE_LOG_REQUEST("StockLoanOrderInsert", id, r);
    return sendRequest(MSG_REQ_STOCK_LOAN_ORDER_INSERT, r, id);
}
int TradeGateImpl::reqStockLoanOrderCancel(int id, ReqStockLoanOrderCancel* r)
{
    TRADE_LOG_REQUEST("StockLoanOrderCancel", id, r);
    return sendRequest(MSG_REQ_STOCK_LOAN_ORDER_CANCEL, r, id);
}
int TradeGateImpl::reqQueryStockLoanOrder(int id, ReqQueryStockLoanOrder* r)
{
    TRADE_LOG_REQUEST("QueryStockLoanOrder", id, r);
    return sendRequest(MSG_REQ_QUERY_STOCK_LOAN_ORDER, r, id);
}
int TradeGateImpl::reqQueryStockLoanTrade(int id, ReqQueryStockLoanTrade* r)
{
    TRADE_LOG_REQUEST("QueryStockLoanTrade", id, r);
    return sendRequest(MSG_REQ_QUERY_STOCK_LOAN_TRADE, r, id);
}
int TradeGateImpl::reqQueryStockLoanPosition(int id, ReqQueryStockLoanPosition* r)
{
    TRADE_LOG_REQUEST("QueryStockLoanPosition", id, r);
    return sendRequest(MSG_REQ_QUERY_STOCK_LOAN_POSITION, r, id);
}

} // namespace QV
