#include <VESim/DbImpl.h>
#include <VESim/SimExchange.h>
#include <VESim/SqlTable.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace QV::AdapterDll::VESim;
using namespace QV::Base::Adapter;

namespace {

constexpr int64_t kToday = 20240105093015250LL; // 2024-01-05 09:30:15.250 Beijing

std::string tempFolder()
{
    char pattern[] = "/tmp/qv_vesim_XXXXXX";
    return ::mkdtemp(pattern);
}

OrderInsert order(Exchange exchange, const char* code, Direction direction, int volume, double price,
                  OffsetFlag offset = OffsetFlag::NA, OrderType type = OrderType::Limit)
{
    OrderInsert o{};
    o.m_instrumentKey.m_exchangeID = exchange;
    setText(o.m_instrumentKey.m_instrumentID, code);
    o.m_direction = direction;
    o.m_volume = volume;
    o.m_price = price;
    o.m_offsetFlag = offset;
    o.m_hedgeFlag = HedgeFlag::Speculation;
    o.m_orderType = type;
    return o;
}

InstrumentKey key(Exchange exchange, const char* code) { return order(exchange, code, Direction::Buy, 1, 1.0).m_instrumentKey; }

// The settings with which each plug-in runs the simulator.
struct Twin {
    const char* name;
    DbImpl::Layout layout;
    PartialRule partial;
    bool keepDetails;
};
const Twin kSignalBased{"VE", DbImpl::Layout::VE, PartialRule::RemainOneUnit, true};
const Twin kSynchronous{"VEAsyc", DbImpl::Layout::VEAsyc, PartialRule::TradeHalfUnits, false};
void PrintTo(const Twin& twin, std::ostream* os) { *os << twin.name; }

class SimExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tempFolder();
        db = std::make_unique<DbImpl>(twin.layout);
        ASSERT_EQ(0, db->open("sqlite://file:///" + folder + "/AdapterVE.db"));
        ASSERT_EQ(0, db->createTables());
        AccountRow row{"demo", "D1", AccountInfo{}};
        row.info.m_tradingDay = 20240105;
        row.info.m_available = row.info.m_balance = row.info.m_preBalance = 1000000.0;
        row.info.m_marginTradeEnableQuota = row.info.m_shortSellEnableQuota = 500000.0;
        ASSERT_EQ(0, db->replaceAccountInfo(row));
        sim = make();
    }
    void TearDown() override { std::system(("rm -rf " + folder).c_str()); }

    std::unique_ptr<SimExchange> make(int64_t when = kToday)
    {
        clock = when;
        SimSettings s;
        s.adapterName = "t";
        s.userID = "demo";
        s.investorID = "D1";
        s.partial = twin.partial;
        s.keepDetails = twin.keepDetails;
        s.clock = [this] { return clock; };
        auto engine = std::make_unique<SimExchange>(s, *db);
        SimRules rules;
        rules.parse("6:600*|IF*|000*, 2:601*|IC*, 4:300*|rb*, 7:688*, 8:900*");
        engine->setRules(rules);
        engine->setMultiples({{"IF", 300.0}});
        engine->setReferencePrices({{"600519", 1700.0}});
        engine->restore();
        return engine;
    }

    SimResult place(const OrderInsert& o) { return sim->placeOrder(o, sim->matchStatus(textOf(o.m_instrumentKey.m_instrumentID))); }
    const AccountInfo& account() { return *sim->account(); }

    std::string folder;
    std::unique_ptr<DbImpl> db;
    std::unique_ptr<SimExchange> sim;
    int64_t clock = kToday;
    Twin twin = kSignalBased;
};

// The books of both plug-ins, which run the simulator with different settings.
class SimBooksTest : public SimExchangeTest, public ::testing::WithParamInterface<Twin> {
protected:
    void SetUp() override
    {
        twin = GetParam();
        SimExchangeTest::SetUp();
    }

    // The account and the long and short positions of one instrument after a step.
    struct Books {
        double available, margin, stockMV, closeProfit, positionProfit, debt, shortSellBalance;
        int longPosition, shortPosition;
    };
    struct Step {
        OrderInsert order;
        Books after;
    };

    Books books(const InstrumentKey& key)
    {
        const AccountInfo& a = account();
        auto volume = [&](PositionDirection d) {
            const PositionStatics* p = sim->findPosition(key, d, HedgeFlag::Speculation);
            return p ? p->m_position : 0;
        };
        return Books{a.m_available, a.m_margin, a.m_stockMV, a.m_closeProfit, a.m_positionProfit, a.m_debt,
                     a.m_shortSellBalance, volume(PositionDirection::Long), volume(PositionDirection::Short)};
    }

