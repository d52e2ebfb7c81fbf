// Display records, type texts, funds and buying power of the order-system trading channel,
// fed with the order system's records directly.
#include "BrokerTestSupport.h"
#include "InstrumentFixtures.h"

#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OmsConvertClock.h>
#include <SarvikBLL/OmsTypeChange.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/StockSearchCache.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ctime>

// Reaches the channel's private conversions and funds operations.
struct OMSTradeChannelProbe {
    static OMSTradeChannel* ch() { return OMSTradeChannel::getInstance(); }
    static TradeEntrustNodeData order(const QV::OrderField& in)
    {
        TradeEntrustNodeData out;
        ch()->omsEntrustToTradeData(in, out);
        return out;
    }
    static TradeOverInfoData deal(const QV::TradeField& in)
    {
        TradeOverInfoData out;
        ch()->omsTradeOverToTradeData(in, out);
        return out;
    }
    static TradePositionNodeData position(const QV::PositionField& in)
    {
        TradePositionNodeData out;
        ch()->omsPositionToTradeData(in, out);
        return out;
    }
    static LoanStockOrder loan(const QV::StockLoanOrder& in)
    {
        LoanStockOrder out;
        ch()->omsLoanOrderToTradeData(in, out);
        return out;
    }
    // A condition order (or a loan order) awaited as it leaves, without an order system.
    static void awaitCondition(int requestId, bool loan)
    {
        ch()->awaitRequest(requestId, loan ? OMSTradeChannel::RequestKind::Loan : OMSTradeChannel::RequestKind::Condition,
                           QStringLiteral("K%1").arg(requestId), QStringLiteral("d"));
    }
    static size_t acceptedUnreported()
    {
        std::lock_guard<std::mutex> lock(ch()->m_awaitedMutex);
        return ch()->m_acceptedUnreported.size();
    }
};

namespace {

using P = OMSTradeChannelProbe;

template <class T>
T zero()
{
    T rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    return rec;
}

template <size_t N>
void fill(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

class BrokerRecordsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("TZ", "UTC", 1);
        tzset();
        static QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/texts.ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray ini = "[Text]\n";
        for (int n : {67, 68, 69, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 85, 458, 928, 1014, 1015, 1016,
                 1017, 1018}) {
            ini += QByteArray::number(n) + "=t" + QByteArray::number(n) + "\n";
        }
        f.write(ini);
        f.close();
        ASSERT_TRUE(LTranslater::loadFile(path));
        std::vector<Market::QuoteDef::QuoteInstrumentInfo> records{
            fixtures::instrument(Market::Quote::HKEX, "00700", "TENCENT"),
            fixtures::instrument(Market::Quote::NASDAQ, "AAPL", "APPLE"),
            fixtures::instrument(Market::Quote::SSE, "600000", "PUFA"),
        };
        StockSearchCache::getInstance()->Initialize(records);
    }

    void TearDown() override
    {
        OMSTradeChannel::getInstance()->clearCaches();
        OMSTradeChannel::m_code.clear();
        OMSTradeChannel::m_exchange = 0;
        OMSTradeChannel::m_posinum = -1;
    }
};

