#include <SarvikBLL/datacenter/MarketWeb.h>
#include <SarvikBLL/datacenter/StockInformation.h>

#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveTimerData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>
#include <SarvikCommon/SendTimerData.h>
#include <SarvikCommon/SendTransactionData.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ctime>

using namespace Market::QuoteDef;

namespace {

class TimeShareStoreTest : public ::testing::Test {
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
        key.exchange = 7;
        key.setCode("00700", 5);
        MarketWeb web;
        web.timer = [this](const SendTimerData&, ResponseListDataTemplate<ReceiveTimerData>& out) {
            ++timerRequests;
            for (const auto& r : timerAnswer) out.append(r);
        };
        web.kline = [this](const SendKLineData& q, ResponseListDataTemplate<ReceiveKLineData>& out) {
            klineRequests.push_back(q);
            for (const auto& r : klineAnswer) out.append(r);
        };
        web.deals = [this](const SendTransactionData& q, QVector<Transaction>& out) {
            dealRequests.push_back(q);
            out = dealAnswer;
        };
        MarketWeb::install(web);
    }
    void TearDown() override { MarketWeb::reset(); }

    static ReceiveTimerData point(const char* stamp, double last, double volume)
    {
        ReceiveTimerData r;
        r.data_time_stamp = stamp;
        r.last_px = last;
        r.avg_px_for_chart = last - 0.5;
        r.total_volume_trade = volume;
        r.total_value_trade = volume * last;
        return r;
    }
    static ReceiveKLineData minute(int date, int hh, int mm, double close, double volume)
    {
        ReceiveKLineData r;
        r.dateTime = QDateTime(QDate(date / 10000, date / 100 % 100, date % 100), QTime(hh, mm));
        r.close_px = close;
        r.pre_close_px = 9.5;
        r.total_volume_trade = volume;
        r.total_value_trade = volume * close;
        return r;
    }
    void pushPoints(std::vector<TimeLine> points)
    {
        auto push = makeCounted<RespPCTimer, TimeLine>(points.size());
        push->count = static_cast<int>(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) push->points()[i] = points[i];
        m.upDateTimerLine(push.get());
    }
    static TimeLine tl(int hhmm, double price, std::int64_t volume)
    {
        TimeLine t;
        t.date = 20240528;
        t.time = hhmm * 100000;
        t.price = t.highPrice = t.lowPrice = price;
        t.avgPrice = t.highAvgPrice = t.lowAvgPrice = price;
        t.volume = volume;
        return t;
    }
    void pushDeals(std::vector<std::pair<int, int>> orderAndTime)
    {
        auto push = makeCounted<RespTransaction, Transaction>(orderAndTime.size());
        push->count = static_cast<int>(orderAndTime.size());
        for (std::size_t i = 0; i < orderAndTime.size(); ++i) {
            push->rows()[i].order = orderAndTime[i].first;
            push->rows()[i].time = orderAndTime[i].second;
        }
        m.tcpPushTransaction(push.get());
    }
    std::vector<TimeLine> today()
    {
        std::vector<TimeLine> out;
        double pre = 0;
        m.getTodyTimerLine(out, pre);
        return out;
    }

    StockInformation m;
    Market::Quote::InstrumentKey key;
    std::vector<ReceiveTimerData> timerAnswer;
    std::vector<ReceiveKLineData> klineAnswer;
    QVector<Transaction> dealAnswer;
    int timerRequests = 0;
    std::vector<SendKLineData> klineRequests;
    std::vector<SendTransactionData> dealRequests;
};

} // namespace