    void run(const std::vector<Step>& steps)
    {
        int n = 0;
        for (const Step& step : steps) {
            ++n;
            SimResult r = place(step.order);
            ASSERT_EQ(SimResult::OK, r.error) << "step " << n << ": " << r.message;
            ASSERT_EQ(OrderStatus::AllTraded, r.report.m_status) << "step " << n;
            const Books got = books(step.order.m_instrumentKey);
            const Books& want = step.after;
            EXPECT_NEAR(want.available, got.available, 1e-6) << "step " << n;
            EXPECT_NEAR(want.margin, got.margin, 1e-6) << "step " << n;
            EXPECT_NEAR(want.stockMV, got.stockMV, 1e-6) << "step " << n;
            EXPECT_NEAR(want.closeProfit, got.closeProfit, 1e-6) << "step " << n;
            EXPECT_NEAR(want.positionProfit, got.positionProfit, 1e-6) << "step " << n;
            EXPECT_NEAR(want.debt, got.debt, 1e-6) << "step " << n;
            EXPECT_NEAR(want.shortSellBalance, got.shortSellBalance, 1e-6) << "step " << n;
            EXPECT_EQ(want.longPosition, got.longPosition) << "step " << n;
            EXPECT_EQ(want.shortPosition, got.shortPosition) << "step " << n;
        }
    }

    // The positions stored for the account, as "instrument direction volume".
    std::vector<std::string> storedPositions()
    {
        std::vector<PositionRow> rows;
        EXPECT_EQ(0, db->selectPositionStatics("", {}, rows));
        std::vector<std::string> lines;
        for (const PositionRow& row : rows)
            lines.push_back(textOf(row.pos.m_instrumentKey.m_instrumentID) + " " +
                            toName(row.pos.m_direction) + " " + std::to_string(row.pos.m_position));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

} // namespace

TEST(SimRules, StatusesAreTriedInAscendingOrderAndStarsMatchPrefixes)
{
    SimRules rules;
    EXPECT_EQ(3, rules.parse("6:IF*, 2:IF1712, bad rule, 3:a:b, 7:*"));
    struct Case {
        const char* id;
        int status;
    } cases[] = {{"IF1712", 2}, {"IF1801", 6}, {"I", 7}, {"600000", 7}};
    for (const Case& c : cases) EXPECT_EQ(c.status, rules.match(c.id)) << c.id;
    SimRules none;
    none.parse("6:IF*x");
    EXPECT_EQ(6, none.match("IF2"));
    EXPECT_EQ(0, none.match("I"));
}

TEST(SimRules, NumberFileKeepsTheLastLineAndRefusesBadNumbers)
{
    const std::string folder = tempFolder();
    const std::string path = folder + "/multiple.dat";
    std::ofstream(path) << "IF,300\nIF , 200\nbad line\nIC,100,7\n";
    std::map<std::string, double> table;
    std::string error;
    EXPECT_EQ(0, loadNumberFile(path, table, error));
    EXPECT_EQ((std::map<std::string, double>{{"IF", 200.0}}), table);
    std::ofstream(path) << "IF,3x0\n";
    EXPECT_EQ(-1, loadNumberFile(path, table, error));
    EXPECT_NE(std::string::npos, error.find("IF,3x0"));
    // Multipliers and prices enter the funds checks: a value that is no finite number (a NaN
    // need compares false with any balance) is refused like any other bad number.
    for (const char* line : {"IF,inf\n", "IF,-INF\n", "IF,nan\n", "IF,NaN(1)\n", "IF,infinity\n"}) {
        std::ofstream(path) << line;
        EXPECT_EQ(-1, loadNumberFile(path, table, error)) << line;
        EXPECT_TRUE(table.empty()) << line;
    }
    EXPECT_EQ(0, loadNumberFile(folder + "/missing.dat", table, error));
    EXPECT_TRUE(table.empty());
    std::system(("rm -rf " + folder).c_str());
}

TEST(SimExchangeNames, ProductCodeIsTheLeadingLetters)
{
    EXPECT_EQ("IF", SimExchange::productCode("IF1801"));
    EXPECT_EQ("IF", SimExchange::productCode("IF2412"));
    EXPECT_EQ("rb", SimExchange::productCode("rb1801"));
    EXPECT_EQ("", SimExchange::productCode("600000"));
}

TEST_F(SimExchangeTest, StockBuyFilledAtLimitBooksFundsAndPosition)
{
    SimResult r = place(order(Exchange::SSE, "600000", Direction::Buy, 1000, 10.0));
    ASSERT_EQ(SimResult::OK, r.error) << r.message;
    EXPECT_EQ(OrderStatus::AllTraded, r.report.m_status);
    EXPECT_EQ("Demo_O_t0000000002", textOf(r.report.m_orderInsert.m_orderSysRef));
    ASSERT_TRUE(r.traded);
    EXPECT_EQ("Demo_T_t0000000002", textOf(r.trade.m_tradeID));
    EXPECT_EQ(1000000.0 - 10000.0, account().m_available);
    EXPECT_EQ(10000.0, account().m_totalMV);
    EXPECT_EQ(10000.0, account().m_stockMV);
    EXPECT_EQ(0.0, account().m_frozenMoney);
    EXPECT_EQ(1000000.0, account().m_preBalance); // the start of the day stays
    const PositionStatics* p = sim->findPosition(r.report.m_orderInsert.m_instrumentKey, PositionDirection::Long,
                                                 HedgeFlag::Speculation);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1000, p->m_position);
    EXPECT_EQ(1000, p->m_canCloseVol);
    EXPECT_EQ(10000.0, p->m_openCost);
    EXPECT_EQ(10.0, p->m_openPrice);

