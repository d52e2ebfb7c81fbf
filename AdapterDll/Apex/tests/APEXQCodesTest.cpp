// The code tables, the row and push readers on rows of texts, the session's address and
// broker-ID helpers, and the order book's ordering of reports.
#include "APEXQCodes.h"
#include "APEXQOrderBook.h"
#include "APEXQPushRegistry.h"
#include "APEXQRowReaders.h"
#include "APEXQSession.h"
#include "ApexTestSupport.h"

#include <gtest/gtest.h>

using namespace QV::Base::Adapter;
using namespace QV::Base::Adapter::APEXQCodes;
using apex_test::MapRow;

TEST(APEXQCodes, ConvertsTheSystemsCodes)
{
    EXPECT_EQ(Exchange::SSE, exchangeFromCode("SH"));
    EXPECT_EQ(Exchange::SZSE, exchangeFromCode("SZ"));
    EXPECT_EQ(Exchange::NA, exchangeFromCode("sh"));
    EXPECT_EQ("SH", exchangeCode(Exchange::SSE));
    EXPECT_EQ("", exchangeCode(Exchange::HKEX));
    const std::pair<const char*, Currency> currencies[] = {
        {"RMB", Currency::CNY}, {"HKD", Currency::HKD}, {"USD", Currency::USD}, {"rmb", Currency::NA}, {"", Currency::NA}};
    for (const auto& c : currencies) EXPECT_EQ(c.second, currencyFromCode(c.first)) << c.first;

    const std::pair<long, Direction> directions[] = {
        {1, Direction::Buy},     {2, Direction::Sell},    {29, Direction::ETFPur}, {30, Direction::ETFRed},
        {42, Direction::OFPur},  {43, Direction::OFRed},  {47, Direction::SFSplit}, {48, Direction::SFMerge},
        {32, Direction::CashIn}, {56, Direction::Short}};
    for (const auto& d : directions) {
        EXPECT_EQ(d.second, directionFromCategory(d.first)) << d.first;
        // Orders go out as the categories the reports read back.
        EXPECT_EQ(d.first, categoryFromDirection(d.second)) << d.first;
    }
    EXPECT_EQ(Direction::NA, directionFromCategory(3));
    EXPECT_EQ(-1, categoryFromDirection(Direction::Lock));
    EXPECT_EQ(-1, categoryFromDirection(Direction::NA));

    const std::pair<long, OrderStatus> results[] = {
        {1, OrderStatus::Submitting},  {4, OrderStatus::Submitting},        {9, OrderStatus::Submitting},
        {2, OrderStatus::NoTradeQueueing}, {3, OrderStatus::Error},         {5, OrderStatus::PartTradedQueueing},
        {6, OrderStatus::AllTraded},   {7, OrderStatus::PartTradedCanceled}, {8, OrderStatus::Canceled},
        {0, OrderStatus::NA},          {10, OrderStatus::NA}};
    for (const auto& r : results) EXPECT_EQ(r.second, orderStatusFromResult(r.first)) << r.first;

    const std::pair<const char*, int> times[] = {{"09:30:15", 93015}, {"9:30:15", 0}, {"14:59:59.123", 145959},
                                                 {"0930:15x", 0},      {"", 0},         {"ab:cd:ef", 0},
                                                 {"12:3x:00", 123}};
    for (const auto& t : times) EXPECT_EQ(t.second, timeFromText(t.first)) << t.first;

    EXPECT_EQ("0", orderTypeCode(OrderType::Limit, "SH"));
    EXPECT_EQ("0", orderTypeCode(OrderType::Limit, "SZ"));
    EXPECT_EQ("2", orderTypeCode(OrderType::Market, "SH"));
    EXPECT_EQ("101", orderTypeCode(OrderType::Market, "SZ"));
    EXPECT_EQ("101", orderTypeCode(OrderType::Market, ""));
    EXPECT_EQ(OrderType::Market, orderTypeFromCode(101));
    EXPECT_EQ(OrderType::Limit, orderTypeFromCode(0));

    for (const char* c : {"204001", "204007", "204182"}) EXPECT_TRUE(isShReverseRepo(c)) << c;
    for (const char* c : {"204005", "2040010", "131810", ""}) EXPECT_FALSE(isShReverseRepo(c)) << c;
    EXPECT_EQ(57, leadingNumber(" 57abc"));
    EXPECT_EQ(0, leadingNumber("x57"));
    EXPECT_EQ(INT32_MAX, times10(INT32_MAX / 5));
}

