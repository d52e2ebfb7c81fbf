// The K-line page and the mini chart over the business library logged in to the in-process
// local backend with a demo account: every period and ex-rights mode of the dividend stock,
// the history window for a day picked with Enter, live bar pushes, news markers, scrolling
// back through the 8,000 bars of the longest stock, and a user without quote rights.

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include "HistoryTimer.h"
#include "HistoryTimerWindow.h"
#include "KLineMainWidget.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/KStockTypeWidget.h>
#include <SarvikSignalStock/MiniStockKLineWidget.h>

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/NewsChannel.h>
#include <SarvikBLL/StockKLineChannel.h>
#include <SarvikBLL/TargetCompute.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/UserService.h>
#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>

#include <QImage>
#include <QSettings>
#include <QTest>

#include <SharedGlobals/LTranslater.h>

#include <KLineViewKit/StockKLineTargetPannal.h>

#include "TargetPannal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using QV::Testing::ServerClock;

class KLineBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates = rates();
        if (const std::int64_t at = clockAt()) {
            // One instant for the web services and the quote server, so that the pushed bars
            // fall on the day the history ends with, inside its trading hours.
            options.clockMs = at;
            clock->set(at);
        }
        ASSERT_TRUE(startBackendAndLogIn("qv-kline", options, {3, "00005", true, user(), exchangeHours()}));
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
    }
    virtual QV::Testing::Backend::PushRates rates() const { return {}; }
    virtual std::size_t user() const { return 0; }
    virtual std::int64_t clockAt() const { return 0; }  // 0: the wall clock
    virtual bool exchangeHours() const { return false; }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }

};

// Bars pushed live, several a second.
class KLineLiveBackend : public KLineBackend {
protected:
    QV::Testing::Backend::PushRates rates() const override
    {
        QV::Testing::Backend::PushRates r;
        r.bars = 20;
        return r;
    }
    // A Wednesday, 10:30 in Hong Kong.
    std::int64_t clockAt() const override
    {
        return QDateTime(QDate(2026, 12, 16), QTime(2, 30), Qt::UTC).toMSecsSinceEpoch();
    }
    // Today's day bar is built from the minute bars from the session's first minute on, which
    // the history holds only under the exchange's own hours.
    bool exchangeHours() const override { return true; }
};

// The demo user who holds neither Hong Kong nor US quote rights.
class KLinePlainUserBackend : public KLineBackend {
protected:
    std::size_t user() const override
    {
        const auto users = QV::Testing::Backend::demoUsers();
        for (std::size_t i = 0; i < users.size(); ++i)
            if (users[i].phone == "13900139000") return i;
        return users.size();
    }
    // The rights are this user's, read as the terminal reads them after a login, not what an
    // earlier case's user left in the process.
    void SetUp() override
    {
        KLineBackend::SetUp();
        if (HasFatalFailure()) return;
        SystemSingleton* system = SystemSingleton::getInstance();
        AppUserHighPowerResponse rights;
        ASSERT_TRUE(UserService::getUserHighPower(system->getHeader(), rights));
        system->checkUserPower(rights, false, true);
    }
};

struct OpenPage {
    explicit OpenPage(const QString& code, int exchange = 7)
    {
        page.resize(1000, 640);
        page.show();
        QObject::connect(page.dataController(), &KLineMainController::sendInitTimeList, &page,
                         [this](const QList<QDateTime>& t) { addTimes(t), ++loads; });
        QObject::connect(page.dataController(), &KLineMainController::sendDyTimeList, &page,
                         [this](const QList<QDateTime>& t) { addTimes(t), ++updates; });
        KStockTypeWidget periods;
        periods.setType(6);
        page.setKLineType(periods.getSelectedType().kLineType);
        page.setStockRight(0);
        StockSearch s = stockOf(code, exchange);
        s.target = 1;
        page.setStock(s);
        page.setActivate(true);
    }
    void addTimes(const QList<QDateTime>& list)
    {
        for (const QDateTime& t : list) times.insert(t);
    }
    KLineMainWidget page;
    std::set<QDateTime> times;
    int loads = 0;
    int updates = 0;
};