    // A second buy at 12 averages the price.
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SSE, "600000", Direction::Buy, 1000, 12.0)).error);
    EXPECT_EQ(11.0, p->m_openPrice);
    EXPECT_EQ(2000, p->m_position);
}

TEST_F(SimExchangeTest, FuturesOpenUsesMultiplierAndMarginRate)
{
    ASSERT_EQ(SimResult::OK,
              place(order(Exchange::CFFEX, "IF2401", Direction::Buy, 1000, 10.0, OffsetFlag::Open)).error);
    EXPECT_DOUBLE_EQ(390000.0, account().m_margin);
    EXPECT_DOUBLE_EQ(1000000.0 - 390000.0, account().m_available);
}

TEST_F(SimExchangeTest, WorkingOrdersFreezeAndReleaseTheirOwnMoney)
{
    SimResult first = place(order(Exchange::SSE, "601000", Direction::Buy, 500, 8.0));
    SimResult second = place(order(Exchange::SSE, "601001", Direction::Buy, 100, 30.0));
    ASSERT_EQ(OrderStatus::NoTradeQueueing, first.report.m_status);
    EXPECT_FALSE(first.traded);
    EXPECT_EQ(7000.0, account().m_frozenMoney);
    EXPECT_EQ(1000000.0 - 7000.0, account().m_available);

    SimResult cancelled = sim->cancelOrder(textOf(first.report.m_orderInsert.m_orderSysRef));
    ASSERT_EQ(SimResult::OK, cancelled.error);
    EXPECT_EQ(OrderStatus::Canceled, cancelled.report.m_status);
    EXPECT_EQ(3000.0, account().m_frozenMoney);
    EXPECT_EQ(1000000.0 - 3000.0, account().m_available);
    EXPECT_EQ(1u, sim->workingOrders().size());

    // Cancelling again, or cancelling an unknown or filled order, is refused.
    for (const std::string& ref : {textOf(first.report.m_orderInsert.m_orderSysRef), std::string("nope")}) {
        SimResult again = sim->cancelOrder(ref);
        EXPECT_EQ(SimResult::NotWorking, again.error);
        EXPECT_EQ("OrderCancel Failed", again.message);
    }
    ASSERT_EQ(SimResult::OK, sim->cancelOrder(textOf(second.report.m_orderInsert.m_orderSysRef)).error);
    EXPECT_EQ(0.0, account().m_frozenMoney);
    EXPECT_EQ(1000000.0, account().m_available);
}

TEST_F(SimExchangeTest, PartTradedRuleSplitsByTradingUnit)
{
    struct Case {
        Exchange exchange;
        const char* code;
        int volume;
        int remain;
        OrderStatus status;
    } cases[] = {
        {Exchange::SZSE, "300001", 1000, 100, OrderStatus::PartTradedQueueing},
        {Exchange::SZSE, "300002", 150, 100, OrderStatus::PartTradedQueueing},
        {Exchange::SZSE, "300003", 80, 40, OrderStatus::PartTradedQueueing},
        {Exchange::SHFE, "rb2405", 5, 1, OrderStatus::PartTradedQueueing},
        {Exchange::SHFE, "rb2406", 1, 0, OrderStatus::AllTraded},
    };
    for (const Case& c : cases) {
        const OffsetFlag offset = c.exchange == Exchange::SHFE ? OffsetFlag::Open : OffsetFlag::NA;
        SimResult r = place(order(c.exchange, c.code, Direction::Buy, c.volume, 10.0, offset));
        ASSERT_EQ(SimResult::OK, r.error) << c.code;
        EXPECT_EQ(c.remain, r.report.m_remainVolume) << c.code;
        EXPECT_EQ(c.volume - c.remain, r.report.m_tradeVolume) << c.code;
        EXPECT_EQ(c.status, r.report.m_status) << c.code;
    }
}

