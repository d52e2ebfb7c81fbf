#include <SarvikBLL/datacenter/MarketWeb.h>
#include <SarvikBLL/datacenter/StockInformation.h>

#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <map>
#include <ctime>

using Market::QuoteDef::KLine;
using Market::QuoteDef::QuoteInstrumentInfo;

namespace {

class KLineStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "Asia/Shanghai", 1);
        ::tzset();
        QuoteInstrumentInfo rec;
        rec.setInt(QuoteInstrumentInfo::ExchangeAt, 7);
        rec.setText(QuoteInstrumentInfo::CodeAt, 32, "00700");
        rec.setDouble(QuoteInstrumentInfo::PreCloseAt, 10.0);
        m.setQuoteInstrumentInfo(rec);
        m.tradingDate = 20240528;
        m.tradeStartTime = 93000000;
        m.tradeEndTime = 160000000;
        MarketWeb web;
        web.kline = [this](const SendKLineData& q, ResponseListDataTemplate<ReceiveKLineData>& out) {
            requests.push_back(q);
            for (const auto& r : answer) out.append(r);
        };
        MarketWeb::install(web);
    }
    void TearDown() override { MarketWeb::reset(); }

    static ReceiveKLineData row(const QDateTime& t, double close, double volume = 100)
    {
        ReceiveKLineData r;
        r.dateTime = t;
        r.open_px = r.high_px = r.low_px = r.close_px = close;
        r.pre_close_px = 9.0;
        r.total_volume_trade = volume;
        r.total_value_trade = volume * close;
        return r;
    }
    static QDateTime at(int date, int hh, int mm)
    {
        return QDateTime(QDate(date / 10000, date / 100 % 100, date % 100), QTime(hh, mm));
    }
    static KLine bar(int date, int hh, int mm, double price, double volume = 10)
    {
        KLine k;
        k.date = date;
        k.time = hh * 10000000 + mm * 100000;
        k.open = k.close = price;
        k.high = price + 1;
        k.low = price - 1;
        k.volume = volume;
        k.amount = volume * price;
        return k;
    }
    KLineSendData request(int period, int adjust = 0, int count = -1)
    {
        KLineSendData q;
        q.code = "00700";
        q.exchange = 7;
        q.type = period;
        q.stockRight = adjust;
        q.count = count;
        q.startTime = at(20240528, 15, 0);
        return q;
    }
    // A series holding one old bar, so live bars extend it.
    void seed(int period, int adjust = 0)
    {
        answer = {row(at(20240501, 10, 0), 8.0)};
        QList<QDateTime> times;
        m.getKLineListTime(request(period, adjust), times);
        answer.clear();
    }
    std::vector<KlineInner> series(int period, int adjust = 0)
    {
        std::vector<KlineInner> out;
        m.getKLineTarget(request(period, adjust), out);
        return out;
    }
    void push(std::vector<KLine> bars) { m.updateTodyKLine1(static_cast<int>(bars.size()), bars.data()); }

    StockInformation m;
    std::vector<ReceiveKLineData> answer;
    std::vector<SendKLineData> requests;
};

} // namespace

TEST_F(KLineStoreTest, MinuteBarsAlignToTheClockHour)
{
    for (int p : {KLineMinute5, KLineMinute15, KLineMinute30, KLineMinute60}) seed(p);
    push({bar(20240528, 9, 44, 10), bar(20240528, 9, 45, 11)});
    push({bar(20240528, 10, 1, 12, 5), bar(20240528, 10, 2, 13, 7)});
    push({bar(20240528, 10, 4, 15)}); // 10:03 missing: the 5-minute bar ends its walk there

    const struct {
        int period;
        int hh, mm; // end of the newest bar
        float open, high, low, close;
        double volume;
    } cases[] = {
        {KLineMinute5, 10, 5, 12, 14, 11, 13, 12},  // 10:01 … 10:02 (10:03 missing)
        {KLineMinute15, 10, 15, 12, 14, 11, 13, 12},
        {KLineMinute30, 10, 30, 12, 14, 11, 13, 12},
        {KLineMinute60, 11, 0, 12, 14, 11, 13, 12},
    };
    for (const auto& c : cases) {
        const auto s = series(c.period);
        ASSERT_GE(s.size(), 2u) << c.period;
        const KlineInner& b = s.back();
        EXPECT_EQ(b.time, at(20240528, c.hh, c.mm)) << c.period;
        EXPECT_EQ(b.timeOfDay, c.hh * 10000000 + c.mm * 100000);
        EXPECT_EQ(b.open, c.open) << c.period;
        EXPECT_EQ(b.high, c.high) << c.period;
        EXPECT_EQ(b.low, c.low) << c.period;
        EXPECT_EQ(b.close, c.close) << c.period;
        EXPECT_EQ(b.volume, c.volume) << c.period;
    }
    // 09:45 (r = 0): the bar 09:41 … 09:45, whose first minutes are missing, runs from the first
    // minute it holds (09:44), never as an empty bar of zero prices.
    const auto five = series(KLineMinute5);
    const KlineInner& partial = five[five.size() - 2];
    EXPECT_EQ(partial.time, at(20240528, 9, 45));
    EXPECT_EQ(partial.open, 10);
    EXPECT_EQ(partial.close, 11);
    EXPECT_EQ(partial.low, 9);
    EXPECT_EQ(partial.high, 12);
    EXPECT_EQ(partial.volume, bar(20240528, 9, 44, 10).volume + bar(20240528, 9, 45, 11).volume);
    // A live bar for a series without history is not stored.
    EXPECT_TRUE(series(KLineMinute5, 1).size() <= 1u);
    EXPECT_EQ(series(KLineMinute1).size(), 5u);
    EXPECT_EQ(series(KLineMinute1).back().rateText, "15.38%"); // 15 against 13
}

