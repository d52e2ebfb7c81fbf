#include "TradeGateImpl.h"

#include "Communicator.h"
#include "IdleWatch.h"
#include "PackageDispatcher.h"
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

#include <pthread.h>

namespace QV {

namespace {

// Requests leave compressed with QuickLZ; the connection moves to type 6 once the server uses it.
const Base::Rpc::NetPackageHeader kRequestHeader(0, 0, Base::Common::COMPRESS_QUICKLZ);

// The API version every login announces.
constexpr char kApiVersion[] = "0.0.3";
static_assert(sizeof kApiVersion <= sizeof ReqUserLoginField::ApiVer, "the version fits its field");

// The last byte of a text field, whatever a caller put there.
template <size_t N>
void endText(char (&field)[N])
{
    field[N - 1] = 0;
}

// The INFO line of a request the trade log shows ("[TRADE-GATE] [REQ ] [<word>] ...").
template <class T>
void logRequest(const char* word, int id, const T* r)
{
    if (r) TRADE_LOG_INFO("[TRADE-GATE] [REQ ] [%s] [Seq|%d] - { %s }", word, id, recordText(*r).c_str());
}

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

TradeGateImpl::TradeGateImpl() : networkWork(std::make_unique<WorkGuard>(networkService.get_executor())) {}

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

void TradeGateImpl::runLoop(boost::asio::io_context& service, const char* name, std::chrono::microseconds spin)
{
    // After its ready handlers the thread may watch the service a short while (non-blocking
    // polls) before it blocks in it: the answer to a request just written then costs no
    // wake-up. A handler that throws must not end the thread: log it and go on running.
    IdleWatch idle(spin);
    for (;;) {
        try {
            for (;;) {
                while (service.poll() > 0) {
                }
                if (service.stopped()) return;
                if (idle.watch([&service] { return service.poll() > 0 || service.stopped(); })) continue;
                if (service.run_one() == 0) return;
            }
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
        // A failed earlier start may have left the service stopped.
        networkService.restart();
        dispatcher = std::make_unique<PackageDispatcher>(spi);
        const std::chrono::microseconds spin = timings.dispatchSpin;
        dispatchThread = std::make_unique<std::thread>([this, spin] {
            pthread_setname_np(pthread_self(), "tg-dispatch");
            PackageDispatcher* const d = dispatcher.get();
            dispatchQueue.run([d](const unsigned char* body, uint32_t length) { d->handlePackage(body, length); },
                spin);
        });
        const std::chrono::microseconds networkSpin = timings.networkSpin;
        networkThread = std::make_unique<std::thread>([this, networkSpin] {
            pthread_setname_np(pthread_self(), "tg-network");
            runLoop(networkService, "network", networkSpin);
        });
        const std::string address = "tcp://" + host + ":" + std::to_string(port);
        communicator = boost::make_shared<Communicator>(networkService, address, spi, dispatchQueue, timings);
        communicator->start();
    } catch (const std::exception& e) {
        // Nothing may leave the library: undo what was started and report a failure.
        QV_LOG_ERROR("QV", "TradeGate start failed: %s", e.what());
        if (communicator) communicator->stop();
        communicator.reset();
        if (networkThread) {
            networkService.stop();
            networkThread->join();
            networkThread.reset();
        }
        if (dispatchThread) {
            dispatchQueue.postQuit();
            dispatchThread->join();
            dispatchThread.reset();
        }
        dispatcher.reset();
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
        // The last event, after everything the network thread delivered.
        dispatchQueue.post([last] {
            try {
                if (last) last->onDisconnected(-4);
            } catch (const std::exception& e) {
                QV_LOG_WARN("", "[SERVICE] onDisconnected callback failed, error: %s", e.what());
            }
        });
        dispatchQueue.postQuit();
        dispatchThread->join();
        dispatchThread.reset();
        dispatcher.reset();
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
int TradeGateImpl::sendRequest(int32_t msgId, const T* record, int32_t requestId, uint16_t structId, bool secret)
{
    std::lock_guard<std::mutex> lock(apiMutex);
    if (!started) return -3;
    if (!record) return -2;
    try {
        Encoder* const encoder = &requestEncoder;
        encoder->restart(msgId, requestId);
        encoder->add(structId, *record);
        const int result = sendBody(encoder->data(), encoder->size());
        // The connection keeps its own (compressed) copy; the encoder's is wiped now.
        if (secret) wipe(const_cast<unsigned char*>(encoder->data()), encoder->size());
        return result;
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
    // Every text field ends in a NUL: a text longer than its field is cut, never unterminated.
    endText(login.BrokerID);
    endText(login.User);
    endText(login.Password);
    endText(login.UserProductInfo);
    endText(login.ApiVer);
    endText(login.Protocol);
    endText(login.Reserved1);
    endText(login.Reserved2);
    endText(login.ClientIP);
    std::memset(login.ApiVer, 0, sizeof login.ApiVer);
    std::memcpy(login.ApiVer, kApiVersion, sizeof kApiVersion - 1);
    login.AccWay = accessWay;
    const int result = sendRequest(MSG_REQ_USER_LOGIN, &login, requestId, ReqUserLoginField::StructId, true);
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
    logRequest("QryIPOInstrumentQty", id, r);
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
    logRequest("COND-ORDER-INSERT", id, r);
    return sendRequest(MSG_REQ_COND_ORDER_INSERT, r, id, ReqCondOrderInsert::StructId);
}
int TradeGateImpl::reqCondOrderCancel(int id, RespCondOrderInsert* r)
{
    logRequest("COND-ORDER-CANCEL", id, r);
    return sendRequest(MSG_REQ_COND_ORDER_CANCEL, r, id);
}
int TradeGateImpl::reqCondOrderUpdate(int id, ReqCondOrderInsert* r)
{
    logRequest("COND-ORDER-UPDATE", id, r);
    return sendRequest(MSG_REQ_COND_ORDER_UPDATE, r, id, ReqCondOrderInsert::UpdateStructId);
}
int TradeGateImpl::reqQueryCondOrderDetail(int id, ReqQueryCondOrderDetail* r)
{
    logRequest("QUERY-COND-ORDER-DETAIL", id, r);
    return sendRequest(MSG_REQ_QUERY_COND_ORDER_DETAIL, r, id);
}

int TradeGateImpl::reqModifyPassword(int id, ReqModifyPassword* r)
{
    logRequest("ModifyPassword", id, r); // the text holds user and broker only
    return sendRequest(MSG_REQ_MODIFY_PASSWORD, r, id);
}
int TradeGateImpl::reqStockLoanOrderInsert(int id, ReqStockLoanOrderInsert* r)
{
    logRequest("StockLoanOrderInsert", id, r);
    return sendRequest(MSG_REQ_STOCK_LOAN_ORDER_INSERT, r, id);
}
int TradeGateImpl::reqStockLoanOrderCancel(int id, ReqStockLoanOrderCancel* r)
{
    logRequest("StockLoanOrderCancel", id, r);
    return sendRequest(MSG_REQ_STOCK_LOAN_ORDER_CANCEL, r, id);
}
int TradeGateImpl::reqQueryStockLoanOrder(int id, ReqQueryStockLoanOrder* r)
{
    logRequest("QueryStockLoanOrder", id, r);
    return sendRequest(MSG_REQ_QUERY_STOCK_LOAN_ORDER, r, id);
}
int TradeGateImpl::reqQueryStockLoanTrade(int id, ReqQueryStockLoanTrade* r)
{
    logRequest("QueryStockLoanTrade", id, r);
    return sendRequest(MSG_REQ_QUERY_STOCK_LOAN_TRADE, r, id);
}
int TradeGateImpl::reqQueryStockLoanPosition(int id, ReqQueryStockLoanPosition* r)
{
    logRequest("QueryStockLoanPosition", id, r);
    return sendRequest(MSG_REQ_QUERY_STOCK_LOAN_POSITION, r, id);
}

} // namespace QV