TEST_F(SimExchangeTest, SellIsCheckedAndBookedAgainstTheSamePosition)
{
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SSE, "600000", Direction::Buy, 1000, 10.0)).error);
    SimResult tooMuch = place(order(Exchange::SSE, "600000", Direction::Sell, 1001, 12.0));
    EXPECT_EQ(SimResult::NoPosition, tooMuch.error);
    EXPECT_EQ("cansell not enough", tooMuch.message);

    const double before = account().m_available;
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SSE, "600000", Direction::Sell, 400, 12.0)).error);
    const PositionStatics* p = sim->findPosition(key(Exchange::SSE, "600000"), PositionDirection::Long, HedgeFlag::Speculation);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(600, p->m_position);
    EXPECT_EQ(600, p->m_canCloseVol);
    EXPECT_DOUBLE_EQ(800.0, account().m_closeProfit);
    EXPECT_DOUBLE_EQ(before + 4800.0, account().m_available);
    EXPECT_DOUBLE_EQ(1200.0, p->m_positionProfit);

    // Futures: a close sells the long position the check looked at.
    ASSERT_EQ(SimResult::OK,
              place(order(Exchange::CFFEX, "IF2401", Direction::Buy, 2, 3000.0, OffsetFlag::Open)).error);
    ASSERT_EQ(SimResult::OK,
              place(order(Exchange::CFFEX, "IF2401", Direction::Sell, 2, 3000.0, OffsetFlag::Close)).error);
    EXPECT_EQ(nullptr, sim->findPosition(key(Exchange::CFFEX, "IF2401"),
                                         PositionDirection::Long, HedgeFlag::Speculation));
    EXPECT_EQ(SimResult::NoPosition,
              place(order(Exchange::CFFEX, "IF2401", Direction::Sell, 1, 3000.0, OffsetFlag::Close)).error);
}

TEST_F(SimExchangeTest, WorkingSellFreezesVolumeUntilCancelled)
{
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SSE, "600000", Direction::Buy, 1000, 10.0)).error);
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SZSE, "000001", Direction::Buy, 100, 10.0)).error);
    // 601xxx queues: the rule gives status 2 for the sell.
    SimRules rules;
    rules.parse("2:600000");
    sim->setRules(rules);
    SimResult working = place(order(Exchange::SSE, "600000", Direction::Sell, 700, 12.0));
    ASSERT_EQ(SimResult::OK, working.error);
    const InstrumentKey key = working.report.m_orderInsert.m_instrumentKey;
    const PositionStatics* p = sim->findPosition(key, PositionDirection::Long, HedgeFlag::Speculation);
    EXPECT_EQ(300, p->m_canCloseVol);
    EXPECT_EQ(700, p->m_frozenVol);
    EXPECT_EQ(SimResult::NoPosition, place(order(Exchange::SSE, "600000", Direction::Sell, 400, 12.0)).error);
    ASSERT_EQ(SimResult::OK, sim->cancelOrder(textOf(working.report.m_orderInsert.m_orderSysRef)).error);
    EXPECT_EQ(1000, p->m_canCloseVol);
    EXPECT_EQ(0, p->m_frozenVol);
}

TEST_F(SimExchangeTest, RefusalsBookNothing)
{
    struct Case {
        OrderInsert order;
        int error;
        const char* message;
    } cases[] = {
        {order(Exchange::SSE, "600000", Direction::Buy, 1000000, 10.0), SimResult::NoFunds,
         "available capital or margin capital not enough"},
        {order(Exchange::SSE, "900001", Direction::Buy, 100, 10.0), SimResult::Rejected, "ErrorOrder"},
        {order(Exchange::SSE, "600000", Direction::Buy, 100, 0.0, OffsetFlag::NA, OrderType::Market),
         SimResult::NoPrice, "no reference price for market order on 600000"},
        {order(Exchange::SSE, "600000", Direction::Buy, 0, 10.0), SimResult::Rejected, "invalid volume or price"},
    };
    const AccountInfo before = account();
    for (const Case& c : cases) {
        SimResult r = place(c.order);
        EXPECT_EQ(c.error, r.error) << c.message;
        EXPECT_EQ(c.message, r.message);
        EXPECT_FALSE(r.traded);
    }
    EXPECT_EQ(0, std::memcmp(&before, &account(), sizeof(before)));
}