TEST_F(BrokerRecordsTest, TypeTexts)
{
    struct Row {
        int type, tif, level;
        const char* text;
    } const rows[] = {
        {2, 1, 1, "t68"}, {2, 1, 0, "t71"}, {1, 1, 0, "t83"}, {3, 2, 0, "t71"}, {1, 4, 0, "t69"},
        {2, 4, 1, "t73"}, {2, 2, 0, "t72"}, {2, 3, 0, "t83"}, {9, 1, 1, "t83"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(OmsTypeChange::orderTypeToString(static_cast<QV::OrderTypeType>(r.type),
                      static_cast<QV::TimeInForceType>(r.tif), static_cast<QV::PriceLevelType>(r.level)),
            QString::fromLatin1(r.text))
            << r.type << "/" << r.tif << "/" << r.level;
    }
    const char* const states[] = {"t83", "t75", "t76", "t77", "t78", "t79", "t80", "t80", "t81", "t82", "t83"};
    for (int s = 0; s <= 10; ++s) {
        EXPECT_EQ(OmsTypeChange::omsEntrushStateToString(static_cast<QV::OrderStatusType>(s)), QString::fromLatin1(states[s]));
    }
    EXPECT_EQ(OmsTypeChange::omsLoanStateToString(static_cast<QV::OrderStatusType>(8)), QStringLiteral("t83"));
    EXPECT_EQ(OmsTypeChange::omsLoanStateToOptString(QV::ORDER_STATUS_FILLED), QStringLiteral("t1018"));
    EXPECT_EQ(OmsTypeChange::omsLoanStateToOptString(QV::ORDER_STATUS_CANCELED), QStringLiteral("--"));
    EXPECT_EQ(OmsTypeChange::webExchangeToOms(QStringLiteral("BATS")), QV::EXCHANGE_US);
    EXPECT_EQ(OmsTypeChange::omsExchangeToWeb(QV::EXCHANGE_US), QStringLiteral("NASDAQ"));
    EXPECT_EQ(OmsTypeChange::omsExchangeToWeb(static_cast<QV::ExchangeIDType>(9)), QString());
    EXPECT_EQ(OmsTypeChange::webDirectionToOms(-1), QV::DIRECTION_SELL);
    EXPECT_EQ(OmsTypeChange::omsDirectionToWeb(static_cast<QV::DirectionType>(7)), 0);
}

TEST_F(BrokerRecordsTest, UsOrderTimesShiftByTheUsOffsetAcrossDaylightSaving)
{
    auto order = zero<QV::OrderField>();
    order.Exch = QV::EXCHANGE_US;
    fill(order.Code, "AAPL");
    order.InsertDate = 20260103;
    order.InsertTime = 213005000;
    order.Status = QV::ORDER_STATUS_NEW;
    order.OrdType = QV::ORDER_TYPE_LIMIT;
    struct Row {
        QDateTime now;
        const char* text;
    } const rows[] = {
        {QDateTime(QDate(2026, 1, 3), QTime(21, 30)), "01-03 08:30:05(t67)"},  // winter: 13 hours
        {QDateTime(QDate(2026, 7, 3), QTime(21, 30)), "01-03 09:30:05(t67)"},  // summer: 12 hours
    };
    for (const auto& r : rows) {
        QDateTime now = r.now;
        SystemSingleton::getInstance()->setCurrentDateTime(now);
        const TradeEntrustNodeData d = P::order(order);
        EXPECT_EQ(d.insertTimeText, QString::fromLatin1(r.text));
        EXPECT_EQ(d.insertTime, QDateTime(QDate(2026, 1, 3), QTime(21, 30, 5))); // the field keeps its time
        EXPECT_EQ(d.exchange, Market::Quote::NASDAQ);
        EXPECT_EQ(d.name, QStringLiteral("APPLE"));
        EXPECT_EQ(d.orderTypeText, QStringLiteral("t68"));
    }
    order.Exch = QV::EXCHANGE_HKEX;
    fill(order.Code, "00700");
    const TradeEntrustNodeData hk = P::order(order);
    EXPECT_EQ(hk.insertTimeText, QStringLiteral("01-03 21:30:05"));
    EXPECT_EQ(hk.exchange, Market::Quote::HKEX);
}

// The records' times are built with a remembered offset per day; they must show and compare
// as the plain local-time construction does, in zones with daylight saving too: ordinary days,
// the days of both changes (the missing and the repeated hour), days next to them, and the
// cases that fall back (today, bad times and dates, years out of range).
TEST_F(BrokerRecordsTest, RecordTimesMatchThePlainLocalTimeAcrossDaylightSaving)
{
    struct ZoneGuard {
        std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
        bool had = std::getenv("TZ") != nullptr;
        ~ZoneGuard()
        {
            had ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
            tzset();
        }
    } guard;
    // POSIX rules, so no zone files are needed: US, central Europe, south-east Australia.
    const char* const zones[] = {"EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3"};
    const int dates[] = {20260115, 20260715, 20260307, 20260308, 20260309, 20260329, 20261025, 20261101, 20260405,
        20261004, 20241231, 0, 20261340, 19691231, 20380119};
    const int times[] = {0, 1000000, 15959000, 23000000, 25959000, 30000000, 93005000, 120000000, 235959000, 250000000};
    const qint64 shifts[] = {0, -12 * 3600, -13 * 3600, 13 * 3600};
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    for (const char* zone : zones) {
        setenv("TZ", zone, 1);
        tzset();
        ASSERT_NE(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(),
            QDateTime(QDate(2026, 7, 15), QTime(12, 0)).offsetFromUtc())
            << zone;
        for (int date : dates) {
            for (int time : times) {
                const QDateTime fast = OmsConvertClock::localDateTime(date, time);
                const QDateTime plain = Utility::IntToQDateTimeSecond(date, time);
                SCOPED_TRACE(::testing::Message() << zone << " " << date << " " << time);
                ASSERT_EQ(fast.isValid(), plain.isValid());
                if (!plain.isValid()) continue;
                EXPECT_EQ(fast.toMSecsSinceEpoch(), plain.toMSecsSinceEpoch());
                EXPECT_EQ(fast, plain);
                EXPECT_EQ(fast.toString(format).toStdString(), plain.toString(format).toStdString());
                for (qint64 s : shifts) {
                    EXPECT_EQ(OmsConvertClock::shiftedText(fast, s, format).toStdString(),
                        plain.addSecs(s).toString(format).toStdString())
                        << s;
                }
            }
        }
    }
}

TEST_F(BrokerRecordsTest, OrderFieldsFromTheRecord)
{
    auto o = zero<QV::OrderField>();
    o.Exch = QV::EXCHANGE_HKEX;
    fill(o.Code, "00700");
    fill(o.OrdID, "O-1234567890123456789012"); // fills its field: no terminating zero
    fill(o.OrdStatusInfo, "3006:price out of range");
    o.Status = QV::ORDER_STATUS_NEW;
    o.Side = QV::DIRECTION_SELL;
    o.Vol = 0.5;
    OmsErrorMessage::loadData(QStringLiteral("3006"), QStringLiteral("price refused"));
    TradeEntrustNodeData d = P::order(o);
    EXPECT_EQ(d.orderId, QStringLiteral("O-1234567890123456789012"));
    EXPECT_EQ(d.statusInfo, QStringLiteral("price refused"));
    EXPECT_EQ(d.updateTimeText, QStringLiteral("--"));
    EXPECT_EQ(d.updateTime.date(), QDate(1800, 1, 1));
    EXPECT_EQ(d.side, -1);
    EXPECT_TRUE(d.fractional);
    EXPECT_EQ(d.averagePrice, 0);
    EXPECT_EQ(d.name, QStringLiteral("TENCENT"));

    // A number the error table lacks keeps the order system's words and the number.
    fill(o.OrdStatusInfo, "4714:lot size refused");
    EXPECT_EQ(P::order(o).statusInfo, QStringLiteral("lot size refused (4714)"));

    fill(o.OrdStatusInfo, "no colon here");
    o.Status = QV::ORDER_STATUS_FILLED;
    o.TrdVol = 200;
    o.TradeAmount = 2000;
    const int date = 20260105;
    const int time = 93001000;
    std::memcpy(reinterpret_cast<char*>(&o) + 348, &date, 4);
    std::memcpy(reinterpret_cast<char*>(&o) + 352, &time, 4);
    o.Status = static_cast<QV::OrderStatusType>(4);
    d = P::order(o);
    EXPECT_EQ(d.statusInfo, QStringLiteral("no colon here"));
    EXPECT_DOUBLE_EQ(d.averagePrice, 10);
    EXPECT_EQ(d.updateTime, QDateTime(QDate(2026, 1, 5), QTime(9, 30, 1)));
    EXPECT_EQ(d.statusText, QStringLiteral("t78"));

    // A fill's report that leaves the stamp blank has no fill time, not today's midnight.
    std::memset(reinterpret_cast<char*>(&o) + 348, 0, 8);
    o.Status = QV::ORDER_STATUS_PARTIALLY_FILLED;
    d = P::order(o);
    EXPECT_EQ(d.updateTimeText, QStringLiteral("--"));
    EXPECT_EQ(d.updateTime.date(), QDate(1800, 1, 1));

    // Unknown enumerations and an unknown instrument still convert.
    o.Exch = static_cast<QV::ExchangeIDType>(42);
    o.Status = static_cast<QV::OrderStatusType>(77);
    fill(o.Code, "NOPE");
    d = P::order(o);
    EXPECT_EQ(d.exchange, 0);
    EXPECT_TRUE(d.name.isEmpty());
    EXPECT_EQ(d.statusText, QStringLiteral("t83"));
}

TEST_F(BrokerRecordsTest, DealAmountsAndPositionProfits)
{
    auto t = zero<QV::TradeField>();
    t.Exch = QV::EXCHANGE_US;
    fill(t.Code, "AAPL240119C00150000"); // not known: completed as an option
    t.Price = 1.5;
    t.Vol = 2;
    EXPECT_DOUBLE_EQ(P::deal(t).amount, 300);
    fill(t.Code, "AAPL");
    EXPECT_DOUBLE_EQ(P::deal(t).amount, 3);

    struct Row {
        double vol, open, last, profitAmount;
        double ratio, profit;
    } const rows[] = {
        {-100, 10, 9, 0, 0.1, 100},      // short
        {100, 10, 11, 0, 0.1, 100},      // long
        {100, 0, 11, 55, 0, 55},         // long without cost: the record's profit
        {-100, 0, 9, 0, 0, -900},        // short without cost: no division by zero
    };
    for (const auto& r : rows) {
        auto p = zero<QV::PositionField>();
        p.Exch = QV::EXCHANGE_HKEX;
        fill(p.Code, "00700");
        p.Vol = r.vol;
        p.OpenPrice = r.open;
        p.LastPrice = r.last;
        p.ProfitAmount = r.profitAmount;
        const TradePositionNodeData d = P::position(p);
        EXPECT_NEAR(d.profitRatio, r.ratio, 1e-12) << r.vol << "@" << r.open;
        EXPECT_NEAR(d.profit, r.profit, 1e-9) << r.vol << "@" << r.open;
        EXPECT_TRUE(std::isfinite(d.profitRatio));
    }
    auto half = zero<QV::PositionField>();
    half.Exch = QV::EXCHANGE_HKEX;
    fill(half.Code, "00700");
    half.Vol = 0.5;
    EXPECT_EQ(P::position(half).volumeInt, 0);
    EXPECT_DOUBLE_EQ(P::position(half).volume, 0.5);
}

TEST_F(BrokerRecordsTest, TheTicketHearsOfItsInstrumentsSellableQuantity)
{
    brokertest::Events events;
    auto* ch = OMSTradeChannel::getInstance();
    auto c = QObject::connect(ch, &OMSTradeChannel::sigSendPositiondata, ch,
        [&](int q, double) { events.add("sellable", QString::number(q)); }, Qt::DirectConnection);
    ch->saveCodeEx(QStringLiteral("00700"), Market::Quote::HKEX);
    auto p = zero<QV::PositionField>();
    p.Exch = QV::EXCHANGE_HKEX;
    fill(p.Code, "00700");
    p.CanCloseVol = 300;
    P::position(p);
    P::position(p); // unchanged: no second notice
    EXPECT_EQ(events.count("sellable"), 1u);
    OMSTradeChannel::m_posinum = -1; // as after a logout
    P::position(p);
    EXPECT_EQ(events.count("sellable"), 2u);
    EXPECT_EQ(events.last("sellable"), QStringLiteral("300"));
    QObject::disconnect(c);
}

TEST_F(BrokerRecordsTest, LendingRowsOfUnknownInstrumentsKeepTheirOwnKey)
{
    auto o = zero<QV::StockLoanOrder>();
    o.Exch = QV::EXCHANGE_US;
    fill(o.Code, "ZZQX");
    fill(o.OrdID, "L7");
    o.Vol = 100;
    o.StampDate = 20260105;
    o.StampTime = 93000;
    const LoanStockOrder d = P::loan(o);
    EXPECT_EQ(d.orderId, QStringLiteral("L7"));
    EXPECT_EQ(d.code, QStringLiteral("ZZQX"));
    EXPECT_EQ(d.exchange, Market::Quote::NASDAQ);
    EXPECT_EQ(d.orderTime, QDateTime(QDate(2026, 1, 5), QTime(9, 30)));

    auto* ch = OMSTradeChannel::getInstance();
    auto other = o;
    fill(other.OrdID, "L8");
    ch->rtnLoanStockOrder(o);
    ch->rtnLoanStockOrder(other);
    o.Vol = 150;
    ch->rtnLoanStockOrder(o);
    const auto rows = ch->getStockLoanList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).volume, 150);
}

