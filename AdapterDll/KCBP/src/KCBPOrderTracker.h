#pragma once

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// One entered order that the tracker follows.
struct OrderInsertStatus {
    std::shared_ptr<OrderInsert> m_order; // its m_orderSysRef is the KCBP order number
    int32_t m_tradedVolume = 0;           // reported so far
    double m_tradedAmount = 0;            // reported so far
    int64_t m_lastQueryTime = 0;          // steady milliseconds of the entry or the last poll
    int32_t m_failedQueries = 0;          // failed polls in a row
    int32_t m_lastStatus = 1;             // OrderStatus last reported
    int32_t m_fillCount = 0;              // fills reported for this order
    // Entered, but the entry's answer never came whole: the order number is not known yet and
    // the order is looked for on the book by its own fields.
    bool m_unknown = false;
};

// The bookkeeping of the order tracker: which orders are due for a poll, and what a poll's
// answer means (order and fill reports, follow on or drop). The KCBP calls are made by the
// adapter outside the queue lock. Any thread.
class KCBPOrderTracker {
public:
    using Clock = std::function<int64_t()>; // steady milliseconds

    // One report in the order it is to be raised: an order report or a fill report.
    struct Report {
        std::shared_ptr<OrderRtn> order;
        std::shared_ptr<TradeRtn> trade;
    };

    explicit KCBPOrderTracker(Clock clock = Clock(), int64_t spacingMs = 1000, int maxRetries = 5);

    void setClock(Clock clock, int64_t spacingMs);
    // Follows an order from now on; its first poll comes one spacing later.
    void add(const std::shared_ptr<OrderInsert>& order);
    // Follows an order whose entry may or may not have been booked; everything found about it
    // is reported (its first state included).
    void addUnknown(const std::shared_ptr<OrderInsert>& order);
    // Takes out every entry whose last poll lies one spacing back or more, in queue order,
    // and marks it polled now; the caller polls each and hands the answer to finishPoll.
    std::vector<std::shared_ptr<OrderInsertStatus>> takeDue();
    // A taken entry whose poll could not be made goes back as it was.
    void putBack(const std::shared_ptr<OrderInsertStatus>& entry);
    // The answer of one poll: the reports to raise, in order. The entry goes back into the
    // queue at most once; it leaves it when filled, cancelled or rejected, or at its
    // (maxRetries + 1)-th failed poll in a row. Only rows with the entry's order number count;
    // a poll that finds none has failed.
    std::vector<Report> finishPoll(const std::shared_ptr<OrderInsertStatus>& entry, const RspInfo& result,
                                   const std::list<OrderQryRsp>& rows, double matchAmount);
    // An order of unknown outcome that a poll did not find on the book. `answered`: the book
    // was read whole; such polls count towards dropping it, failed ones do not.
    void notFound(const std::shared_ptr<OrderInsertStatus>& entry, bool answered);
    // Orders followed: those waiting for their next poll and those being polled now.
    std::size_t size() const;

private:
    int64_t now() const;
    void failed(const std::shared_ptr<OrderInsertStatus>& entry);

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<OrderInsertStatus>> m_pendingOrders;
    std::size_t m_polling = 0; // taken by takeDue and not yet back or dropped
    Clock m_clock;
    int64_t m_spacingMs;
    int m_maxRetries;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