TEST_F(SimExchangeTest, MarketOrderFillsAtTheReferencePrice)
{
    SimResult configured =
        place(order(Exchange::SSE, "600519", Direction::Buy, 100, 0.0, OffsetFlag::NA, OrderType::Market));
    ASSERT_EQ(SimResult::OK, configured.error) << configured.message;
    EXPECT_EQ(1700.0, configured.trade.m_tradePrice);
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SSE, "600000", Direction::Buy, 100, 10.5)).error);
    SimResult lastFill =
        place(order(Exchange::SSE, "600000", Direction::Buy, 100, 0.0, OffsetFlag::NA, OrderType::Market));
    ASSERT_EQ(SimResult::OK, lastFill.error);
    EXPECT_EQ(10.5, lastFill.trade.m_tradePrice);
    EXPECT_DOUBLE_EQ(1000000.0 - 170000.0 - 2100.0, account().m_available);
}

TEST_F(SimExchangeTest, CancelRuleBooksNothing)
{
    SimResult r = place(order(Exchange::SSE, "688001", Direction::Buy, 100, 10.0));
    ASSERT_EQ(SimResult::OK, r.error);
    EXPECT_EQ(OrderStatus::Canceled, r.report.m_status);
    EXPECT_EQ(1000000.0, account().m_available);
    EXPECT_TRUE(sim->workingOrders().empty());
}

TEST_F(SimExchangeTest, FailedWriteLeavesBooksAndCountersAsTheyWere)
{
    auto raw = QV::Base::Persistence::SqlDB::open("sqlite://file:///" + folder + "/AdapterVE.db");
    ASSERT_EQ(0, raw->execute("drop table InterTradeRtn"));
    SimResult r = place(order(Exchange::SSE, "600000", Direction::Buy, 1000, 10.0));
    EXPECT_EQ(SimResult::Database, r.error);
    EXPECT_EQ(1000000.0, account().m_available);
    EXPECT_EQ(nullptr, sim->findPosition(key(Exchange::SSE, "600000"),
                                         PositionDirection::Long, HedgeFlag::Speculation));
    // The order row of the failed transaction is gone too.
    std::vector<OrderRow> rows;
    ASSERT_EQ(0, db->selectInterOrderRtn("", {}, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ("Demo_O_t0000000002", sim->nextOrderSysRef());
}

TEST_F(SimExchangeTest, OrderOfABatchWhoseWriteFailsIsUndoneAlone)
{
    auto raw = QV::Base::Persistence::SqlDB::open("sqlite://file:///" + folder + "/AdapterVE.db");
    ASSERT_EQ(0, raw->execute("drop table InterTradeRtn"));
    raw.reset();
    ASSERT_EQ(0, sim->beginBatch());
    SimResult queued = place(order(Exchange::SSE, "601000", Direction::Buy, 100, 10.0)); // no trade to write
    SimResult filled = place(order(Exchange::SSE, "600000", Direction::Buy, 100, 10.0));
    ASSERT_TRUE(sim->commitBatch());
    EXPECT_EQ(SimResult::OK, queued.error);
    EXPECT_EQ(SimResult::Database, filled.error);
    EXPECT_EQ(1000.0, account().m_frozenMoney);
    EXPECT_EQ(1000000.0 - 1000.0, account().m_available);
    std::vector<OrderRow> rows;
    ASSERT_EQ(0, db->selectInterOrderRtn("", {}, rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(textOf(queued.report.m_orderInsert.m_orderSysRef), rows[0].interOrderSysRef);
}

TEST_F(SimExchangeTest, RestartRestoresStateAndContinuesIdentifiers)
{
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SSE, "600000", Direction::Buy, 1000, 10.0)).error);
    SimResult working = place(order(Exchange::SSE, "601000", Direction::Buy, 500, 8.0));
    const AccountInfo before = account();

    sim = make();
    EXPECT_EQ(0, std::memcmp(&before, &account(), sizeof(before)));
    ASSERT_EQ(1u, sim->workingOrders().count(textOf(working.report.m_orderInsert.m_orderSysRef)));
    const PositionStatics* p = sim->findPosition(key(Exchange::SSE, "600000"),
                                                 PositionDirection::Long, HedgeFlag::Speculation);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1000, p->m_position);
    SimResult next = place(order(Exchange::SSE, "600000", Direction::Buy, 100, 10.0));
    EXPECT_EQ("Demo_O_t0000000004", textOf(next.report.m_orderInsert.m_orderSysRef));
    EXPECT_EQ("Demo_T_t0000000003", textOf(next.trade.m_tradeID));
    // The restored working order is still cancelled with its own money.
    ASSERT_EQ(SimResult::OK, sim->cancelOrder(textOf(working.report.m_orderInsert.m_orderSysRef)).error);
    EXPECT_EQ(0.0, account().m_frozenMoney);
}

