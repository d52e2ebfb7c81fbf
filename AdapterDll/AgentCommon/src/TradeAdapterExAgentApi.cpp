#include <QV/Agent/TradeAdapterExAgentApi.h>

#include <QV/Base/Rpc/RpcClient.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <stdexcept>

namespace QV {
namespace Base {
namespace Adapter {

// The RPC client: reports connection changes to its API through a plain back pointer; the
// API stops it before it goes.
class TradeAdapterExAgentApi::Impl : public Rpc::RpcClient {
public:
    Impl(boost::shared_ptr<Rpc::RpcEngine> engine, const std::string& host, unsigned port)
        : Rpc::RpcClient(std::move(engine), host, port)
    {
    }
    TradeAdapterExAgentApi* m_api = nullptr;

    // The first connection attempt has ended, one way or the other.
    void settle()
    {
        std::lock_guard<std::mutex> lock(m_settleMutex);
        m_settled = true;
        m_settledChanged.notify_all();
    }
    // A call made right after start waits for the first attempt (at most `limit`), so that
    // a login following start does not fail only because the link is still being made.
    void waitFirstAttempt(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_settleMutex);
        m_settledChanged.wait_for(lock, limit, [this] { return m_settled; });
    }

protected:
    void onConnected(boost::shared_ptr<Rpc::NetConnection> connection) override
    {
        Rpc::RpcClient::onConnected(connection);
        m_up = true;
        settle();
        if (m_api) m_api->sigConnected();
    }
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Rpc::NetConnection> connection) override
    {
        settle();
        // A failed attempt is no loss: only a connection that was up is reported.
        if (m_up.exchange(false) && m_api) m_api->sigDisconnected();
        Rpc::RpcClient::onDisconnected(ec, connection);
    }

private:
    std::atomic<bool> m_up{false};
    std::mutex m_settleMutex;
    std::condition_variable m_settledChanged;
    bool m_settled = false;
};

TradeAdapterExAgentApi::TradeAdapterExAgentApi(const boost::shared_ptr<Rpc::RpcEngine>& engine, const std::string& host,
                                               uint16_t port, std::chrono::milliseconds answerTimeout)
{
    if (!engine) throw std::invalid_argument("TradeAdapterExAgentApi: no engine");
    m_impl = boost::make_shared<Impl>(engine, host, port);
    m_impl->m_api = this;
    m_impl->setAnswerTimeout(answerTimeout);
    m_answerTimeout = answerTimeout;
    // The agent pushes nothing this client serves: every push is dropped.
    m_impl->setPushFunc([this](const std::string& cmd, const bson::BSONObj& params) {
        const auto it = m_pushHandlers.find(cmd);
        if (it != m_pushHandlers.end()) it->second(params);
    });
}

TradeAdapterExAgentApi::~TradeAdapterExAgentApi()
{
    stop();
    m_impl->m_api = nullptr;
}

int TradeAdapterExAgentApi::start()
{
    m_started = true;
    return m_impl->start();
}

void TradeAdapterExAgentApi::setReconnectDelay(std::chrono::milliseconds delay) { m_impl->setReconnectDelay(delay); }

void TradeAdapterExAgentApi::stop()
{
    m_impl->stop();
    m_impl->settle();
}

bson::BSONObj TradeAdapterExAgentApi::maskSecrets(const bson::BSONObj& doc)
{
    static const char* const kSecret[] = {"m_password", "m_passwordOld", "m_passwordNew", "m_fundpwd",
                                          "m_bankpwd",  "m_bankAccountPassword", "m_oneTimePassword"};
    bson::BSONObjBuilder b;
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        const std::string name = e.fieldName();
        bool secret = false;
        for (const char* k : kSecret) secret = secret || name == k;
        if (secret)
            b.append(name, "***");
        else if (e.type() == bson::Object)
            b.append(name, maskSecrets(e.embeddedObject()));
        else
            b.append(e);
    }
    return b.obj();
}

namespace {
void fail(bson::BSONObj* err, const char* cmd, int no, const std::string& message)
{
    if (err) *err = BSON("errno" << no << "errmsg" << message << "cmd" << cmd);
}
} // namespace

bool TradeAdapterExAgentApi::call(const char* cmd, const char* key,
                                  const std::function<void(bson::BSONObjBuilder&)>& write,
                                  const std::function<void(const bson::BSONElement&)>& read, bson::BSONObj* err)
{
    bson::BSONObj answer;
    try {
        bson::BSONObjBuilder params;
        (void)key; // the writer puts the request under it
        write(params);
        if (m_started) m_impl->waitFirstAttempt(m_answerTimeout);
        answer = m_impl->call(cmd, params.obj(), static_cast<Common::COMPRESS_TYPE>(0));
    } catch (const bson::BSONObj& error) {
        if (err) *err = maskSecrets(error.getOwned());
        return false;
    }
    const bson::BSONElement ret = answer.getField("ret");
    if (ret.eoo()) {
        // An answer that says nothing about the outcome is no success.
        fail(err, cmd, -1, "no result in answer");
        return false;
    }
    try {
        read(ret);
    } catch (const std::exception& e) {
        fail(err, cmd, -1, std::string("unreadable answer: ") + e.what());
        return false;
    }
    return true;
}

