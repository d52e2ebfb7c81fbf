#include <QV/Testing/SyncTradeAgent.h>

#include <QV/Agent/SyncDocuments.h>
#include <QV/Agent/TradeAdapterExAgentApi.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcServer.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QV::Testing {

using namespace Base::Adapter;
using Base::Rpc::NetConnection;

namespace {
const char* const kCommands[] = {
    "login", "reqQryTradingAccount", "reqQryPosition", "reqOrderInsert", "reqOrderCancel", "reqOrderUpdate",
    "reqQryTrade", "reqQryOrder", "reqQryBankInfo", "reqQryBankTransfer", "reqBankTransfer", "reqQrySettlement",
    "reqQryDelivery", "reqQryNewStockQuota", "reqQryNewStockList", "reqQryNewStockMatch", "reqQryNewStockHit",
    "reqCollateralTransfer", "reqQryMaxBuyCount", "reqRepayment", "reqQryIPOList", "reqIPOApply", "reqIPOCancel",
    "reqQryIPOOrder", "reqChanggePassword", "reqFundTransfer", "reqReleaseHoldOrder", "reqQryTransferSerial"};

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
    for (const char* cmd : kCommands) {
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

void SyncTradeAgent::setFaultKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faultKey = key;
}

void SyncTradeAgent::setLateDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lateDelay = delay;
}

namespace {

std::string ref(const char* prefix, int n) { return prefix + std::to_string(n); }

// The rows of one page: from the row number in `posiStr` on, at most `count` (or `pageSize`).
template <class Row>
std::vector<Row> page(const std::vector<Row>& all, const char* posiStr, int count, int pageSize, bool& last)
{
    const std::size_t from = static_cast<std::size_t>(std::max(0, std::atoi(posiStr)));
    const std::size_t size = static_cast<std::size_t>(count > 0 ? count : std::max(1, pageSize));
    std::vector<Row> rows;
    for (std::size_t i = from; i < all.size() && rows.size() < size; ++i) {
        rows.push_back(all[i]);
        setText(rows.back().m_posiStr, std::to_string(i + 1));
    }
    last = from + rows.size() >= all.size();
    return rows;
}

template <class Req>
Req request(const std::string& cmd, const bson::BSONObj& params)
{
    Req req{};
    fromBson(params.getField(TradeAdapterExAgentApi::command(cmd.c_str()).key), req);
    return req;
}

// The wrapper document with one of its keys changed wherever it occurs (faults).
bson::BSONObj rewrite(const bson::BSONObj& doc, const std::string& key, bool drop)
{
    bson::BSONObjBuilder b;
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        const std::string name = e.fieldName();
        if (name == key) {
            if (drop) continue;
            switch (e.type()) {
            case bson::NumberInt: b.append(name, static_cast<double>(e.Int())); break;
            case bson::NumberDouble: b.append(name, static_cast<int>(e.Double())); break;
            case bson::NumberLong: b.append(name, static_cast<int>(e.Long())); break;
            default: b.append(name, 7); break;
            }
        } else if (e.type() == bson::Object) {
            b.append(name, rewrite(e.embeddedObject(), key, drop));
        } else {
            b.append(e);
        }
    }
    return b.obj();
}

// The list body of a wrapper with its "len" replaced.
bson::BSONObj withLen(const bson::BSONObj& wrapper, int len)
{
    bson::BSONObjBuilder b;
    for (bson::BSONObjIterator it(wrapper); it.more();) {
        const bson::BSONElement e = it.next();
        if (std::string(e.fieldName()) != "m_rspBody" || e.type() != bson::Object) {
            b.append(e);
            continue;
        }
        bson::BSONObjBuilder body;
        body.append("len", len);
        if (len >= 0) {
            for (bson::BSONObjIterator r(e.embeddedObject()); r.more();) {
                const bson::BSONElement x = r.next();
                if (std::string(x.fieldName()) != "len") body.append(x);
            }
        }
        b.append("m_rspBody", body.obj());
    }
    return b.obj();
}