TEST_F(SimExchangeTest, MarginTradeAndRepayConsumeDetailsInTradeOrder)
{
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SZSE, "000001", Direction::MarginTrade, 100, 10.0)).error);
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SZSE, "000001", Direction::MarginTrade, 500, 10.0)).error);
    EXPECT_DOUBLE_EQ(-6000.0, account().m_debt);
    EXPECT_DOUBLE_EQ(500000.0 - 6000.0, account().m_marginTradeEnableQuota);
    EXPECT_EQ(1000000.0, account().m_available);

    ASSERT_EQ(SimResult::OK, place(order(Exchange::SZSE, "000001", Direction::RepayMargin, 300, 10.0)).error);
    EXPECT_DOUBLE_EQ(-3000.0, account().m_debt);
    std::vector<DetailRow> details;
    ASSERT_EQ(0, db->selectPositionDetail("", {}, details));
    ASSERT_EQ(2u, details.size());
    std::map<std::string, int> left;
    for (const DetailRow& d : details) left[textOf(d.detail.m_tradeID)] = d.detail.m_position;
    EXPECT_EQ((std::map<std::string, int>{{"Demo_T_t0000000002", 0}, {"Demo_T_t0000000003", 300}}), left);

    SimResult shortSell = place(order(Exchange::SZSE, "000002", Direction::ShortSell, 100, 20.0));
    ASSERT_EQ(SimResult::OK, shortSell.error);
    EXPECT_DOUBLE_EQ(2000.0, account().m_shortSellBalance);
    EXPECT_DOUBLE_EQ(-5000.0, account().m_debt);
}

TEST_F(SimExchangeTest, OrdersTheBooksCannotTakeAreRefused)
{
    const char* needsFlag = "a futures order needs the open/close flag Open, Close, CloseToday or CloseYesterday";
    struct Case {
        OrderInsert order;
        const char* message;
    } cases[] = {
        {order(Exchange::SSE, "510300", Direction::ETFPur, 100, 4.0), "the simulator cannot book ETFPur orders"},
        {order(Exchange::SSE, "600000", Direction::CashIn, 100, 10.0), "the simulator cannot book CashIn orders"},
        {order(Exchange::SSE, "600000", Direction::Short, 100, 10.0), "the simulator cannot book Short orders"},
        {order(Exchange::CFFEX, "IF2401", Direction::Buy, 1, 3000.0), needsFlag},
        {order(Exchange::CFFEX, "IF2401", Direction::Sell, 1, 3000.0, static_cast<OffsetFlag>(9)), needsFlag},
        {order(Exchange::CFFEX, "IF2401", Direction::MarginTrade, 1, 3000.0, OffsetFlag::Open),
         "the simulator cannot book MarginTrade orders on futures"},
        {order(Exchange::HKEX, "600000", Direction::Buy, 100, 10.0), "the account does not trade on HKEX"},
        {order(Exchange::NYSE, "600000", Direction::Buy, 100, 10.0), "the account does not trade on NYSE"},
        {order(Exchange::SZSE, "600000", Direction::Buy, 100, 10.0), "600000 is not a SZSE code"},
        {order(Exchange::SSE, "000001", Direction::Buy, 100, 10.0), "000001 is not a SSE code"},
        {order(Exchange::SSE, "6000001", Direction::Buy, 100, 10.0), "6000001 is not a SSE code"},
    };
    const AccountInfo before = account();
    for (const Case& c : cases) {
        // Status 6: the rule would fill it.
        SimResult r = sim->placeOrder(c.order, static_cast<int>(OrderStatus::AllTraded));
        EXPECT_EQ(SimResult::Unbookable, r.error) << c.message;
        EXPECT_EQ(c.message, r.message);
        EXPECT_FALSE(r.traded) << c.message;
    }
    EXPECT_EQ(0, std::memcmp(&before, &account(), sizeof(before)));
    std::vector<OrderRow> orders;
    ASSERT_EQ(0, db->selectInterOrderRtn("", {}, orders));
    EXPECT_TRUE(orders.empty());
    std::vector<TradeRow> trades;
    ASSERT_EQ(0, db->selectInterTradeRtn("", {}, trades));
    EXPECT_TRUE(trades.empty());
    EXPECT_EQ("Demo_O_t0000000002", sim->nextOrderSysRef());
}