TEST(APEXQSessionHelpers, ReadsTheAddressAndBrokerParts)
{
    EXPECT_EQ("10.1.2.3@17000/tcp", APEXQSession::kitAddress("tcp://10.1.2.3:17000"));
    EXPECT_EQ("10.1.2.3@17000/tcp", APEXQSession::kitAddress("10.1.2.3:17000"));
    EXPECT_EQ("@/tcp", APEXQSession::kitAddress("tcp://localhost:17000"));
    std::string a, b;
    EXPECT_TRUE(APEXQSession::brokerParts(" 8888 , 0001 ", a, b));
    EXPECT_EQ("8888", a);
    EXPECT_EQ("0001", b);
    EXPECT_FALSE(APEXQSession::brokerParts("8888", a, b));
    EXPECT_EQ("", a);
    EXPECT_EQ("", b);
}

namespace {
MapRow orderRow()
{
    return MapRow({{599, "SH"}, {719, "600000"}, {750, "09:30:15"}, {681, "12345"}, {683, "2"}, {682, "10.5"},
                   {684, "1000"}, {1013, "0"}, {886, "300"}, {528, "200"}, {753, "7"}, {1216, "20261217"},
                   {763, "57"}});
}
} // namespace

TEST(APEXQRowReaders, ReadQueryRows)
{
    std::string next;
    const OrderQryRsp o = APEXQRowReaders::readOrder(orderRow(), "100001", next);
    EXPECT_EQ("58", next);
    EXPECT_EQ("57", textOf(o.m_posiStr));
    EXPECT_EQ(500, o.m_orderRtn.m_remainVolume);
    EXPECT_EQ(200, o.m_orderRtn.m_tradeVolume);
    EXPECT_EQ(OrderStatus::PartTradedCanceled, o.m_orderRtn.m_status);
    EXPECT_EQ(93015, o.m_orderRtn.m_updateTime);
    EXPECT_EQ(20261217, o.m_orderRtn.m_orderInsert.m_tradingDay);
    EXPECT_EQ(Direction::Sell, o.m_orderRtn.m_orderInsert.m_direction);
    EXPECT_EQ("12345", textOf(o.m_orderRtn.m_orderInsert.m_orderSysRef));
    EXPECT_EQ("100001", textOf(o.m_orderRtn.m_orderInsert.m_accountID));

    MapRow noIndex({{719, "000001"}});
    APEXQRowReaders::readPosition(noIndex, "100001", next);
    EXPECT_EQ("1", next);

    const AccountQryRsp f = APEXQRowReaders::readFunds(MapRow({{2086, "1500.5"}, {2085, "500"}, {869, "42"}, {511, "RMB"}}));
    EXPECT_DOUBLE_EQ(1000.5, f.m_accountInfo.m_fetch);
    EXPECT_DOUBLE_EQ(42, f.m_accountInfo.m_totalMV);
    EXPECT_DOUBLE_EQ(42, f.m_accountInfo.m_stockMV);
    EXPECT_EQ(Currency::CNY, f.m_accountInfo.m_currency);
}