PositionStaticsEx positionOf(const PositionStatics& p)
{
    PositionStaticsEx x{};
    x.m_instrumentKey = p.m_instrumentKey;
    std::memcpy(x.m_userID, p.m_userID, sizeof x.m_userID);
    std::memcpy(x.m_accountID, p.m_accountID, sizeof x.m_accountID);
    x.m_tradingDay = p.m_tradingDay;
    x.m_direction = p.m_direction;
    x.m_hedgeFlag = p.m_hedgeFlag;
    x.m_oldPosition = p.m_oldPosition;
    x.m_position = p.m_position;
    x.m_canCloseVol = p.m_canCloseVol;
    x.m_frozenVol = p.m_frozenVol;
    x.m_onRoadVol = p.m_onRoadVol;
    x.m_openCost = p.m_openCost;
    x.m_openPrice = p.m_openPrice;
    x.m_currency = p.m_currency;
    x.m_positionProfit = p.m_positionProfit;
    x.m_instrumentType = p.m_instrumentType;
    x.m_marginValue = p.m_marginValue;
    std::memcpy(x.m_instrumentName, p.m_instrumentKey.m_instrumentID, sizeof p.m_instrumentKey.m_instrumentID);
    return x;
}

AccountQryRspEx accountOf(const AccountInfo& a, const UserInfo& user)
{
    AccountQryRspEx x{};
    std::memcpy(x.m_userID, a.m_userID, sizeof x.m_userID);
    std::memcpy(x.m_accountID, a.m_accountID, sizeof x.m_accountID);
    x.m_tradingDay = a.m_tradingDay;
    x.m_preBalance = a.m_preBalance;
    x.m_available = a.m_available;
    x.m_fetch = a.m_fetch;
    x.m_balance = a.m_balance;
    x.m_dynamicRights = a.m_dynamicRights;
    x.m_currency = a.m_currency;
    x.m_totalMV = a.m_totalMV;
    x.m_stockMV = a.m_stockMV;
    x.m_user = user;
    std::memset(x.m_user.m_password, 0, sizeof x.m_user.m_password);
    return x;
}

std::vector<SettlementQryRsp> settlements(bool delivery)
{
    std::vector<SettlementQryRsp> rows(5);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SettlementQryRsp& r = rows[i];
        r.m_instrumentKey.m_exchangeID = Exchange::SSE;
        setText(r.m_instrumentKey.m_instrumentID, "60000" + std::to_string(i));
        r.m_clearDate = r.m_bizDate = r.m_orderDate = 20240105;
        r.m_digestID = delivery ? 4002 : 4001;
        setText(r.m_digestName, delivery ? "delivery" : "settlement");
        setText(r.m_orderID, ref("S", static_cast<int>(i + 1)));
        r.m_matchQty = 100 * static_cast<int32_t>(i + 1);
        r.m_matchPrice = 10.5;
        r.m_matchamt = r.m_matchQty * r.m_matchPrice;
        r.m_stkEffect = 4294967296LL + static_cast<int64_t>(i);
        r.m_matchCode = static_cast<int64_t>(i + 1);
    }
    return rows;
}

} // namespace

