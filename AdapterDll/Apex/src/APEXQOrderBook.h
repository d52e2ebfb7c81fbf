#pragma once

// One adapter's orders as Apex numbers them: the map from Apex order number to the host's
// local reference, and the pushed reports that wait for their number to be recorded. Reports
// leave it in the order they arrived per order: recording a number hands on the order's
// accepted report and then its waiting reports at once, under the same lock that later pushes
// of that number take. Reports that wait past the expiry (orders entered elsewhere) go on
// without a local reference, with a warning.
// Every local reference entered here names one order for the adapter's life. An entry whose
// answer never came whole (or came without its number) keeps its reference without a number:
// the first report of an unknown number that matches the order (market, instrument,
// direction, price, volume) gives it its number, unless an entry of the same order is still
// on its way (its own answer will tell). Any thread.

#include "APEXQTiming.h"

#include <QV/Base/Adapter/TradeRecords.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

class APEXQOrderBook {
public:
    using Clock = std::chrono::steady_clock;
    // Hand a report on to the host (queue it on the adapter's report strand; must not block).
    using PostOrder = std::function<void(const std::shared_ptr<OrderRtn>&)>;
    using PostTrade = std::function<void(const std::shared_ptr<TradeRtn>&)>;

    APEXQOrderBook(std::string investorID, APEXQTiming timing, PostOrder postOrder, PostTrade postTrade);

    const std::string& investorID() const { return m_investorID; }

    // An order entry about to go out under `localRef` (not empty): false, and nothing kept, when
    // an order was entered under that reference already.
    bool enter(const std::string& localRef, const OrderInsert& order);
    // An order entry Apex accepted under `number`: `accepted` (may be null) goes first, then
    // the reports that waited for the number, each with the local reference.
    void recordOrder(long number, const std::string& localRef, const std::shared_ptr<OrderRtn>& accepted);
    // An entry that surely booked nothing (it could not leave, or Apex refused it): its
    // reference may name a new order.
    void forget(const std::string& localRef);
    // An entry of unknown outcome, or accepted without its number (`accepted`, may be null,
    // goes first): it keeps its reference until a report gives it its number.
    void awaitNumber(const std::string& localRef, const std::shared_ptr<OrderRtn>& accepted);
    // Pushed reports of the order `number` (from its field 681).
    void orderReport(long number, const std::shared_ptr<OrderRtn>& report);
    void fillReport(long number, const std::shared_ptr<TradeRtn>& trade, const std::shared_ptr<OrderRtn>& order);

    // Hands on, without a local reference, the reports that waited longer than the expiry.
    void onTimer(Clock::time_point now = Clock::now());

    std::size_t pending() const;
    std::size_t recorded() const;
    // Entries that have no number yet: on their way, or of unknown outcome.
    std::size_t unnumbered() const;
    // The local reference recorded for a number; empty when none.
    std::string localRef(long number) const;

private:
    struct Waiting {
        Clock::time_point at;
        std::shared_ptr<TradeRtn> trade; // a fill's trade report, before its order report
        std::shared_ptr<OrderRtn> order;
    };
    // The order an entry sent, as its reports show it.
    struct Entry {
        std::string localRef;
        Exchange exchange;
        std::string instrument;
        Direction direction;
        double price;
        int volume;
        bool onItsWay; // no answer yet
    };
    // Under m_mutex.
    void deliver(const Waiting& w, const std::string& localRef);
    void wait(long number, Waiting w);
    void expireOldest();
    void record(long number, const std::string& localRef);
    // Gives waiting numbers to the entries of unknown outcome they match.
    void matchUnnumbered();
    static bool sameOrder(const Entry& e, const OrderInsert& o);
    std::vector<Entry>::iterator findEntry(const std::string& localRef);

    const std::string m_investorID;
    const APEXQTiming m_timing;
    const PostOrder m_postOrder;
    const PostTrade m_postTrade;

    mutable std::mutex m_mutex;
    std::unordered_map<long, std::string> m_orderRefs;
    std::map<long, std::vector<Waiting>> m_waiting;
    std::size_t m_waitingCount = 0;
    std::unordered_set<std::string> m_localRefs; // every reference entered
    std::vector<Entry> m_unnumbered;             // oldest first
};

} // namespace Adapter
} // namespace Base
} // namespace QV