// The request the page's controller makes for its series.
KLineSendData requestOf(KLineMainController* c)
{
    KLineSendData r;
    r.code = c->getCurrentStockSearch().code;
    r.exchange = c->getCurrentStockSearch().exchange;
    r.type = c->getKLineType().sendType;
    r.webType = c->getKLineType().code;
    r.stockRight = c->getStockRight();
    return r;
}

// The page's series against the full computation over every bar the centre holds, both read
// while no push changed the bars (pushes change the newest bar several times a second).
::testing::AssertionResult sameAsFullComputation(KLineMainController* c, StockDataCenter* centre, TargetTypeEnum kind,
                                                 const QDateTime& start, int count)
{
    QList<MapTargetData> shown;
    KLineSendData r = requestOf(c);
    std::vector<KlineInner> bars;
    for (int attempt = 0;; ++attempt) {
        const std::uint64_t before = centre->getKLineRevision(r);
        shown.clear();
        c->getTarget(kind, start, count, shown);
        centre->getKLineTarget(r, bars);
        if (centre->getKLineRevision(r) == before) break;
        if (attempt == 200) return ::testing::AssertionFailure() << "the bars never stood still";
    }
    TargetCompute::Window w;
    w.start = start;
    w.count = count;
    QList<MapTargetData> full;
    Market::QuoteDef::QuoteInstrumentInfo info;
    centre->getInstrumentInfo(r.code, r.exchange, info);
    TargetCompute::compute(kind, LocalMemoryCache::getInstance()->getTargetCache()->copyTargetArg(kind), bars,
                           info.precision(), w, full);
    if (shown.size() != full.size()) return ::testing::AssertionFailure() << shown.size() << " series, not " << full.size();
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].getlistData() != full[i].getlistData())
            return ::testing::AssertionFailure() << "series " << i << " differs";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(KLineBackend, EveryPeriodAndModeOfTheDividendStockLoadsBars)
{
    KLineMainWidget page;
    page.resize(1000, 640);
    page.show();
    QList<QDateTime> times;
    QObject::connect(page.dataController(), &KLineMainController::sendInitTimeList, &page,
                     [&](const QList<QDateTime>& t) { times = t; });
    KStockTypeWidget periods;
    StockSearch s = stockOf(QStringLiteral("00005"), 7);
    s.target = 1;
    page.setStockRight(-1);
    page.setStock(s);
    page.setActivate(true);
    std::map<int, double> oldestDayClose;  // by mode
    for (const KLineTypeStruct& e : periods.entries()) {
        if (e.type == 9) continue;  // the time-share entry belongs to the time-share page
        for (int mode : {-1, 0, 1}) {
            times.clear();
            page.setStockRight(mode);
            page.setKLineType(e.kLineType);
            ASSERT_TRUE(waitUntil([&] { return !times.isEmpty(); }, 30000))
                << e.kLineType.code.toStdString() << " mode " << mode;
            QMap<QDateTime, KLineData> bars;
            page.dataController()->getCurrentMap(times.front(), std::min(250, int(times.size())), bars);
            EXPECT_FALSE(bars.isEmpty()) << e.kLineType.code.toStdString() << " mode " << mode;
            if (e.type == 6 && !bars.isEmpty()) oldestDayClose[mode] = bars.first().close;
        }
    }
    // Dividends and the split lie inside the day bars: each adjustment moves the oldest close.
    ASSERT_EQ(oldestDayClose.size(), 3u);
    // The last mode chosen is the one the user's settings file keeps.
    const QString ini = SettingSingleton::getInstance()->getCurrentUserIni();
    ASSERT_FALSE(ini.isEmpty());
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Stock/StockRight")).toInt(), 1);
    EXPECT_NE(oldestDayClose[0], oldestDayClose[-1]);
    EXPECT_NE(oldestDayClose[0], oldestDayClose[1]);
}