namespace {
const TradeAdapterExAgentApi::Command kCommands[] = {
    {"login", "req", false},
    {"reqQryTradingAccount", "req", false},
    {"reqQryPosition", "req", true},
    {"reqOrderInsert", "req", false},
    {"reqOrderCancel", "req", false},
    {"reqOrderUpdate", "req", false},
    {"reqQryTrade", "req", true},
    {"reqQryOrder", "req", true},
    {"reqQryBankInfo", "req", false},
    {"reqQryBankTransfer", "req", true},
    {"reqBankTransfer", "req", false},
    {"reqQrySettlement", "req", true},
    {"reqQryDelivery", "req", true},
    {"reqQryNewStockQuota", "req", false},
    {"reqQryNewStockList", "req", false},
    {"reqQryNewStockMatch", "req", false},
    {"reqQryNewStockHit", "req", false},
    {"reqCollateralTransfer", "req", false},
    {"reqQryMaxBuyCount", "req", false},
    {"reqRepayment", "req", false},
    {"reqQryIPOList", "pReq", false},
    {"reqIPOApply", "pReq", false},
    {"reqIPOCancel", "pReq", false},
    {"reqQryIPOOrder", "pReq", false},
    {"reqChanggePassword", "pReq", false},
    {"reqFundTransfer", "pReq", false},
    {"reqReleaseHoldOrder", "pReq", false},
    {"reqQryTransferSerial", "pReq", false},
};

template <class Body>
void readWrapper(const bson::BSONElement& ret, WithHeader<Body>& out, bool)
{
    fromBsonWrapper(ret, out);
}
template <class Row>
void readWrapper(const bson::BSONElement& ret, ListWithHeader<Row>& out, bool paged)
{
    fromBsonWrapper(ret, out, paged);
}
} // namespace

const TradeAdapterExAgentApi::Command& TradeAdapterExAgentApi::command(const char* name)
{
    for (const Command& c : kCommands)
        if (std::strcmp(c.name, name) == 0) return c;
    throw std::invalid_argument(std::string("no agent command ") + name);
}

// The result is read into a scratch wrapper and handed over only when whole.
template <class Wrapper, class Request>
Wrapper TradeAdapterExAgentApi::request(const char* cmd, const Request* req, bson::BSONObj* err)
{
    const Command& c = command(cmd);
    Wrapper result;
    if (!req) {
        fail(err, cmd, -1, "null request");
        return result;
    }
    Wrapper scratch;
    if (call(cmd, c.key, [&](bson::BSONObjBuilder& b) { toBson(b, c.key, *req); },
             [&](const bson::BSONElement& ret) { readWrapper(ret, scratch, c.paged); }, err))
        result = std::move(scratch);
    return result;
}