TEST_F(KLineStoreTest, TheNewestBarIsFoundByDateAndTimeAcrossMidnight)
{
    m.tradeEndTime = 999999999;
    seed(KLineMinute5);
    push({bar(20240528, 23, 59, 10), bar(20240529, 0, 1, 11)});
    const auto s = series(KLineMinute5);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s.back().time, at(20240529, 0, 5));
    EXPECT_EQ(s.back().close, 11);
    EXPECT_EQ(m.currentTradingDate(), 20240529);
}

TEST_F(KLineStoreTest, DayBarStopsAtTheEndOfAHalfDayAndFeedsWeekAndMonth)
{
    m.tradeEndTime = 120000000; // half day
    // History: the week and month rows of the request date give the bases.
    answer = {row(at(20240520, 0, 0), 9.0, 1000), row(at(20240527, 0, 0), 9.5, 300)};
    QList<QDateTime> times;
    m.getKLineListTime(request(KLineWeek), times);
    answer = {row(at(20240401, 0, 0), 8.0, 5000), row(at(20240501, 0, 0), 9.0, 2000)};
    m.getKLineListTime(request(KLineMonth), times);
    seed(KLineDay);
    double wv, wa, mv, ma;
    m.weekBase(wv, wa);
    m.monthBase(mv, ma);
    EXPECT_EQ(wv, 300);
    EXPECT_EQ(mv, 2000);

    push({bar(20240528, 9, 31, 10, 10), bar(20240528, 11, 30, 12, 20), bar(20240528, 13, 5, 20, 99)});
    const auto day = series(KLineDay);
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day.back().time, at(20240528, 0, 0));
    EXPECT_EQ(day.back().volume, 30); // 13:05 is past the half day's end
    EXPECT_EQ(day.back().high, 13);
    EXPECT_EQ(day.back().timeOfDay, 113000000);

    // The week bar of today replaces the history bar of the same week, with the base added.
    const auto week = series(KLineWeek);
    ASSERT_EQ(week.size(), 2u);
    EXPECT_EQ(week.back().time, at(20240528, 0, 0));
    EXPECT_EQ(week.back().volume, 330);
    EXPECT_EQ(week.back().open, 9.5f); // the replaced bar's open
    const auto month = series(KLineMonth);
    ASSERT_EQ(month.size(), 2u);
    EXPECT_EQ(month.back().volume, 2030);
    EXPECT_EQ(month.back().rateText, "50.00%"); // 12 against April's 8
}

TEST_F(KLineStoreTest, FetchesKeepWhatAFailedAnswerWouldLose)
{
    answer = {row(at(20240401, 0, 0), 8.0), row(at(20240501, 0, 0), 9.0)};
    QList<QDateTime> times;
    m.getKLineListTime(request(KLineMonth), times);
    EXPECT_EQ(times.size(), 2);
    answer.clear();
    m.getKLineListTime(request(KLineMonth, 0, 50), times); // fewer than asked: fetches, gets nothing
    EXPECT_TRUE(times.isEmpty());
    EXPECT_EQ(series(KLineMonth).size(), 2u);

    // Enough cached bars: no request.
    const std::size_t before = requests.size();
    m.getKLineListTime(request(KLineMonth, 0, 2), times);
    EXPECT_EQ(requests.size(), before);
    EXPECT_EQ(times.size(), 2);
    QList<QDateTime> newest;
    m.getDyKLineTime(request(KLineMonth), 3, newest);
    ASSERT_EQ(newest.size(), 2);
    EXPECT_EQ(newest[0], at(20240501, 0, 0));
}

