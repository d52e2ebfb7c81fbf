// AdapterKCBP_Trade: request dispatch and the order tracker.
#include "AdapterKCBP_Trade.h"

#include "KCBPCodes.h"
#include "KCBPSession.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cmath>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
const char* const kTradeLog = "";

bool readable(const RspInfo& info) { return info.m_errorID == 0 || info.m_errorID == KCBP_RESULT_MORE; }

// What tells an order on the book from another when its number is not known.
std::string lookKey(const OrderInsert& o)
{
    return std::to_string(static_cast<int>(o.m_instrumentKey.m_exchangeID)) + "|" +
           textOf(o.m_instrumentKey.m_instrumentID) + "|" + std::to_string(static_cast<int>(o.m_direction)) + "|" +
           std::to_string(o.m_volume) + "|" + std::to_string(std::llround(o.m_price * 10000.0));
}
} // namespace

void AdapterKCBP_Trade::raise(std::function<void(AdapterKCBP_Trade&)> signal)
{
    boost::weak_ptr<AdapterKCBP_Trade> weak = weak_from_this();
    boost::asio::post(*m_callbackStrand, [weak, signal] {
        if (auto self = weak.lock()) {
            try {
                signal(*self);
            } catch (const std::exception& e) {
                QV_LOG_ERROR(kTradeLog, "a slot raised: %s", e.what());
            }
        }
    });
}

void AdapterKCBP_Trade::handleInsert(const std::shared_ptr<KCBPSession>& session,
                                     const std::shared_ptr<OrderInsert>& order, bool pooled, int requestId)
{
    bool unknown = false;
    const std::string key = lookKey(*order);
    {
        std::lock_guard<std::mutex> lock(m_flightMutex);
        m_inFlight.insert(key);
    }
    RspInfo result = session->reqOrderInsert(order.get(), unknown);
    {
        // After the session has put a booked order's number into the reference map.
        std::lock_guard<std::mutex> lock(m_flightMutex);
        m_inFlight.erase(m_inFlight.find(key));
    }
    if (result.m_errorID != 0) {
        if (pooled)
            QV_LOG_ERROR(kTradeLog, "reqOrderInsert failed1:%s,error:%s", toString(*order).c_str(),
                         toString(result).c_str());
        else
            QV_LOG_ERROR(kTradeLog, "reqOrderInsert failed2:%s, error=%s", toString(*order).c_str(),
                         toString(result).c_str());
        auto info = std::make_shared<RspInfo>(result);
        info->m_requestID = requestId;
        raise([order, info](AdapterKCBP_Trade& a) { a.sigOrderInsert(order.get(), info.get()); });
        // The order may be on the book: it stays followed, and what is found of it is reported.
        // The tracker's copy is its own: the raised record must not change under the host.
        if (unknown) m_tracker.addUnknown(std::make_shared<OrderInsert>(*order));
        return;
    }
    auto rtn = std::make_shared<OrderRtn>();
    *rtn = OrderRtn{};
    rtn->m_orderInsert = *order;
    rtn->m_remainVolume = order->m_volume;
    rtn->m_updateTime = order->m_insertTime;
    rtn->m_status = OrderStatus::Submitting;
    raise([rtn](AdapterKCBP_Trade& a) { a.sigOrderRtn(rtn.get()); });
    m_tracker.add(order);
}

void AdapterKCBP_Trade::handleCancel(const std::shared_ptr<KCBPSession>& session,
                                     const std::shared_ptr<OrderCancel>& cancel, bool pooled, int requestId)
{
    RspInfo result = session->reqOrderCancel(cancel.get());
    if (result.m_errorID == 0 || result.m_errorID == KCBP_RESULT_MORE) return;
    QV_LOG_ERROR(kTradeLog, pooled ? "reqOrderCancel failed1:%s,error:%s" : "reqOrderCancel failed2:%s,error:%s",
                 toString(*cancel).c_str(), toString(result).c_str());
    auto info = std::make_shared<RspInfo>(result);
    info->m_requestID = requestId;
    raise([cancel, info](AdapterKCBP_Trade& a) { a.sigOrderCancel(cancel.get(), info.get()); });
}

int AdapterKCBP_Trade::reqOrderInsert(const OrderInsert* order, int requestId)
{
    if (!order) {
        QV_LOG_ERROR(kTradeLog, "receive a null OrderInsertReq");
        return -1;
    }
    if (m_status != 2) {
        QV_LOG_ERROR(kTradeLog, "adapter is not ready");
        return -1;
    }
    // A reference names one order: a second order under it would take over its reports.
    if (!m_refs->reserve(textOf(order->m_orderLocalRef))) {
        QV_LOG_ERROR(kTradeLog, "reqOrderInsert refused: local reference %s is in use",
                     textOf(order->m_orderLocalRef).c_str());
        return -1;
    }
    auto copy = std::make_shared<OrderInsert>(*order);
    if (m_sessionCount < 2) {
        handleInsert(m_qrySession, copy, false, requestId);
        return 0;
    }
    int index = 0;
    auto strand = pickStrand(index);
    std::shared_ptr<KCBPSession> session;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        session = m_sessions[static_cast<std::size_t>(index)];
    }
    boost::weak_ptr<AdapterKCBP_Trade> weak = weak_from_this();
    boost::asio::post(strand, [weak, session, copy, requestId] {
        if (auto self = weak.lock()) self->handleInsert(session, copy, true, requestId);
    });
    return 0;
}