bson::BSONObj SyncTradeAgent::onCommand(const std::string& cmd, const bson::BSONObj& params)
{
    Fault fault;
    bool unknown;
    std::string faultKey;
    std::chrono::milliseconds late;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back({cmd, params.getOwned()});
        fault = m_fault;
        unknown = m_unknown.count(cmd) > 0;
        faultKey = m_faultKey;
        late = m_lateDelay;
    }
    if (unknown) throw Base::Rpc::rpcErrorDocument(Base::Rpc::RPC_ERROR_NO_THIS_CMD);
    switch (fault) {
    case Fault::Silent: {
        // Holds the answer until the fault is lifted or the agent stops (at most 30 s).
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_fault != Fault::Silent || m_stopping; });
        return bson::BSONObj();
    }
    case Fault::Late: {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, late, [this] { return m_stopping; });
        break;
    }
    case Fault::DropLink: {
        // The answer never leaves: the link goes while the call waits.
        dropLinks();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_fault != Fault::DropLink || m_stopping; });
        return bson::BSONObj();
    }
    case Fault::NoRet: return BSON("note" << "nothing");
    case Fault::RetNotDocument: return BSON("ret" << 0);
    case Fault::MissingHeader: return BSON("ret" << BSON("m_rspBody" << bson::BSONObj()));
    case Fault::ErrorWithRequest: {
        const bson::BSONElement req = params.getField(TradeAdapterExAgentApi::command(cmd.c_str()).key);
        const bson::BSONObj user = req.type() == bson::Object ? req.embeddedObject().getObjectField("m_user") : bson::BSONObj();
        throw BSON("errno" << 7 << "errmsg" << "refused" << "m_password" << user.getStringField("m_password")
                           << "m_user" << user);
    }
    default: break;
    }
    const bson::BSONObj normal = answer(cmd, params, fault == Fault::Refuse ? 5 : 0, fault);
    const bson::BSONObj ret = normal.getObjectField("ret");
    int rows = 0;
    const bson::BSONElement body = ret.getField("m_rspBody");
    if (body.type() == bson::Object && body.embeddedObject().hasField("len")) rows = body.embeddedObject().getIntField("len");
    switch (fault) {
    case Fault::HugeLen: return BSON("ret" << withLen(ret, 1000000000));
    case Fault::LenAboveRows: return BSON("ret" << withLen(ret, rows + 1));
    case Fault::NegativeLen: return BSON("ret" << withLen(ret, -1));
    case Fault::MissingKey: return BSON("ret" << rewrite(ret, faultKey, true));
    case Fault::MistypedKey: return BSON("ret" << rewrite(ret, faultKey, false));
    default: return normal;
    }
}

