// AdapterAPEXQ_Trade: the requests and their answers.
#include "AdapterAPEXQ_Trade.h"

#include "APEXQCodes.h"
#include "APEXQRowReaders.h"
#include "APEXQSession.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/post.hpp>

#include <cctype>

namespace QV {
namespace Base {
namespace Adapter {

using APEXQRowReaders::zeroed;

bool AdapterAPEXQ_Trade::ready(const void* req, const char* nullText) const
{
    if (!req) {
        QV_LOG_ERROR(kApexLog, "%s", nullText);
        return false;
    }
    if (m_state.load() != READY) {
        QV_LOG_ERROR(kApexLog, "adapter is not ready");
        return false;
    }
    return true;
}

boost::shared_ptr<Rpc::RpcEngine::Strand> AdapterAPEXQ_Trade::nextSession(int& index)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int n = static_cast<int>(m_strands.size());
    index = m_nextSession % n;
    m_nextSession = (m_nextSession + 1) % n;
    return m_strands[static_cast<std::size_t>(index)];
}

void AdapterAPEXQ_Trade::orderEntry(APEXQSession& session, const std::shared_ptr<OrderInsert>& order, int requestId)
{
    const int volume = order->m_volume;
    const std::string localRef = textOf(order->m_orderLocalRef);
    bool divided = false, unknown = false;
    const RspInfo rsp = session.insertOrder(
        *order,
        [&](long number) {
            // The accepted report goes through the book, ahead of the reports that came
            // before this answer and of any that come after.
            auto rtn = std::make_shared<OrderRtn>(zeroed<OrderRtn>());
            rtn->m_orderInsert = *order;
            rtn->m_orderInsert.m_volume = volume;
            rtn->m_remainVolume = volume;
            rtn->m_tradeVolume = 0;
            rtn->m_status = OrderStatus::Submitting;
            rtn->m_updateTime = order->m_insertTime;
            if (number > 0)
                m_book->recordOrder(number, localRef, rtn);
            else
                m_book->awaitNumber(localRef, rtn);
        },
        &divided, &unknown);
    if (divided) {
        QV_LOG_INFO(kApexLog, "reqOrderInsert this %s is an SH nihuigou,so m_volume*10",
                    textOf(order->m_instrumentKey.m_instrumentID).c_str());
        order->m_volume = volume;
    }
    if (rsp.m_errorID != 0) {
        auto info = std::make_shared<RspInfo>(rsp);
        info->m_requestID = requestId;
        post([this, order, info] { sigOrderInsert(order.get(), info.get()); });
        // After the answer: reports of an order of unknown outcome come once it is matched.
        if (unknown)
            m_book->awaitNumber(localRef, nullptr);
        else
            m_book->forget(localRef);
    }
}

void AdapterAPEXQ_Trade::cancelEntry(APEXQSession& session, const std::shared_ptr<OrderCancel>& cancel, int requestId)
{
    const RspInfo rsp = session.cancelOrder(*cancel);
    if (rsp.m_errorID != 0) {
        auto info = std::make_shared<RspInfo>(rsp);
        info->m_requestID = requestId;
        post([this, cancel, info] { sigOrderCancel(cancel.get(), info.get()); });
    }
}

int AdapterAPEXQ_Trade::reqOrderInsert(const OrderInsert* req, int requestId)
{
    if (!ready(req, "receive a null OrderInsertReq")) return -1;
    const std::string instrument = textOf(req->m_instrumentKey.m_instrumentID);
    // An order refused before anything is sent is also answered with the reason, so that the
    // operator reads why; its reference was not taken, so the answer names no other order.
    auto refuse = [&](const std::string& reason) {
        auto order = std::make_shared<OrderInsert>(*req);
        auto info = std::make_shared<RspInfo>(zeroed<RspInfo>());
        info->m_requestID = requestId;
        info->m_errorID = -1;
        setText(info->m_errorMsg, reason);
        post([this, order, info] { sigOrderInsert(order.get(), info.get()); });
        return -1;
    };
    // Orders go out as meant or not at all: Apex takes reverse repos in tens, and knows the
    // directions of its own categories only.
    if (req->m_instrumentKey.m_exchangeID == Exchange::SSE && isShReverseRepo(instrument) && req->m_volume % 10 != 0) {
        QV_LOG_ERROR(kApexLog, "reqOrderInsert: the volume %d of reverse repo %s is not a multiple of 10",
                     req->m_volume, instrument.c_str());
        return refuse("reverse repo volume " + std::to_string(req->m_volume) + " is not a multiple of 10");
    }
    if (APEXQCodes::categoryFromDirection(req->m_direction) < 0) {
        QV_LOG_ERROR(kApexLog, "reqOrderInsert: direction %d has no Apex order category",
                     static_cast<int>(req->m_direction));
        return refuse("direction " + std::to_string(static_cast<int>(req->m_direction)) +
                      " has no Apex order category");
    }
    // Apex trades Shanghai and Shenzhen only; an order of another market would go out without a
    // market code and under the Shenzhen shareholder account.
    if (APEXQCodes::exchangeCode(req->m_instrumentKey.m_exchangeID).empty()) {
        QV_LOG_ERROR(kApexLog, "reqOrderInsert: %s of exchange %d refused: Apex trades Shanghai and Shenzhen only",
                     textOf(req->m_orderLocalRef).c_str(), static_cast<int>(req->m_instrumentKey.m_exchangeID));
        return refuse("APEX只支持沪深市场");
    }
    const auto run = currentRun();
    if (!run) {
        QV_LOG_ERROR(kApexLog, "adapter is not ready");
        return -1;
    }
    // A local reference names one order: the reports of Apex find their order by it.
    const std::string localRef = textOf(req->m_orderLocalRef);
    if (!localRef.empty() && !m_book->enter(localRef, *req)) {
        QV_LOG_ERROR(kApexLog, "reqOrderInsert: the local reference %s names an order entered already",
                     localRef.c_str());
        return -1;
    }
    auto order = std::make_shared<OrderInsert>(*req);
    if (m_params.m_sessionCount <= 1 || run->orders.empty()) {
        orderEntry(*run->query, order, requestId);
        return 0;
    }
    int index = 0;
    auto strand = nextSession(index);
    auto session = run->orders[static_cast<std::size_t>(index) % run->orders.size()];
    boost::asio::post(*strand, [this, session, order, requestId] {
        try {
            orderEntry(*session, order, requestId);
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kApexLog, "an order entry raised: %s", e.what());
        }
    });
    return 0;
}

int AdapterAPEXQ_Trade::reqOrderCancel(const OrderCancel* req, int requestId)
{
    if (!ready(req, "receive a null OrderCancelReq")) return -1;
    const std::string number = textOf(req->m_orderSysID);
    bool numeric = !number.empty() && number.size() <= 18;
    for (char c : number) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
    if (!numeric) {
        QV_LOG_ERROR(kApexLog, "reqOrderCancel: m_orderSysID [%s] is not an Apex order number", number.c_str());
        return -1;
    }
    const auto run = currentRun();
    if (!run) {
        QV_LOG_ERROR(kApexLog, "adapter is not ready");
        return -1;
    }
    auto cancel = std::make_shared<OrderCancel>(*req);
    if (m_params.m_sessionCount <= 1 || run->orders.empty()) {
        cancelEntry(*run->query, cancel, requestId);
        return 0;
    }
    int index = 0;
    auto strand = nextSession(index);
    auto session = run->orders[static_cast<std::size_t>(index) % run->orders.size()];
    boost::asio::post(*strand, [this, session, cancel, requestId] {
        try {
            cancelEntry(*session, cancel, requestId);
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kApexLog, "a cancel raised: %s", e.what());
        }
    });
    return 0;
}