TEST_F(KLineBackend, EnterOpensTheHistoryWindowForTheDayUnderTheCursor)
{
    KLineMainWidget page;
    page.resize(1000, 640);
    page.show();
    bool loaded = false;
    QObject::connect(page.dataController(), &KLineMainController::sendInitTimeList, &page, [&] { loaded = true; });
    KStockTypeWidget periods;
    periods.setType(6);
    page.setKLineType(periods.getSelectedType().kLineType);
    StockSearch s = stockOf(QStringLiteral("00005"), 7);
    s.target = 1;
    page.setStock(s);
    page.setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));
    drainEvents();
    page.setFocus();
    QTest::keyClick(&page, Qt::Key_Left);
    QTest::keyClick(&page, Qt::Key_Return);
    ASSERT_NE(page.historyTimerWindow(), nullptr);
    EXPECT_EQ(page.historyTimerWindow()->chart()->currentDay().code, QStringLiteral("00005"));
    EXPECT_TRUE(page.historyTimerWindow()->isVisible());
}

// Pushed bars reach the page, one time list a push, and what the page computed bar by bar
// still equals a computation over all bars the centre holds after them.
TEST_F(KLineLiveBackend, PushedBarsReachThePageAndItsIndicatorsStayExact)
{
    OpenPage open(QStringLiteral("00005"));
    ASSERT_TRUE(waitUntil([&] { return open.loads > 0 && !open.times.empty(); }, 30000));
    drainEvents();
    KLineMainController* c = open.page.dataController();
    const QDateTime start = *std::next(open.times.rbegin(), std::min<int>(249, int(open.times.size()) - 1));
    const std::vector<TargetTypeEnum> kinds = {TargetMA, TargetMACD, TargetKDJ, TargetRSI, TargetBOLL, TargetMAVOL};
    for (TargetTypeEnum kind : kinds)
        EXPECT_TRUE(sameAsFullComputation(c, centre, kind, start, 250)) << "before the pushes, kind " << kind;
    const int before = open.updates;
    ASSERT_TRUE(waitUntil([&] { return open.updates >= before + 20; }, 30000)) << "pushes seen: " << open.updates - before;
    drainEvents();
    for (TargetTypeEnum kind : kinds)
        EXPECT_TRUE(sameAsFullComputation(c, centre, kind, start, 250)) << "after the pushes, kind " << kind;
    // No push adds a bar twice.
    QMap<QDateTime, KLineData> window;
    c->getCurrentMap(start, 1000, window);
    EXPECT_EQ(std::size_t(window.size()), std::size_t(std::distance(open.times.find(start), open.times.end())));
}