bson::BSONObj SyncTradeAgent::answer(const std::string& cmd, const bson::BSONObj& params, int refusal, Fault fault)
{
    std::string password;
    int pageSize;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        password = m_password;
        pageSize = m_pageSize;
    }
    const RspInfo refused = header(refusal, refusal ? "refused by the agent" : "");
    const auto verdict = [&](int errorId, const std::string& message) {
        return refusal ? refused : header(errorId, message);
    };
    bson::BSONObjBuilder out;
    bool last = false;
    if (cmd == "login") {
        const auto req = request<UserLoginReqEx>(cmd, params);
        UserLoginRspEx rsp{};
        std::memcpy(rsp.m_userID, req.m_user.m_userID, sizeof rsp.m_userID);
        std::memcpy(rsp.m_accountID, req.m_user.m_accountID, sizeof rsp.m_accountID);
        rsp.m_tradingDay = 20240105;
        setText(rsp.m_systemName, "loopback trade agent");
        rsp.m_user = req.m_user;
        std::memset(rsp.m_user.m_password, 0, sizeof rsp.m_user.m_password);
        const bool ok = textOf(req.m_user.m_password) == password;
        toBsonWrapper(out, "ret", verdict(ok ? 0 : 1, ok ? "" : "wrong user or password"), rsp);
    } else if (cmd == "reqOrderInsert") {
        auto req = request<OrderInsertEx>(cmd, params);
        AgentBook::Outcome o;
        if (!refusal) o = m_book.insert(static_cast<const OrderInsert&>(req));
        if (!o.orders.empty())
            std::memcpy(req.m_orderSysRef, o.orders.front().m_orderInsert.m_orderSysRef, sizeof req.m_orderSysRef);
        toBsonWrapper(out, "ret", verdict(o.errorId, o.errorMsg), req);
    } else if (cmd == "reqOrderUpdate") {
        const auto req = request<OrderUpdateEx>(cmd, params);
        toBsonWrapper(out, "ret", verdict(0, ""), req);
    } else if (cmd == "reqOrderCancel") {
        const auto req = request<OrderCancelEx>(cmd, params);
        AgentBook::Outcome o;
        if (!refusal) o = m_book.cancel(static_cast<const OrderCancel&>(req));
        toBsonWrapper(out, "ret", verdict(o.errorId, o.errorMsg), req);
    } else if (cmd == "reqQryOrder") {
        const auto req = request<OrderQryReqEx>(cmd, params);
        std::vector<OrderQryRspEx> all;
        for (const auto& o : m_book.orders()) {
            // An order reference asks for that order alone.
            if (req.m_orderSysRef[0] && std::strcmp(req.m_orderSysRef, o.m_orderRtn.m_orderInsert.m_orderSysRef) != 0)
                continue;
            OrderQryRspEx r{};
            r.m_orderRtn = o.m_orderRtn;
            r.m_fee = 1.5;
            all.push_back(r);
        }
        const auto rows = page(all, req.m_qryRange.m_posiStr, req.m_qryRange.m_rowCount, pageSize, last);
        toBsonListWrapper(out, "ret", refused, rows, &last);
    } else if (cmd == "reqQryTrade") {
        const auto req = request<TradeQryReqEx>(cmd, params);
        std::vector<TradeQryRspEx> all;
        for (const auto& t : m_book.trades()) {
            TradeQryRspEx r{};
            r.m_tradeRtn = t.m_tradeRtn;
            all.push_back(r);
        }
        const auto rows = page(all, req.m_qryRange.m_posiStr, req.m_qryRange.m_rowCount, pageSize, last);
        toBsonListWrapper(out, "ret", refused, rows, &last);
    } else if (cmd == "reqQryPosition") {
        const auto req = request<PositionQryReqEx>(cmd, params);
        std::vector<PositionQryRspEx> all;
        for (const auto& p : m_book.positions()) {
            PositionQryRspEx r{};
            r.m_positionStatics = positionOf(p.m_positionStatics);
            r.m_positionStatics.m_user = req.m_user;
            std::memset(r.m_positionStatics.m_user.m_password, 0, sizeof r.m_positionStatics.m_user.m_password);
            all.push_back(r);
        }
        const auto rows = page(all, req.m_posiStr, req.m_rowCount, pageSize, last);
        toBsonListWrapper(out, "ret", refused, rows, &last);
    } else if (cmd == "reqQryTradingAccount") {
        const auto req = request<AccountQryReqEx>(cmd, params);
        const std::vector<AccountQryRspEx> rows{accountOf(m_book.account().m_accountInfo, req.m_user)};
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqQryBankInfo") {
        request<BankInfoQryReq>(cmd, params);
        std::vector<BankInfoQryRsp> rows(2);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            setText(rows[i].m_bankName, i == 0 ? "First Bank" : "Second Bank");
            setText(rows[i].m_bankCode, ref("B", static_cast<int>(i + 1)));
            rows[i].m_currency = Currency::CNY;
            setText(rows[i].m_bankAccount, "62220000000000000" + std::to_string(i));
        }
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqBankTransfer") {
        const auto req = request<BankTransferReq>(cmd, params);
        BankTransferRsp rsp{};
        if (!refusal) {
            std::lock_guard<std::mutex> lock(m_mutex);
            const int n = m_nextRef++;
            setText(rsp.m_orderSysRef, ref("BT", n));
            BankTransferQryRsp row{};
            row.m_operDate = 20240105;
            row.m_sno = n;
            row.m_fundeffect = req.m_bankTrantype == 2 ? -req.m_tranamt : req.m_tranamt;
            setText(row.m_status, "0");
            m_bankTransfers.push_back(row);
        }
        toBsonWrapper(out, "ret", refused, rsp);
    } else if (cmd == "reqQryBankTransfer") {
        const auto req = request<BankTransferQryReq>(cmd, params);
        std::vector<BankTransferQryRsp> all;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            all = m_bankTransfers;
        }
        const auto rows = page(all, req.m_posiStr, 0, pageSize, last);
        toBsonListWrapper(out, "ret", refused, rows, &last);
    } else if (cmd == "reqQrySettlement" || cmd == "reqQryDelivery") {
        const auto req = request<SettlementQryReq>(cmd, params);
        const auto rows = page(settlements(cmd == "reqQryDelivery"), req.m_posiStr, req.m_count, pageSize, last);
        toBsonListWrapper(out, "ret", refused, rows, &last);
    } else if (cmd == "reqQryNewStockList") {
        const auto req = request<NewStockListQryReq>(cmd, params);
        std::vector<NewStockListQryRsp> rows(2);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].m_instrumentKey.m_exchangeID = static_cast<Exchange>(req.m_exchange);
            setText(rows[i].m_instrumentKey.m_instrumentID, "73000" + std::to_string(i));
            setText(rows[i].m_issueType, "A");
            rows[i].m_fixPrice = 9.99;
            rows[i].m_buyUnit = 500;
            rows[i].m_minQty = 500;
            rows[i].m_maxQty = 10000;
        }
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqQryNewStockQuota") {
        const auto req = request<NewStockQuotaQryReq>(cmd, params);
        const std::vector<NewStockQuotaQryRsp> rows{{req.m_exchange, 5000}};
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqQryNewStockMatch") {
        request<NewStockMatchQryReq>(cmd, params);
        std::vector<NewStockMatchQryRsp> rows(2);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            setText(rows[i].m_instrumentKey.m_instrumentID, "73000" + std::to_string(i));
            rows[i].m_bizDate = rows[i].m_orderDate = 20240105;
            rows[i].m_matchQty = 500;
            setText(rows[i].m_mateNo, ref("M", static_cast<int>(i + 1)));
        }
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqQryNewStockHit") {
        request<NewStockHitQryReq>(cmd, params);
        std::vector<NewStockHitQryRsp> rows(1);
        setText(rows[0].m_instrumentKey.m_instrumentID, "730000");
        rows[0].m_orderDate = rows[0].m_matchDate = 20240105;
        rows[0].m_hitQty = 500;
        rows[0].m_matchPrice = 9.99;
        rows[0].m_jkamt = 4995;
        setText(rows[0].m_status, "1");
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqCollateralTransfer" || cmd == "reqRepayment") {
        if (cmd == "reqRepayment") request<RepaymentReq>(cmd, params);
        else request<CollateralTransferReq>(cmd, params);
        CollateralTransferRsp rsp{}; // the three answers share their one member
        if (!refusal) {
            std::lock_guard<std::mutex> lock(m_mutex);
            setText(rsp.m_orderSysRef, ref(cmd == "reqRepayment" ? "RP" : "CT", m_nextRef++));
        }
        if (cmd == "reqRepayment") {
            RepaymentRsp r{};
            std::memcpy(r.m_orderSysRef, rsp.m_orderSysRef, sizeof r.m_orderSysRef);
            toBsonWrapper(out, "ret", refused, r);
        } else {
            toBsonWrapper(out, "ret", refused, rsp);
        }
    } else if (cmd == "reqQryMaxBuyCount") {
        const auto req = request<MaxBuyCountQryReq>(cmd, params);
        MaxBuyCountQryRsp rsp{};
        const double available = m_book.account().m_accountInfo.m_available;
        if (req.m_price > 0) rsp.m_buyMaxCount = static_cast<int32_t>(available / req.m_price / 100) * 100;
        toBsonWrapper(out, "ret", refused, rsp);
    } else if (cmd == "reqQryIPOList") {
        const auto req = request<IPOListQryReqEx>(cmd, params);
        std::vector<IPOListQryRspEx> rows(2);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            IPOListQryRspEx& r = rows[i];
            r.m_instrumentKey.m_exchangeID = static_cast<Exchange>(req.m_exchange);
            setText(r.m_instrumentKey.m_instrumentID, "0" + std::to_string(7000 + i));
            setText(r.m_instrumentName, "NEW ISSUE " + std::to_string(i + 1));
            r.m_issuePrice = 12.5;
            r.m_unit = 500;
            r.m_countList = {500, 1000, 2000};
            r.m_amountList = {6250.0, 12500.0};
            r.m_isDisallowedCancel = i == 1;
            r.m_user = req.m_user;
            std::memset(r.m_user.m_password, 0, sizeof r.m_user.m_password);
        }
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqIPOApply") {
        const auto req = request<IPOApplyReqEx>(cmd, params);
        IPOApplyRspEx rsp{};
        std::memcpy(rsp.m_userID, req.m_userID, sizeof rsp.m_userID);
        std::memcpy(rsp.m_accountID, req.m_accountID, sizeof rsp.m_accountID);
        rsp.m_instrumentKey = req.m_instrumentKey;
        rsp.m_volume = req.m_volume;
        rsp.m_type = req.m_type;
        rsp.m_applyFee = 100.0;
        if (!refusal) {
            std::lock_guard<std::mutex> lock(m_mutex);
            setText(rsp.m_orderID, ref("IPO", m_nextRef++));
            IPOOrderQryRspEx row{};
            std::memcpy(row.m_userID, req.m_userID, sizeof row.m_userID);
            row.m_instrumentKey = req.m_instrumentKey;
            row.m_volume = req.m_volume;
            std::memcpy(row.m_orderID, rsp.m_orderID, sizeof rsp.m_orderID);
            m_ipoOrders.push_back(row);
        }
        toBsonWrapper(out, "ret", refused, rsp);
    } else if (cmd == "reqIPOCancel") {
        auto req = request<IPOCancelEx>(cmd, params);
        std::memset(req.m_user.m_password, 0, sizeof req.m_user.m_password);
        toBsonWrapper(out, "ret", refused, req);
    } else if (cmd == "reqQryIPOOrder") {
        request<IPOOrderQryReqEx>(cmd, params);
        std::vector<IPOOrderQryRspEx> rows;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            rows = m_ipoOrders;
        }
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqChanggePassword") {
        const auto req = request<ChangePasswordReqEx>(cmd, params);
        ChangePasswordRspEx rsp{};
        std::memcpy(rsp.m_userID, req.m_userID, sizeof rsp.m_userID);
        std::memcpy(rsp.m_accountID, req.m_accountID, sizeof rsp.m_accountID);
        bool ok = false;
        if (!refusal) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ok = textOf(req.m_passwordOld) == m_password;
            if (ok) m_password = textOf(req.m_passwordNew);
        }
        toBsonWrapper(out, "ret", verdict(ok ? 0 : 1, ok ? "" : "wrong password"), rsp);
    } else if (cmd == "reqFundTransfer") {
        const auto req = request<FundTransferReqEx>(cmd, params);
        FundTransferRspEx rsp{};
        std::memcpy(rsp.m_userID, req.m_userID, sizeof rsp.m_userID);
        std::memcpy(rsp.m_accountID, req.m_accountID, sizeof rsp.m_accountID);
        if (!refusal) {
            std::lock_guard<std::mutex> lock(m_mutex);
            setText(rsp.m_fundTransferSerialID, ref("FT", m_nextRef++));
            TransferSerialRspEx row{};
            std::memcpy(row.m_userID, req.m_userID, sizeof row.m_userID);
            std::memcpy(row.m_fundTransferSerialID, rsp.m_fundTransferSerialID, sizeof row.m_fundTransferSerialID);
            row.m_dir = req.m_dir;
            row.m_amount = req.m_amount;
            row.m_currency = req.m_currency;
            m_fundTransfers.push_back(row);
        }
        toBsonWrapper(out, "ret", refused, rsp);
    } else if (cmd == "reqQryTransferSerial") {
        const auto req = request<TransferSerialReqEx>(cmd, params);
        std::vector<TransferSerialRspEx> rows;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            rows = m_fundTransfers;
        }
        for (auto& r : rows) std::memcpy(r.m_userID, req.m_userID, sizeof r.m_userID);
        toBsonListWrapper(out, "ret", refused, rows, nullptr);
    } else if (cmd == "reqReleaseHoldOrder") {
        const auto req = request<ReleaseHoldOrderReqEx>(cmd, params);
        ReleaseHoldOrderRspEx rsp{};
        std::memcpy(rsp.m_userID, req.m_userID, sizeof rsp.m_userID);
        std::memcpy(rsp.m_orderLocalRef, req.m_orderLocalRef, sizeof rsp.m_orderLocalRef);
        std::memcpy(rsp.m_orderSysRef, req.m_orderSysRef, sizeof rsp.m_orderSysRef);
        toBsonWrapper(out, "ret", refused, rsp);
    }
    (void)fault;
    return out.obj();
}

} // namespace QV::Testing