TEST_F(TimeShareStoreTest, PushesKeepTheDaysExtremesAndLoadsReplaceTheDay)
{
    pushPoints({tl(931, 10.0, 100)});
    EXPECT_EQ(today()[0].highPrice, 10.0); // into an empty store as pushed
    pushPoints({tl(932, 9.0, 150), tl(931, 11.0, 120)});
    auto t = today();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].highPrice, 11.0);
    EXPECT_EQ(t[0].lowPrice, 10.0);  // the held 09:31 point's low
    EXPECT_EQ(t[1].highPrice, 10.0); // 09:32 took the newest held point's high
    EXPECT_EQ(t[1].lowPrice, 9.0);
    EXPECT_EQ(t[1].volume, 30);      // minute volumes: differences of the day's totals
    EXPECT_EQ(t[0].volume, 120);     // the first keeps its total

    // An empty or failed answer changes nothing; an answer replaces the day.
    TimerKLineSendData one;
    one.code = "00700";
    one.exchange = 7;
    one.dayCount = 1;
    m.getTimerFromServer(one, 331, QDateTime());
    EXPECT_EQ(today().size(), 2u);
    timerAnswer = {point("20240528093000", 10.0, 50), point("", 99, 1), point("20240528093100", 12.0, 80),
                   point("20240528093300", 8.0, 90)};
    m.getTimerFromServer(one, 331, QDateTime());
    t = today();
    ASSERT_EQ(t.size(), 3u); // the untimed row is skipped, the pushed 09:32 is gone
    EXPECT_EQ(t[2].time, 93300000);
    EXPECT_EQ(t[2].highPrice, 12.0);
    EXPECT_EQ(t[2].lowPrice, 8.0);
    EXPECT_EQ(t[2].volume, 10);
    EXPECT_EQ(timerRequests, 2);
}

TEST_F(TimeShareStoreTest, SeveralDaysAskOnlyForWhatIsMissing)
{
    TimerKLineSendData three;
    three.code = "00700";
    three.exchange = 7;
    three.dayCount = 3;
    const QDateTime first(QDate(2024, 5, 28), QTime(9, 30));
    klineAnswer = {minute(20240527, 9, 31, 10.0, 100), minute(20240527, 9, 32, 11.0, 300),
                   minute(20240524, 15, 0, 9.0, 0)};
    m.getTimerFromServer(three, 2, first);
    ASSERT_EQ(klineRequests.size(), 1u);
    EXPECT_EQ(klineRequests[0].kcount, 4);
    EXPECT_EQ(klineRequests[0].enddate, "2024/05/28 09:29");
    klineAnswer = {minute(20240524, 14, 59, 9.0, 0)};
    m.getTimerFromServer(three, 2, first);
    ASSERT_EQ(klineRequests.size(), 2u);
    EXPECT_EQ(klineRequests[1].kcount, 1);
    EXPECT_EQ(klineRequests[1].enddate, "2024/05/24 15:00"); // ends at the oldest held minute
    klineAnswer.clear();
    m.getTimerFromServer(three, 2, first); // held 4 ≥ 2 × 2: nothing asked
    EXPECT_EQ(klineRequests.size(), 2u);

    pushPoints({tl(931, 10.0, 100), tl(932, 10.5, 130)});
    std::vector<TimeLine> out;
    double pre = 0;
    bool avg = false;
    m.getTimerLine(three, out, 2, pre, avg, 0, 0);
    ASSERT_EQ(out.size(), 6u); // four of the previous days (newest first), then today's two
    EXPECT_EQ(out[0].time, 93200000);
    EXPECT_EQ(out[0].date, 20240527);
    EXPECT_DOUBLE_EQ(out[0].avgPrice, (1000.0 + 3300.0) / 400.0);
    EXPECT_DOUBLE_EQ(out[2].avgPrice, 9.0); // no volume yet that day: the close
    EXPECT_EQ(out[4].date, 20240528);
    EXPECT_EQ(out[5].volume, 30);
    EXPECT_EQ(pre, 10.0);
    EXPECT_TRUE(avg);
}

TEST_F(TimeShareStoreTest, APastDayIsFetchedOnce)
{
    TimerKLineSendData req;
    req.code = "00700";
    req.exchange = 7;
    const QDate day(2024, 5, 20);
    std::vector<TimeLine> out;
    double pre = -1;
    bool flag = true;
    m.getHistoryTimerLine(day, out, pre, flag);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(pre, -1);
    klineAnswer = {minute(20240520, 9, 31, 10.0, 100)};
    m.subHistoryTimerLine(req, day, 331);
    m.subHistoryTimerLine(req, day, 331);
    ASSERT_EQ(klineRequests.size(), 1u);
    EXPECT_EQ(klineRequests[0].strdate, "2024/05/20 00:01");
    m.getHistoryTimerLine(day, out, pre, flag);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(pre, 9.5);
    EXPECT_EQ(out[0].lowPrice, 10000000.0);
}