TEST_F(BrokerRecordsTest, RefusalTextsNameTheRefusedOrdersMarket)
{
    auto* ch = OMSTradeChannel::getInstance();
    brokertest::Events events;
    auto c = QObject::connect(ch, &OMSTradeChannel::sigRtnOrder, ch, [&](QString t) { events.add("text", t); },
        Qt::DirectConnection);
    for (const char* k : {"30061", "30062", "30063", "30065", "30066"}) {
        OmsErrorMessage::loadData(QString::fromLatin1(k), QStringLiteral("k") + QString::fromLatin1(k));
    }
    QV::RspInfoField refused = zero<QV::RspInfoField>();
    refused.ErrorID = 3006;
    // With no order of that id on record, the last order sent decides (not connected: -4).
    struct Row {
        int exchange;
        bool marketFlag;
        int kind;
        const char* text;
    } const rows[] = {
        {QV::EXCHANGE_HKEX, false, 0, "k30062"}, {QV::EXCHANGE_US, false, 0, "k30063"},
        {QV::EXCHANGE_US, false, 0x20000, "k30065"}, {QV::EXCHANGE_SSE, false, 0, "k30061"},
        {QV::EXCHANGE_SZSE, true, 0, "k30066"},
    };
    for (const auto& r : rows) {
        reqOrderdata o;
        o.exchange = r.exchange;
        o.marketFlag = r.marketFlag;
        o.securityKind = r.kind;
        ch->reqOrderBuySell(o);
        ch->rtnOrderBuySell(99999, refused);
        EXPECT_EQ(events.last("text"), QString::fromLatin1(r.text) + QStringLiteral(" (3006)"));
    }
    // Without a text for the market's key: the bare number's, the server's own message, else a
    // text that names the number; never an empty notice.
    OmsErrorMessage::loadData(QStringLiteral("4711"), QStringLiteral("price outside the band"));
    const struct {
        int id;
        const char* message;
        QString text;
    } fallbacks[] = {
        {4711, "", QStringLiteral("price outside the band (4711)")},
        {4712, "lot size", QStringLiteral("lot size (4712)")},
        {4713, "", QString()},
    };
    for (const auto& f : fallbacks) {
        QV::RspInfoField info = zero<QV::RspInfoField>();
        info.ErrorID = f.id;
        std::strncpy(info.ErrorMsg, f.message, sizeof info.ErrorMsg - 1);
        ch->rtnOrderBuySell(99999, info);
        if (f.text.isEmpty()) {
            EXPECT_TRUE(events.last("text").contains(QStringLiteral("4713"))) << events.last("text").toStdString();
        } else {
            EXPECT_EQ(events.last("text"), f.text) << f.id;
        }
    }
    QObject::disconnect(c);
}