// Today's day bar, stored and shown, is the sum of today's minute bars as the pushes change
// them: its close is the newest minute's, its range and volume take in every minute.
TEST_F(KLineLiveBackend, TodaysDayBarFollowsThePushedMinutes)
{
    OpenPage open(QStringLiteral("00005"));
    ASSERT_TRUE(waitUntil([&] { return open.loads > 0 && !open.times.empty(); }, 30000));
    KLineMainController* c = open.page.dataController();
    ASSERT_EQ(c->getKLineType().sendType, int(KLineDay));
    const QDateTime today(QDate(2026, 12, 16), QTime(0, 0));
    KLineSendData dayRequest = requestOf(c);
    KLineSendData minuteRequest = dayRequest;
    minuteRequest.type = KLineMinute1;
    minuteRequest.webType = QStringLiteral("1k");
    struct Day {
        KlineInner stored;      // the centre's bar for today
        KlineInner sum;         // today's minute bars added up
        int minutes = 0;
    };
    // One consistent reading: the store did not change while both series were copied.
    auto read = [&](Day& d) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const std::uint64_t before = centre->getKLineRevision(dayRequest);
            std::vector<KlineInner> days, minutes;
            centre->getKLineTarget(dayRequest, days);
            centre->getKLineTarget(minuteRequest, minutes);
            if (centre->getKLineRevision(dayRequest) != before) continue;
            if (days.empty() || days.back().time != today) return false;
            d = Day{};
            d.stored = days.back();
            for (const KlineInner& m : minutes) {
                if (m.time.date() != today.date()) continue;
                if (d.minutes++ == 0) {
                    d.sum = m;
                    d.sum.volume = 0;
                }
                d.sum.high = std::max(d.sum.high, m.high);
                d.sum.low = std::min(d.sum.low, m.low);
                d.sum.close = m.close;
                d.sum.volume += m.volume;
            }
            return d.minutes > 0;
        }
        return false;
    };
    Day first;
    ASSERT_TRUE(waitUntil([&] { return read(first) && first.stored.volume == first.sum.volume; }, 30000))
        << "today's bar never matched its minutes";
    const int pushes = open.updates;
    ASSERT_TRUE(waitUntil([&] { return open.updates >= pushes + 20; }, 30000));
    Day later;
    ASSERT_TRUE(read(later));
    EXPECT_GT(later.stored.volume, first.stored.volume) << "the pushes did not reach today's bar";
    EXPECT_EQ(later.stored.close, later.sum.close);
    EXPECT_EQ(later.stored.high, later.sum.high);
    EXPECT_EQ(later.stored.low, later.sum.low);
    EXPECT_EQ(later.stored.open, later.sum.open);
    EXPECT_DOUBLE_EQ(later.stored.volume, later.sum.volume);
    // What the chart is handed for today is that bar.
    drainEvents();
    QMap<QDateTime, KLineData> window;
    c->getCurrentMap(today, 1, window);
    ASSERT_TRUE(window.contains(today));
    Day shown;
    ASSERT_TRUE(read(shown));
    EXPECT_EQ(window.value(today).close, double(shown.stored.close));
    EXPECT_EQ(window.value(today).high, double(shown.stored.high));
    EXPECT_EQ(window.value(today).low, double(shown.stored.low));
}