TEST_P(SimBooksTest, FuturesRoundTripsBookTheirProfitAndFreeTheirMargin)
{
    // IF: multiplier 300, margin rate 0.13, so one lot at 3600 holds 140,400 of margin.
    auto futures = [](Direction d, OffsetFlag f, int volume, double price) {
        return order(Exchange::CFFEX, "IF2401", d, volume, price, f);
    };
    run({
        //                                                   available  margin  MV  closeProfit posProfit debt ssb L  S
        {futures(Direction::Sell, OffsetFlag::Open, 3, 3600.0), {578800.0, 421200.0, 0, 0, 0, 0, 0, 0, 3}},
        {futures(Direction::Buy, OffsetFlag::Close, 1, 3500.0), {749200.0, 280800.0, 0, 30000.0, 60000.0, 0, 0, 0, 2}},
        {futures(Direction::Buy, OffsetFlag::Close, 2, 3500.0), {1090000.0, 0, 0, 90000.0, 0, 0, 0, 0, 0}},
        {futures(Direction::Buy, OffsetFlag::Open, 2, 3500.0), {817000.0, 273000.0, 0, 90000.0, 0, 0, 0, 2, 0}},
        {futures(Direction::Sell, OffsetFlag::CloseToday, 2, 3600.0), {1150000.0, 0, 0, 150000.0, 0, 0, 0, 0, 0}},
    });
    EXPECT_NEAR(1150000.0, account().m_dynamicRights, 1e-6);
    EXPECT_TRUE(storedPositions().empty());
}

TEST_P(SimBooksTest, StockRoundTripsLongShortAndFinancedLeaveNothingBehind)
{
    auto stock = [](Direction d, int volume, double price) { return order(Exchange::SZSE, "000001", d, volume, price); };
    run({
        //                                          available   margin  MV  closeProfit posProfit debt  ssb    L    S
        {stock(Direction::Buy, 1000, 10.0), {990000.0, 0, 10000.0, 0, 0, 0, 0, 1000, 0}},
        {stock(Direction::Sell, 400, 12.0), {994800.0, 0, 6000.0, 800.0, 1200.0, 0, 0, 600, 0}},
        // A short sale is a position of its own: the long one stays as it is.
        {stock(Direction::ShortSell, 1000, 3.9), {994800.0, 0, 6000.0, 800.0, 1200.0, -3900.0, 3900.0, 600, 1000}},
        {stock(Direction::RepayStock, 1000, 3.8), {994900.0, 0, 6000.0, 900.0, 1200.0, 0, 0, 600, 0}},
        {stock(Direction::Sell, 600, 9.0), {1000300.0, 0, 0, 300.0, 0, 0, 0, 0, 0}},
        {stock(Direction::MarginTrade, 500, 10.0), {1000300.0, 0, 0, 300.0, 0, -5000.0, 0, 500, 0}},
        {stock(Direction::RepayMargin, 500, 11.0), {1000800.0, 0, 0, 800.0, 0, 0, 0, 0, 0}},
    });
    EXPECT_NEAR(500000.0, account().m_marginTradeEnableQuota, 1e-6);
    EXPECT_NEAR(500000.0, account().m_shortSellEnableQuota, 1e-6);
    EXPECT_NEAR(0.0, account().m_totalMV, 1e-6);
    EXPECT_TRUE(storedPositions().empty());
}

TEST_P(SimBooksTest, ShortSaleIsStoredBesideTheLongPosition)
{
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SZSE, "000001", Direction::Buy, 600, 10.0)).error);
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SZSE, "000001", Direction::ShortSell, 100, 10.0)).error);
    EXPECT_EQ((std::vector<std::string>{"000001 Long 600", "000001 Short 100"}), storedPositions());
    // A sale closes the long position only, a repayment the short one.
    EXPECT_EQ(SimResult::NoPosition, place(order(Exchange::SZSE, "000001", Direction::RepayStock, 200, 10.0)).error);
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SZSE, "000001", Direction::Sell, 600, 10.0)).error);
    EXPECT_EQ((std::vector<std::string>{"000001 Short 100"}), storedPositions());
    // Restored by direction.
    sim = make();
    const PositionStatics* s = sim->findPosition(key(Exchange::SZSE, "000001"), PositionDirection::Short,
                                                 HedgeFlag::Speculation);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(100, s->m_position);
    EXPECT_EQ(nullptr, sim->findPosition(key(Exchange::SZSE, "000001"), PositionDirection::Long,
                                         HedgeFlag::Speculation));
}