TEST(APEXQRowReaders, ReadPushedReports)
{
    MapRow declared = orderRow();
    declared.fields()[753] = "2";
    declared.fields()[4082] = "09:31:00";
    auto r = APEXQRowReaders::readOrderReport(declared, "100001");
    ASSERT_TRUE(r);
    EXPECT_EQ(OrderStatus::NoTradeQueueing, r->m_status);
    EXPECT_EQ(700, r->m_remainVolume);
    EXPECT_EQ(93100, r->m_updateTime);
    for (const char* other : {"5", "8", "1", "0"}) {
        declared.fields()[753] = other;
        EXPECT_FALSE(APEXQRowReaders::readOrderReport(declared, "100001")) << other;
    }

    // A fill of 300 of 1000 leaves the order open: status 4 with the total filled.
    MapRow fill({{599, "SH"}, {719, "600000"}, {681, "12345"}, {684, "1000"}, {528, "300"}, {2083, "300"},
                 {886, "0"}, {525, "10.5"}, {522, "7001"}, {527, "09:32:00"}, {1053, "3150"}});
    auto f = APEXQRowReaders::readFillReport(fill, "100001");
    EXPECT_EQ(300, f.trade->m_tradeVolume);
    EXPECT_EQ("7001", textOf(f.trade->m_tradeID));
    EXPECT_EQ(93200, f.trade->m_orderInsert.m_insertTime);
    EXPECT_EQ(OrderStatus::PartTradedQueueing, f.order->m_status);
    EXPECT_EQ(300, f.order->m_tradeVolume);
    EXPECT_EQ(700, f.order->m_remainVolume);
    fill.fields()[528] = "700";
    fill.fields()[2083] = "1000";
    f = APEXQRowReaders::readFillReport(fill, "100001");
    EXPECT_EQ(OrderStatus::AllTraded, f.order->m_status);
    EXPECT_EQ(1000, f.order->m_tradeVolume);
    EXPECT_EQ(700, f.order->m_tradeVolumeOne);
    EXPECT_EQ(0, f.order->m_remainVolume);

    // Reverse repos are counted in tens; the minimum volume is not scaled.
    MapRow repo({{599, "SH"}, {719, "204001"}, {681, "9"}, {684, "5"}, {528, "5"}, {2083, "5"}});
    bool scaled = false;
    f = APEXQRowReaders::readFillReport(repo, "100001", &scaled);
    EXPECT_TRUE(scaled);
    EXPECT_EQ(50, f.trade->m_tradeVolume);
    EXPECT_EQ(50, f.trade->m_orderInsert.m_volume);
    EXPECT_EQ(OrderStatus::AllTraded, f.order->m_status);
    EXPECT_EQ(50, f.order->m_orderInsert.m_volume);
    EXPECT_EQ(5, f.order->m_orderInsert.m_minVolume);

    bool unexpected = true;
    auto c = APEXQRowReaders::readCancelReport(MapRow({{684, "1000"}, {886, "1000"}, {528, "0"}}), "1", &unexpected);
    EXPECT_EQ(OrderStatus::Canceled, c->m_status);
    EXPECT_FALSE(unexpected);
    c = APEXQRowReaders::readCancelReport(MapRow({{684, "1000"}, {886, "800"}, {528, "200"}}), "1", &unexpected);
    EXPECT_EQ(OrderStatus::PartTradedCanceled, c->m_status);
    EXPECT_EQ(200, c->m_tradeVolume);
    c = APEXQRowReaders::readCancelReport(MapRow({{684, "1000"}, {886, "600"}, {528, "0"}}), "1", &unexpected);
    EXPECT_TRUE(unexpected);
}

// The kit reads a number too long for a long as the nearest end of its range; quantities worked
// out from such numbers stop at the ends of the range instead of overflowing. The first row is
// a fuzzing finding (fuzz/seeds/rows/overflow-cancelled): quantity -2, cancelled twenty 9s.
TEST(APEXQRowReaders, QuantitiesOfNumbersTooLongToFitStopAtTheEndsOfTheRange)
{
    const std::string huge(20, '9');
    struct Case {
        std::map<long, std::string> fields; // 684 quantity, 886 cancelled, 528 traded, 2083 total filled
        int remain;
    };
    const Case cases[] = {
        {{{684, "-2"}, {886, huge}}, INT32_MIN},
        {{{684, huge}, {886, "-" + huge}, {528, "-" + huge}, {2083, "-" + huge}}, INT32_MAX},
        {{{684, "-" + huge}, {886, huge}, {528, huge}, {2083, huge}}, INT32_MIN},
    };
    for (const Case& c : cases) {
        MapRow row(c.fields);
        row.fields()[753] = "2";
        SCOPED_TRACE(row.text(684) + " " + row.text(886));
        std::string next;
        EXPECT_EQ(c.remain, APEXQRowReaders::readOrder(row, "1", next).m_orderRtn.m_remainVolume);
        const auto declared = APEXQRowReaders::readOrderReport(row, "1");
        ASSERT_TRUE(declared);
        EXPECT_EQ(c.remain, declared->m_remainVolume);
        EXPECT_EQ(c.remain, APEXQRowReaders::readFillReport(row, "1").order->m_remainVolume);
        EXPECT_EQ(c.remain, APEXQRowReaders::readCancelReport(row, "1").get()->m_remainVolume);
    }
}

