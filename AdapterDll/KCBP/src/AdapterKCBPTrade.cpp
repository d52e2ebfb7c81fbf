// AdapterKCBP_Trade: request dispatch and the order tracker.
#include "AdapterKCBP_Trade.h"

#include "KCBPCodes.h"
#include "KCBPSession.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
const char* const kTradeLog = "";

bool readable(const RspInfo& info) { return info.m_errorID == 0 || info.m_errorID == KCBP_RESULT_MORE; }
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
                                     const std::shared_ptr<OrderInsert>& order, bool pooled)
{
    RspInfo result = session->reqOrderInsert(order.get());
    if (result.m_errorID != 0) {
        if (pooled)
            QV_LOG_ERROR(kTradeLog, "reqOrderInsert failed1:%s,error:%s", toString(*order).c_str(),
                         toString(result).c_str());
        else
            QV_LOG_ERROR(kTradeLog, "reqOrderInsert failed2:%s, error=%s", toString(*order).c_str(),
                         toString(result).c_str());
        auto info = std::make_shared<RspInfo>(result);
        raise([order, info](AdapterKCBP_Trade& a) { a.sigOrderInsert(order.get(), info.get()); });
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
                                     const std::shared_ptr<OrderCancel>& cancel, bool pooled)
{
    RspInfo result = session->reqOrderCancel(cancel.get());
    if (result.m_errorID == 0 || result.m_errorID == KCBP_RESULT_MORE) return;
    QV_LOG_ERROR(kTradeLog, pooled ? "reqOrderCancel failed1:%s,error:%s" : "reqOrderCancel failed2:%s,error:%s",
                 toString(*cancel).c_str(), toString(result).c_str());
    auto info = std::make_shared<RspInfo>(result);
    raise([cancel, info](AdapterKCBP_Trade& a) { a.sigOrderCancel(cancel.get(), info.get()); });
}

int AdapterKCBP_Trade::reqOrderInsert(const OrderInsert* order, int)
{
    if (!order) {
        QV_LOG_ERROR(kTradeLog, "receive a null OrderInsertReq");
        return -1;
    }
    if (m_status != 2) {
        QV_LOG_ERROR(kTradeLog, "adapter is not ready");
        return -1;
    }
    auto copy = std::make_shared<OrderInsert>(*order);
    if (m_sessionCount < 2) {
        handleInsert(m_qrySession, copy, false);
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
    boost::asio::post(strand, [weak, session, copy] {
        if (auto self = weak.lock()) self->handleInsert(session, copy, true);
    });
    return 0;
}

int AdapterKCBP_Trade::reqOrderCancel(const OrderCancel* cancel, int)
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
        handleCancel(m_qrySession, copy, false);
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
    boost::asio::post(strand, [weak, session, copy] {
        if (auto self = weak.lock()) self->handleCancel(session, copy, true);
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

void AdapterKCBP_Trade::pollOne(const std::shared_ptr<KCBPSession>& session,
                                const std::shared_ptr<OrderInsertStatus>& entry)
{
    if (m_status != 2) {
        m_tracker.putBack(entry);
        return;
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
