#include <QV/Testing/TradeAgent.h>

#include <QV/Agent/AgentDocuments.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcServer.h>

#include <boost/make_shared.hpp>

#include <cstring>

namespace QV::Testing {

using namespace Base::Adapter;
using Base::Rpc::NetConnection;

namespace {
// The fault in force when the request being answered arrived.
thread_local TradeAgent::PushFault t_fault = TradeAgent::PushFault::None;

constexpr auto kQuickLZ = static_cast<Base::Common::COMPRESS_TYPE>(4);

bson::BSONObj infoDoc(int requestId, int errorId, const std::string& message)
{
    RspInfo info{};
    info.m_requestID = requestId;
    info.m_errorID = errorId;
    setText(info.m_errorMsg, message);
    bson::BSONObjBuilder b;
    toBson(b, "x", info);
    return b.obj().getField("x").embeddedObject().getOwned();
}

template <class R>
bson::BSONObj doc(const R& record)
{
    bson::BSONObjBuilder b;
    toBson(b, "x", record);
    return b.obj().getField("x").embeddedObject().getOwned();
}

template <class R>
bool read(const bson::BSONObj& params, R& record)
{
    std::memset(&record, 0, sizeof record);
    try {
        fromBson(params.getField("pReq"), record);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

TradeAgent::TradeAgent() = default;

TradeAgent::~TradeAgent() { stop(); }

bool TradeAgent::start(int port)
{
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(2, 2);
    Base::Rpc::CmdTable table;
    for (const char* cmd : {"LogIn", "reqOrderInsert", "reqOrderCancel", "reqQryOrder", "reqQryTrade", "reqQryPosition",
                            "reqQryPositionDetails", "reqQryTradingAccount"}) {
        const std::string name = cmd;
        table[name] = [this, name](const bson::BSONObj& params, std::int64_t, const boost::shared_ptr<NetConnection>& conn) {
            return onCommand(name, params, conn);
        };
    }
    m_server = boost::make_shared<Base::Rpc::RpcServer>(m_engine->netIO(), "127.0.0.1", port, table);
    m_server->setEngine(m_engine);
    m_server->start();
    m_port = m_server->listenPort(0);
    return m_port > 0;
}

void TradeAgent::stop()
{
    if (m_server) m_server->stop();
    if (m_engine) m_engine->uninit();
    m_server.reset();
    m_engine.reset();
}

void TradeAgent::setCredentials(const std::string& broker, const std::string& account, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_broker = broker;
    m_account = account;
    m_password = password;
}

void TradeAgent::setLogin(Login mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_login = mode;
}

void TradeAgent::setPushFault(PushFault fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
}

void TradeAgent::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

void TradeAgent::setUnknown(const std::string& cmd, bool unknown)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (unknown)
        m_unknown.insert(cmd);
    else
        m_unknown.erase(cmd);
}

void TradeAgent::dropLinks()
{
    if (m_server) m_server->removeAllConnections();
}

int TradeAgent::clients() { return m_server ? static_cast<int>(m_server->getAllConnections().size()) : 0; }

void TradeAgent::push(const std::string& name, const bson::BSONObj& params)
{
    if (!m_server) return;
    // Sent exactly as given.
    for (const auto& c : m_server->getAllConnections()) Base::Rpc::RpcServer::sendPushData(params, name, c, kQuickLZ);
}

std::vector<TradeAgent::Message> TradeAgent::received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int TradeAgent::count(const std::string& cmd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& m : m_received) n += m.cmd == cmd;
    return n;
}

bool TradeAgent::waitFor(const std::string& cmd, int n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        int seen = 0;
        for (const auto& m : m_received) seen += m.cmd == cmd;
        return seen >= n;
    });
}

void TradeAgent::pushTo(const boost::shared_ptr<NetConnection>& conn, const std::string& name, const bson::BSONObj& params)
{
    const PushFault fault = t_fault;
    const std::string sent = fault == PushFault::UnknownName ? name + "Ex" : name;
    if (fault == PushFault::PRspInsteadOfRtn && params.hasField("rtn")) {
        bson::BSONObjBuilder b;
        b.appendAs(params.getField("rtn"), "pRsp");
        Base::Rpc::RpcServer::sendPushData(b.obj(), sent, conn, kQuickLZ);
        return;
    }
    if (fault == PushFault::MissingKey || fault == PushFault::WrongType) {
        bson::BSONObjBuilder b;
        bson::BSONObjIterator it(params);
        while (it.more()) {
            const bson::BSONElement e = it.next();
            const std::string key = e.fieldName();
            if (key == "pRspInfo" || key == "bIsLast") {
                if (fault == PushFault::WrongType) {
                    if (key == "pRspInfo")
                        b.append(key, "0");
                    else
                        b.append(key, 1);
                }
                continue;
            }
            b.append(e);
        }
        Base::Rpc::RpcServer::sendPushData(b.obj(), sent, conn, kQuickLZ);
        return;
    }
    Base::Rpc::RpcServer::sendPushData(params, sent, conn, kQuickLZ);
}