// A condition order or a loan order accepted before its report does not wait among the plain
// orders for a report of today's orders, which never comes for it (and would push the orders
// that do wait out at the queue's bound).
TEST_F(BrokerRecordsTest, ConditionAndLoanOrdersAcceptedDoNotWaitForAnOrdersReport)
{
    OMSTradeChannel* ch = P::ch();
    ch->forgetAwaitedOrders();
    P::awaitCondition(880001, false);
    P::awaitCondition(880002, true);
    ASSERT_TRUE(ch->awaitsRequest(880001));
    OMSManager::getInstance()->m_sigRequestAnswered(880001, zero<QV::RspInfoField>());
    OMSManager::getInstance()->m_sigRequestAnswered(880002, zero<QV::RspInfoField>());
    EXPECT_FALSE(ch->awaitsRequest(880001));
    EXPECT_FALSE(ch->awaitsRequest(880002));
    EXPECT_EQ(P::acceptedUnreported(), 0u);
    ch->forgetAwaitedOrders();
}

// --- Funds and buying power -----------------------------------------------------------------------

QV::AccountField account(QV::CurrencyType currency, double rate, double available)
{
    auto a = zero<QV::AccountField>();
    a.CurrencyID = currency;
    a.CurrencyExchangeRate = rate;
    a.AvailableFund = available;
    a.AmountD = 1;
    return a;
}