// Older bars come in as the chart scrolls left, as the navigator asks for them, until all
// 8,000 days of the longest stock are there; every window over them is whole and paints.
TEST_F(KLineBackend, ScrollingBackThroughEightThousandBarsLeavesNoGapsOrRepeats)
{
    OpenPage open(QStringLiteral("00001"));
    ASSERT_TRUE(waitUntil([&] { return open.loads > 0 && !open.times.empty(); }, 30000));
    KLineMainController* c = open.page.dataController();
    // Only the channel's answer to a load ends its wait: today's bar is pushed meanwhile (the
    // backend trades all day) and reaches the page as a list of times too. The answer is
    // queued after the controller's, so its times are held once it is counted.
    int answers = 0;
    QObject::connect(c->klineChannel(), &StockKLineChannel::sendDyLoadDataComplate, &open.page,
                     [&answers](const KLineSendData&, const QList<QDateTime>&) { ++answers; });
    for (int round = 0; round < 40; ++round) {
        const std::size_t held = open.times.size();
        const int asked = answers;
        c->dyLoadData(*open.times.begin(), 250);
        ASSERT_TRUE(waitUntil([&] { return answers > asked; }, 30000)) << "round " << round;
        if (open.times.size() == held) break;
    }
    ASSERT_GE(open.times.size(), 8000u);
    const std::vector<QDateTime> all(open.times.begin(), open.times.end());
    // Every bar the centre holds, once, in time order.
    std::vector<KlineInner> stored;
    centre->getKLineTarget(requestOf(c), stored);
    ASSERT_EQ(stored.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(stored[i].time, all[i]) << "bar " << i;
    QImage image(open.page.size(), QImage::Format_ARGB32_Premultiplied);
    for (int w = 0; w < 16; ++w) {
        const std::size_t first = (all.size() - 250) * std::size_t(w) / 15;
        SCOPED_TRACE(all[first].toString().toStdString());
        emit open.page.chartPanel()->sendDynamicTime(all[first], 250);
        QMap<QDateTime, KLineData> bars;
        c->getCurrentMap(all[first], 250, bars);
        ASSERT_EQ(bars.size(), 250);
        EXPECT_EQ(bars.firstKey(), all[first]);
        EXPECT_EQ(bars.lastKey(), all[first + 249]);
        EXPECT_TRUE(sameAsFullComputation(c, centre, TargetMACD, all[first], 250));
        image.fill(Qt::black);
        open.page.render(&image);
        // Something besides the background was drawn into the chart.
        const QImage chart = image.copy(open.page.chartPanel()->geometry());
        bool drawn = false;
        for (int y = 0; y < chart.height() && !drawn; y += 3)
            for (int x = 0; x < chart.width() && !drawn; x += 3) drawn = chart.pixel(x, y) != chart.pixel(0, 0);
        EXPECT_TRUE(drawn);
    }
}

// The backend's announcements for the stock reach the chart as markers on their bars.
TEST_F(KLineBackend, TheStocksAnnouncementsBecomeMarkersOnTheirBars)
{
    std::thread([] { NewsChannel().getNews(QStringLiteral("00005"), 7); }).join();
    OpenPage open(QStringLiteral("00005"));
    QMap<QDateTime, QList<InformationNewsData>> markers;
    QObject::connect(open.page.dataController(), &KLineMainController::sendToUIMineNews, &open.page,
                     [&](const QMap<QDateTime, QList<InformationNewsData>>& m) {
                         if (!m.isEmpty()) markers = m;
                     });
    ASSERT_TRUE(waitUntil([&] { return open.loads > 0; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return !markers.isEmpty(); }, 30000)) << "no marker reached the chart";
    for (auto it = markers.begin(); it != markers.end(); ++it) {
        EXPECT_EQ(open.times.count(it.key()), 1u) << it.key().toString().toStdString() << " is no bar";
        for (const InformationNewsData& m : it.value()) EXPECT_FALSE(m.text.isEmpty());
    }
}

// Without the Hong Kong and US rights the chart still loads and shows the missing-right
// notice; Shanghai and Shenzhen need none; a beta build shows its own notice instead.
TEST_F(KLinePlainUserBackend, AStockWithoutTheQuoteRightLoadsUnderItsNotice)
{
    struct Case {
        const char* version;
        const char* code;
        int exchange;
        int notice;  // 0: none
    };
    const Case cases[] = {
        {"1.2.52", "00005", 7, 258},
        {"1.2.52", "AAPL", 9, 258},
        {"1.2.52", "600000", 5, 0},
        {"1.2.52Beta", "00005", 7, 257},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.version) + " " + k.code);
        KLineMainWidget page;
        page.resize(1000, 640);
        page.show();
        page.setVersionText(QString::fromLatin1(k.version));
        bool loaded = false;
        QObject::connect(page.dataController(), &KLineMainController::sendInitTimeList, &page,
                         [&](const QList<QDateTime>& t) { loaded = !t.isEmpty(); });
        KStockTypeWidget periods;
        periods.setType(6);
        page.setKLineType(periods.getSelectedType().kLineType);
        StockSearch s = stockOf(QString::fromLatin1(k.code), k.exchange);
        s.target = 1;
        page.setStock(s);
        page.setActivate(true);
        EXPECT_EQ(page.prompt(), k.notice ? LTranslater::getTranstext(k.notice) : QString());
        EXPECT_TRUE(waitUntil([&] { return loaded; }, 30000)) << "the chart was not asked for";
        drainEvents();
    }
}