TEST_F(TimeShareStoreTest, DealsNumberTheirSecondAndReadsAskTheWebForGaps)
{
    pushDeals({{101, 93000000}, {102, 93000000}, {103, 93000000}});
    pushDeals({{104, 93000000}});
    pushDeals({{105, 93001000}});
    QList<Transaction> out;
    m.getTransaction(key, 101, 5, out);
    ASSERT_EQ(out.size(), 5);
    EXPECT_EQ(out[0].indexInSecond, 1);
    EXPECT_EQ(out[2].indexInSecond, 3);
    EXPECT_EQ(out[3].indexInSecond, 4);
    EXPECT_EQ(out[4].indexInSecond, 1);
    EXPECT_TRUE(dealRequests.empty());

    // Range 100 … 109 with 100 and 106 … 109 missing.
    m.getTransaction(key, 100, 10, out);
    ASSERT_EQ(dealRequests.size(), 1u);
    EXPECT_EQ(dealRequests[0].order, 100);
    EXPECT_EQ(dealRequests[0].query_num, 10);
    EXPECT_EQ(dealRequests[0].transaction_pagetype, 1);
    ASSERT_EQ(out.size(), 10); // nothing came: placeholders stay
    EXPECT_EQ(out[0].order, -1);
    dealAnswer = {Transaction{}};
    dealAnswer[0].order = 106;
    m.getTransaction(key, 100, 10, out);
    EXPECT_EQ(out.size(), 6); // re-read without placeholders

    // Nothing for a count of 0 or a start below -1; the latest of a consecutive store asks nothing.
    out.clear();
    const std::size_t asked = dealRequests.size();
    m.getTransaction(key, -2, 5, out);
    m.getTransaction(key, 0, 0, out);
    EXPECT_TRUE(out.isEmpty());
    m.getTransaction(key, -1, 3, out);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[2].order, 106);
    EXPECT_EQ(dealRequests.size(), asked);
}

namespace {

bool samePoints(const std::vector<TimeLine>& a, const std::vector<TimeLine>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].date != b[i].date || a[i].time != b[i].time || a[i].price != b[i].price || a[i].volume != b[i].volume ||
            a[i].amount != b[i].amount || a[i].highPrice != b[i].highPrice || a[i].lowPrice != b[i].lowPrice)
            return false;
    return true;
}

} // namespace

// A caller that keeps its points and takes only the changes since its revision holds, after
// every kind of change, what a full read gives; a push of the last minute sends that minute.
TEST_F(TimeShareStoreTest, ChangesSinceARevisionAddUpToTheFullSeries)
{
    TimerKLineSendData three;
    three.code = "00700";
    three.exchange = 7;
    three.dayCount = 3;
    const QDateTime first(QDate(2024, 5, 28), QTime(9, 30));
    struct Step {
        const char* what;
        std::function<void()> change;
        std::size_t sent; // points in the answer; SIZE_MAX: every point
    };
    const Step steps[] = {
        {"first read", [] {}, SIZE_MAX},
        {"nothing changed", [] {}, 0},
        {"minutes pushed", [&] { pushPoints({tl(931, 10.0, 100), tl(932, 10.5, 130), tl(933, 10.4, 150)}); }, 3},
        {"the last minute moves", [&] { pushPoints({tl(933, 10.6, 170)}); }, 1},
        {"a minute is added", [&] { pushPoints({tl(934, 10.2, 200)}); }, 1},
        {"an earlier minute is corrected", [&] { pushPoints({tl(932, 10.55, 140)}); }, 3},
        {"earlier days arrive",
         [&] {
             klineAnswer = {minute(20240527, 9, 31, 10.0, 100), minute(20240527, 9, 32, 11.0, 300)};
             m.getTimerFromServer(three, 2, first);
         },
         SIZE_MAX},
        {"two changes between reads", [&] { pushPoints({tl(934, 10.3, 210)}); pushPoints({tl(935, 10.1, 260)}); }, 2},
    };
    std::uint64_t revision = 0;
    std::vector<TimeLine> held;
    for (const Step& step : steps) {
        step.change();
        std::size_t from = 0, total = 0;
        std::vector<TimeLine> sent;
        double pre = 0;
        bool avg = false;
        m.getTimerLineChanges(three, 2, revision, from, total, sent, pre, avg);
        ASSERT_LE(from, held.size()) << step.what;
        ASSERT_EQ(from + sent.size(), total) << step.what;
        EXPECT_NE(revision, 0u) << step.what;
        if (step.sent == SIZE_MAX)
            EXPECT_EQ(from, 0u) << step.what;
        else
            EXPECT_EQ(sent.size(), step.sent) << step.what;
        held.resize(from);
        held.insert(held.end(), sent.begin(), sent.end());
        std::vector<TimeLine> full;
        double fullPre = 0;
        bool fullAvg = false;
        m.getTimerLine(three, full, 2, fullPre, fullAvg, 0, 0);
        EXPECT_TRUE(samePoints(held, full)) << step.what;
        EXPECT_EQ(pre, fullPre);
        EXPECT_EQ(avg, fullAvg);
    }

    // A revision of nothing, or one too old for the log, gets every point.
    for (std::uint64_t stale : {std::uint64_t(0), std::uint64_t(1)}) {
        for (int i = 0; i < 70; ++i) pushPoints({tl(935, 10.1 + i * 0.01, 300 + i)});
        std::uint64_t r = stale;
        std::size_t from = 9, total = 0;
        std::vector<TimeLine> sent;
        double pre = 0;
        bool avg = false;
        m.getTimerLineChanges(three, 2, r, from, total, sent, pre, avg);
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(sent.size(), total);
    }
}

