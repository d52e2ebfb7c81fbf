#include <QV/Testing/SyncTradeAgent.h>

#include <QV/Agent/SyncDocuments.h>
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
RspInfo header(int errorId, const std::string& message)
{
    RspInfo info{};
    info.m_errorID = errorId;
    setText(info.m_errorMsg, message);
    return info;
}
} // namespace

SyncTradeAgent::SyncTradeAgent() = default;

SyncTradeAgent::~SyncTradeAgent() { stop(); }

bool SyncTradeAgent::start(int port)
{
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(2, 2);
    Base::Rpc::CmdTable table;
    for (const char* cmd : {"login", "reqOrderInsert", "reqOrderCancel", "reqQryOrder", "reqQryTransferSerial",
                            "reqReleaseHoldOrder"}) {
        const std::string name = cmd;
        table[name] = [this, name](const bson::BSONObj& params, std::int64_t, const boost::shared_ptr<NetConnection>&) {
            return onCommand(name, params);
        };
    }
    m_server = boost::make_shared<Base::Rpc::RpcServer>(m_engine->netIO(), "127.0.0.1", port, table);
    m_server->setEngine(m_engine);
    m_server->start();
    m_port = m_server->listenPort(0);
    return m_port > 0;
}

void SyncTradeAgent::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    if (m_server) m_server->stop();
    if (m_engine) m_engine->uninit();
    m_server.reset();
    m_engine.reset();
}

void SyncTradeAgent::setPassword(const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_password = password;
}

void SyncTradeAgent::setFault(Fault fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
    m_changed.notify_all();
}

void SyncTradeAgent::setUnknown(const std::string& cmd, bool unknown)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (unknown)
        m_unknown.insert(cmd);
    else
        m_unknown.erase(cmd);
}

void SyncTradeAgent::setPageSize(int rows)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pageSize = rows;
}

void SyncTradeAgent::dropLinks()
{
    if (m_server) m_server->removeAllConnections();
}

int SyncTradeAgent::clients() { return m_server ? static_cast<int>(m_server->getAllConnections().size()) : 0; }

std::vector<SyncTradeAgent::Message> SyncTradeAgent::received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int SyncTradeAgent::count(const std::string& cmd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& m : m_received) n += m.cmd == cmd ? 1 : 0;
    return n;
}