TEST_F(KLineStoreTest, AdjustFactorFromTheNewestBarWithAFallback)
{
    answer = {row(at(20240527, 0, 0), 20.0)};
    QList<QDateTime> times;
    m.getKLineListTime(request(KLineDay, 1), times);
    EXPECT_DOUBLE_EQ(m.adjustFactor(), 2.0); // close 20 over the record's 10 (the bar is not today's)
    answer = {row(at(20240528, 0, 0), 30.0)};
    m.getKLineListTime(request(KLineDay, 1), times);
    EXPECT_DOUBLE_EQ(m.adjustFactor(), 0.9); // today's bar: its previous close 9 over 10

    QuoteInstrumentInfo rec = m.getInstrumentInfo();
    rec.setDouble(QuoteInstrumentInfo::PreCloseAt, 0.0);
    m.setQuoteInstrumentInfo(rec);
    m.getKLineListTime(request(KLineDay, 1), times);
    EXPECT_DOUBLE_EQ(m.adjustFactor(), 1.0);

    rec.setDouble(StockInformation::kAdjustFactorAt, 2.0);
    m.setQuoteInstrumentInfo(rec);
    push({bar(20240528, 9, 31, 10)});
    EXPECT_EQ(series(KLineMinute1, 1).back().close, 20.0f);
    EXPECT_EQ(series(KLineMinute1, 0).back().close, 10.0f);
}

// The history's week and month bars of today hold today's minutes as they were when asked;
// the live bars are the period's earlier days plus today's bar, and follow today's minutes.
TEST_F(KLineStoreTest, TheCurrentWeekAndMonthBarsTakeTodaysFiguresAsTheDayBarDoes)
{
    auto dayRow = [](int date, double open, double high, double low, double close, double volume) {
        ReceiveKLineData r = row(at(date, 0, 0), close, volume);
        r.open_px = open;
        r.high_px = high;
        r.low_px = low;
        return r;
    };
    std::map<QString, std::vector<ReceiveKLineData>> byPeriod;
    // Monday 27 May 2,310,000; today (Tuesday) 3,900,000 by the time the history was asked.
    byPeriod["wk"] = {dayRow(20240524, 4.7, 4.9, 4.6, 4.8, 9000000), dayRow(20240528, 4.9, 5.3, 4.8, 5.01, 6210000)};
    byPeriod["mk"] = {dayRow(20240430, 4.0, 4.8, 3.9, 4.7, 50000000), dayRow(20240528, 4.7, 5.3, 4.6, 5.01, 7210000)};
    byPeriod["dk"] = {dayRow(20240430, 4.6, 4.8, 4.5, 4.7, 800000), dayRow(20240524, 4.7, 4.8, 4.6, 4.75, 1000000),
                      dayRow(20240527, 4.9, 5.2, 4.8, 5.1, 2310000)};
    MarketWeb web;
    web.kline = [&](const SendKLineData& q, ResponseListDataTemplate<ReceiveKLineData>& out) {
        requests.push_back(q);
        for (const auto& r : byPeriod[q.ktype]) out.append(r);
    };
    MarketWeb::install(web);

    // Today's minutes are held before the charts ask (a still market pushes nothing more).
    push({bar(20240528, 9, 31, 5.2, 1000000), bar(20240528, 9, 32, 5.0, 2000000)});
    QList<QDateTime> times;
    m.getKLineListTime(request(KLineWeek), times);
    m.getKLineListTime(request(KLineMonth), times);
    auto week = series(KLineWeek);
    auto month = series(KLineMonth);
    ASSERT_EQ(week.size(), 2u);
    ASSERT_EQ(month.size(), 2u);
    EXPECT_EQ(week.back().time, at(20240528, 0, 0));
    EXPECT_FLOAT_EQ(week.back().close, 5.0f);            // today's close, not the history's 5.01
    EXPECT_DOUBLE_EQ(week.back().volume, 2310000 + 3000000); // Monday + today, today once
    EXPECT_FLOAT_EQ(week.back().open, 4.9f);             // Monday's open
    EXPECT_FLOAT_EQ(week.back().high, 6.2f);             // today's 9:31 high
    EXPECT_FLOAT_EQ(week.back().low, 4.0f);
    EXPECT_FLOAT_EQ(month.back().close, 5.0f);
    EXPECT_DOUBLE_EQ(month.back().volume, 1000000 + 2310000 + 3000000); // 24 and 27 May + today
    EXPECT_FLOAT_EQ(month.back().open, 4.7f);
    double wv, wa;
    m.weekBase(wv, wa);
    EXPECT_EQ(wv, 2310000);

    // Today's minutes move on: the week and month bars move with them.
    push({bar(20240528, 9, 32, 5.1, 2500000), bar(20240528, 9, 33, 5.05, 100)});
    week = series(KLineWeek);
    month = series(KLineMonth);
    ASSERT_EQ(week.size(), 2u);
    EXPECT_FLOAT_EQ(week.back().close, 5.05f);
    EXPECT_DOUBLE_EQ(week.back().volume, 2310000 + 3500100);
    EXPECT_DOUBLE_EQ(month.back().volume, 1000000 + 2310000 + 3500100);
    EXPECT_EQ(week.back().rateText, "5.21%"); // 5.05 against the week before's 4.80
}