void TradeAgent::answer(const boost::shared_ptr<NetConnection>& conn, const char* name, const bson::BSONObj& rsp,
                        int requestId, int errorId, const std::string& message)
{
    pushTo(conn, name, BSON("pRsp" << rsp << "pRspInfo" << infoDoc(requestId, errorId, message)));
}

template <class Row>
void TradeAgent::rows(const boost::shared_ptr<NetConnection>& conn, const char* name, const std::vector<Row>& list,
                      int requestId)
{
    if (list.empty()) {
        // An answer without rows: one push with an empty record and -999.
        Row empty{};
        pushTo(conn, name, BSON("pRsp" << doc(empty) << "pRspInfo" << infoDoc(requestId, -999, "no rows") << "bIsLast" << true));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool last = i + 1 == list.size();
        pushTo(conn, name, BSON("pRsp" << doc(list[i]) << "pRspInfo" << infoDoc(requestId, 0, "") << "bIsLast" << last));
    }
}

bson::BSONObj TradeAgent::onCommand(const std::string& cmd, const bson::BSONObj& params,
                                    const boost::shared_ptr<NetConnection>& conn)
{
    Login login;
    bool silent;
    bool unknown;
    std::string broker, account, password;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back({cmd, params.getOwned()});
        m_changed.notify_all();
        login = m_login;
        silent = m_silent;
        unknown = m_unknown.count(cmd) > 0;
        broker = m_broker;
        account = m_account;
        password = m_password;
        t_fault = m_fault;
    }
    if (unknown || (cmd == "LogIn" && login == Login::Unknown))
        throw Base::Rpc::rpcErrorDocument(Base::Rpc::RPC_ERROR_NO_THIS_CMD);
    if (silent) return bson::BSONObj();

    if (cmd == "LogIn") {
        UserLoginReq req{};
        bool ok = false;
        try {
            fromBson(params.getField("req"), req);
            ok = true;
        } catch (const std::exception&) {
        }
        const bool accepted = ok && login != Login::Refuse && textOf(req.m_brokerID) == broker &&
                              textOf(req.m_password) == password;
        switch (login) {
        case Login::NeverAnswer: return bson::BSONObj();
        case Login::RetAsDouble: return BSON("ret" << 0.0);
        case Login::NoRet: return BSON("note" << "no ret");
        default: break;
        }
        UserLoginRsp rsp{};
        rsp.m_tradingDay = 20240105;
        setText(rsp.m_brokerID, broker);
        setText(rsp.m_systemName, "loopback trade agent");
        setText(rsp.m_loginTime, "09:15:00");
        rsp.m_frontID = 1;
        rsp.m_sessionID = 7;
        answer(conn, "onRspUserLogin", doc(rsp), 0, accepted ? 0 : 1, accepted ? "" : "wrong broker, account or password");
        (void)account;
        return BSON("ret" << (accepted ? 0 : 1));
    }
    const int requestId = params.getField("nRequestID").type() == bson::NumberInt ? params.getField("nRequestID").Int() : 0;
    if (cmd == "reqOrderInsert") {
        OrderInsert order;
        if (!read(params, order)) throw Base::Rpc::rpcErrorDocument(Base::Rpc::RPC_ERROR_UNKNOWN);
        const AgentBook::Outcome out = m_book.insert(order);
        answer(conn, "onRspOrderInsert", doc(order), 0, out.errorId, out.errorMsg);
        for (const auto& o : out.orders) pushTo(conn, "rtnOrder", BSON("rtn" << doc(o)));
        for (const auto& t : out.trades) pushTo(conn, "rtnTrade", BSON("rtn" << doc(t)));
    } else if (cmd == "reqOrderCancel") {
        OrderCancel cancel;
        if (!read(params, cancel)) throw Base::Rpc::rpcErrorDocument(Base::Rpc::RPC_ERROR_UNKNOWN);
        const AgentBook::Outcome out = m_book.cancel(cancel);
        answer(conn, "onRspOrderCancel", doc(cancel), 0, out.errorId, out.errorMsg);
        for (const auto& o : out.orders) pushTo(conn, "rtnOrder", BSON("rtn" << doc(o)));
    } else if (cmd == "reqQryOrder") {
        rows(conn, "onRspQryOrder", m_book.orders(), requestId);
    } else if (cmd == "reqQryTrade") {
        rows(conn, "onRspQryTrade", m_book.trades(), requestId);
    } else if (cmd == "reqQryPosition") {
        rows(conn, "onRspQryInvestorPosition", m_book.positions(), requestId);
    } else if (cmd == "reqQryPositionDetails") {
        rows(conn, "onRspQryInvestorPositionDetails", m_book.details(), requestId);
    } else if (cmd == "reqQryTradingAccount") {
        rows(conn, "onRspQryTradingAccount", std::vector<AccountQryRsp>{m_book.account()}, requestId);
    }
    return BSON("ret" << 0);
}

} // namespace QV::Testing