template <class Rsp>
void AdapterAPEXQ_Trade::raiseRows(std::vector<Rsp> rows, RspInfo rsp,
                                   boost::signals2::signal<void(const Rsp*, const RspInfo*, bool)> TradeAdapter::*signal)
{
    auto all = std::make_shared<std::vector<Rsp>>(std::move(rows));
    auto info = std::make_shared<RspInfo>(rsp);
    // One task raises the whole answer, so no report comes between its rows.
    post([this, all, info, signal] {
        if (all->empty()) {
            const Rsp none = zeroed<Rsp>();
            (this->*signal)(&none, info.get(), true);
            return;
        }
        for (std::size_t i = 0; i < all->size(); ++i) (this->*signal)(&(*all)[i], info.get(), i + 1 == all->size());
    });
}

int AdapterAPEXQ_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    if (!ready(req, "receive a null PositionQryReq")) return -1;
    const auto run = currentRun();
    if (!run) return -1;
    PositionQryReq copy = *req;
    std::vector<PositionQryRsp> rows;
    RspInfo rsp = run->query->qryAllPosition(copy, rows);
    rsp.m_requestID = requestId;
    if (rsp.m_errorID != 0) rows.clear();
    raiseRows(std::move(rows), rsp, &TradeAdapter::sigQryPosition);
    return 0;
}