TEST_P(SimBooksTest, DayRollEndsYesterdaysWorkingOrdersAndReleasesWhatTheyFroze)
{
    ASSERT_EQ(SimResult::OK, place(order(Exchange::SSE, "600000", Direction::Buy, 1000, 10.0)).error);
    SimResult buy = place(order(Exchange::SSE, "601000", Direction::Buy, 500, 8.0));
    SimResult shortSell = place(order(Exchange::SSE, "601001", Direction::ShortSell, 100, 20.0));
    SimRules rules;
    rules.parse("2:600000");
    sim->setRules(rules);
    SimResult sell = place(order(Exchange::SSE, "600000", Direction::Sell, 700, 12.0));
    for (const SimResult* r : {&buy, &shortSell, &sell}) ASSERT_EQ(OrderStatus::NoTradeQueueing, r->report.m_status);
    EXPECT_DOUBLE_EQ(6000.0, account().m_frozenMoney);
    EXPECT_DOUBLE_EQ(498000.0, account().m_shortSellEnableQuota);
    const double balance = account().m_balance;

    sim = make(20240108093000000LL);
    EXPECT_EQ(20240108, account().m_tradingDay);
    EXPECT_EQ(balance, account().m_preBalance);
    EXPECT_EQ(0.0, account().m_frozenMoney);
    EXPECT_DOUBLE_EQ(1000000.0 - 10000.0, account().m_available);
    EXPECT_DOUBLE_EQ(500000.0, account().m_shortSellEnableQuota);
    EXPECT_TRUE(sim->workingOrders().empty());
    const PositionStatics* p = sim->findPosition(key(Exchange::SSE, "600000"), PositionDirection::Long,
                                                 HedgeFlag::Speculation);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1000, p->m_oldPosition);
    EXPECT_EQ(1000, p->m_canCloseVol);
    EXPECT_EQ(0, p->m_frozenVol);
    EXPECT_EQ(20240108, p->m_tradingDay);

    // Each ended order is reported once, cancelled, and stored so.
    std::vector<std::string> ended;
    for (const OrderRtn& r : sim->takeEndedOrders()) {
        EXPECT_EQ(OrderStatus::Canceled, r.m_status);
        ended.push_back(textOf(r.m_orderInsert.m_orderSysRef));
    }
    std::sort(ended.begin(), ended.end());
    const std::vector<std::string> refs{textOf(buy.report.m_orderInsert.m_orderSysRef),
                                        textOf(shortSell.report.m_orderInsert.m_orderSysRef),
                                        textOf(sell.report.m_orderInsert.m_orderSysRef)};
    EXPECT_EQ(refs, ended);
    EXPECT_TRUE(sim->takeEndedOrders().empty());
    std::vector<OrderRow> rows;
    ASSERT_EQ(0, db->selectInterOrderRtn("status in (0,1,2,3,4)", {}, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(SimResult::NotWorking, sim->cancelOrder(refs[0]).error);

    // A second start on the same day finds nothing more to end or release.
    sim = make(20240108100000000LL);
    EXPECT_TRUE(sim->takeEndedOrders().empty());
    EXPECT_DOUBLE_EQ(1000000.0 - 10000.0, account().m_available);
}

TEST_P(SimBooksTest, PartFilledAndCancelledFuturesOrdersLeaveNoMarginWhenFlat)
{
    // rb fills part and queues the rest (each plug-in splits differently); the rest is cancelled.
    auto partly = [&](Direction d, OffsetFlag f, int volume, double price) {
        SimResult r = place(order(Exchange::SHFE, "rb2405", d, volume, price, f));
        EXPECT_EQ(SimResult::OK, r.error) << r.message;
        if (r.report.m_status == OrderStatus::PartTradedQueueing) {
            EXPECT_EQ(SimResult::OK, sim->cancelOrder(textOf(r.report.m_orderInsert.m_orderSysRef)).error);
        }
        return r.report.m_tradeVolume;
    };
    const int opened = partly(Direction::Sell, OffsetFlag::Open, 5, 3600.0);
    ASSERT_GT(opened, 0);
    EXPECT_DOUBLE_EQ(opened * 3600.0 * 0.13, account().m_margin);
    EXPECT_EQ(0.0, account().m_frozenMoney);
    int left = opened;
    while (left > 0) {
        const int closed = partly(Direction::Buy, OffsetFlag::Close, left, 3500.0);
        ASSERT_GT(closed, 0);
        left -= closed;
        EXPECT_NEAR(left * 3600.0 * 0.13, account().m_margin, 1e-6);
    }
    EXPECT_EQ(0.0, account().m_margin);
    EXPECT_EQ(0.0, account().m_frozenMoney);
    EXPECT_NEAR(opened * 100.0, account().m_closeProfit, 1e-6);
    EXPECT_NEAR(1000000.0 + opened * 100.0, account().m_available, 1e-6);
    EXPECT_TRUE(storedPositions().empty());
}

INSTANTIATE_TEST_SUITE_P(BothPlugIns, SimBooksTest, ::testing::Values(kSignalBased, kSynchronous),
                         [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });
