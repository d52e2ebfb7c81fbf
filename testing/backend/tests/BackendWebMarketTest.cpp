// The web market data of the local backend as the terminal's business library reads it:
// K-lines and time-share, deals, option chains, basic information, sorted lists, event
// calendars, news and market states on the server clock, held answers and error ids, and
// bad input. Each table row names the page it serves.

#include <QV/Testing/Backend.h>

#include "BackendClientSetup.h"
#include <QV/Testing/DayDeals.h>
#include <QV/Testing/DayWalk.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/StockHotService.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/StockRelateInfo.h>
#include <SarvikCommon/OptionMarket.h>
#include <SarvikCommon/RTradeCalendarData.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ReceiveTimerData.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseBottomIndex.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCommon/SendTimerData.h>
#include <SarvikCommon/SendTransactionData.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SharedGlobals/LTranslater.h>

#include <PlatformOs/DeviceIdentity.h>

#include <QDateTime>
#include <QString>

#include <QV/Testing/Universe.h>

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using QV::Testing::ServerClock;

// A Hong Kong (and mainland) wall time of December 2026 as UTC milliseconds.
std::int64_t webMarketHk(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch() - 8 * 3600000LL;
}

bool webMarketWaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

QString webMarketBarTime(const ReceiveKLineData& bar)
{
    return bar.time.isEmpty() ? bar.date : bar.date + QLatin1Char(' ') + bar.time;
}

using WebMarketSortAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>>;

// A backend on a frozen server clock (Wednesday 16 December 2026, 10:00 in Hong Kong), its
// configuration loaded and the demo user logged in.
class WebMarket : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = backend_client::makeUserFolder("qv-webmarket");
        ASSERT_FALSE(dir.empty());
        clock = std::make_shared<ServerClock>();
        at(webMarketHk(16, 10, 0));
        backend = std::make_unique<QV::Testing::Backend>();
        ASSERT_TRUE(backend->start());
        backend->web().setClock(clock);
        // The quote server on the same frozen clock: its prices move only as a test moves it.
        backend->quotes().setClock(clock);

        ASSERT_TRUE(backend_client::configureFrom(dir, backend->configIniUrl(), backend->caFile()));
        ASSERT_EQ(UserService::Login("13800138000", "Demo1234", "+86", 1), 0);
    }
    void TearDown() override
    {
        if (backend) backend->stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void at(std::int64_t ms) { clock->set(ms, false); }

    static ResponseListDataTemplate<ReceiveKLineData> bars(const char* code, const char* exchange, const char* ktype,
                                                           const char* from, const char* to, int count, int mode = 0)
    {
        SendKLineData k;
        k.code = QString::fromLatin1(code);
        k.exchange = QString::fromLatin1(exchange);
        k.ktype = QString::fromLatin1(ktype);
        k.strdate = QString::fromLatin1(from);
        k.enddate = QString::fromLatin1(to);
        k.kcount = count;
        k.stock_right = mode;
        ResponseListDataTemplate<ReceiveKLineData> out;
        StockService::getStockKLine(k, out);
        return out;
    }

    static QVector<Market::QuoteDef::Transaction> deals(const char* code, const char* exchange, int order, int count,
                                                        int pageKind)
    {
        SendTransactionData d;
        d.code = QString::fromLatin1(code);
        d.exchange = QString::fromLatin1(exchange);
        d.order = order;
        d.query_num = count;
        d.transaction_pagetype = pageKind;
        QVector<Market::QuoteDef::Transaction> out;
        StockService::getTransaction(d, out);
        return out;
    }

    std::string dir;
    std::shared_ptr<ServerClock> clock;
    std::unique_ptr<QV::Testing::Backend> backend;
};

} // namespace

TEST_F(WebMarket, KLinesCoverEveryPeriodAndTheAskedRangeOnTheServerClock)
{
    struct Row {
        const char* page;
        const char* code;
        const char* exchange;
        const char* ktype;
        const char* from;
        const char* to;
        int count;
        int expected;
        const char* first;
        const char* last;
    };
    const Row rows[] = {
        {"K-line: the longest day history", "00001", "HKEX", "dk", "", "", 10000, 8001, "1996/04/17", "2026/12/16"},
        {"K-line: today's minutes and before", "00001", "HKEX", "1k", "", "", 500, 500, "2026/12/14 13:41", "2026/12/16 10:00"},
        {"single-stock: a past day's time-share", "00001", "HKEX", "1k", "2026/12/15 00:01", "2026/12/15 23:59", 330, 330,
         "2026/12/15 09:31", "2026/12/15 16:00"},
        {"K-line: 5 minutes, Hong Kong", "00001", "HKEX", "5k", "2026/12/15 00:01", "2026/12/15 23:59", 1000, 66,
         "2026/12/15 09:35", "2026/12/15 16:00"},
        {"K-line: 60 minutes, Hong Kong", "00001", "HKEX", "60k", "2026/12/15 00:01", "2026/12/15 23:59", 100, 6,
         "2026/12/15 10:00", "2026/12/15 16:00"},
        {"K-line: 15 minutes, US", "AAPL", "NASDAQ", "15k", "2026/12/15 00:01", "2026/12/15 23:59", 100, 26,
         "2026/12/15 09:45", "2026/12/15 16:00"},
        {"K-line: 30 minutes, mainland", "600000", "SESH", "30k", "2026/12/15 00:01", "2026/12/15 23:59", 100, 8,
         "2026/12/15 10:00", "2026/12/15 15:00"},
        {"K-line: weeks", "00001", "HKEX", "wk", "", "", 5, 5, "2026/11/20", "2026/12/16"},
        {"K-line: months", "00001", "HKEX", "mk", "", "", 3, 3, "2026/10/30", "2026/12/16"},
        {"K-line: a date range", "00001", "HKEX", "dk", "2026/12/01", "2026/12/11", 100, 9, "2026/12/01", "2026/12/11"},
        {"K-line: older bars before an end", "AAPL", "NASDAQ", "dk", "", "2026/12/11", 3, 3, "2026/12/09", "2026/12/11"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        const auto list = bars(r.code, r.exchange, r.ktype, r.from, r.to, r.count);
        ASSERT_EQ(list.size(), r.expected);
        EXPECT_EQ(webMarketBarTime(list.first()).toStdString(), r.first);
        EXPECT_EQ(webMarketBarTime(list.last()).toStdString(), r.last);
        for (int i = 1; i < list.size(); ++i) {
            ASSERT_LT(list[i - 1].dateTime, list[i].dateTime) << i;
            ASSERT_LE(list[i].low_px, std::min(list[i].open_px, list[i].close_px)) << i;
            ASSERT_GE(list[i].high_px, std::max(list[i].open_px, list[i].close_px)) << i;
            ASSERT_GT(list[i].total_volume_trade, 0.0) << i;
        }
        // The change rate is a text with its unit, as a live bar's: the chart reads the number
        // before the last character. The record keeps prices as floats, so a rate on a rounding
        // edge may come out a hundredth the other way here.
        for (int i = 0; i < list.size(); ++i) {
            const ReceiveKLineData& b = list[i];
            const double rate = b.pre_close_px > 0 ? (b.close_px - b.pre_close_px) / b.pre_close_px * 100.0 : 0.0;
            const QString text = b.rise_and_fall_rate;
            ASSERT_TRUE(text.endsWith(QLatin1Char('%')) && text.indexOf(QLatin1Char('.')) == text.size() - 4)
                << text.toStdString() << " " << i;
            ASSERT_NEAR(text.chopped(1).toDouble(), rate, 0.005 + 1e-4) << text.toStdString() << " " << i;
        }
    }
}

TEST_F(WebMarket, ExRightsModesOfAStockWithDividendsAndASplit)
{
    // 00005 paid a 2 % dividend every 250 trading days, the latest 60 days ago, and split two
    // for one 300 trading days ago. Forward-adjusted prices (mode -1) run on without a jump.
    const auto forward = bars("00005", "HKEX", "dk", "", "", 400, -1);
    ASSERT_EQ(forward.size(), 400);
    struct Row {
        const char* page;
        int mode;
        double oldest; // the oldest close against the forward-adjusted one
        double newest;
    };
    const Row rows[] = {
        {"K-line: forward-adjusted", -1, 1.0, 1.0},
        {"K-line: as traded (two dividends and the split after the oldest bar)", 0, 1.0 / (0.98 * 0.98 * 0.5), 1.0},
        {"K-line: backward-adjusted (every action undone)", 1, 1.0 / (std::pow(0.98, 6) * 0.5),
         1.0 / (std::pow(0.98, 6) * 0.5)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        const auto list = bars("00005", "HKEX", "dk", "", "", 400, r.mode);
        ASSERT_EQ(list.size(), forward.size());
        EXPECT_EQ(list.first().date, forward.first().date);
        EXPECT_NEAR(list.first().close_px / forward.first().close_px, r.oldest, 0.01);
        EXPECT_NEAR(list.last().close_px / forward.last().close_px, r.newest, 0.01);
    }
    // As traded, the split day halves the price; adjusted, no day moves by more than 10 %.
    const auto raw = bars("00005", "HKEX", "dk", "", "", 400, 0);
    int halvings = 0;
    for (int i = 1; i < raw.size(); ++i) {
        halvings += raw[i].close_px / raw[i - 1].close_px < 0.6 ? 1 : 0;
        EXPECT_NEAR(forward[i].close_px / forward[i - 1].close_px, 1.0, 0.1) << i;
    }
    EXPECT_EQ(halvings, 1);
}

// Each minute of the time-share stands at the minute it began, as the time axis counts them.
TEST_F(WebMarket, TimeShareShowsTheTradingDayOfTheServerClock)
{
    struct Row {
        const char* page;
        std::int64_t clock;
        int points;
        const char* first;
        const char* last;
        const char* lastStamp;
    };
    const Row rows[] = {
        {"single-stock: during the morning", webMarketHk(16, 10, 0), 30, "2026/12/16 09:30", "2026/12/16 09:59",
         "20261216095900"},
        {"single-stock: after lunch", webMarketHk(16, 13, 30), 180, "2026/12/16 09:30", "2026/12/16 13:29",
         "20261216132900"},
        {"single-stock: before the open, yesterday", webMarketHk(16, 8, 0), 330, "2026/12/15 09:30",
         "2026/12/15 15:59", "20261215155900"},
        {"single-stock: on a Saturday, Friday", webMarketHk(19, 12, 0), 330, "2026/12/18 09:30", "2026/12/18 15:59",
         "20261218155900"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        at(r.clock);
        SendTimerData t;
        t.code = QStringLiteral("00001");
        t.exchange = QStringLiteral("HKEX");
        ResponseListDataTemplate<ReceiveTimerData> points;
        StockService::getTimer(t, points);
        ASSERT_EQ(points.size(), r.points);
        EXPECT_EQ(points.first().curr_time.toStdString(), r.first);
        EXPECT_EQ(points.last().curr_time.toStdString(), r.last);
        EXPECT_EQ(points.last().data_time_stamp.toStdString(), r.lastStamp);
        EXPECT_GT(points.last().total_volume_trade, points.first().total_volume_trade);
    }
}

TEST_F(WebMarket, DealsPageThroughATwentyThousandDealDay)
{
    // Deals and option chain: after the close the whole day is there, page after page.
    at(webMarketHk(16, 17, 0));
    int expected = 1;
    std::int32_t lastTime = 0;
    for (int page = 0; page < 40; ++page) {
        const auto list = deals("00001", "HKEX", 1 + page * 500, 500, 1);
        ASSERT_EQ(list.size(), 500) << page;
        for (const auto& d : list) {
            ASSERT_EQ(d.order, expected++);
            ASSERT_EQ(d.date, 20261216);
            ASSERT_GE(d.time, lastTime);
            lastTime = d.time;
        }
    }
    EXPECT_GE(lastTime, 155900000);
    EXPECT_LT(lastTime, 160000000);
    EXPECT_TRUE(deals("00001", "HKEX", 20001, 500, 1).isEmpty());
    const auto newest = deals("00001", "HKEX", 0, 500, 0);
    ASSERT_EQ(newest.size(), 500);
    EXPECT_EQ(newest.first().order, 19501);
    EXPECT_EQ(newest.last().order, 20000);

    // During the morning only the deals up to the clock.
    at(webMarketHk(16, 10, 0));
    const auto morning = deals("00001", "HKEX", 0, 500, 0);
    ASSERT_EQ(morning.size(), 500);
    EXPECT_EQ(morning.last().order, 1819);
    EXPECT_LT(morning.last().time, 100000000);
}

TEST_F(WebMarket, OptionChainsKeepTheirSidesApartWhateverTheirOrder)
{
    QList<OptionMarket> calls, puts;
    StockService::getOptionData(QStringLiteral("AAPL"), QString(), calls, puts);
    const QList<QString> expiries = SystemSingleton::getInstance()->getOptionDate(QStringLiteral("AAPL"));
    ASSERT_EQ(expiries.size(), 4);
    // The listed series: the same contracts the instrument files list and the quote server quotes.
    EXPECT_EQ(expiries.front().toStdString(), "2027/01/15");
    EXPECT_EQ(expiries.back().toStdString(), "2027/04/16");
    struct Row {
        const char* page;
        int series;
        int calls;
        int puts;
        int emptyPuts;     // puts missing, in their place a record without a code
        bool putsDescend;  // puts listed from the top strike down
    };
    const Row rows[] = {
        {"option chain: a plain series of more strikes than a page holds", 0, 500, 500, 0, false},
        {"option chain: the next series", 1, 100, 100, 0, false},
        {"option chain: put first, puts from the top", 2, 100, 100, 0, true},
        {"option chain: missing puts and calls alone at the top", 3, 90, 90, 22, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        calls.clear();
        puts.clear();
        StockService::getOptionData(QStringLiteral("AAPL"), expiries[r.series], calls, puts);
        ASSERT_EQ(calls.size(), r.calls);
        ASSERT_EQ(puts.size(), r.puts);
        int empty = 0;
        for (const OptionMarket& p : puts)
            empty += p.us_opt_symbol_info.code.isEmpty() ? 1 : 0;
        EXPECT_EQ(empty, r.emptyPuts);
        for (int i = 1; i < calls.size(); ++i)
            ASSERT_GT(calls[i].us_opt_symbol_info.strike, calls[i - 1].us_opt_symbol_info.strike) << i;
        EXPECT_EQ(puts.first().us_opt_symbol_info.strike > puts.last().us_opt_symbol_info.strike, r.putsDescend);
        EXPECT_EQ(calls.first().us_opt_symbol_info.sub_type.toStdString(), "Call");
        EXPECT_EQ(calls.first().us_opt_symbol_info.lot_size, 100);
        // The listed contracts, whose quotes the chain subscribes to.
        EXPECT_EQ(calls.first().us_opt_symbol_info.exchange.toStdString(), "NYSE");
        if (r.series == 0) {
            EXPECT_EQ(calls.first().us_opt_symbol_info.code.toStdString(), "AAPL270115C00060000");
        }
    }
}

TEST_F(WebMarket, BasicInformationNamesRelationsTicksAndLendingTerms)
{
    struct Row {
        const char* page;
        const char* code;
        const char* exchange;
        int relateType;
        const char* relateCode;
        int isOption;
        int tick;
        bool margin;
        const char* lombard;
        const char* locateFee;
        const char* minLocateFee;
        int timeStatus; // Hong Kong and the mainland trade at 10:00; New York is closed
    };
    const Row rows[] = {
        {"order book: an A+H pair with HK lending", "00001", "HKEX", 1, "600000", 0, 2, true, "50%", "0.05", "1.00", 2},
        {"order book: a stock without lending", "600000", "SESH", 0, "", 0, 2, false, "", "--", "--", 2},
        {"order ticket: US locate fee unquoted", "AAPL", "NASDAQ", 0, "", 0, 1, true, "70%", "--", "1.00", 5},
        {"order ticket: US locate fee free", "NVDA", "NASDAQ", 0, "", 0, 1, true, "30%", "0", "1.00", 5},
        {"assets and lending: 1 cent with a minimum of 5", "AMZN", "NASDAQ", 0, "", 0, 1, true, "70%", "0.01", "5", 5},
        {"entries: option tick class 1", "AMZN270115C00150000", "NYSE", 0, "AMZN", 1, 1, false, "", "--", "--", 5},
        {"entries: option tick class 2", "AAPL270115P00150000", "NYSE", 0, "AAPL", 1, 2, false, "", "--", "--", 5},
        {"entries: option tick class 3", "IBM270115C00150000", "NYSE", 0, "IBM", 1, 3, false, "", "--", "--", 5},
        {"news and warrants: an adjusted option names no underlying", "AAPL270115C00150005", "NYSE", 0, "", 1, 2, false,
         "", "--", "--", 5},
        {"option chain: an \"@\" option", "AAPL@C150", "NYSE", 4, "AAPL", 1, 2, false, "", "--", "--", 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        const ServiceStockInfo info = StockService::getStockBasicInfo(r.code, r.exchange);
        ASSERT_TRUE(info.valid);
        EXPECT_EQ(info.tickType, r.tick);
        EXPECT_EQ(info.isMargin, r.margin);
        EXPECT_EQ(info.lombardRate.toStdString(), r.lombard);
        EXPECT_EQ(info.locateFee.toStdString(), r.locateFee);
        EXPECT_EQ(info.minLocateFee.toStdString(), r.minLocateFee);
        StockRelateInfo relate;
        StockService::getStockStatus(r.code, r.exchange, &relate);
        EXPECT_EQ(relate.relateType, r.relateType);
        EXPECT_EQ(relate.relateCode.toStdString(), r.relateCode);
        EXPECT_EQ(relate.isOption, r.isOption);
        EXPECT_EQ(relate.timeStatus, r.timeStatus);
    }
    // Warrants and bull/bear contracts of the list name the stock they are written on.
    for (const auto& s : QV::Testing::WebServices::instruments()) {
        if (s.exchange != "HKEX" || s.code.size() != 5 || s.code < "10000" || s.code > "69999" ||
            (s.code > "29999" && s.code < "50000"))
            continue;
        StockRelateInfo relate;
        StockService::getStockStatus(QString::fromStdString(s.code), "HKEX", &relate);
        EXPECT_EQ(relate.relateType, s.code < "30000" ? 2 : 3) << s.code;
        EXPECT_FALSE(relate.relateCode.isEmpty()) << s.code;
    }
}

// The related line's price (the A share of an A+H pair, a warrant's underlying) is the price
// the quote server shows for that instrument, not one of the web's own.
TEST_F(WebMarket, RelatedLinesCarryTheQuoteServersPrice)
{
    struct Pair {
        const char* page;
        const char* code;
        const char* related; // "EXCHANGE:code"
    } const pairs[] = {
        {"order book: the A share of an A+H pair", "00001", "SESH:600000"},
        {"warrants: the underlying of a call warrant", "10001", "HKEX:00700"},
    };
    const auto figures = backend->quotes().figures();
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.page);
        const auto q = figures.find(p.related);
        ASSERT_NE(q, figures.end());
        StockRelateInfo relate;
        StockService::getStockStatus(QString::fromLatin1(p.code), "HKEX", &relate);
        EXPECT_EQ(relate.relateExchange, QV::Testing::Universe::exchangeNumber(std::string(p.related).substr(0, 4)));
        EXPECT_DOUBLE_EQ(relate.relateLastPrice, q->second.last);
        EXPECT_NEAR(relate.relateRiseFallValue, q->second.last - q->second.preClose, 0.0005);
    }
}

// Every A+H pair trades as twins do: the A price in Hong Kong dollars (at the rate the web
// gives) stays within a modest premium of the H price all day, on the quote server's tapes and
// in the web's relation, which carries the pair and the A share's quoted price.
TEST_F(WebMarket, APlusHTwinsKeepAModestPremiumAllDay)
{
    using QV::Testing::Universe;
    ASSERT_FALSE(Universe::twins().empty());
    for (const Universe::Twin& t : Universe::twins()) {
        SCOPED_TRACE(t.hCode);
        const std::string h = std::string("HKEX:") + t.hCode, a = std::string(t.aExchange) + ":" + t.aCode;
        double least = 1e9, most = -1e9;
        for (int day : {15, 16, 17}) {
            for (const auto& [hour, minute] : {std::pair{9, 31}, {10, 0}, {11, 15}, {11, 29}, {13, 5}, {14, 0}, {14, 58}, {15, 30}}) {
                SCOPED_TRACE(std::to_string(day) + " " + std::to_string(hour) + ":" + std::to_string(minute));
                at(webMarketHk(day, hour, minute));
                const auto quotes = backend->quotes().figures({h, a});
                ASSERT_EQ(quotes.size(), 2u);
                StockRelateInfo relate;
                StockService::getStockStatus(QString::fromLatin1(t.hCode), "HKEX", &relate);
                ASSERT_EQ(relate.relateType, 1);
                EXPECT_EQ(relate.relateCode.toStdString(), t.aCode);
                EXPECT_DOUBLE_EQ(relate.relateLastPrice, quotes.at(a).last);
                EXPECT_DOUBLE_EQ(relate.exchangeRate, Universe::kHkdCny);
                const double premium = quotes.at(a).last / relate.exchangeRate / quotes.at(h).last - 1.0;
                EXPECT_LE(std::fabs(premium), 0.30) << quotes.at(a).last << " CNY against " << quotes.at(h).last << " HKD";
                least = std::min(least, premium);
                most = std::max(most, premium);
                const double previous = quotes.at(a).preClose / Universe::kHkdCny / quotes.at(h).preClose - 1.0;
                EXPECT_LE(std::fabs(previous), 0.30);
            }
        }
        // Stable: the day's moves of the two listings stay close.
        EXPECT_LE(most - least, 0.12) << least << " .. " << most;
    }
}

TEST_F(WebMarket, SortedListsFollowTheNamedFigure)
{
    struct Row {
        const char* page;
        bool constituents;
        const char* field;
        const char* order;
        int start;
        int count;
        int firstRank;
        int direction; // +1 rising, -1 falling
    };
    const Row rows[] = {
        {"market overview: by price, rising", false, "CLOSEPX", "1", 0, 8, 1, 1},
        {"market overview: by price, falling", false, "CLOSEPX", "0", 0, 8, 1, -1},
        {"market overview: by previous close, a later window", false, "PRECLOSEPX", "1", 20, 8, 21, 1},
        {"order book: constituents by price, rising", true, "CLOSEPX", "1", 1, 8, 1, 1},
        {"order book: constituents by previous close, falling", true, "PRECLOSEPX", "0", 3, 8, 3, -1},
    };
    // The lists rank by the prices the quote server shows the terminal.
    const auto quotes = backend->quotes().figures();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        const QVector<QString> params{"HKEX", "HSI", r.field, r.order, QString::number(r.start), QString::number(r.count)};
        WebMarketSortAnswer answer;
        if (r.constituents)
            StockService::getMentStockSort(params, answer);
        else
            StockService::GetStockSort(params, answer);
        ASSERT_EQ(answer.header.response_code, 0);
        ASSERT_EQ(answer.data.size(), r.count);
        EXPECT_EQ(answer.data.first().order, r.firstRank);
        double previous = 0;
        for (int i = 0; i < answer.data.size(); ++i) {
            double value = 0;
            if (QString::fromLatin1(r.field) == QLatin1String("CLOSEPX"))
                value = quotes.at((answer.data[i].exchange + ":" + answer.data[i].code).toStdString()).last;
            else
                StockService::getStockPreClosePrice(answer.data[i].code, answer.data[i].exchange, value);
            if (i > 0) {
                EXPECT_GE((value - previous) * r.direction, 0.0) << answer.data[i].code.toStdString();
            }
            previous = value;
        }
    }

    // The constituents are the index's own members, whatever the window asks for; a name that
    // is no index or sector has none.
    struct Members {
        const char* page;
        const char* exchange;
        const char* index;
        int count;
    };
    const Members members[] = {
        {"order book: Hang Seng Index constituents", "HKEX", "HSI", 80},
        {"order book: Dow Jones constituents over two exchanges", "NYSE", ".DJI", 30},
        {"order book: a name that is no index", "HKEX", "NOINDEX", 0},
    };
    for (const Members& m : members) {
        SCOPED_TRACE(m.page);
        WebMarketSortAnswer answer;
        StockService::getMentStockSort({m.exchange, m.index, "CLOSEPX", "1", "1", "500"}, answer);
        ASSERT_EQ(answer.header.response_code, 0);
        EXPECT_EQ(answer.data.size(), m.count);
    }
}

// Every block of the tree is named as a menu names a block: a few words, no sentence (no
// comma or full stop), in both languages.
TEST(WebMarketBlocks, EveryBlockNameIsANameNotASentence)
{
    std::function<void(const QV::Testing::Universe::Block&)> walk = [&](const QV::Testing::Universe::Block& b) {
        for (const std::string& name : {b.name, b.englishName}) {
            const QString text = QString::fromStdString(name);
            EXPECT_LE(text.size(), 32) << name;
            for (const char* stop : {",", ".", "\xef\xbc\x8c", "\xe3\x80\x82"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(stop))) << name;
        }
        for (const auto& c : b.children) walk(c);
    };
    walk(QV::Testing::Universe::instance().blockTree(1));
}

// A block list names the block by its path (market, block and sub-block names run together): the
// sort covers that block's members only; a name that is no block keeps the exchange's listing.
TEST_F(WebMarket, BlockSortCoversTheNamedBlock)
{
    const QV::Testing::Universe::Block tree = QV::Testing::Universe::instance().blockTree(1);
    const QV::Testing::Universe::Block* market = nullptr;
    const QV::Testing::Universe::Block* group = nullptr;
    for (const auto& m : tree.children)
        if (m.englishName == "HK") market = &m;
    ASSERT_TRUE(market);
    for (const auto& g : market->children)
        if (g.englishName == "Hong Kong industries") group = &g;
    ASSERT_TRUE(group);
    ASSERT_GT(group->children.size(), 1u);
    const QV::Testing::Universe::Block& block = group->children[1];
    std::set<std::string> codes;
    for (std::size_t n : block.contracts) codes.insert(QV::Testing::Universe::instance().instruments()[n].code);
    ASSERT_FALSE(codes.empty());
    struct Case {
        const char* what;
        QString name;
        bool inBlock;
    } cases[] = {
        {"the Chinese path", QString::fromStdString(market->name + group->name + block.name), true},
        {"the English path", QString::fromStdString(market->englishName + group->englishName + block.englishName), true},
        {"a name that is no block", QStringLiteral("HSI"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebMarketSortAnswer answer;
        StockService::GetStockSort({"HKEX", c.name, "CLOSEPX", "0", "0", "500"}, answer);
        ASSERT_EQ(answer.header.response_code, 0);
        int inside = 0;
        for (const auto& item : answer.data) inside += codes.count(item.code.toStdString()) ? 1 : 0;
        if (c.inBlock) {
            EXPECT_EQ(answer.data.size(), int(codes.size()));
            EXPECT_EQ(inside, answer.data.size());
        } else {
            EXPECT_GT(answer.data.size(), int(codes.size()));
        }
    }
}

TEST_F(WebMarket, EventCalendarsCarryEmptyAndLongTextsOnTheClockDate)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> calendar;
    StockService::getTradeCalendar(QStringLiteral("00001"), QStringLiteral("HKEX"), calendar);
    ASSERT_EQ(calendar.header.response_code, 0);
    const auto& events = calendar.data.response_data;
    // A stock's own four: a dividend, a report, a meeting, a suspension; a warrant's last
    // trading day is not one of a stock's.
    ASSERT_EQ(events.size(), 4);
    int empty = 0, longTexts = 0;
    for (const RTradeCalendarData& e : events) {
        EXPECT_EQ(e.remote_event_date.toStdString(), "2026/12/16");
        EXPECT_NE(e.notce_type, QString::fromUtf8("最后交易日")) << e.contnt.toStdString();
        empty += e.contnt.isEmpty() ? 1 : 0;
        longTexts += e.contnt.size() >= 1000 ? 1 : 0;
    }
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(longTexts, 1);
    EXPECT_EQ(events.first().event_date_str.toStdString(), "2026/11/20");

    // A warrant's and a bull contract's calendars name their own last trading day.
    struct Last {
        const char* code;
        const char* text;
    };
    for (const Last w : {Last{"10001", "认股证最后交易日"}, Last{"50001", "牛熊证最后交易日"}}) {
        SCOPED_TRACE(w.code);
        ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> own;
        StockService::getTradeCalendar(QString::fromLatin1(w.code), QStringLiteral("HKEX"), own);
        ASSERT_FALSE(own.data.response_data.isEmpty());
        EXPECT_EQ(own.data.response_data.first().notce_type, QString::fromUtf8("最后交易日"));
        EXPECT_EQ(own.data.response_data.first().contnt, QString::fromUtf8(w.text));
    }

    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> none;
    StockService::getTradeCalendar(QStringLiteral("00003"), QStringLiteral("HKEX"), none);
    EXPECT_EQ(none.header.response_code, 0);
    EXPECT_TRUE(none.data.response_data.isEmpty());
}

// The bottom bar shows the index list's rate text as received: a rise carries its "+", as the
// change beside it and a pushed quote's text do.
TEST_F(WebMarket, IndexListRatesCarryTheSignOfTheirChange)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseBottomIndex> answer;
    StockService::getIndexList(QStringLiteral("ALL"), answer);
    ASSERT_EQ(answer.header.response_code, 0);
    const auto figures = backend->quotes().figures();
    int rises = 0, falls = 0;
    for (const ResponseBottomIndexItem& i : answer.data.item) {
        SCOPED_TRACE(i.stock_info.code.toStdString());
        const auto f = figures.find((i.stock_info.exchange + ":" + i.stock_info.code).toStdString());
        ASSERT_NE(f, figures.end());
        const double change = f->second.last - f->second.preClose;
        const QString rate = QString::number(change / f->second.preClose * 100.0, 'f', 2) + "%";
        EXPECT_EQ(i.rise_and_fall_rate.toStdString(), ((change > 0 ? "+" : "") + rate).toStdString());
        rises += change > 0;
        falls += change < 0;
    }
    // The frozen moment has both, so each form is read.
    EXPECT_GT(rises, 0);
    EXPECT_GT(falls, 0);
}

// The index list names each index as the instrument files do, so the bottom bar, the search
// and the index's own page write one name (Hong Kong's in traditional characters).
TEST_F(WebMarket, IndexListNamesTheIndicesAsTheInstrumentsDo)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseBottomIndex> answer;
    StockService::getIndexList(QStringLiteral("ALL"), answer);
    ASSERT_EQ(answer.header.response_code, 0);
    ASSERT_FALSE(answer.data.item.isEmpty());
    for (const ResponseBottomIndexItem& i : answer.data.item) {
        SCOPED_TRACE(i.stock_info.code.toStdString());
        const QV::Testing::WebServices::Instrument* instrument = nullptr;
        for (const auto& s : QV::Testing::WebServices::instruments())
            if (s.code == i.stock_info.code.toStdString() && s.exchange == i.stock_info.exchange.toStdString()) instrument = &s;
        ASSERT_NE(instrument, nullptr);
        EXPECT_EQ(i.stock_info.name.toStdString(), instrument->name);
    }
    const auto hsi = std::find_if(answer.data.item.begin(), answer.data.item.end(),
                                  [](const ResponseBottomIndexItem& i) { return i.stock_info.code == QLatin1String("HSI"); });
    ASSERT_NE(hsi, answer.data.item.end());
    EXPECT_EQ(hsi->stock_info.name, QString::fromUtf8("恒生指數"));
}

TEST_F(WebMarket, NewsChannelsHoldAThousandItemsOnBarDays)
{
    QString firstTitles;
    for (const char* channel : {"50", "51", "53"}) {
        SCOPED_TRACE(channel);
        ResponseListDataTemplate<ReceiveNewsData> news;
        StockHotService::GetNews(QStringLiteral("00001"), QStringLiteral("HKEX"), QString::fromLatin1(channel), news,
                                 1000, 0);
        ASSERT_EQ(news.size(), 1000);
        // News and warrants: the newest is today's 09:50 item, none after the clock.
        EXPECT_EQ(static_cast<std::int64_t>(news.first().news_time), webMarketHk(16, 9, 50));
        int hostile = 0;
        for (int i = 0; i < news.size(); ++i) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(news[i].news_time), Qt::UTC).addSecs(8 * 3600);
            ASSERT_LT(local.date().dayOfWeek(), 6) << i;
            if (i > 0) {
                ASSERT_LT(news[i].news_time, news[i - 1].news_time) << i;
            }
            const QString plain = QStringLiteral("https://news.example/%1/00001/%2.html").arg(QLatin1String(channel)).arg(i + 1);
            hostile += news[i].details_url == plain ? 0 : 1;
        }
        EXPECT_EQ(hostile, 20);
        EXPECT_FALSE(firstTitles.contains(news.first().title));
        firstTitles += news.first().title;
    }
}