TEST_F(BrokerRecordsTest, FundsAreMatchedByCurrencyAndZeroRatesAreGuarded)
{
    auto* ch = OMSTradeChannel::getInstance();
    const QV::RspInfoField ok = zero<QV::RspInfoField>();
    auto whole = account(QV::CURRENCY_HKD, 1, 1000);
    whole.Credit = 78;
    // The currency records in another order than usual.
    ch->rtnAssetsInfo(ok, {whole, account(QV::CURRENCY_USD, 7.8, 10), account(QV::CURRENCY_HKD, 1, 500),
                              account(QV::CURRENCY_CNY, 1.1, 20)});
    AssetsMap a = ch->getAssets();
    EXPECT_DOUBLE_EQ(a.value(StockMarketHKD).cash, 500);
    EXPECT_DOUBLE_EQ(a.value(StockMarketUSD).cash, 10);
    EXPECT_DOUBLE_EQ(a.value(StockMarketCNY).cash, 20);
    EXPECT_DOUBLE_EQ(a.value(StockMarketUSTotal).credit, 10);
    EXPECT_DOUBLE_EQ(a.value(StockMarketUSTotal).rate, 7.8);

    // A short reply: what is missing counts as zero, and a zero rate divides nothing.
    ch->rtnAssetsInfo(ok, {whole, account(static_cast<QV::CurrencyType>(9), 3.3, 999), account(QV::CURRENCY_HKD, 1, 500)});
    a = ch->getAssets();
    EXPECT_DOUBLE_EQ(a.value(StockMarketHKD).cash, 500);
    EXPECT_DOUBLE_EQ(a.value(StockMarketUSD).cash, 0);
    EXPECT_DOUBLE_EQ(a.value(StockMarketUSTotal).credit, 0);
    EXPECT_TRUE(std::isfinite(a.value(StockMarketUSTotal).totalAssets));
    int q = -1;
    ch->getLoanSellNum(QStringLiteral("AAPL"), 9, 10, 1, q, 3, StockMarketUSTotal, 0);
    EXPECT_EQ(q, 0);

    // Risk: no base and money owed.
    auto owing = account(QV::CURRENCY_HKD, 1, -50);
    owing.AmountD = 0;
    ch->rtnAssetsInfo(ok, {owing, account(QV::CURRENCY_CNY, 1.1, 0), account(QV::CURRENCY_HKD, 1, 0),
                              account(QV::CURRENCY_USD, 7.8, 0)});
    EXPECT_DOUBLE_EQ(ch->getAssets().value(StockMarketHKTotal).riskRatio, 99999);
    EXPECT_DOUBLE_EQ(ch->getAssets().value(StockMarketHKTotal).debt, 50);
}

