#include "FakeQuoteCentre.h"

#include <SarvikBLL/StockKLineChannel.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

namespace {

KLineSendData dayRequest(const QString& code, int exchange, int count = 800)
{
    KLineSendData r;
    r.code = code;
    r.exchange = exchange;
    r.type = KLineDay;
    r.webType = QStringLiteral("dk");
    r.count = count;
    r.latest = true;
    return r;
}

// Collects the answers of the pool threads.
struct Answers {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<KLineSendData, QList<QDateTime>>> got;

    void connect(StockKLineChannel& channel)
    {
        QObject::connect(
            &channel, &StockKLineChannel::sendStockChangedComplate, &channel,
            [this](KLineSendData r, QList<QDateTime> t) {
                std::lock_guard<std::mutex> lock(mutex);
                got.emplace_back(r, t);
                cv.notify_all();
            },
            Qt::DirectConnection);
    }
    bool waitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(30), [&] { return got.size() >= n; });
    }
};

TEST(StockKLineChannel, SubscriptionsStayBalanced)
{
    struct Case {
        const char* what;
        std::function<void(StockKLineChannel&, Answers&)> run;
    };
    const Case cases[] = {
        {"load then destroy at once", [](StockKLineChannel& c, Answers&) { c.getStockChanged(dayRequest("600000", 5)); }},
        {"two quick changes", [](StockKLineChannel& c, Answers&) {
             c.getStockChanged(dayRequest("600000", 5));
             c.getStockChanged(dayRequest("00700", 7));
         }},
        {"same stock twice", [](StockKLineChannel& c, Answers& a) {
             c.getStockChanged(dayRequest("600000", 5));
             ASSERT_TRUE(a.waitFor(1));
             c.getStockChanged(dayRequest("600000", 5));
             ASSERT_TRUE(a.waitFor(2));
             EXPECT_EQ(c.heldSubscriptions(), 1);
         }},
        {"unsubscribe then destroy", [](StockKLineChannel& c, Answers& a) {
             c.getStockChanged(dayRequest("600000", 5));
             ASSERT_TRUE(a.waitFor(1));
             c.unSubKLineData();
             c.unSubKLineData();
         }},
        {"unknown stock", [](StockKLineChannel& c, Answers& a) {
             c.getStockChanged(dayRequest("NOPE", 5));
             ASSERT_TRUE(a.waitFor(1));
             EXPECT_EQ(c.heldSubscriptions(), 0);
         }},
        {"change then unsubscribe while loading", [](StockKLineChannel& c, Answers&) {
             for (int i = 0; i < 8; ++i) c.getStockChanged(dayRequest(i % 2 ? "600000" : "00700", i % 2 ? 5 : 7));
             c.unSubKLineData();
         }},
    };
    for (const Case& c : cases) {
        FakeQuoteCentre centre;
        centre.addInstrument("600000", 5);
        centre.addInstrument("00700", 7);
        {
            Answers answers;  // outlives the channel, whose pool may still answer
            StockKLineChannel channel(nullptr, &centre);
            answers.connect(channel);
            c.run(channel, answers);
        }
        std::string why;
        EXPECT_TRUE(centre.balanced(&why)) << c.what << ": " << why;
    }
}

TEST(StockKLineChannel, InitialLoadIsCappedAndCarriesTheMarketTime)
{
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5);
    centre.klineTimes = {QDateTime(QDate(2024, 5, 27), QTime()), QDateTime(QDate(2024, 5, 28), QTime())};
    Answers answers;
    StockKLineChannel channel(nullptr, &centre);
    answers.connect(channel);
    KLineSendData request = dayRequest("600000", 5, 800);
    request.startTime = QDateTime(QDate(2020, 1, 1), QTime(9, 30));
    channel.getStockChanged(request);
    ASSERT_TRUE(answers.waitFor(1));
    std::lock_guard<std::mutex> lock(answers.mutex);
    EXPECT_EQ(answers.got[0].first.count, 500);
    EXPECT_EQ(answers.got[0].first.startTime, centre.marketNow);
    EXPECT_EQ(answers.got[0].second, centre.klineTimes);
    EXPECT_EQ(centre.count(Utility::convertKey("600000", 5), SubKLine), 1);
}