int AdapterKCBP_Trade::reqOrderCancel(const OrderCancel* cancel, int requestId)
{
    if (!cancel) {
        QV_LOG_ERROR(kTradeLog, "receive a null OrderCancelReq");
        return -1;
    }
    if (m_status != 2) {
        QV_LOG_ERROR(kTradeLog, "adapter is not ready");
        return -1;
    }
    auto copy = std::make_shared<OrderCancel>(*cancel);
    if (m_sessionCount < 2) {
        handleCancel(m_qrySession, copy, false, requestId);
        return 0;
    }
    int index = 0;
    auto strand = pickStrand(index);
    std::shared_ptr<KCBPSession> session;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        session = m_sessions[static_cast<std::size_t>(index)];
    }
    boost::weak_ptr<AdapterKCBP_Trade> weak = weak_from_this();
    boost::asio::post(strand, [weak, session, copy, requestId] {
        if (auto self = weak.lock()) self->handleCancel(session, copy, true, requestId);
    });
    return 0;
}

template <class Row, class Emit>
int AdapterKCBP_Trade::answerRows(const RspInfo& result, std::list<Row>& rows, int requestId, bool copyResult,
                                  Emit emit)
{
    if (!readable(result)) {
        auto info = std::make_shared<RspInfo>(result);
        info->m_requestID = requestId;
        raise([info, emit](AdapterKCBP_Trade& a) { emit(a, nullptr, info.get(), true); });
        return 0;
    }
    auto info = std::make_shared<RspInfo>(copyResult ? result : RspInfo{});
    info->m_errorID = 0; // 100 only says the answer was readable
    info->m_requestID = requestId;
    auto all = std::make_shared<std::list<Row>>(std::move(rows)); // the nodes move, the records stay
    raise([info, all, emit](AdapterKCBP_Trade& a) {
        if (all->empty()) {
            emit(a, nullptr, info.get(), true);
            return;
        }
        const Row* last = &all->back();
        for (const Row& row : *all) emit(a, &row, info.get(), &row == last);
    });
    return 0;
}

int AdapterKCBP_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    if (!req) return -1;
    std::list<OrderQryRsp> rows;
    RspInfo result;
    if (req->m_startDay != 0 || req->m_endDay != 0) {
        result = m_qrySession->qryOrderHis(req, rows);
    } else {
        double matchAmount = 0;
        result = m_qrySession->qryOrderToday(req, rows, matchAmount);
    }
    return answerRows(result, rows, requestId, false,
                      [](AdapterKCBP_Trade& a, const OrderQryRsp* row, const RspInfo* info, bool last) {
                          a.sigQryOrder(row, info, last);
                      });
}

int AdapterKCBP_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    if (!req) return -1;
    std::list<TradeQryRsp> rows;
    RspInfo result = (req->m_startDay != 0 || req->m_endDay != 0) ? m_qrySession->qryTradeHis(req, rows)
                                                                    : m_qrySession->qryTradeToday(req, rows);
    return answerRows(result, rows, requestId, false,
                      [](AdapterKCBP_Trade& a, const TradeQryRsp* row, const RspInfo* info, bool last) {
                          a.sigQryTrade(row, info, last);
                      });
}

int AdapterKCBP_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    std::list<PositionQryRsp> rows;
    RspInfo result = m_qrySession->reqQryPosition(req, rows);
    return answerRows(result, rows, requestId, false,
                      [](AdapterKCBP_Trade& a, const PositionQryRsp* row, const RspInfo* info, bool last) {
                          a.sigQryPosition(row, info, last);
                      });
}

int AdapterKCBP_Trade::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    std::list<AccountQryRsp> rows;
    RspInfo result = m_qrySession->reqQryTradingAccount(req, rows);
    return answerRows(result, rows, requestId, true,
                      [](AdapterKCBP_Trade& a, const AccountQryRsp* row, const RspInfo* info, bool last) {
                          a.sigQryTradingAccount(row, info, last);
                      });
}

void AdapterKCBP_Trade::armTimer()
{
    if (m_closing) return;
    boost::weak_ptr<AdapterKCBP_Trade> weak = weak_from_this();
    m_timer->expires_after(std::chrono::milliseconds(m_timerPeriodMs.load()));
    m_timer->async_wait([weak](const boost::system::error_code& ec) {
        if (ec == boost::asio::error::operation_aborted) return;
        if (auto self = weak.lock()) self->trackOrders();
    });
}

void AdapterKCBP_Trade::trackOrders()
{
    try {
        // Polls run only while online: stopped sessions would count failures for nothing.
        if (m_status == 2) {
            for (auto& entry : m_tracker.takeDue()) {
                if (m_sessionCount < 2) {
                    pollOne(m_qrySession, entry);
                    continue;
                }
                int index = 0;
                auto strand = pickStrand(index);
                std::shared_ptr<KCBPSession> session;
                {
                    std::lock_guard<std::recursive_mutex> lock(m_mutex);
                    session = m_sessions[static_cast<std::size_t>(index)];
                }
                boost::weak_ptr<AdapterKCBP_Trade> weak = weak_from_this();
                boost::asio::post(strand, [weak, session, entry] {
                    if (auto self = weak.lock()) self->pollOne(session, entry);
                });
            }
        }
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kTradeLog, "order tracker: %s", e.what());
    }
    armTimer();
}

int AdapterKCBP_Trade::findOnBook(const std::shared_ptr<KCBPSession>& session, const OrderInsert& order,
                                   std::string& orderNo)
{
    const std::string key = lookKey(order);
    // The day's orders page by page; a book larger than this is not searched to its end.
    const int pageRows = 500;
    const int maxPages = 200;
    OrderQryReq req{};
    req.m_rowCount = pageRows;
    std::vector<std::string> candidates;
    for (int page = 0; page < maxPages; ++page) {
        std::list<OrderQryRsp> rows;
        double unused = 0;
        RspInfo result = session->qryOrderToday(&req, rows, unused);
        if (!readable(result)) return -1;
        for (const auto& row : rows) {
            const OrderInsert& r = row.m_orderRtn.m_orderInsert;
            const std::string no = textOf(r.m_orderSysRef);
            if (no.empty()) continue;
            if (r.m_instrumentKey.m_exchangeID != order.m_instrumentKey.m_exchangeID ||
                textOf(r.m_instrumentKey.m_instrumentID) != textOf(order.m_instrumentKey.m_instrumentID) ||
                r.m_direction != order.m_direction || r.m_volume != order.m_volume ||
                std::fabs(r.m_price - order.m_price) > 5e-5)
                continue;
            candidates.push_back(no);
        }
        if (static_cast<int>(rows.size()) < pageRows) break;
        copyCut(req.m_posiStr, textOf(rows.back().m_posiStr));
    }
    {
        // An entry alike still on its way may own a candidate: look again later.
        std::lock_guard<std::mutex> lock(m_flightMutex);
        if (m_inFlight.count(key) != 0) return -1;
    }
    // Numbers that entries finished meanwhile have taken.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [this](const std::string& no) { return m_refs->knows(no); }),
                     candidates.end());
    if (candidates.size() == 1) {
        orderNo = candidates.front();
        return 1;
    }
    // Two orders alike that are not ours: taking either could report another's fills.
    if (candidates.size() > 1)
        QV_LOG_WARN(kTradeLog, "order of local reference %s: %zu orders on the book alike, none taken",
                    textOf(order.m_orderLocalRef).c_str(), candidates.size());
    return 0;
}

void AdapterKCBP_Trade::pollOne(const std::shared_ptr<KCBPSession>& session,
                                const std::shared_ptr<OrderInsertStatus>& entry)
{
    if (m_status != 2) {
        m_tracker.putBack(entry);
        return;
    }
    if (entry->m_unknown) {
        std::string no;
        const int found = findOnBook(session, *entry->m_order, no);
        if (found != 1) {
            m_tracker.notFound(entry, found == 0);
            return;
        }
        // Two orders of unknown outcome alike may have found the same one at once.
        if (!m_refs->claim(textOf(entry->m_order->m_orderLocalRef), no)) {
            m_tracker.notFound(entry, false);
            return;
        }
        // Only this task holds the entry now: it becomes an order like any other.
        copyCut(entry->m_order->m_orderSysRef, no);
        entry->m_unknown = false;
        entry->m_failedQueries = 0;
        QV_LOG_INFO(kTradeLog, "order of local reference %s found on the book: sysref[%s]",
                    textOf(entry->m_order->m_orderLocalRef).c_str(), no.c_str());
    }
    OrderQryReq req{};
    copyCut(req.m_orderSysRef, textOf(entry->m_order->m_orderSysRef));
    std::list<OrderQryRsp> rows;
    double matchAmount = 0;
    RspInfo result = session->qryOrderToday(&req, rows, matchAmount);
    for (auto& report : m_tracker.finishPoll(entry, result, rows, matchAmount)) {
        if (report.order) {
            auto rtn = report.order;
            raise([rtn](AdapterKCBP_Trade& a) { a.sigOrderRtn(rtn.get()); });
        } else if (report.trade) {
            auto trade = report.trade;
            raise([trade](AdapterKCBP_Trade& a) { a.sigTradeRtn(trade.get()); });
        }
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