TEST_F(BrokerRecordsTest, BuyingPowerPerMarket)
{
    auto* ch = OMSTradeChannel::getInstance();
    brokertest::setFundsAccount(QStringLiteral("A1001"), QStringLiteral("1"));
    const QV::RspInfoField ok = zero<QV::RspInfoField>();
    ch->rtnAssetsInfo(ok, {account(QV::CURRENCY_HKD, 1, 0), account(QV::CURRENCY_CNY, 1.1, 5000),
                              account(QV::CURRENCY_HKD, 1, 10000), account(QV::CURRENCY_USD, 7.8, 1000)});
    struct Row {
        int board, exchange;
        double price;
        bool option;
        double effective, cashFunds, marginFunds;
        qint64 cashQty, marginQty;
    } const rows[] = {
        {100, Market::Quote::HKEX, 10, false, 10.011, 9996, -4, 900, 0},
        {1, Market::Quote::NASDAQ, 9.997, false, 10.0, 999, -1, 99, 0},
        {1, Market::Quote::NYSE, 1.5, true, 1.507, 945, -55, 6, 0},
        {100, Market::Quote::SSE, 10, false, 10.0011, 5000, 0, 400, 0},
        {0, Market::Quote::HKEX, 10, false, 10.011, 9996, -4, 0, 0},
        {100, Market::Quote::HKEX, 0, false, 0, 9996, -4, 0, 0},
    };
    for (const auto& r : rows) {
        const auto got = ch->getBuy(r.board, r.exchange, r.price, 0, 0, false, r.option);
        EXPECT_NEAR(got.first.at(2), r.effective, 1e-9) << r.exchange << " " << r.price;
        EXPECT_NEAR(got.first.at(1), r.cashFunds, 1e-9) << r.exchange << " " << r.price;
        EXPECT_NEAR(got.first.at(0), r.marginFunds, 1e-9) << r.exchange << " " << r.price;
        EXPECT_EQ(got.second.first, r.cashQty) << r.exchange << " " << r.price;
        EXPECT_EQ(got.second.second, r.marginQty) << r.exchange << " " << r.price;
    }
    // A cash account never gets margin funds.
    brokertest::setFundsAccount(QStringLiteral("A1001"), QStringLiteral("0"));
    EXPECT_EQ(ch->getBuy(100, Market::Quote::HKEX, 10, 0, 0, false, false).first.at(0), 0);
    brokertest::setFundsAccount(QStringLiteral("A1001"), QStringLiteral("1"));
}