TEST(StockKLineChannel, PushesOfAnyInstrumentArePassedOn)
{
    FakeQuoteCentre centre;
    StockKLineChannel channel(nullptr, &centre);
    std::vector<std::pair<QString, int>> seen;
    QObject::connect(&channel, &StockKLineChannel::sendDataCenterDy, &channel,
                     [&](KLineSendData r, int n) { seen.emplace_back(r.code, n); }, Qt::DirectConnection);
    FakeQuoteCentre::onProducerThread([&] { centre.sigKLineChanged(Utility::convertKey("AAPL", 9), 3); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "AAPL");
    EXPECT_EQ(seen[0].second, 3);
}

// Pushes and snapshots change a chart's bars far faster than it redraws: a change handed over
// and not yet taken by the page swallows the later ones of its instrument (their count kept),
// so the page's queue holds one per instrument and never falls behind the header.
TEST(StockKLineChannel, AChangeNotYetTakenHoldsBackTheNextOfItsInstrument)
{
    FakeQuoteCentre centre;
    StockKLineChannel channel(nullptr, &centre);
    std::vector<std::pair<QString, int>> seen;
    QObject::connect(&channel, &StockKLineChannel::sendDataCenterDy, &channel,
                     [&](KLineSendData r, int n) { seen.emplace_back(r.code, n); }, Qt::DirectConnection);
    const auto change = [&](const char* code, int exchange, int n) {
        FakeQuoteCentre::onProducerThread([&] { centre.sigKLineChanged(Utility::convertKey(code, exchange), n); });
    };
    KLineSendData aapl;
    aapl.code = "AAPL";
    aapl.exchange = 9;
    for (int n : {1, 3, 1}) change("AAPL", 9, n);
    change("600000", 5, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(QString("AAPL"), 1));
    EXPECT_EQ(seen[1], std::make_pair(QString("600000"), 1));
    EXPECT_EQ(channel.takeDataCenterDy(aapl, 1), 3) << "the greatest count raised meanwhile";
    EXPECT_EQ(channel.takeDataCenterDy(aapl, 2), 2) << "taken: nothing pending";
    change("AAPL", 9, 1);
    ASSERT_EQ(seen.size(), 3u) << "taken: the next change is handed over again";
}

TEST(StockKLineChannel, TooltipsByExchangeAndRateSign)
{
    Utility::setRedisUp(true);
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10, 2);
    centre.addInstrument("00700", 7, 10, 3);
    auto bar = [](int day, float close, const char* rate) {
        KlineInner b;
        b.time = QDateTime(QDate(2024, 5, day), QTime());
        b.preClose = 10;
        b.open = 10;
        b.high = 11;
        b.low = 9;
        b.close = close;
        b.volume = 15000;
        b.amount = 1e6;
        b.rateText = QString::fromLatin1(rate);
        return b;
    };
    // Up, down against the bar before, then unchanged against it.
    centre.bars["5.600000"] = {bar(27, 10.5f, "+5.00%"), bar(28, 9.975f, "-5.00%"), bar(29, 9.975f, "0.00%")};
    centre.bars["7.00700"] = centre.bars["5.600000"];
    Answers answers;
    StockKLineChannel channel(nullptr, &centre);
    answers.connect(channel);

    struct Case {
        const char* code;
        int exchange;
        const char* volume;
    };
    for (const Case& c : {Case{"600000", 5, "150"}, Case{"00700", 7, "1.50"}}) {
        KLineSendData request = dayRequest(c.code, c.exchange, 10);
        channel.getStockChanged(request);
        request.startTime = QDateTime(QDate(2024, 1, 1), QTime());
        QMap<QDateTime, KLineData> bars;
        channel.getCurrentMap(request, bars);
        ASSERT_EQ(bars.size(), 3) << c.code;
        const KLineData& up = bars.first();
        EXPECT_EQ(up.tooltip.title, "2024/05/27");
        EXPECT_DOUBLE_EQ(up.rate, 5.0);
        ASSERT_EQ(up.tooltip.values.size(), 8);
        EXPECT_EQ(up.tooltip.values[3].color, 1);  // close above previous close: red
        EXPECT_EQ(up.tooltip.values[6].color, 1);
        EXPECT_EQ(bars[QDateTime(QDate(2024, 5, 28), QTime())].tooltip.values[7].color, 2);
        EXPECT_EQ(bars.last().tooltip.values[7].color, 0);
        EXPECT_TRUE(up.tooltip.values[4].value.startsWith(QLatin1String(c.volume))) << up.tooltip.values[4].value.toStdString();
    }
    channel.unSubKLineData();
}

