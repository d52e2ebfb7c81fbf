#include <QV/Agent/TradeAdapterExAgentApi.h>

#include <QV/Base/Rpc/RpcClient.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <cassert>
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

protected:
    void onConnected(boost::shared_ptr<Rpc::NetConnection> connection) override
    {
        Rpc::RpcClient::onConnected(connection);
        m_up = true;
        if (m_api) m_api->sigConnected();
    }
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Rpc::NetConnection> connection) override
    {
        // A failed attempt is no loss: only a connection that was up is reported.
        if (m_up.exchange(false) && m_api) m_api->sigDisconnected();
        Rpc::RpcClient::onDisconnected(ec, connection);
    }

private:
    std::atomic<bool> m_up{false};
};

TradeAdapterExAgentApi::TradeAdapterExAgentApi(const boost::shared_ptr<Rpc::RpcEngine>& engine, const std::string& host,
                                               uint16_t port, std::chrono::milliseconds answerTimeout)
{
    if (!engine) throw std::invalid_argument("TradeAdapterExAgentApi: no engine");
    m_impl = boost::make_shared<Impl>(engine, host, port);
    m_impl->m_api = this;
    m_impl->setAnswerTimeout(answerTimeout);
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

int TradeAdapterExAgentApi::start() { return m_impl->start(); }

void TradeAdapterExAgentApi::stop() { m_impl->stop(); }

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
        (void)key;
        write(params);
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

// The result is read into a scratch wrapper and handed over only when whole.
#define QV_SYNC_CALL(Wrapper, cmd, key, ...)                                                        \
    Wrapper result;                                                                                 \
    Wrapper scratch;                                                                                \
    if (!req) {                                                                                     \
        fail(err, cmd, -1, "null request");                                                        \
        return result;                                                                              \
    }                                                                                               \
    if (call(cmd, key, [&](bson::BSONObjBuilder& b) { toBson(b, key, *req); },                     \
             [&](const bson::BSONElement& ret) { fromBsonWrapper(ret, scratch, __VA_ARGS__); }, err)) \
        result = std::move(scratch);                                                                \
    return result;

UserLoginRspExWithHeader TradeAdapterExAgentApi::login(const UserLoginReqEx* req, bson::BSONObj* err)
{
    QV_SYNC_CALL(UserLoginRspExWithHeader, "login", "req", SyncRecord::UserLoginRspEx)
}

OrderInsertExWithHeader TradeAdapterExAgentApi::reqOrderInsert(const OrderInsertEx* req, bson::BSONObj* err)
{
    QV_SYNC_CALL(OrderInsertExWithHeader, "reqOrderInsert", "req", SyncRecord::OrderInsertEx)
}

OrderCancelExWithHeader TradeAdapterExAgentApi::reqOrderCancel(const OrderCancelEx* req, bson::BSONObj* err)
{
    QV_SYNC_CALL(OrderCancelExWithHeader, "reqOrderCancel", "req", SyncRecord::OrderCancelEx)
}

OrderQryRspExWithHeader TradeAdapterExAgentApi::reqQryOrder(const OrderQryReqEx* req, bson::BSONObj* err)
{
    QV_SYNC_CALL(OrderQryRspExWithHeader, "reqQryOrder", "req", SyncRecord::OrderQryRspEx, true)
}

TransferSerialRspExWithHeader TradeAdapterExAgentApi::reqQryTransferSerial(const TransferSerialReqEx* req,
                                                                           bson::BSONObj* err)
{
    QV_SYNC_CALL(TransferSerialRspExWithHeader, "reqQryTransferSerial", "pReq", SyncRecord::TransferSerialRspEx, false)
}

ReleaseHoldOrderRspExWithHeader TradeAdapterExAgentApi::reqReleaseHoldOrder(const ReleaseHoldOrderReqEx* req,
                                                                           bson::BSONObj* err)
{
    QV_SYNC_CALL(ReleaseHoldOrderRspExWithHeader, "reqReleaseHoldOrder", "pReq", SyncRecord::ReleaseHoldOrderRspEx)
}

#undef QV_SYNC_CALL

} // namespace Adapter
} // namespace Base
} // namespace QV