// A push carries only the newest deal, so every push leaves a gap in the latest deals: at a
// hundred pushes a second the latest read asks the web once per interval, not once a push,
// and gives the deals held in between; a range read still asks at once.
TEST_F(TimeShareStoreTest, LatestDealsAskTheWebAtMostOncePerInterval)
{
    std::int64_t now = 5000;
    m.setDealCompletionPace([&now] { return now; }, 1000);
    QList<Transaction> out;
    for (int i = 0; i < 10; ++i) {
        pushDeals({{100 + 3 * i, 93000000 + i * 1000}});
        m.getTransaction(key, -1, 5, out);
        now += 50;
    }
    ASSERT_EQ(dealRequests.size(), 1u);
    EXPECT_EQ(dealRequests[0].order, 100);
    ASSERT_EQ(out.size(), 5);
    EXPECT_EQ(out.first().order, 115);
    EXPECT_EQ(out.last().order, 127);

    now += 1000;
    pushDeals({{130, 93010000}});
    m.getTransaction(key, -1, 5, out);
    ASSERT_EQ(dealRequests.size(), 2u);
    EXPECT_EQ(dealRequests[1].order, 130);
    EXPECT_EQ(dealRequests[1].transaction_pagetype, 0);

    m.getTransaction(key, 100, 4, out);
    ASSERT_EQ(dealRequests.size(), 3u);
    EXPECT_EQ(dealRequests[2].transaction_pagetype, 1);
}

// A day of pushes and completions keeps the newest deals only; a read of older ones asks the web.
TEST_F(TimeShareStoreTest, TheDealStoreKeepsTheNewestDealsOnly)
{
    const int total = StockInformation::kDealsKept + 100;
    for (int first = 1; first <= total; first += 1000) {
        std::vector<std::pair<int, int>> rows;
        for (int order = first; order < first + 1000 && order <= total; ++order) rows.emplace_back(order, 93000000);
        pushDeals(rows);
    }
    EXPECT_EQ(m.getTransactionTotal(), StockInformation::kDealsKept);
    QList<Transaction> out;
    m.getTransaction(key, -1, 5, out);
    ASSERT_EQ(out.size(), 5);
    EXPECT_EQ(out.first().order, total - 4);
    EXPECT_TRUE(dealRequests.empty());
    m.getTransaction(key, 1, 5, out);
    ASSERT_EQ(dealRequests.size(), 1u);
    EXPECT_EQ(dealRequests[0].order, 1);
    EXPECT_EQ(dealRequests[0].query_num, 5);
}