namespace {
struct BookFixture {
    std::vector<std::string> out;
    APEXQTiming timing;
    std::unique_ptr<APEXQOrderBook> book;
    explicit BookFixture(std::size_t cap = 100)
    {
        timing.pendingExpiry = std::chrono::seconds(5);
        timing.pendingCap = cap;
        book.reset(new APEXQOrderBook(
            "100001", timing,
            [this](const std::shared_ptr<OrderRtn>& r) {
                out.push_back("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " " +
                              std::to_string(static_cast<int>(r->m_status)));
            },
            [this](const std::shared_ptr<TradeRtn>& t) {
                out.push_back("trade " + textOf(t->m_orderInsert.m_orderLocalRef) + " " +
                              std::to_string(t->m_tradeVolume));
            }));
    }
    static std::shared_ptr<OrderRtn> rtn(OrderStatus s)
    {
        auto r = std::make_shared<OrderRtn>(apex_test::zeroed<OrderRtn>());
        r->m_status = s;
        return r;
    }
    static std::shared_ptr<TradeRtn> fill(int qty)
    {
        auto t = std::make_shared<TradeRtn>(apex_test::zeroed<TradeRtn>());
        t->m_tradeVolume = qty;
        return t;
    }
};
} // namespace

TEST(APEXQOrderBook, RecordingANumberReleasesItsReportsFirstAndInOrder)
{
    BookFixture f;
    f.book->orderReport(7, f.rtn(OrderStatus::NoTradeQueueing));
    f.book->fillReport(7, f.fill(300), f.rtn(OrderStatus::PartTradedQueueing));
    f.book->orderReport(8, f.rtn(OrderStatus::NoTradeQueueing)); // another order, still unknown
    EXPECT_TRUE(f.out.empty());
    EXPECT_EQ(3u, f.book->pending());
    f.book->recordOrder(7, "A1", f.rtn(OrderStatus::Submitting));
    f.book->fillReport(7, f.fill(700), f.rtn(OrderStatus::AllTraded));
    const std::vector<std::string> expected = {"order A1 1", "order A1 2", "trade A1 300", "order A1 4",
                                               "trade A1 700", "order A1 6"};
    EXPECT_EQ(expected, f.out);
    EXPECT_EQ(1u, f.book->pending());
    EXPECT_EQ("A1", f.book->localRef(7));
}

TEST(APEXQOrderBook, UnmatchedReportsExpireWithoutReferenceAndTheQueueIsCapped)
{
    BookFixture f(3);
    const auto t0 = APEXQOrderBook::Clock::now();
    f.book->orderReport(1, f.rtn(OrderStatus::NoTradeQueueing));
    f.book->onTimer(t0 + std::chrono::seconds(1));
    EXPECT_TRUE(f.out.empty());
    f.book->onTimer(t0 + std::chrono::seconds(10));
    EXPECT_EQ(std::vector<std::string>{"order  2"}, f.out);
    EXPECT_EQ(0u, f.book->pending());

    f.out.clear();
    for (long n = 10; n < 14; ++n) f.book->orderReport(n, f.rtn(OrderStatus::NoTradeQueueing));
    // The fourth pushed the oldest out.
    EXPECT_EQ(std::vector<std::string>{"order  2"}, f.out);
    EXPECT_EQ(3u, f.book->pending());
}

TEST(APEXQPushRegistry, FindsTheBookOfTheConnectionOnly)
{
    BookFixture a, b;
    auto bookA = std::shared_ptr<APEXQOrderBook>(std::move(a.book));
    APEXQPushRegistry::add(101, bookA);
    EXPECT_EQ(bookA, APEXQPushRegistry::find(101));
    EXPECT_FALSE(APEXQPushRegistry::find(102));
    APEXQPushRegistry::remove(101);
    EXPECT_FALSE(APEXQPushRegistry::find(101));
}
