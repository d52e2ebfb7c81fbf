#include "APEXQOrderBook.h"

#include "APEXQCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <cmath>

namespace QV {
namespace Base {
namespace Adapter {

APEXQOrderBook::APEXQOrderBook(std::string investorID, APEXQTiming timing, PostOrder postOrder, PostTrade postTrade)
    : m_investorID(std::move(investorID)), m_timing(timing), m_postOrder(std::move(postOrder)),
      m_postTrade(std::move(postTrade))
{
}

void APEXQOrderBook::deliver(const Waiting& w, const std::string& localRef)
{
    if (w.trade) {
        setText(w.trade->m_orderInsert.m_orderLocalRef, localRef);
        m_postTrade(w.trade);
    }
    if (w.order) {
        setText(w.order->m_orderInsert.m_orderLocalRef, localRef);
        m_postOrder(w.order);
    }
}

void APEXQOrderBook::wait(long number, Waiting w)
{
    if (m_waitingCount >= m_timing.pendingCap) expireOldest();
    m_waiting[number].push_back(std::move(w));
    ++m_waitingCount;
}

std::vector<APEXQOrderBook::Entry>::iterator APEXQOrderBook::findEntry(const std::string& localRef)
{
    for (auto it = m_unnumbered.begin(); it != m_unnumbered.end(); ++it)
        if (it->localRef == localRef) return it;
    return m_unnumbered.end();
}

bool APEXQOrderBook::enter(const std::string& localRef, const OrderInsert& order)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_localRefs.insert(localRef).second) return false;
    m_unnumbered.push_back({localRef, order.m_instrumentKey.m_exchangeID, textOf(order.m_instrumentKey.m_instrumentID),
                            order.m_direction, order.m_price, order.m_volume, true});
    return true;
}

// Under m_mutex: the number's waiting reports go on with the reference.
void APEXQOrderBook::record(long number, const std::string& localRef)
{
    m_orderRefs[number] = localRef;
    m_localRefs.insert(localRef);
    auto it = m_waiting.find(number);
    if (it == m_waiting.end()) return;
    for (const Waiting& w : it->second) deliver(w, localRef);
    m_waitingCount -= it->second.size();
    m_waiting.erase(it);
}

void APEXQOrderBook::recordOrder(long number, const std::string& localRef, const std::shared_ptr<OrderRtn>& accepted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto entry = findEntry(localRef);
    if (entry != m_unnumbered.end()) m_unnumbered.erase(entry);
    if (accepted) {
        setText(accepted->m_orderInsert.m_orderLocalRef, localRef);
        m_postOrder(accepted);
    }
    record(number, localRef);
    matchUnnumbered();
}

void APEXQOrderBook::forget(const std::string& localRef)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto entry = findEntry(localRef);
    if (entry == m_unnumbered.end()) return;
    m_unnumbered.erase(entry);
    m_localRefs.erase(localRef);
    matchUnnumbered();
}

void APEXQOrderBook::awaitNumber(const std::string& localRef, const std::shared_ptr<OrderRtn>& accepted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (accepted) {
        setText(accepted->m_orderInsert.m_orderLocalRef, localRef);
        m_postOrder(accepted);
    }
    auto entry = findEntry(localRef);
    if (entry == m_unnumbered.end()) return;
    entry->onItsWay = false;
    QV_LOG_WARN(kApexLog, "order %s waits for its Apex number: its first matching report will give it",
                localRef.c_str());
    matchUnnumbered();
}

bool APEXQOrderBook::sameOrder(const Entry& e, const OrderInsert& o)
{
    // Prices come back with at most three decimals.
    return e.exchange == o.m_instrumentKey.m_exchangeID && e.instrument == textOf(o.m_instrumentKey.m_instrumentID) &&
           e.direction == o.m_direction && e.volume == o.m_volume && std::fabs(e.price - o.m_price) < 0.0005;
}

void APEXQOrderBook::matchUnnumbered()
{
    bool any = false;
    for (const Entry& e : m_unnumbered) any = any || !e.onItsWay;
    if (!any) return;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        const Waiting& first = it->second.front();
        const OrderInsert& o = first.trade ? first.trade->m_orderInsert : first.order->m_orderInsert;
        auto match = m_unnumbered.end();
        bool onItsWay = false;
        for (auto e = m_unnumbered.begin(); e != m_unnumbered.end(); ++e) {
            if (!sameOrder(*e, o)) continue;
            if (e->onItsWay) onItsWay = true;
            else if (match == m_unnumbered.end()) match = e;
        }
        // A like entry still on its way may own the number: its answer decides first.
        if (match == m_unnumbered.end() || onItsWay) {
            ++it;
            continue;
        }
        const long number = it->first;
        const std::string localRef = match->localRef;
        m_unnumbered.erase(match);
        QV_LOG_WARN(kApexLog, "order %ld is taken for %s, whose entry's answer did not come whole", number,
                    localRef.c_str());
        ++it;
        record(number, localRef);
    }
}

void APEXQOrderBook::orderReport(long number, const std::shared_ptr<OrderRtn>& report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto ref = m_orderRefs.find(number);
    // A number with reports waiting is unknown still: the new one queues behind them.
    if (ref != m_orderRefs.end()) {
        deliver({Clock::now(), nullptr, report}, ref->second);
        return;
    }
    QV_LOG_WARN(kApexLog, "can't find the match localID for %ld", number);
    wait(number, {Clock::now(), nullptr, report});
    matchUnnumbered();
}

void APEXQOrderBook::fillReport(long number, const std::shared_ptr<TradeRtn>& trade,
                                const std::shared_ptr<OrderRtn>& order)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto ref = m_orderRefs.find(number);
    if (ref != m_orderRefs.end()) {
        deliver({Clock::now(), trade, order}, ref->second);
        return;
    }
    QV_LOG_WARN(kApexLog, "can't find the match localID for %ld", number);
    wait(number, {Clock::now(), trade, order});
    matchUnnumbered();
}

void APEXQOrderBook::expireOldest()
{
    auto oldest = m_waiting.end();
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it)
        if (oldest == m_waiting.end() || it->second.front().at < oldest->second.front().at) oldest = it;
    if (oldest == m_waiting.end()) return;
    QV_LOG_WARN(kApexLog, "too many reports wait for their order number: those of order %ld go on without a local "
                          "reference",
                oldest->first);
    for (const Waiting& w : oldest->second) deliver(w, std::string());
    m_waitingCount -= oldest->second.size();
    m_waiting.erase(oldest);
}

void APEXQOrderBook::onTimer(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        // An order's reports go together, so none overtakes another of the same order.
        if (now - it->second.front().at < m_timing.pendingExpiry) {
            ++it;
            continue;
        }
        QV_LOG_WARN(kApexLog, "order %ld was not entered by this adapter (no number recorded in %lld ms): %zu "
                              "report(s) go on without a local reference",
                    it->first, static_cast<long long>(m_timing.pendingExpiry.count()), it->second.size());
        for (const Waiting& w : it->second) deliver(w, std::string());
        m_waitingCount -= it->second.size();
        it = m_waiting.erase(it);
    }
}

std::size_t APEXQOrderBook::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waitingCount;
}

std::size_t APEXQOrderBook::recorded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_orderRefs.size();
}

std::size_t APEXQOrderBook::unnumbered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_unnumbered.size();
}

std::string APEXQOrderBook::localRef(long number) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_orderRefs.find(number);
    return it == m_orderRefs.end() ? std::string() : it->second;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
