#include "KCBPOrderTracker.h"

#include "KCBPCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool finalStatus(OrderStatus s)
{
    return s == OrderStatus::AllTraded || s == OrderStatus::Canceled || s == OrderStatus::PartTradedCanceled ||
           s == OrderStatus::Error;
}
} // namespace

KCBPOrderTracker::KCBPOrderTracker(Clock clock, int64_t spacingMs, int maxRetries)
    : m_clock(clock ? std::move(clock) : Clock(steadyMs)), m_spacingMs(spacingMs), m_maxRetries(maxRetries)
{
}

void KCBPOrderTracker::setClock(Clock clock, int64_t spacingMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = clock ? std::move(clock) : Clock(steadyMs);
    m_spacingMs = spacingMs;
}

int64_t KCBPOrderTracker::now() const { return m_clock(); }

void KCBPOrderTracker::add(const std::shared_ptr<OrderInsert>& order)
{
    auto entry = std::make_shared<OrderInsertStatus>();
    entry->m_order = order;
    std::lock_guard<std::mutex> lock(m_mutex);
    entry->m_lastQueryTime = now();
    m_pendingOrders.push_back(std::move(entry));
}

void KCBPOrderTracker::addUnknown(const std::shared_ptr<OrderInsert>& order)
{
    auto entry = std::make_shared<OrderInsertStatus>();
    entry->m_order = order;
    entry->m_unknown = true;
    entry->m_lastStatus = -1; // no state reported yet: the first one found is news
    std::lock_guard<std::mutex> lock(m_mutex);
    entry->m_lastQueryTime = now();
    m_pendingOrders.push_back(std::move(entry));
}

void KCBPOrderTracker::notFound(const std::shared_ptr<OrderInsertStatus>& e, bool answered)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_polling > 0) --m_polling;
    if (!answered) {
        e->m_lastQueryTime = now();
        m_pendingOrders.push_back(e);
        return;
    }
    if (e->m_failedQueries < m_maxRetries) {
        ++e->m_failedQueries;
        e->m_lastQueryTime = now();
        m_pendingOrders.push_back(e);
        return;
    }
    QV_LOG_WARN("", "order of local reference %s not on the book after %d looks: it was not booked",
                textOf(e->m_order->m_orderLocalRef).c_str(), e->m_failedQueries + 1);
}

std::vector<std::shared_ptr<OrderInsertStatus>> KCBPOrderTracker::takeDue()
{
    std::vector<std::shared_ptr<OrderInsertStatus>> due;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t t = now();
    for (auto it = m_pendingOrders.begin(); it != m_pendingOrders.end();) {
        if (t - (*it)->m_lastQueryTime >= m_spacingMs) {
            (*it)->m_lastQueryTime = t;
            due.push_back(*it);
            it = m_pendingOrders.erase(it);
            ++m_polling;
        } else {
            ++it;
        }
    }
    return due;
}

void KCBPOrderTracker::putBack(const std::shared_ptr<OrderInsertStatus>& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_polling > 0) --m_polling;
    m_pendingOrders.push_back(entry);
}

std::size_t KCBPOrderTracker::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingOrders.size() + m_polling;
}

void KCBPOrderTracker::failed(const std::shared_ptr<OrderInsertStatus>& e)
{
    if (e->m_failedQueries < m_maxRetries) {
        ++e->m_failedQueries;
        e->m_lastQueryTime = now();
        m_pendingOrders.push_back(e);
        return;
    }
    QV_LOG_WARN("", "order %s no longer followed: %d polls failed in a row", textOf(e->m_order->m_orderSysRef).c_str(),
                e->m_failedQueries + 1);
}

std::vector<KCBPOrderTracker::Report> KCBPOrderTracker::finishPoll(const std::shared_ptr<OrderInsertStatus>& e,
                                                                   const RspInfo& result,
                                                                   const std::list<OrderQryRsp>& rows,
                                                                   double matchAmount)
{
    std::vector<Report> reports;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_polling > 0) --m_polling;
    const std::string orderNo = textOf(e->m_order->m_orderSysRef);
    const bool answered = result.m_errorID == 0 || result.m_errorID == 100;
    bool found = false;
    bool open = true;
    if (answered && !orderNo.empty()) {
        for (const auto& row : rows) {
            const OrderRtn& r = row.m_orderRtn;
            if (textOf(r.m_orderInsert.m_orderSysRef) != orderNo) continue;
            found = true;
            if (e->m_tradedVolume < r.m_tradeVolume && matchAmount > e->m_tradedAmount + 1e-7) {
                auto rtn = std::make_shared<OrderRtn>();
                rtn->m_orderInsert = *e->m_order;
                rtn->m_orderInsert.m_tradingDay = r.m_orderInsert.m_tradingDay;
                rtn->m_remainVolume = r.m_remainVolume;
                rtn->m_tradeVolume = r.m_tradeVolume;
                rtn->m_status = r.m_status;
                rtn->m_updateTime = r.m_updateTime;
                std::memcpy(rtn->m_statusInfo, r.m_statusInfo, sizeof rtn->m_statusInfo);
                auto trade = std::make_shared<TradeRtn>();
                trade->m_orderInsert = rtn->m_orderInsert;
                trade->m_tradeVolume = r.m_tradeVolume - e->m_tradedVolume;
                trade->m_tradePrice = (matchAmount - e->m_tradedAmount) / trade->m_tradeVolume;
                rtn->m_tradeVolumeOne = trade->m_tradeVolume;
                rtn->m_tradePrice = trade->m_tradePrice;
                ++e->m_fillCount;
                // Order number and the order's own fill count: unique per fill.
                copyCut(trade->m_tradeID, orderNo + "-" + std::to_string(e->m_fillCount));
                reports.push_back(Report{rtn, nullptr});
                reports.push_back(Report{nullptr, trade});
                e->m_tradedAmount = matchAmount;
                e->m_tradedVolume = r.m_tradeVolume;
            }
            if (static_cast<int32_t>(r.m_status) != e->m_lastStatus) {
                auto rtn = std::make_shared<OrderRtn>();
                rtn->m_orderInsert = *e->m_order;
                rtn->m_remainVolume = r.m_remainVolume;
                rtn->m_tradeVolume = r.m_tradeVolume;
                rtn->m_status = r.m_status;
                rtn->m_updateTime = r.m_updateTime;
                std::memcpy(rtn->m_statusInfo, r.m_statusInfo, sizeof rtn->m_statusInfo);
                reports.push_back(Report{rtn, nullptr});
                e->m_lastStatus = static_cast<int32_t>(r.m_status);
            }
            open = r.m_tradeVolume < r.m_orderInsert.m_volume && !finalStatus(r.m_status);
        }
    }
    if (!found) {
        failed(e);
        return reports;
    }
    e->m_failedQueries = 0;
    if (open) m_pendingOrders.push_back(e);
    return reports;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