// Under a session round the clock the one-minute fill asks for the whole day, so that it
// reaches the day's first minute and today's day bar is built from the minutes.
TEST_F(KLineStoreTest, TheMinuteFillCoversASessionRoundTheClock)
{
    m.tradeStartTime = 100000;
    m.tradeEndTime = 235900000;
    Market::Quote::InstrumentKey key{};
    key.exchange = 7;
    std::strncpy(key.code, "00700", sizeof key.code - 1);
    int count = 0;
    m.getTodayKLine1(key, count);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kcount, 1439);
    m.tradeStartTime = 93000000;
    m.tradeEndTime = 160000000;
    m.getTodayKLine1(key, count);
    EXPECT_EQ(requests.back().kcount, 500);
}

// The header shows the quote snapshot; today's bars show it too, whichever of a snapshot and a
// minute bar (which carries the last price of its own, earlier, moment) came last.
TEST_F(KLineStoreTest, TodaysBarsTakeTheQuotesLastPriceAndDayRange)
{
    seed(KLineDay);
    answer = {row(at(20240520, 0, 0), 9.0, 1000), row(at(20240527, 0, 0), 9.5, 300)};
    QList<QDateTime> times;
    m.getKLineListTime(request(KLineWeek), times);
    answer.clear();
    push({bar(20240528, 9, 31, 10.0), bar(20240528, 9, 32, 10.2)});

    Market::QuoteDef::L1TickEx quote;
    quote.key.exchange = 7;
    std::strncpy(quote.key.code, "00700", sizeof quote.key.code - 1);
    quote.tradingDate = 20240528;
    quote.preClose = 10.0;
    const auto snapshot = [&](double open, double high, double low, double last) {
        quote.open = open;
        quote.high = high;
        quote.low = low;
        quote.last = last;
        m.updateSnapShotL1(&quote);
        return m.quoteIntoTodayBars();
    };
    struct Step {
        const char* what;
        std::function<bool()> run;
        bool changed;
        float open, high, low, close;
    };
    const Step steps[] = {
        {"a snapshot past the minute bar", [&] { return snapshot(9.9, 11.5, 8.9, 10.4); }, true, 9.9f, 11.5f, 8.9f, 10.4f},
        {"the same snapshot again", [&] { return snapshot(9.9, 11.5, 8.9, 10.4); }, false, 9.9f, 11.5f, 8.9f, 10.4f},
        // The minute bar of an earlier moment (10.1) does not take the bar back behind the header.
        // (The push itself put the quote back: nothing is left to change after it.)
        {"a minute bar older than the snapshot",
         [&] {
             push({bar(20240528, 9, 32, 10.1)});
             return m.quoteIntoTodayBars();
         },
         false, 9.9f, 11.5f, 8.9f, 10.4f},
        {"a snapshot of another day", [&] {
             quote.tradingDate = 20240527;
             const bool changed = snapshot(9.0, 12.0, 8.0, 9.0);
             quote.tradingDate = 20240528;
             return changed;
         }, false, 9.9f, 11.5f, 8.9f, 10.4f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.run(), s.changed);
        const auto day = series(KLineDay);
        ASSERT_EQ(day.size(), 2u);
        const KlineInner& b = day.back();
        EXPECT_EQ(b.time, at(20240528, 0, 0));
        EXPECT_FLOAT_EQ(b.open, s.open);
        EXPECT_FLOAT_EQ(b.high, s.high);
        EXPECT_FLOAT_EQ(b.low, s.low);
        EXPECT_FLOAT_EQ(b.close, s.close);
        EXPECT_EQ(b.rateText, QString::number((s.close / 8.0f - 1.0f) * 100.0f, 'f', 2) + "%");
    }
    // The week's bar holds Monday too: it closes at the quote, its range only widens.
    const auto week = series(KLineWeek);
    ASSERT_FALSE(week.empty());
    EXPECT_FLOAT_EQ(week.back().close, 10.4f);
    EXPECT_FLOAT_EQ(week.back().high, 11.5f);
    EXPECT_FLOAT_EQ(week.back().open, 9.5f);
}