TEST_F(BrokerRecordsTest, SellableAndShortQuantities)
{
    auto* ch = OMSTradeChannel::getInstance();
    const QV::RspInfoField ok = zero<QV::RspInfoField>();
    auto held = [](QV::ExchangeIDType exch, const char* code, double vol) {
        auto p = zero<QV::PositionField>();
        p.Exch = exch;
        fill(p.Code, code);
        p.Vol = vol;
        p.CanCloseVol = vol;
        p.LastPrice = 5;
        return p;
    };
    ch->respPositionList(ok, {held(QV::EXCHANGE_US, "AAPL", 30), held(QV::EXCHANGE_HKEX, "00700", 500)});
    qint64 total = -1;
    EXPECT_EQ(ch->getPositionSell(QStringLiteral("AAPL"), Market::Quote::NYSE, total).first, 30); // any US market
    EXPECT_EQ(total, 30);
    total = -1;
    EXPECT_EQ(ch->getPositionSell(QStringLiteral("00700"), Market::Quote::SSE, total).first, 0);
    EXPECT_EQ(total, -1);
    EXPECT_EQ(OMSTradeChannel::m_posinum, 0);

    // Short: rule 1 is bounded by the borrowed quantity.
    auto whole = account(QV::CURRENCY_HKD, 1, 0);
    whole.AmountE = 100000; // margin power
    whole.Credit = 100000;
    ch->rtnAssetsInfo(ok, {whole, account(QV::CURRENCY_CNY, 1.1, 0), account(QV::CURRENCY_HKD, 1, 0),
                              account(QV::CURRENCY_USD, 7.8, 0)});
    int q = -1;
    ch->getLoanSellNum(QStringLiteral("AAPL"), Market::Quote::NASDAQ, 10, 1, q, 1, StockMarketUSTotal, 0);
    EXPECT_EQ(q, 0); // nothing borrowed
    auto borrowed = zero<QV::StockLoanPosition>();
    borrowed.Exch = QV::EXCHANGE_US;
    fill(borrowed.Code, "AAPL");
    borrowed.AvailVol = 40;
    ch->rtnLoanStockPosition(borrowed);
    ch->getLoanSellNum(QStringLiteral("AAPL"), Market::Quote::NASDAQ, 10, 1, q, 1, StockMarketUSTotal, 0);
    EXPECT_EQ(q, 40);
    ch->getLoanSellNum(QStringLiteral("AAPL"), Market::Quote::NASDAQ, 10, 1, q, 2, StockMarketUSTotal, 0);
    EXPECT_EQ(q, static_cast<int>((100000 / 7.8 - 1.0) / 10.003));
}

} // namespace