UserLoginRspExWithHeader TradeAdapterExAgentApi::login(const UserLoginReqEx* req, bson::BSONObj* err)
{
    return request<UserLoginRspExWithHeader>("login", req, err);
}
AccountQryRspExWithHeader TradeAdapterExAgentApi::reqQryTradingAccount(const AccountQryReqEx* req, bson::BSONObj* err)
{
    return request<AccountQryRspExWithHeader>("reqQryTradingAccount", req, err);
}
PositionQryRspExWithHeader TradeAdapterExAgentApi::reqQryPosition(const PositionQryReqEx* req, bson::BSONObj* err)
{
    return request<PositionQryRspExWithHeader>("reqQryPosition", req, err);
}
OrderInsertExWithHeader TradeAdapterExAgentApi::reqOrderInsert(const OrderInsertEx* req, bson::BSONObj* err)
{
    return request<OrderInsertExWithHeader>("reqOrderInsert", req, err);
}
OrderCancelExWithHeader TradeAdapterExAgentApi::reqOrderCancel(const OrderCancelEx* req, bson::BSONObj* err)
{
    return request<OrderCancelExWithHeader>("reqOrderCancel", req, err);
}
OrderUpdateExWithHeader TradeAdapterExAgentApi::reqOrderUpdate(const OrderUpdateEx* req, bson::BSONObj* err)
{
    return request<OrderUpdateExWithHeader>("reqOrderUpdate", req, err);
}
TradeQryRspExWithHeader TradeAdapterExAgentApi::reqQryTrade(const TradeQryReqEx* req, bson::BSONObj* err)
{
    return request<TradeQryRspExWithHeader>("reqQryTrade", req, err);
}
OrderQryRspExWithHeader TradeAdapterExAgentApi::reqQryOrder(const OrderQryReqEx* req, bson::BSONObj* err)
{
    return request<OrderQryRspExWithHeader>("reqQryOrder", req, err);
}
BankInfoQryRspWithHeader TradeAdapterExAgentApi::reqQryBankInfo(const BankInfoQryReq* req, bson::BSONObj* err)
{
    return request<BankInfoQryRspWithHeader>("reqQryBankInfo", req, err);
}
BankTransferQryRspWithHeader TradeAdapterExAgentApi::reqQryBankTransfer(const BankTransferQryReq* req, bson::BSONObj* err)
{
    return request<BankTransferQryRspWithHeader>("reqQryBankTransfer", req, err);
}
BankTransferRspWithHeader TradeAdapterExAgentApi::reqBankTransfer(const BankTransferReq* req, bson::BSONObj* err)
{
    return request<BankTransferRspWithHeader>("reqBankTransfer", req, err);
}
SettlementQryRspWithHeader TradeAdapterExAgentApi::reqQrySettlement(const SettlementQryReq* req, bson::BSONObj* err)
{
    return request<SettlementQryRspWithHeader>("reqQrySettlement", req, err);
}
SettlementQryRspWithHeader TradeAdapterExAgentApi::reqQryDelivery(const SettlementQryReq* req, bson::BSONObj* err)
{
    return request<SettlementQryRspWithHeader>("reqQryDelivery", req, err);
}
NewStockQuotaQryRspWithHeader TradeAdapterExAgentApi::reqQryNewStockQuota(const NewStockQuotaQryReq* req, bson::BSONObj* err)
{
    return request<NewStockQuotaQryRspWithHeader>("reqQryNewStockQuota", req, err);
}
NewStockListQryRspWithHeader TradeAdapterExAgentApi::reqQryNewStockList(const NewStockListQryReq* req, bson::BSONObj* err)
{
    return request<NewStockListQryRspWithHeader>("reqQryNewStockList", req, err);
}
NewStockMatchQryRspWithHeader TradeAdapterExAgentApi::reqQryNewStockMatch(const NewStockMatchQryReq* req, bson::BSONObj* err)
{
    return request<NewStockMatchQryRspWithHeader>("reqQryNewStockMatch", req, err);
}
NewStockHitQryRspWithHeader TradeAdapterExAgentApi::reqQryNewStockHit(const NewStockHitQryReq* req, bson::BSONObj* err)
{
    return request<NewStockHitQryRspWithHeader>("reqQryNewStockHit", req, err);
}
CollateralTransferRspWithHeader TradeAdapterExAgentApi::reqCollateralTransfer(const CollateralTransferReq* req, bson::BSONObj* err)
{
    return request<CollateralTransferRspWithHeader>("reqCollateralTransfer", req, err);
}
MaxBuyCountQryRspWithHeader TradeAdapterExAgentApi::reqQryMaxBuyCount(const MaxBuyCountQryReq* req, bson::BSONObj* err)
{
    return request<MaxBuyCountQryRspWithHeader>("reqQryMaxBuyCount", req, err);
}
RepaymentRspWithHeader TradeAdapterExAgentApi::reqRepayment(const RepaymentReq* req, bson::BSONObj* err)
{
    return request<RepaymentRspWithHeader>("reqRepayment", req, err);
}
IPOListQryRspExWithHeader TradeAdapterExAgentApi::reqQryIPOList(const IPOListQryReqEx* req, bson::BSONObj* err)
{
    return request<IPOListQryRspExWithHeader>("reqQryIPOList", req, err);
}
IPOApplyRspExWithHeader TradeAdapterExAgentApi::reqIPOApply(const IPOApplyReqEx* req, bson::BSONObj* err)
{
    return request<IPOApplyRspExWithHeader>("reqIPOApply", req, err);
}
IPOCancelExWithHeader TradeAdapterExAgentApi::reqIPOCancel(const IPOCancelEx* req, bson::BSONObj* err)
{
    return request<IPOCancelExWithHeader>("reqIPOCancel", req, err);
}
IPOOrderQryRspExWithHeader TradeAdapterExAgentApi::reqQryIPOOrder(const IPOOrderQryReqEx* req, bson::BSONObj* err)
{
    return request<IPOOrderQryRspExWithHeader>("reqQryIPOOrder", req, err);
}
ChangePasswordRspExWithHeader TradeAdapterExAgentApi::reqChanggePassword(const ChangePasswordReqEx* req, bson::BSONObj* err)
{
    return request<ChangePasswordRspExWithHeader>("reqChanggePassword", req, err);
}
FundTransferRspExWithHeader TradeAdapterExAgentApi::reqFundTransfer(const FundTransferReqEx* req, bson::BSONObj* err)
{
    return request<FundTransferRspExWithHeader>("reqFundTransfer", req, err);
}
ReleaseHoldOrderRspExWithHeader TradeAdapterExAgentApi::reqReleaseHoldOrder(const ReleaseHoldOrderReqEx* req, bson::BSONObj* err)
{
    return request<ReleaseHoldOrderRspExWithHeader>("reqReleaseHoldOrder", req, err);
}
TransferSerialRspExWithHeader TradeAdapterExAgentApi::reqQryTransferSerial(const TransferSerialReqEx* req, bson::BSONObj* err)
{
    return request<TransferSerialRspExWithHeader>("reqQryTransferSerial", req, err);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