// A live minute bar carries the day's previous close, its change rate the bar before it: the
// tooltip's change and change rate both stand against the bar before, also for the first bar
// of a window that starts after the series does.
TEST(StockKLineChannel, ChangeAndChangeRateShareTheBarBeforeAsTheirBase)
{
    Utility::setRedisUp(true);
    FakeQuoteCentre centre;
    centre.addInstrument("00001", 7, 10, 3);
    auto bar = [](int minute, float close, const char* rate) {
        KlineInner b;
        b.time = QDateTime(QDate(2024, 5, 28), QTime(10, minute));
        b.preClose = 10;  // the day's previous close
        b.open = b.high = b.low = b.close = close;
        b.volume = 100;
        b.amount = 1000;
        b.rateText = QString::fromLatin1(rate);
        return b;
    };
    // The last bar's rate was worked out while the bar before still closed at 10.46 (a live
    // bar opened before its predecessor's last figures came): the rate follows the change.
    centre.bars["7.00001"] = {bar(5, 10.5f, "5.00%"), bar(10, 10.48f, "-0.19%"), bar(15, 10.48f, "0.00%"),
                              bar(20, 10.50f, "0.38%")};
    StockKLineChannel channel(nullptr, &centre);
    KLineSendData request = dayRequest("00001", 7, 10);
    request.type = KLineMinute5;
    request.webType = QStringLiteral("5k");
    channel.getStockChanged(request);
    struct Case {
        int from;           // the window's first minute
        int minute;         // the bar looked at
        const char* change;
        const char* rate;
        int color;          // of the close and the change
    };
    for (const Case& c : {Case{0, 10, "-0.020", "-0.19%", 2}, Case{10, 10, "-0.020", "-0.19%", 2},
                          Case{10, 15, "0.000", "0.00%", 0}, Case{0, 5, "+0.500", "5.00%", 1},
                          Case{10, 20, "+0.020", "0.19%", 1}}) {
        request.startTime = QDateTime(QDate(2024, 5, 28), QTime(10, c.from));
        QMap<QDateTime, KLineData> bars;
        channel.getCurrentMap(request, bars);
        const KLineData shown = bars.value(QDateTime(QDate(2024, 5, 28), QTime(10, c.minute)));
        ASSERT_EQ(shown.tooltip.values.size(), 8) << c.from << " " << c.minute;
        EXPECT_EQ(shown.tooltip.values[6].value, QString::fromLatin1(c.change)) << c.from << " " << c.minute;
        EXPECT_EQ(shown.tooltip.values[7].value, QString::fromLatin1(c.rate)) << c.from << " " << c.minute;
        EXPECT_EQ(shown.tooltip.values[3].color, c.color) << c.from << " " << c.minute;
        EXPECT_EQ(shown.tooltip.values[6].color, c.color) << c.from << " " << c.minute;
    }
    channel.unSubKLineData();
}

} // namespace
