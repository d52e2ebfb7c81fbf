// AdapteriAsia_Trade: the four queries and their answers. Each query has its own state under
// its request ID; it ends exactly once: by its end line, its time-out, a link loss or stop.
#include "AdapteriAsia_Trade.h"

#include "iAsiaCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/post.hpp>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

const char* okText(int kind)
{
    switch (kind) {
    case 1: return "qry account OK";
    case 2: return "qry position OK";
    case 3: return "qry orderRsp OK";
    default: return "qry tradeRsp OK";
    }
}
} // namespace

int AdapteriAsia_Trade::beginQuery(int kind, int requestId, const char* name, const std::vector<std::string>& fields)
{
    if (m_state.load() != READY) {
        QV_LOG_ERROR(kIAsiaLog, "iAsia adapter is not readdy ,can't %s ,AdapterStatus is %d", name, m_state.load());
        return -1;
    }
    const unsigned run = m_run.load();
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        if (m_queries.count(requestId)) {
            QV_LOG_ERROR(kIAsiaLog, "iAsia %s refused: request ID %d has a query that has not ended", name, requestId);
            return -1;
        }
        Query& q = m_queries[requestId];
        q.kind = kind;
        q.timer = std::make_shared<boost::asio::steady_timer>(m_engine->appIO());
        q.timer->expires_after(m_timing.queryTimeout);
        q.timer->async_wait(m_strand->wrap([this, run, requestId](const boost::system::error_code& ec) {
            if (!ec) queryTimedOut(run, requestId);
        }));
        if (kind == Funds) {
            q.pause = std::make_shared<boost::asio::steady_timer>(m_engine->appIO());
            q.pause->expires_after(m_timing.fundsPause);
            q.pause->async_wait(m_strand->wrap([this, run, requestId](const boost::system::error_code& ec) {
                if (!ec) sendMoney(run, requestId);
            }));
        }
    }
    if (!sendRequest(fields)) {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        const auto it = m_queries.find(requestId);
        if (it != m_queries.end()) {
            it->second.timer->cancel();
            if (it->second.pause) it->second.pause->cancel();
            m_queries.erase(it);
        }
        QV_LOG_ERROR(kIAsiaLog, "iAsia %s: the query line could not be sent", name);
        return -1;
    }
    return 0;
}

int AdapteriAsia_Trade::reqQryTradingAccount(const AccountQryReq*, int requestId)
{
    return beginQuery(Funds, requestId, "reqQryTradingAccount",
                      {m_lineTag, std::to_string(requestId), "NewCurrReq", "0", m_params.m_userID, m_extraID});
}

int AdapteriAsia_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    std::vector<std::string> line{m_lineTag, std::to_string(requestId), "StockReq", "0", m_params.m_userID, m_extraID};
    if (req && req->m_instrumentKey.m_instrumentID[0]) line.push_back(iAsiaCodes::instrumentText(req->m_instrumentKey));
    return beginQuery(Positions, requestId, "reqQryPosition", line);
}

int AdapteriAsia_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    std::string ref;
    int from = 0, to = 0;
    if (req) {
        ref = textOf(req->m_orderSysRef);
        from = req->m_startDay;
        to = req->m_endDay;
    }
    return beginQuery(Orders, requestId, "reqQryOrder",
                      {m_lineTag, std::to_string(requestId), "Load OrderReq", "0", m_params.m_userID, m_extraID, ref,
                       std::to_string(from), std::to_string(to)});
}

int AdapteriAsia_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    return beginQuery(Trades, requestId, "reqQryTrade",
                      {m_lineTag, std::to_string(requestId), "Load DetailsReq", req ? textOf(req->m_orderSysRef) : ""});
}

void AdapteriAsia_Trade::sendMoney(unsigned run, int requestId)
{
    if (!current(run)) return;
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        const auto it = m_queries.find(requestId);
        if (it == m_queries.end() || it->second.moneySent) return;
        it->second.moneySent = true;
        if (it->second.pause) it->second.pause->cancel();
    }
    sendRequest({m_lineTag, std::to_string(requestId), "MoneyReq", "0", m_params.m_userID, m_extraID});
}

void AdapteriAsia_Trade::raiseQueryEnd(int kind, const Query& q, const std::shared_ptr<RspInfo>& i)
{
    switch (kind) {
    case Funds: sigQryTradingAccount(nullptr, i.get(), true); break;
    case Positions: sigQryPosition(q.heldPosition.get(), i.get(), true); break;
    case Orders: sigQryOrder(q.heldOrder.get(), i.get(), true); break;
    case Trades: sigQryTrade(q.heldTrade.get(), i.get(), true); break;
    default: break;
    }
}

void AdapteriAsia_Trade::queryTimedOut(unsigned run, int requestId)
{
    if (!current(run)) return;
    Query q;
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        const auto it = m_queries.find(requestId);
        if (it == m_queries.end()) return;
        q = std::move(it->second);
        m_queries.erase(it);
    }
    if (q.pause) q.pause->cancel();
    QV_LOG_ERROR(kIAsiaLog, "iAsia query %d got no end within %lld ms", requestId,
                 static_cast<long long>(m_timing.queryTimeout.count()));
    Query none;
    raiseQueryEnd(q.kind, none, info(requestId, -1, "the iAsia broker did not end the query in time"));
}

void AdapteriAsia_Trade::failQueries(const std::string& message, bool final)
{
    std::map<int, Query> open;
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        open.swap(m_queries);
        for (auto& q : open) {
            q.second.timer->cancel();
            if (q.second.pause) q.second.pause->cancel();
        }
    }
    if (open.empty()) return;
    const unsigned run = m_run.load();
    for (auto& q : open) {
        auto i = info(q.first, -1, message);
        const int kind = q.second.kind;
        auto task = [this, kind, i] {
            Query none;
            raiseQueryEnd(kind, none, i);
        };
        if (final) postFinal(task);
        else post(run, task);
    }
}

void AdapteriAsia_Trade::answerFunds(const std::vector<std::string>& f, bool money)
{
    const int requestId = iAsiaCodes::integer(f[1]);
    unsigned run = m_run.load();
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        const auto it = m_queries.find(requestId);
        if (it == m_queries.end() || it->second.kind != Funds) {
            QV_LOG_WARN(kIAsiaLog, "iAsia funds answer for request %s, which has no open query", f[1].c_str());
            return;
        }
        if (money) {
            it->second.timer->cancel();
            if (it->second.pause) it->second.pause->cancel();
            m_queries.erase(it);
        }
    }
    auto i = info(requestId, 0, okText(Funds));
    if (money) {
        AccountQryRsp rsp;
        iAsiaReaders::moneyFrom_iAsia(f, rsp, m_rates);
        sigQryTradingAccount(&rsp, i.get(), true);
        return;
    }
    if (f.size() >= 7) {
        std::vector<AccountQryRsp> rows;
        iAsiaReaders::newCurrFrom_iAsia(f, rows, m_rates);
        for (const AccountQryRsp& r : rows) sigQryTradingAccount(&r, i.get(), false);
    }
    // The currencies are in: the funds line need not wait for the pause.
    sendMoney(run, requestId);
}

void AdapteriAsia_Trade::answerRows(const std::vector<std::string>& f, int kind, int phase)
{
    const int requestId = iAsiaCodes::integer(f[1]);
    auto i = info(requestId, 0, okText(kind));
    Query ended;
    std::shared_ptr<OrderQryRsp> order;
    std::shared_ptr<TradeQryRsp> trade;
    std::shared_ptr<PositionQryRsp> position;
    if (phase == 1) {
        // The row is read before the lock: a reader's failure logs and gives a zero row.
        if (kind == Positions) {
            position = std::make_shared<PositionQryRsp>();
            iAsiaReaders::positionFrom_iAsia(f, *position, m_rates);
        } else if (kind == Orders) {
            order = std::make_shared<OrderQryRsp>();
            iAsiaReaders::orderFrom_iAsia(f, *order);
        } else {
            trade = std::make_shared<TradeQryRsp>();
            if (!iAsiaReaders::tradeFrom_iAsia(f, *trade)) return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_queryMutex);
        const auto it = m_queries.find(requestId);
        if (it == m_queries.end() || it->second.kind != kind) {
            QV_LOG_WARN(kIAsiaLog, "iAsia answer %s for request %s, which has no open query", f[2].c_str(), f[1].c_str());
            return;
        }
        Query& q = it->second;
        if (phase == 0) {
            q.flowing = false;
            q.heldOrder.reset();
            q.heldTrade.reset();
            q.heldPosition.reset();
            if (kind == Positions) m_rates.stockValue = 0;
            return;
        }
        if (phase == 1) {
            if (!q.flowing) {
                // The first row of an answer goes last, with its end.
                q.flowing = true;
                q.heldOrder = order;
                q.heldTrade = trade;
                q.heldPosition = position;
                return;
            }
        } else {
            q.timer->cancel();
            ended = std::move(q);
            m_queries.erase(it);
        }
    }
    if (phase == 2) {
        raiseQueryEnd(kind, ended, i);
        return;
    }
    if (position) sigQryPosition(position.get(), i.get(), false);
    if (order) sigQryOrder(order.get(), i.get(), false);
    if (trade) sigQryTrade(trade.get(), i.get(), false);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
