#include "APEXQOrderBook.h"

#include "APEXQCodes.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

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

void APEXQOrderBook::recordOrder(long number, const std::string& localRef, const std::shared_ptr<OrderRtn>& accepted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_orderRefs[number] = localRef;
    if (accepted) {
        setText(accepted->m_orderInsert.m_orderLocalRef, localRef);
        m_postOrder(accepted);
    }
    auto it = m_waiting.find(number);
    if (it == m_waiting.end()) return;
    for (const Waiting& w : it->second) deliver(w, localRef);
    m_waitingCount -= it->second.size();
    m_waiting.erase(it);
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

std::string APEXQOrderBook::localRef(long number) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_orderRefs.find(number);
    return it == m_orderRefs.end() ? std::string() : it->second;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
