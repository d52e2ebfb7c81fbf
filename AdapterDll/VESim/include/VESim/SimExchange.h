#pragma once

#include <VESim/DbImpl.h>
#include <VESim/SimRows.h>
#include <VESim/SimRules.h>

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace QV {
namespace AdapterDll {
namespace VESim {

// How a rule status of "part traded" splits an order.
enum class PartialRule {
    RemainOneUnit,  // one trading unit stays working (half the volume when it is not above one unit)
    TradeHalfUnits, // half the volume, rounded down to whole units, trades (all of it below two units)
};

enum VEAdapterType { VENone = 0, VEFuture = 1, VEStock = 2, VEMargin = 3 };

struct SimSettings {
    std::string adapterName; // inside every order and trade identifier
    int kind = VENone;       // "/type": Future, Stock or Margin
    std::string userID;      // written into every report
    std::string investorID;  // the account
    // The exchanges the account trades; empty: every exchange the simulator books (the four
    // futures exchanges, SSE and SZSE). Orders on any other are refused.
    std::vector<QV::Base::Adapter::Exchange> markets;
    PartialRule partial = PartialRule::RemainOneUnit;
    bool keepDetails = true; // the opening trades of margin-account positions
    unsigned firstOrderNumber = 2;
    unsigned firstTradeNumber = 2;
    // Beijing time as yyyymmddhhmmssmmm; the real clock when empty.
    std::function<int64_t()> clock;
};

// The outcome of an order or a cancel.
struct SimResult {
    enum Error {
        OK = 0,
        NoFunds = -1,
        NoPosition = -2,
        NoAccount = -3,
        Rejected = -4,  // the rule says Error, or gives a status that is not one of the outcomes
        NoPrice = -5,   // a market order on an instrument without a reference price
        Database = -6,  // the writes of the order could not be stored: nothing was booked
        NotWorking = -7, // a cancel of an order that is not working
        Unbookable = -8  // a market, code, direction or open/close flag the simulator does not book
    };
    int error = OK;
    std::string message;
    QV::Base::Adapter::OrderRtn report{};
    bool traded = false;
    QV::Base::Adapter::TradeRtn trade{};
};

// The simulated exchange: decides each order's outcome from the rules, fills it itself and
// books funds, positions, orders and trades. The writes of one order are one transaction and
// the books in memory change only when it committed, so a reported fill has been booked.
// Frozen money and volumes are added and released per order. Not thread-safe: one caller at
// a time (the adapter's request strand, or the host's calling thread).
class SimExchange {
public:
    SimExchange(SimSettings settings, DbImpl& db);
    ~SimExchange();

    // Restores the account (rolling it to today), today's working orders, the positions, the
    // open position details, the identifier counters and the last fill prices.
    void restore();

    void setRules(const SimRules& rules) { m_rules = rules; }
    void setMultiples(std::map<std::string, double> multiples) { m_multiples = std::move(multiples); }
    void setReferencePrices(std::map<std::string, double> prices) { m_prices = std::move(prices); }
    void setSession(int frontID, int sessionID)
    {
        m_frontID = frontID;
        m_sessionID = sessionID;
    }

    // Several orders in one transaction, so that their writes reach the file together. Each
    // order still stands or goes alone inside it; when the batch cannot be committed, every
    // order of it is undone in the books and the caller must answer them as not booked.
    int beginBatch();
    bool commitBatch();

    // The rule status of an instrument; 0 when no rule matches.
    int matchStatus(const std::string& instrumentID) const { return m_rules.match(instrumentID); }
    // Checks, fills and books one order with the rule status `status`.
    SimResult placeOrder(const QV::Base::Adapter::OrderInsert& order, int status);
    SimResult cancelOrder(const std::string& orderSysID);

    // 0 passed, -1 funds, -2 closable volume, -3 no account.
    int checkRule(const QV::Base::Adapter::OrderInsert& order) const;
    // Why the simulator cannot book the order (its market, code, direction or open/close flag);
    // empty when it can.
    std::string unbookable(const QV::Base::Adapter::OrderInsert& order) const;

    // The reports of the working orders of earlier days that restore() ended (status Canceled,
    // what they froze released); handed out once.
    std::vector<QV::Base::Adapter::OrderRtn> takeEndedOrders() { return std::move(m_ended); }

    const QV::Base::Adapter::AccountInfo* account() const { return m_hasAccount ? &m_account : nullptr; }
    const std::map<std::string, QV::Base::Adapter::OrderRtn>& workingOrders() const { return m_working; }
    // The position an order of this side books, or null.
    const QV::Base::Adapter::PositionStatics* findPosition(const QV::Base::Adapter::InstrumentKey& key,
                                                           QV::Base::Adapter::PositionDirection direction,
                                                           QV::Base::Adapter::HedgeFlag hedge) const;
    const SimSettings& settings() const { return m_settings; }
    DbImpl& db() { return m_db; }

    int today() const;
    int now() const; // hhmmss

    // The leading letters of an instrument ID ("IF" of "IF1801", "" of "600000").
    static std::string productCode(const std::string& instrumentID);
    double multiple(const std::string& instrumentID) const;
    // The last fill of the instrument, else its configured price; false when it has neither.
    bool referencePrice(const QV::Base::Adapter::InstrumentKey& key, double& price) const;

    std::string nextOrderSysRef();
    std::string nextTradeID();

private:
    using BookKey = std::tuple<QV::Base::Adapter::InstrumentKey, int, int>;
    struct Txn;

    BookKey bookKey(const QV::Base::Adapter::InstrumentKey& key, QV::Base::Adapter::PositionDirection direction,
                    QV::Base::Adapter::HedgeFlag hedge) const;
    void book(Txn& txn, const QV::Base::Adapter::OrderRtn& report, double tradePrice) const;
    void release(Txn& txn, const QV::Base::Adapter::OrderRtn& working) const;
    void bookDetails(Txn& txn, const QV::Base::Adapter::OrderRtn& report, const QV::Base::Adapter::TradeRtn& trade) const;
    bool store(Txn& txn, const QV::Base::Adapter::OrderRtn& report, const QV::Base::Adapter::TradeRtn* trade);
    void apply(Txn& txn);
    QV::Base::Adapter::OrderRtn makeOrderRtn(const QV::Base::Adapter::OrderInsert& order,
                                             QV::Base::Adapter::OrderStatus status, int remain) const;
    QV::Base::Adapter::TradeRtn makeTradeRtn(const QV::Base::Adapter::OrderInsert& order, int volume);
    void loadAccountInfo();
    void loadOrderRtn();
    void loadPositionStatics();
    void loadPositionDetail();
    void loadCounters();
    void loadLastPrices();
    int64_t stamp() const;

    struct Snapshot;
    std::unique_ptr<Snapshot> m_batch; // the books as they were when the batch began

    SimSettings m_settings;
    DbImpl& m_db;
    SimRules m_rules;
    std::map<std::string, double> m_multiples;
    std::map<std::string, double> m_prices;
    std::map<QV::Base::Adapter::InstrumentKey, double> m_lastPrices;
    bool m_hasAccount = false;
    QV::Base::Adapter::AccountInfo m_account{};
    std::map<std::string, QV::Base::Adapter::OrderRtn> m_working; // by order system reference
    std::vector<QV::Base::Adapter::OrderRtn> m_ended;
    std::map<BookKey, QV::Base::Adapter::PositionStatics> m_positions;
    // instrument ID + direction-and-hedge key -> trade ID -> detail
    std::map<std::string, std::map<std::string, QV::Base::Adapter::PositionDetail>> m_details;
    int m_frontID = 1;
    int m_sessionID = 1;
    unsigned m_orderSysRef;
    unsigned m_tradeID;
};

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