TEST_F(WebMarket, MarketStatesAndServerTimeFollowTheClock)
{
    struct Row {
        const char* page;
        std::int64_t clock;
        int a, hk, us;
        const char* usInfo;
    };
    const Row rows[] = {
        {"watch list: morning trading, New York closed", webMarketHk(16, 10, 0), 2, 2, 5, "已收盘"},
        {"order book: lunch break", webMarketHk(16, 12, 30), 3, 3, 5, "已收盘"},
        {"entries: opening auction", webMarketHk(16, 9, 20), 1, 1, 5, "已收盘"},
        {"single-stock: before the open, US after hours", webMarketHk(16, 8, 0), 0, 0, 9, "盘后交易"},
        {"entries: US pre-market", webMarketHk(16, 22, 0), 5, 5, 8, "盘前交易"},
        {"trading page: US regular session", webMarketHk(16, 23, 0), 5, 5, 2, "交易中"},
        {"watch list: a Saturday", webMarketHk(19, 11, 0), 5, 5, 5, "已收盘"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        at(r.clock);
        QHash<int, QString> states;
        AccountService::getExchangeState(states);
        ASSERT_EQ(states.size(), 3);
        const QMap<int, int> map = SystemSingleton::getInstance()->getTradeStateMap();
        EXPECT_EQ(map.value(0), r.a);
        EXPECT_EQ(map.value(1), r.hk);
        EXPECT_EQ(map.value(2), r.us);
        EXPECT_EQ(states.value(2).toStdString(), r.usInfo);
        qint64 serverTime = 0;
        AccountService::GetServerDateTime(serverTime);
        EXPECT_EQ(serverTime, r.clock); // assets and lending: the server's time is the clock's
    }
    // A forced phase wins over the time.
    at(webMarketHk(16, 10, 0));
    clock->forcePhase(ServerClock::Market::US, ServerClock::Phase::AfterHours);
    QHash<int, QString> states;
    AccountService::getExchangeState(states);
    EXPECT_EQ(SystemSingleton::getInstance()->getUstradeState(), 9);
    EXPECT_EQ(states.value(2).toStdString(), "盘后交易");
    // The bottom bar in English: the state texts follow the language of the client's login.
    SystemSingleton& sys = *SystemSingleton::getInstance();
    auto useLanguage = [&](LTranslater::Language lg) {
        LTranslater::lg = lg;
        sys.Initialize();
        sys.loadConfig(QString::fromStdString(dir + "/config.ini"));
        sys.setSendNormalHeader(SendNormalHeader());
        sys.setUserInfo(ReceiveLoginData());
        ASSERT_EQ(UserService::GetTerminal(1), 0);
        ASSERT_EQ(UserService::Login("13800138000", "Demo1234", "+86", 1), 0);
    };
    useLanguage(LTranslater::English);
    AccountService::getExchangeState(states);
    useLanguage(LTranslater::Chinese);
    EXPECT_EQ(states.value(2).toStdString(), "After Hours");
    EXPECT_EQ(states.value(1).toStdString(), "Trading");
}

TEST_F(WebMarket, AHeldAnswerArrivesAfterALaterOne)
{
    struct Row {
        const char* page;
        const char* path;
        std::chrono::milliseconds hold; // 0: until released
        std::function<bool()> held;     // true when the held call got its answer
    };
    const Row rows[] = {
        {"K-line: a history page overtaken", "/TorvexStock/stock/getStockKLine", 0ms,
         [] { return bars("00001", "HKEX", "dk", "", "", 50).size() == 50; }},
        {"news and warrants: news held for a while", "/TorvexStock/hot/getHotSubject", 3000ms, [] {
             ResponseListDataTemplate<ReceiveNewsData> news;
             StockHotService::GetNews(QStringLiteral("00001"), QStringLiteral("HKEX"), QStringLiteral("50"), news, 10, 0);
             return news.size() == 10;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        backend->web().holdAnswers(r.path, r.hold);
        const std::size_t asked = backend->web().received(r.path).size();
        std::atomic<int> sequence{0};
        std::atomic<int> heldDone{0};
        std::atomic<bool> heldOk{false};
        std::thread heldCall([&] {
            heldOk = r.held();
            heldDone = ++sequence;
        });
        ASSERT_TRUE(webMarketWaitFor([&] { return backend->web().received(r.path).size() > asked; }));
        // A later request of another kind is answered while the first waits.
        EXPECT_TRUE(StockService::getStockBasicInfo("00005", "HKEX").valid);
        const int laterDone = ++sequence;
        if (r.hold == 0ms) {
            EXPECT_EQ(heldDone.load(), 0);
            backend->web().releaseAnswers(r.path);
        }
        heldCall.join();
        EXPECT_TRUE(heldOk.load());
        EXPECT_GT(heldDone.load(), laterDone);
        backend->web().releaseAnswers(r.path);
    }
}

TEST_F(WebMarket, AnErrorIdHitsOnlyItsRequestKind)
{
    struct Row {
        const char* page;
        const char* path;
        int block, constituents, calendar;
    };
    const Row rows[] = {
        {"market overview: the block list refused", "/TorvexStock/stock/getBlockOrderPC", 3006, 0, 0},
        {"order book: the calendar refused", "/TorvexStock/stock/getRwEventLst", 0, 0, 3006},
        {"order book: the constituents refused", "/TorvexStock/stock/getComponentOrderPC", 0, 3007, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        const int id = std::max({r.block, r.constituents, r.calendar});
        backend->web().setErrorId(r.path, id);
        const QVector<QString> params{"HKEX", "HSI", "CLOSEPX", "1", "1", "5"};
        WebMarketSortAnswer block, constituents;
        StockService::GetStockSort(params, block);
        StockService::getMentStockSort(params, constituents);
        ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> calendar;
        StockService::getTradeCalendar(QStringLiteral("00001"), QStringLiteral("HKEX"), calendar);
        EXPECT_EQ(block.header.response_code, r.block);
        EXPECT_EQ(constituents.header.response_code, r.constituents);
        EXPECT_EQ(calendar.header.response_code, r.calendar);
        backend->web().setErrorId(r.path, 0);
    }
}

TEST_F(WebMarket, BadInputGetsAnEmptyAnswerOrAnErrorCode)
{
    // Outcomes: kEmpty an answer without rows, kRefused the client's list untouched (an error
    // code), or the error code the envelope shows.
    constexpr int kEmpty = 0, kRefused = -1, kRows = -2;
    auto kline = [](const char* code, const char* ktype, const char* from, const char* to, int count) {
        SendKLineData k;
        k.code = QString::fromLatin1(code);
        k.exchange = QStringLiteral("HKEX");
        k.ktype = QString::fromLatin1(ktype);
        k.strdate = QString::fromLatin1(from);
        k.enddate = QString::fromLatin1(to);
        k.kcount = count;
        ResponseListDataTemplate<ReceiveKLineData> out;
        ReceiveKLineData sentinel;
        sentinel.date = QStringLiteral("sentinel");
        out.append(sentinel);
        StockService::getStockKLine(k, out);
        return out.size() == 1 && out.first().date == QLatin1String("sentinel") ? kRefused : out.isEmpty() ? kEmpty : kRows;
    };
    auto dealRows = [](int order, int count) {
        return deals("00001", "HKEX", order, count, 1).isEmpty() ? kEmpty : kRows;
    };
    auto sort = [](bool constituents, const char* field, const char* order, const char* start, const char* count) {
        WebMarketSortAnswer answer;
        const QVector<QString> params{"HKEX", "HSI", field, order, start, count};
        if (constituents)
            StockService::getMentStockSort(params, answer);
        else
            StockService::GetStockSort(params, answer);
        return answer.header.response_code != 0 ? answer.header.response_code : answer.data.isEmpty() ? kEmpty : kRows;
    };
    auto news = [](const char* code, const char* channel, int amount) {
        ResponseListDataTemplate<ReceiveNewsData> out;
        out.append(ReceiveNewsData());
        StockHotService::GetNews(QString::fromLatin1(code), QStringLiteral("HKEX"), QString::fromLatin1(channel), out,
                                 amount, 0);
        return out.size() == 1 && out.first().title.isEmpty() ? kRefused : out.isEmpty() ? kEmpty : kRows;
    };
    auto chain = [](const char* underlying, const char* expiry) {
        QList<OptionMarket> calls, puts;
        StockService::getOptionData(QString::fromLatin1(underlying), QString::fromLatin1(expiry), calls, puts);
        return calls.isEmpty() && puts.isEmpty() ? kEmpty : kRows;
    };
    struct Row {
        const char* page;
        std::function<int()> run;
        int expected;
    };
    const Row rows[] = {
        {"K-line: unknown code", [&] { return kline("ZZZZZ", "dk", "", "", 10); }, kRefused},
        {"K-line: reversed range", [&] { return kline("00001", "dk", "2026/12/11", "2026/12/01", 10); }, kEmpty},
        {"K-line: 100,000 bars", [&] { return kline("00001", "dk", "", "", 100000); }, kRefused},
        {"K-line: unknown period", [&] { return kline("00001", "7k", "", "", 10); }, kRefused},
        {"K-line: unreadable date", [&] { return kline("00001", "dk", "", "yesterday", 10); }, kRefused},
        {"deals: a page past the end", [&] { return dealRows(30000, 500); }, kEmpty},
        {"deals: page size 0", [&] { return dealRows(1, 0); }, kEmpty},
        {"deals: page size 100,000", [&] { return dealRows(1, 100000); }, kEmpty},
        {"market overview: unknown sort", [&] { return sort(false, "FOO", "1", "0", "10"); }, 3002},
        {"market overview: unknown order", [&] { return sort(false, "CLOSEPX", "up", "0", "10"); }, 3002},
        {"market overview: a window past the end", [&] { return sort(false, "CLOSEPX", "1", "100000", "10"); }, kEmpty},
        {"market overview: page size 0", [&] { return sort(false, "CLOSEPX", "1", "0", "0"); }, kEmpty},
        {"market overview: page size 100,000", [&] { return sort(false, "CLOSEPX", "1", "0", "100000"); }, 3002},
        {"order book: constituents by an unknown sort", [&] { return sort(true, "FOO", "0", "1", "10"); }, 3002},
        {"news: unknown channel", [&] { return news("00001", "99", 10); }, kRefused},
        {"news: 100,000 items", [&] { return news("00001", "50", 100000); }, kRefused},
        {"news: 0 items", [&] { return news("00001", "50", 0); }, kEmpty},
        {"news: unknown code", [&] { return news("ZZZZZ", "50", 10); }, kRefused},
        {"option chain: unknown underlying", [&] { return chain("ZZZZ", ""); }, kEmpty},
        {"option chain: unknown expiry", [&] { return chain("AAPL", "2030/01/01"); }, kEmpty},
        {"order book: calendar of an unknown code", [] {
             ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> c;
             StockService::getTradeCalendar(QStringLiteral("ZZZZZ"), QStringLiteral("HKEX"), c);
             return c.header.response_code;
         }, 3001},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.run(), r.expected) << r.page;
    // The link still answers.
    EXPECT_TRUE(StockService::getStockBasicInfo("00001", "HKEX").valid);
}

TEST_F(WebMarket, StoppingWithAHeldAnswerEndsTheWaitingCallPromptly)
{
    const char* path = "/TorvexStock/stock/getStockKLine";
    backend->web().holdAnswers(path);
    std::atomic<bool> returned{false};
    std::thread call([&] {
        bars("00001", "HKEX", "dk", "", "", 10);
        returned = true;
    });
    ASSERT_TRUE(webMarketWaitFor([&] { return !backend->web().received(path).empty(); }));
    const auto start = std::chrono::steady_clock::now();
    backend->web().stop();
    // The issue asks for a second; the bound is generous for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The caller sees the closed link at once, well before its own 15 s limit.
    EXPECT_TRUE(webMarketWaitFor([&] { return returned.load(); }, 10s));
    call.join();
}

TEST_F(WebMarket, TodaysHistoryDayBarAndDealsAreTheQuotesDay)
{
    // Single-stock page, pushes off: the time-share history from the open, today's day K bar
    // and the deal list are the day the header shows, not a day of their own.
    struct Row {
        const char* page;
        const char* code;
        const char* exchange;
        std::int64_t clock;
        int localHhmm; // the clock in the market's own time
    };
    const Row rows[] = {
        {"mainland time-share", "600000", "SESH", webMarketHk(16, 14, 0), 1400},
        {"Hong Kong time-share", "00700", "HKEX", webMarketHk(16, 14, 12), 1412},
        {"US time-share and day bar", "AAPL", "NASDAQ", webMarketHk(16, 23, 30), 1030},
        // Priced from their underlying's path, on the quote server as on the web.
        {"Hong Kong warrant", "10004", "HKEX", webMarketHk(16, 14, 12), 1412},
        {"US option", "AAPL270115C00100000", "NYSE", webMarketHk(16, 23, 30), 1030},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        at(r.clock);
        const std::string key = std::string(r.exchange) + ":" + r.code;
        const auto q = backend->quotes().figures({key}).at(key);
        // The time-share carries single-precision prices.
        const double near = 0.0005 + q.last * 1e-6;

        SendTimerData t;
        t.code = QString::fromLatin1(r.code);
        t.exchange = QString::fromLatin1(r.exchange);
        ResponseListDataTemplate<ReceiveTimerData> points;
        StockService::getTimer(t, points);
        ASSERT_GT(points.size(), 20) << "the day's history from the open";
        EXPECT_TRUE(points.first().curr_time.endsWith(QLatin1String(" 09:30"))) << points.first().curr_time.toStdString();
        EXPECT_NEAR(points.last().last_px, q.last, near) << "the history ends at the quote";
        std::set<double> volumes;
        double sum = 0, high = q.open, low = q.open;
        for (const auto& p : points) {
            high = std::max(high, static_cast<double>(p.last_px));
            low = std::min(low, static_cast<double>(p.last_px));
            volumes.insert(p.last_volume_trade);
            sum += p.last_volume_trade;
        }
        // The day's high and low are the history's, so the chart's axis holds them.
        EXPECT_NEAR(high, q.high, near);
        EXPECT_NEAR(low, q.low, near);
        EXPECT_GT(volumes.size(), 10u) << "every minute the same volume";
        EXPECT_DOUBLE_EQ(points.last().total_volume_trade, sum);
        EXPECT_DOUBLE_EQ(q.volume, sum) << "the minutes add up to the day's volume";
        // The quote's day average (turnover over volume, as its time-share point carries it) is
        // the history's at the same minute, so the average line runs on at the live minute.
        EXPECT_FLOAT_EQ(static_cast<float>(std::round(q.turnover / q.volume * 1000.0) / 1000.0),
                        points.last().avg_px_for_chart);
        EXPECT_NEAR(q.turnover, points.last().total_value_trade, 0.5);

        const auto day = bars(r.code, r.exchange, "dk", "", "", 1);
        ASSERT_EQ(day.size(), 1);
        EXPECT_EQ(day.last().date, QStringLiteral("2026/12/16")) << "today's bar";
        EXPECT_NEAR(day.last().open_px, q.open, near);
        EXPECT_NEAR(day.last().high_px, q.high, near);
        EXPECT_NEAR(day.last().low_px, q.low, near);
        EXPECT_NEAR(day.last().close_px, q.last, near);
        EXPECT_DOUBLE_EQ(day.last().total_volume_trade, q.volume);

        const bool hongKong = std::string(r.code) == "00700";
        for (const auto& list : {deals(r.code, r.exchange, 1, 500, 1), deals(r.code, r.exchange, 0, 500, 0)}) {
            ASSERT_FALSE(list.isEmpty());
            for (const auto& d : list) {
                EXPECT_GE(d.price, q.low - near) << d.order;
                EXPECT_LE(d.price, q.high + near) << d.order;
                EXPECT_LT(d.time / 100000, r.localHhmm) << d.order << " at " << d.time;
                if (hongKong) {
                    // 00700 trades in the 0.20 band of the spread table.
                    const auto mils = static_cast<long long>(std::llround(d.price * 1000));
                    EXPECT_EQ(mils % 200, 0) << d.price;
                }
            }
        }
    }
}

// A warrant past its last trading day does not trade, on the web as on the quote server: its
// time-share of today is empty, its day bar and deals are those of its last trading day, which
// closed at the price the quote server gives it; one that still trades shows today.
TEST_F(WebMarket, AnExpiredWarrantsHistoryEndsOnItsLastTradingDay)
{
    at(webMarketHk(29, 10, 0));
    struct Row {
        const char* code;
        bool expired;
    };
    for (const Row r : {Row{"10001", true}, Row{"10003", false}}) {
        SCOPED_TRACE(r.code);
        const QV::Testing::Universe::Instrument* w = QV::Testing::Universe::instance().find("HKEX", r.code);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->lastTradingDay < 20261229, r.expired) << w->lastTradingDay;
        const QDate lastDay(w->lastTradingDay / 10000, w->lastTradingDay / 100 % 100, w->lastTradingDay % 100);
        const QDate shown = r.expired ? lastDay : QDate(2026, 12, 29);
        const std::string key = std::string("HKEX:") + r.code;
        const auto q = backend->quotes().figures({key}).at(key);

        SendTimerData t;
        t.code = QString::fromLatin1(r.code);
        t.exchange = QStringLiteral("HKEX");
        ResponseListDataTemplate<ReceiveTimerData> points;
        StockService::getTimer(t, points);
        const QString date = shown.toString(QStringLiteral("yyyy/MM/dd"));
        if (r.expired) {
            EXPECT_TRUE(points.isEmpty()) << points.first().curr_time.toStdString();
        } else {
            ASSERT_FALSE(points.isEmpty());
            EXPECT_TRUE(points.first().curr_time.startsWith(date)) << points.first().curr_time.toStdString();
        }

        const auto day = bars(r.code, "HKEX", "dk", "", "", 2);
        ASSERT_FALSE(day.isEmpty());
        EXPECT_EQ(day.last().date, date);
        if (r.expired) EXPECT_NEAR(day.last().close_px, q.last, 0.0005);

        const auto newest = deals(r.code, "HKEX", 0, 50, 0);
        ASSERT_FALSE(newest.isEmpty());
        for (const auto& d : newest) EXPECT_EQ(d.date, shown.year() * 10000 + shown.month() * 100 + shown.day()) << d.order;
    }
}

// A warrant's and a bull contract's profile carry their terms (rates with their "%", the call
// price only where there is one); an expired warrant's day had no range, so no amplitude.
TEST_F(WebMarket, DerivativeProfilesCarryTheirTermsAndAnExpiredOneNoRange)
{
    at(webMarketHk(29, 10, 0));
    using QV::Testing::Universe;
    const Universe::Instrument* warrant = Universe::instance().find("HKEX", "10004");
    const Universe::Instrument* expired = Universe::instance().find("HKEX", "10001");
    const Universe::Instrument* bull = nullptr;
    for (const Universe::Instrument* d : Universe::instance().derivativesOf(warrant->underlying))
        if (!bull && d->kind == Universe::Kind::Bull && !Universe::expiredOn(*d, 20261229)) bull = d;
    ASSERT_NE(bull, nullptr);
    ASSERT_TRUE(Universe::expiredOn(*expired, 20261229));
    for (const Universe::Instrument* d : {warrant, bull}) {
        SCOPED_TRACE(d->code);
        StockProfile p;
        StockService::getStockProfile(&p, QString::fromStdString(d->code), QStringLiteral("HKEX"));
        EXPECT_DOUBLE_EQ(p.strike, d->strike);
        EXPECT_EQ(p.perc_of_still_out,
                  QString::number(100.0 * double(d->outstanding) / double(d->issueSize), 'f', 2) + QLatin1Char('%'));
        EXPECT_EQ(p.conversion_ratio, QString::number(d->ratio));
        EXPECT_TRUE(p.premium.endsWith(QLatin1Char('%'))) << p.premium.toStdString();
        EXPECT_GT(p.leverage_ratio.toDouble(), 0.0) << p.leverage_ratio.toStdString();
        EXPECT_GT(p.break_even_price.toDouble(), 0.0) << p.break_even_price.toStdString();
        EXPECT_EQ(p.maturity_date, QString::asprintf("%04d/%02d/%02d", d->maturity / 10000, d->maturity / 100 % 100,
                                                     d->maturity % 100));
        if (d == bull) {
            EXPECT_EQ(p.p_str_price, QString::number(d->callPrice, 'f', 3));
            EXPECT_EQ(p.effective_gearing, p.leverage_ratio);
        } else {
            EXPECT_EQ(p.p_str_price, QStringLiteral("-")) << "a warrant is never called";
            EXPECT_TRUE(p.implied_volatility.endsWith(QLatin1Char('%'))) << p.implied_volatility.toStdString();
        }
    }
    StockProfile old;
    StockService::getStockProfile(&old, QString::fromStdString(expired->code), QStringLiteral("HKEX"));
    EXPECT_EQ(old.swing_rate, QStringLiteral("-"));
    EXPECT_EQ(old.high_px + old.low_px + old.open_px, 0.0);
    EXPECT_DOUBLE_EQ(old.last_px, expired->preClose);
}

TEST_F(WebMarket, MinuteBarsTakeInEveryDealOfTheirMinute)
{
    // Two trades of the quote server's pushes off the path in the minute 10:00 to 10:01 (one
    // above it, one below): that minute's bar, and the five-minute bar holding it, reach them.
    using QV::Testing::DayWalk;
    const QV::Testing::QuoteServer::Instrument* listed = nullptr;
    for (const auto& i : backend->quotes().instruments())
        if (i.exchange == "HKEX" && i.code == "00700") listed = &i;
    ASSERT_NE(listed, nullptr);
    const int day = static_cast<int>((webMarketHk(16, 0, 0) + 8 * 3600000LL) / 86400000);
    const DayWalk walk(ServerClock::Market::HongKong, DayWalk::seedOf("HKEX", "00700"),
                       std::llround(listed->preClose * 1000.0), day, false);
    const std::int64_t perDay = DayWalk::dealsPerDay("HKEX", "00700");
    const std::int64_t above = walk.priceAt(30.3) + 1000, below = walk.priceAt(30.7) - 1000;
    at(webMarketHk(16, 10, 0) + 20000);
    backend->quotes().dayDeals()->add("HKEX:00700", walk, perDay, 10 * 3600000LL + 20000, above, 500, true);
    at(webMarketHk(16, 10, 0) + 40000);
    backend->quotes().dayDeals()->add("HKEX:00700", walk, perDay, 10 * 3600000LL + 40000, below, 500, false);
    at(webMarketHk(16, 10, 5));

    const auto ones = bars("00700", "HKEX", "1k", "", "", 10);
    ASSERT_GE(ones.size(), 5);
    std::map<QString, ReceiveKLineData> byTime;
    for (const auto& b : ones) byTime.emplace(b.time, b);
    ASSERT_EQ(byTime.count(QStringLiteral("10:01")), 1u);
    const ReceiveKLineData& pushed = byTime.at(QStringLiteral("10:01"));
    EXPECT_FLOAT_EQ(pushed.close_px, static_cast<float>(walk.priceAt(31) / 1000.0)) << "the bar is the path's";
    EXPECT_FLOAT_EQ(pushed.high_px, static_cast<float>(above / 1000.0));
    EXPECT_FLOAT_EQ(pushed.low_px, static_cast<float>(below / 1000.0));
    const ReceiveKLineData& next = byTime.at(QStringLiteral("10:02"));
    EXPECT_FLOAT_EQ(next.high_px, static_cast<float>(std::max(walk.priceAt(31), walk.priceAt(32)) / 1000.0))
        << "a minute without pushes keeps the path's range";

    const auto fives = bars("00700", "HKEX", "5k", "", "", 3);
    ASSERT_FALSE(fives.isEmpty());
    bool found = false;
    for (const auto& b : fives) {
        if (b.time != QStringLiteral("10:05")) continue;
        found = true;
        EXPECT_FLOAT_EQ(b.high_px, static_cast<float>(above / 1000.0));
        EXPECT_FLOAT_EQ(b.low_px, static_cast<float>(below / 1000.0));
    }
    EXPECT_TRUE(found);

    // Every deal of the list lies within the bar of its minute.
    const auto list = deals("00700", "HKEX", 0, 500, 0);
    ASSERT_FALSE(list.isEmpty());
    int checked = 0;
    for (const auto& d : list) {
        const int hhmm = static_cast<int>(d.time / 100000);
        const int closing = (hhmm / 100) * 60 + hhmm % 100 + 1;
        const QString label = QStringLiteral("%1:%2").arg(closing / 60, 2, 10, QChar('0')).arg(closing % 60, 2, 10, QChar('0'));
        const auto bar = byTime.find(label);
        if (bar == byTime.end()) continue;
        ++checked;
        EXPECT_GE(d.price, bar->second.low_px - 1e-4) << d.order << " at " << d.time;
        EXPECT_LE(d.price, bar->second.high_px + 1e-4) << d.order << " at " << d.time;
    }
    EXPECT_GT(checked, 2);
}

TEST_F(WebMarket, HistoryPricesLieOnTheTickGridOfTheirInstrument)
{
    // Past days' bars and today's (one of them widened by a pushed trade off the path) in the
    // steps the instrument trades by: 00700 in the 0.20 band of the spread table, the others
    // and the Hang Seng Index in cents.
    using QV::Testing::DayWalk;
    const QV::Testing::QuoteServer::Instrument* listed = nullptr;
    for (const auto& i : backend->quotes().instruments())
        if (i.exchange == "HKEX" && i.code == "00700") listed = &i;
    ASSERT_NE(listed, nullptr);
    const int day = static_cast<int>((webMarketHk(16, 0, 0) + 8 * 3600000LL) / 86400000);
    const DayWalk walk(ServerClock::Market::HongKong, DayWalk::seedOf("HKEX", "00700"),
                       std::llround(listed->preClose * 1000.0), day, false);
    at(webMarketHk(16, 10, 0) + 20000);
    backend->quotes().dayDeals()->add("HKEX:00700", walk, DayWalk::dealsPerDay("HKEX", "00700"),
                                      10 * 3600000LL + 20000, walk.priceAt(30.3) + 1000, 500, true);
    at(webMarketHk(16, 10, 30));

    // The records keep prices as floats: a price is on the grid when a step of the grid lies
    // within the float's own precision of it (an index's cents at 17,000 points included).
    const auto onGrid = [](ServerClock::Market grid, float px) {
        const double mils = static_cast<double>(px) * 1000.0;
        const double ulp = (static_cast<double>(std::nextafter(px, 2 * px)) - px) * 1000.0;
        const std::int64_t down = DayWalk::onGrid(grid, static_cast<std::int64_t>(std::floor(mils + ulp)));
        return mils - static_cast<double>(down) <= ulp;
    };
    struct Row {
        const char* code;
        const char* exchange;
        ServerClock::Market grid;
        const char* today; // the market's own date at 10:30 in Hong Kong
    };
    const Row rows[] = {
        {"00700", "HKEX", ServerClock::Market::HongKong, "2026/12/16"},
        {"600000", "SESH", ServerClock::Market::Mainland, "2026/12/16"},
        {"AAPL", "NASDAQ", ServerClock::Market::US, "2026/12/15"},
        {"HSI", "HKEX", ServerClock::Market::Mainland, "2026/12/16"},
    };
    for (const Row& r : rows) {
        for (const char* ktype : {"1k", "5k", "60k", "dk", "wk", "mk"}) {
            SCOPED_TRACE(std::string(r.code) + " " + ktype);
            const auto list = bars(r.code, r.exchange, ktype, "", "", 400);
            ASSERT_GT(list.size(), 20);
            ASSERT_EQ(list.last().date, QString::fromLatin1(r.today)) << "today's bars among them";
            int offGrid = 0;
            for (int i = 0; i < list.size(); ++i) {
                const ReceiveKLineData& b = list[i];
                for (const float px : {b.open_px, b.high_px, b.low_px, b.close_px}) {
                    if (!onGrid(r.grid, px) && offGrid++ < 3)
                        ADD_FAILURE() << px << " off the grid in the bar of " << webMarketBarTime(b).toStdString();
                }
                ASSERT_GE(b.high_px, std::max(b.open_px, b.close_px)) << webMarketBarTime(b).toStdString();
                ASSERT_LE(b.low_px, std::min(b.open_px, b.close_px)) << webMarketBarTime(b).toStdString();
            }
            EXPECT_EQ(offGrid, 0);
        }
    }

    // Before the open the time-share shows the last trading day, its prices on the grid too.
    at(webMarketHk(16, 9, 0));
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " time-share");
        SendTimerData t;
        t.code = QString::fromLatin1(r.code);
        t.exchange = QString::fromLatin1(r.exchange);
        ResponseListDataTemplate<ReceiveTimerData> points;
        StockService::getTimer(t, points);
        ASSERT_GT(points.size(), 200);
        ASSERT_TRUE(points.first().curr_time.startsWith(QLatin1String("2026/12/15"))) << points.first().curr_time.toStdString();
        int offGrid = 0;
        for (const auto& p : points) {
            if (!onGrid(r.grid, p.last_px) && offGrid++ < 3)
                ADD_FAILURE() << p.last_px << " off the grid at " << p.curr_time.toStdString();
        }
        EXPECT_EQ(offGrid, 0);
    }
}

// Between minute closes the header's range holds the minute under way, which no closed minute
// holds yet: today's day bar spans it too, so the header's high and low never lie outside the
// chart's day bar (the index's low of now was two hundredths under the bar's).
TEST_F(WebMarket, TodaysDayBarSpansTheHeadersRangeMidMinute)
{
    const struct {
        const char* code;
        const char* exchange;
        int hour, minute, second; // Hong Kong time
    } rows[] = {
        {"000001", "SESH", 10, 31, 23}, {"000001", "SESH", 11, 0, 59}, {"688112", "SESH", 9, 31, 59},
        {"00700", "HKEX", 10, 44, 59},  {"AAPL", "NASDAQ", 22, 31, 59}, {"AAPL", "NASDAQ", 23, 17, 59},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " at " + std::to_string(r.hour) + ":" + std::to_string(r.minute) + ":" +
                     std::to_string(r.second));
        at(webMarketHk(16, r.hour, r.minute) + r.second * 1000);
        const std::string key = std::string(r.exchange) + ":" + r.code;
        const auto q = backend->quotes().figures({key}).at(key);
        const double near = 0.0005 + q.last * 1e-6; // single-precision bars
        const auto day = bars(r.code, r.exchange, "dk", "", "", 1);
        ASSERT_EQ(day.size(), 1);
        EXPECT_EQ(day.last().date, QStringLiteral("2026/12/16"));
        EXPECT_NEAR(day.last().high_px, q.high, near);
        EXPECT_NEAR(day.last().low_px, q.low, near);
    }
}