int AdapterAPEXQ_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    if (!ready(req, "receive a null OrderQryReq")) return -1;
    const auto run = currentRun();
    if (!run) return -1;
    OrderQryReq copy = *req;
    std::vector<OrderQryRsp> rows;
    RspInfo rsp = run->query->qryAllOrder(copy, rows);
    rsp.m_requestID = requestId;
    if (rsp.m_errorID != 0) rows.clear();
    // Rows of orders this adapter entered carry their local reference.
    for (OrderQryRsp& r : rows) {
        const std::string ref = m_book->localRef(APEXQCodes::leadingNumber(textOf(r.m_orderRtn.m_orderInsert.m_orderSysRef)));
        if (!ref.empty()) setText(r.m_orderRtn.m_orderInsert.m_orderLocalRef, ref);
    }
    raiseRows(std::move(rows), rsp, &TradeAdapter::sigQryOrder);
    return 0;
}

int AdapterAPEXQ_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    if (!ready(req, "receive a null TradeQryReq")) return -1;
    const auto run = currentRun();
    if (!run) return -1;
    TradeQryReq copy = *req;
    std::vector<TradeQryRsp> rows;
    RspInfo rsp = run->query->qryAllTrade(copy, rows);
    rsp.m_requestID = requestId;
    if (rsp.m_errorID != 0) rows.clear();
    for (TradeQryRsp& r : rows) {
        const std::string ref = m_book->localRef(APEXQCodes::leadingNumber(textOf(r.m_tradeRtn.m_orderInsert.m_orderSysRef)));
        if (!ref.empty()) setText(r.m_tradeRtn.m_orderInsert.m_orderLocalRef, ref);
    }
    raiseRows(std::move(rows), rsp, &TradeAdapter::sigQryTrade);
    return 0;
}

int AdapterAPEXQ_Trade::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    if (!ready(req, "receive a null AccountQryReq")) return -1;
    const auto run = currentRun();
    if (!run) return -1;
    std::vector<AccountQryRsp> rows;
    RspInfo rsp = run->query->qryNAV(rows);
    double repo = 0;
    if (rsp.m_errorID == 0) {
        // The value held in Shanghai reverse repos, from today's trades in "204001".
        auto trades = zeroed<TradeQryReq>();
        trades.m_instrumentKey.m_exchangeID = Exchange::SSE;
        setText(trades.m_instrumentKey.m_instrumentID, "204001");
        std::vector<TradeQryRsp> repoRows;
        const RspInfo repoRsp = run->query->qryAllTrade(trades, repoRows);
        if (repoRsp.m_errorID != 0) rsp = repoRsp;
        for (const TradeQryRsp& t : repoRows) repo += static_cast<double>(t.m_tradeRtn.m_tradeVolume) * 1000;
    }
    rsp.m_requestID = requestId;
    if (rsp.m_errorID != 0) rows.clear();
    for (AccountQryRsp& r : rows)
        if (r.m_accountInfo.m_currency == Currency::CNY) r.m_accountInfo.m_reverseRepoMV = repo;
    if (rows.empty()) {
        auto placeholder = zeroed<AccountQryRsp>();
        placeholder.m_accountInfo.m_reverseRepoMV = repo;
        rows.push_back(placeholder);
    }
    raiseRows(std::move(rows), rsp, &TradeAdapter::sigQryTradingAccount);
    return 0;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