bson::BSONObj SyncTradeAgent::onCommand(const std::string& cmd, const bson::BSONObj& params)
{
    Fault fault;
    bool unknown;
    std::string password;
    int pageSize;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back({cmd, params.getOwned()});
        fault = m_fault;
        unknown = m_unknown.count(cmd) > 0;
        password = m_password;
        pageSize = m_pageSize;
    }
    if (unknown) throw Base::Rpc::rpcErrorDocument(Base::Rpc::RPC_ERROR_NO_THIS_CMD);
    switch (fault) {
    case Fault::Silent: {
        // Holds the answer until the fault is lifted or the agent stops (at most 30 s).
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_fault != Fault::Silent || m_stopping; });
        return bson::BSONObj();
    }
    case Fault::NoRet: return BSON("note" << "nothing");
    case Fault::RetNotDocument: return BSON("ret" << 0);
    case Fault::MissingHeader: return BSON("ret" << BSON("m_rspBody" << bson::BSONObj()));
    default: break;
    }
    if (fault == Fault::ErrorWithRequest) {
        const bson::BSONElement req = params.getField("req");
        const bson::BSONObj user = req.type() == bson::Object ? req.embeddedObject().getObjectField("m_user") : bson::BSONObj();
        throw BSON("errno" << 7 << "errmsg" << "refused" << "m_password" << user.getStringField("m_password")
                           << "m_user" << user);
    }
    const int refusal = fault == Fault::Refuse ? 5 : 0;
    const std::string refusalText = fault == Fault::Refuse ? "refused by the agent" : "";
    bson::BSONObjBuilder out;
    if (cmd == "login") {
        UserLoginReqEx req{};
        fromBson(params.getField("req"), req);
        UserLoginRspEx rsp{};
        std::memcpy(rsp.m_userID, req.m_user.m_userID, sizeof rsp.m_userID);
        std::memcpy(rsp.m_accountID, req.m_user.m_accountID, sizeof rsp.m_accountID);
        rsp.m_tradingDay = 20240105;
        setText(rsp.m_systemName, "loopback trade agent");
        rsp.m_user = req.m_user;
        std::memset(rsp.m_user.m_password, 0, sizeof rsp.m_user.m_password);
        const bool ok = refusal == 0 && textOf(req.m_user.m_password) == password;
        toBsonWrapper(out, "ret", ok ? header(0, "") : header(refusal ? refusal : 1, "wrong user or password"), rsp,
                      SyncRecord::UserLoginRspEx);
    } else if (cmd == "reqOrderInsert") {
        OrderInsertEx req{};
        fromBson(params.getField("req"), req);
        AgentBook::Outcome o = m_book.insert(static_cast<const OrderInsert&>(req));
        if (!o.orders.empty())
            std::memcpy(req.m_orderSysRef, o.orders.front().m_orderInsert.m_orderSysRef, sizeof req.m_orderSysRef);
        toBsonWrapper(out, "ret", refusal ? header(refusal, refusalText) : header(o.errorId, o.errorMsg), req,
                      SyncRecord::OrderInsertEx);
    } else if (cmd == "reqOrderCancel") {
        OrderCancelEx req{};
        fromBson(params.getField("req"), req);
        AgentBook::Outcome o = m_book.cancel(static_cast<const OrderCancel&>(req));
        toBsonWrapper(out, "ret", refusal ? header(refusal, refusalText) : header(o.errorId, o.errorMsg), req,
                      SyncRecord::OrderCancelEx);
    } else if (cmd == "reqQryOrder") {
        OrderQryReqEx req{};
        fromBson(params.getField("req"), req);
        const auto all = m_book.orders();
        const int size = req.m_qryRange.m_rowCount > 0 ? req.m_qryRange.m_rowCount : pageSize;
        const std::size_t from = static_cast<std::size_t>(std::atoi(req.m_qryRange.m_posiStr));
        std::vector<OrderQryRspEx> rows;
        for (std::size_t i = from; i < all.size() && rows.size() < static_cast<std::size_t>(size); ++i) {
            OrderQryRspEx r{};
            setText(r.m_posiStr, std::to_string(i + 1));
            r.m_orderRtn = all[i].m_orderRtn;
            r.m_fee = 1.5;
            rows.push_back(r);
        }
        const bool last = from + rows.size() >= all.size();
        if (fault == Fault::HugeLen) {
            bson::BSONObjBuilder w;
            toBson(w, "m_rspHeader", header(0, ""));
            w.append("m_rspBody", BSON("len" << 1000000000));
            w.append("m_isLast", true);
            out.append("ret", w.obj());
        } else {
            toBsonListWrapper<OrderQryRspEx>(out, "ret", header(refusal, refusalText), rows, SyncRecord::OrderQryRspEx,
                                             &last);
        }
    } else if (cmd == "reqQryTransferSerial") {
        TransferSerialReqEx req{};
        fromBson(params.getField("pReq"), req);
        std::vector<TransferSerialRspEx> rows(2);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::memset(&rows[i], 0, sizeof rows[i]);
            std::memcpy(rows[i].m_userID, req.m_userID, sizeof rows[i].m_userID);
            setText(rows[i].m_fundTransferSerialID, "FT" + std::to_string(i + 1));
            rows[i].m_amount = 1000.0 * static_cast<double>(i + 1);
        }
        toBsonListWrapper<TransferSerialRspEx>(out, "ret", header(refusal, refusalText), rows,
                                               SyncRecord::TransferSerialRspEx, nullptr);
    } else if (cmd == "reqReleaseHoldOrder") {
        ReleaseHoldOrderReqEx req{};
        fromBson(params.getField("pReq"), req);
        ReleaseHoldOrderRspEx rsp{};
        std::memcpy(rsp.m_userID, req.m_userID, sizeof rsp.m_userID);
        std::memcpy(rsp.m_orderSysRef, req.m_orderSysRef, sizeof rsp.m_orderSysRef);
        toBsonWrapper(out, "ret", header(refusal, refusalText), rsp, SyncRecord::ReleaseHoldOrderRspEx);
    }
    return out.obj();
}

} // namespace QV::Testing
