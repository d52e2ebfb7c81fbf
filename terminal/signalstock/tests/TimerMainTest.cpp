// The time-share page over a market data centre of the tests: what it asks for and gives
// back as it is activated, switched and destroyed; days by Ctrl+wheel; indicators; the own
// price and overlay keys; answers for another stock; pushes racing day changes.

#include "SignalStockFakes.h"
#include "TimerPageInput.h"

#include "FakeQuoteCentre.h"

#include "MiniStockTimerWidget.h"
#include "SelfPriceWindow.h"
#include "TargetPannal.h"
#include "TargetWidget.h"
#include "TimerMainWidget.h"
#include "TimerSpiritWindow.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSelfPriceBLL.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerTargetPannal.h>

#include <SarvikChartLib/RefreshPacer.h>

#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Persistence/SqlDB.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include <unistd.h>
#include <thread>

namespace {

Market::QuoteDef::TimeLine minutePoint(int minute, double price)
{
    Market::QuoteDef::TimeLine p;
    p.date = 20240528;
    p.time = (930 + minute) * 100000;
    p.price = price;
    p.avgPrice = price;
    p.volume = 100 + minute;
    p.highPrice = price + 0.1;
    p.lowPrice = price - 0.1;
    return p;
}

// Counts the series reads per stock, so a dropped answer shows as no read.
class TimerCentre : public FakeQuoteCentre {
public:
    TimerCentre()
    {
        for (const char* code : {"600000", "00700", "09988"}) {
            const int exchange = code[0] == '6' ? 5 : 7;
            addInstrument(QString::fromLatin1(code), exchange, 10, 2);
            auto& p = points[keyText(Utility::convertKey(QString::fromLatin1(code), exchange))];
            for (int m = 0; m < 30; ++m) p.push_back(minutePoint(m, 10 + m * 0.01));
        }
        for (int m = 0; m < 120; ++m) axis.push_back(QDateTime(QDate(2024, 5, 28), QTime(9, 30).addSecs(60 * m)));
    }
    ~TimerCentre() override { install(nullptr); }
    void getTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out, int n,
                      double& preClose, bool& hasAverage) override
    {
        if (request.code == QLatin1String("09988")) ++otherReads;
        FakeQuoteCentre::getTimerLine(request, out, n, preClose, hasAverage);
    }
    int timeShare(const char* code, int exchange) const
    {
        return count(Utility::convertKey(QString::fromLatin1(code), exchange), SubTimeLine);
    }
    int minuteLines(const char* code, int exchange) const
    {
        return count(Utility::convertKey(QString::fromLatin1(code), exchange), SubKLine);
    }
    void push(const char* code, int exchange)
    {
        const Key key = Utility::convertKey(QString::fromLatin1(code), exchange);
        onProducerThread([&] { sigTimeLineChanged(key); });
    }
    std::atomic<int> otherReads{0};
};

StockSearch chosen(const char* code, int exchange)
{
    StockSearch s = stockOf(QString::fromLatin1(code), exchange);
    s.target = 1;
    return s;
}

// The configuration the page reads its largest day count from.
void configureMaxDay(const QString& value)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("[Setting]\n");
    if (!value.isNull()) f.write(("TimerMaxDay=" + value + "\n").toUtf8());
    f.close();
    SystemSingleton::getInstance()->loadConfig(path);
}

class TimerPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        StockDataCenter::getInstance();
        previous = StockDataCenter::getInstance();
        centre = std::make_unique<TimerCentre>();
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
        configureMaxDay(QStringLiteral("5"));
    }
    void TearDown() override
    {
        drainEvents();
        std::string why;
        EXPECT_TRUE(centre->balanced(&why)) << why;
        centre.reset();
        // The real centre back in place for the tests that follow.
        IQuoteDataCenter::install(previous);
        configureMaxDay(QStringLiteral("5"));
    }
    std::unique_ptr<TimerCentre> centre;
    IQuoteDataCenter* previous = nullptr;
};

}  // namespace

TEST_F(TimerPage, AsksOnlyWhileActiveAndGivesEverythingBack)
{
    {
        TimerMainWidget page;
        page.resize(800, 600);
        page.show();
        // Inactive: the stock is kept, nothing is asked for.
        page.setStock(chosen("600000", 5));
        drainEvents();
        EXPECT_EQ(page.stock().code, QStringLiteral("600000"));
        EXPECT_FALSE(page.isRequested());
        EXPECT_EQ(centre->totalAdds(), 0);

        page.setActivate(true);
        EXPECT_TRUE(page.isRequested());
        ASSERT_TRUE(waitUntil([&] { return centre->timeShare("600000", 5) == 1; }));
        ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid(); }));

        // Switching stock moves the one subscription over.
        page.setStock(chosen("00700", 7));
        ASSERT_TRUE(waitUntil([&] { return centre->timeShare("00700", 7) == 1; }));
        EXPECT_EQ(centre->timeShare("600000", 5), 0);

        // Deactivated: the pushes end and the request mark clears; a stock chosen meanwhile
        // is kept for the next activation.
        page.setActivate(false);
        EXPECT_FALSE(page.isRequested());
        ASSERT_TRUE(waitUntil([&] { return centre->timeShare("00700", 7) == 0; }));
        page.setStock(chosen("09988", 7));
        ctrlWheel(page, -120);
        drainEvents();
        EXPECT_EQ(centre->timeShare("09988", 7), 0);
        page.setActivate(true);
        ASSERT_TRUE(waitUntil([&] { return centre->timeShare("09988", 7) == 1; }));
        // An empty selection keeps the stock and asks for nothing new.
        page.setStock(StockSearch());
        EXPECT_EQ(page.stock().code, QStringLiteral("09988"));
    }
    // Destroyed while subscribed: the fixture finds every count back at zero.
}

TEST_F(TimerPage, ActivationRightBeforeDeactivationLeavesNoSubscription)
{
    TimerMainWidget page;
    page.setStock(chosen("600000", 5));
    for (int i = 0; i < 20; ++i) {
        page.setActivate(true);
        page.setActivate(false);
    }
    drainEvents();
    // The channel's thread works through the twenty pairs in order and the count is zero between
    // two of them as well: it has to stay there.
    int still = 0;
    EXPECT_TRUE(waitUntil([&] {
        QThread::msleep(5);
        still = centre->timeShare("600000", 5) == 0 ? still + 1 : 0;
        return still >= 40;
    }));
    std::string why;
    EXPECT_TRUE(centre->balanced(&why)) << why;
}

TEST_F(TimerPage, CtrlWheelChangesDaysWithinTheConfiguredLimit)
{
    struct Case {
        const char* maxDay;  // null: no key in the configuration
        int towardsUser;
        int away;
        int days;
    };
    const Case cases[] = {
        {"5", 3, 0, 4},   {"5", 9, 0, 5},   {"5", 9, 2, 3},    {"5", 0, 4, 1},
        {nullptr, 3, 0, 1}, {"0", 3, 0, 1}, {"-4", 3, 0, 1}, {"100", 30, 0, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxDay ? c.maxDay : "missing");
        configureMaxDay(c.maxDay ? QString::fromLatin1(c.maxDay) : QString());
        TimerMainWidget page;
        page.resize(600, 400);
        page.setActivate(true);
        page.setStock(chosen("600000", 5));
        QSignalSpy asked(&page, &TimerMainWidget::stockChanged);
        for (int i = 0; i < c.towardsUser; ++i) ctrlWheel(page, -120);
        for (int i = 0; i < c.away; ++i) ctrlWheel(page, 120);
        EXPECT_EQ(page.days(), c.days);
        ASSERT_FALSE(asked.isEmpty() && c.days != 1);
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked.last().at(0).value<TimerKLineSendData>().dayCount, c.days);
        }
        // Other modifiers than Ctrl alone do nothing at all.
        const int before = asked.count();
        ctrlWheel(page, -120, Qt::ControlModifier | Qt::ShiftModifier);
        ctrlWheel(page, -120, Qt::NoModifier);
        EXPECT_EQ(asked.count(), before);
        drainEvents();
    }
}

TEST_F(TimerPage, IndicatorsSwitchPanelsAndOnlyTheMinuteLinesComeAndGo)
{
    TimerMainWidget page;
    page.resize(800, 600);
    page.show();
    page.setActivate(true);
    page.setStock(chosen("600000", 5));
    ASSERT_TRUE(waitUntil([&] { return centre->timeShare("600000", 5) == 1; }));
    EXPECT_TRUE(page.indicatorPanel()->isHidden());
    QSignalSpy minuteAsks(&page, &TimerMainWidget::stockChangedKDJ);

    emit page.selector()->sendCurrentTargetType(indicator(4));  // KDJ
    EXPECT_FALSE(page.indicatorPanel()->isHidden());
    EXPECT_TRUE(page.volumePanel()->isHidden());
    EXPECT_EQ(minuteAsks.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return centre->minuteLines("600000", 5) >= 1; }));

    emit page.selector()->sendCurrentTargetType(indicator(5));  // MACD: same panel, no new request
    EXPECT_FALSE(page.indicatorPanel()->isHidden());
    EXPECT_EQ(minuteAsks.count(), 1);

    // A new request for the stock also asks for the minute lines while the panel shows.
    ctrlWheel(page, -120);
    EXPECT_EQ(minuteAsks.count(), 2);

    emit page.selector()->sendCurrentTargetType(indicator(3));  // VOL: only the minute lines end
    EXPECT_TRUE(page.indicatorPanel()->isHidden());
    EXPECT_FALSE(page.volumePanel()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return centre->minuteLines("600000", 5) == 0; }));
    // The wheel's new request gives the time-share subscription back and takes it again on the
    // channel's thread: it settles at one.
    EXPECT_TRUE(waitUntil([&] { return centre->timeShare("600000", 5) == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(centre->timeShare("600000", 5), 1);
}

TEST_F(TimerPage, AnswersAndPushesForAnotherStockAreDropped)
{
    TimerMainWidget page;
    page.resize(800, 600);
    page.show();
    page.setActivate(true);
    page.setStock(chosen("600000", 5));
    ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid(); }));
    drainEvents();
    TimerKLineSendData other;
    other.code = QStringLiteral("09988");
    other.exchange = 7;
    page.getTimerDataChanged(other);
    page.getAllTimeComplate(other);
    EXPECT_EQ(centre->otherReads.load(), 0);
    // The same code on another exchange is another stock.
    other.code = QStringLiteral("600000");
    page.getTimerDataChanged(other);
    EXPECT_EQ(page.stock().exchange, 5);
}

TEST_F(TimerPage, NoticeTextFollowsTheQuoteRightOutsideGroupMode)
{
    struct Case {
        const char* code;
        int exchange;
        int kind;
        bool group;
        QString notice;
    };
    // A test build shows its own notice for every stock and checks no right.
    const bool beta = SettingSingleton::getInstance()->getVersions().contains(QLatin1String("Beta"));
    const QString noRight = LTranslater::getTranstext(beta ? 257 : 258);
    const QString mainland = beta ? LTranslater::getTranstext(257) : QString();
    const Case cases[] = {
        {"00700", 7, 0, false, noRight},    // no Hong Kong right in the test session
        {"600000", 5, 0, false, mainland},  // mainland: never checked
        {"00700", 7, 0, true, QString()},   // group mode sets no notice
        {"00700", 7, 1, false, QString()},  // a function entry changes no notice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TimerMainWidget page;
        if (c.group) page.setGroupMode();
        StockSearch s = chosen(c.code, c.exchange);
        s.kind = c.kind;
        page.setStock(s);
        EXPECT_EQ(page.noticeText(), c.notice);
        // Stored all the same when it carries a code.
        EXPECT_EQ(page.stock().code, QString::fromLatin1(c.code));
    }
}

TEST_F(TimerPage, F12ReusesTheOwnPriceWindowAndF3OpensOnePickerAtATime)
{
    TimerMainWidget page;
    page.resize(800, 600);
    page.show();
    page.setActivate(true);
    page.setStock(chosen("600000", 5));
    QTest::keyClick(&page, Qt::Key_F12);
    SelfPriceWindow* window = page.selfPrice();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->onClose();
    QTest::keyClick(&page, Qt::Key_F12);
    EXPECT_EQ(page.selfPrice(), window);
    EXPECT_TRUE(window->isVisible());
    window->onClose();

    QTest::keyClick(&page, Qt::Key_F3);
    QPointer<TimerSpiritWindow> picker = page.spirit();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    QTest::keyClick(&page, Qt::Key_F3);
    EXPECT_EQ(page.spirit(), picker.data());
    picker->hide();
    EXPECT_EQ(page.spirit(), nullptr);
    drainEvents();
    EXPECT_TRUE(picker.isNull()) << "a closed picker is let go";
    QTest::keyClick(&page, Qt::Key_F3);
    ASSERT_NE(page.spirit(), nullptr);
    page.spirit()->hide();
    drainEvents();
}

TEST_F(TimerPage, OwnPriceTheTableRefusesIsLogged)
{
    // A table file whose every write SQLite itself refuses.
    QTemporaryDir dir;
    const std::string url = "sqlite://file:///" + dir.path().toStdString() + "/setting.db";
    {
        auto db = QV::Base::Persistence::SqlDB::open(url);
        ASSERT_TRUE(db);
        ASSERT_EQ(db->execute("CREATE TABLE tb_selfprice (code varchar(32) NOT NULL, exchange int NOT NULL, "
                              "price double, number int, CONSTRAINT PrimaryKey PRIMARY KEY (code, exchange))"),
                  0);
        ASSERT_EQ(db->execute("CREATE TRIGGER refuse BEFORE INSERT ON tb_selfprice BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END"),
                  0);
    }
    StockSelfPriceBLL* table = LocalMemoryCache::getInstance()->getStockSelfPriceBLL();
    const std::string previousUrl = table->url();
    table->initSqlLite(url);

    TimerMainWidget page;
    page.resize(800, 600);
    page.show();
    page.setActivate(true);
    page.setStock(chosen("600000", 5));
    QTest::keyClick(&page, Qt::Key_F12);
    SelfPriceWindow* window = page.selfPrice();
    ASSERT_NE(window, nullptr);
    window->setSelfPrice(12.3456, 300);
    window->applySelfPrice();

    EXPECT_TRUE(table->getAllSelfPrice().empty());
    std::ifstream in(::testing::TempDir() + "qv-signalstock-" + std::to_string(::getpid()) + ".log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("own price of 600000 (exchange 5) not saved"), std::string::npos) << log;

    table->initSqlLite(previousUrl);
}

// The newest minute of 09988 rises to a price no earlier point reaches.
void raiseLastMinute(TimerCentre& centre, double price)
{
    auto& p = centre.points[FakeQuoteCentre::keyText(Utility::convertKey(QStringLiteral("09988"), 7))];
    p.push_back(minutePoint(int(p.size()), price));
}

// The line moves with every deal: both time-share charts read it once an interval however many
// pushes come meanwhile, and the interval's end reads the last of them.
TEST_F(TimerPage, PushesWithinOneIntervalReadTheLineOnceThenTheNewestMinute)
{
    const int hour = 60 * 60 * 1000;  // the intervals end when the test says
    {
        TimerMainWidget page;
        page.pushPacer()->setInterval(hour);
        page.resize(800, 600);
        page.show();
        page.setActivate(true);
        page.setStock(chosen("09988", 7));
        ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid(); }));
        drainEvents();
        const int before = centre->otherReads.load();
        for (int i = 0; i < 30; ++i) {
            centre->push("09988", 7);
            drainEvents(3);
        }
        // One refresh reads the line twice: for the price series and for the volume panel.
        EXPECT_LE(centre->otherReads.load() - before, 2) << "the page";
        raiseLastMinute(*centre, 20.0);
        centre->push("09988", 7);
        drainEvents();
        page.pushPacer()->flush();
        double high = 0, low = 0;
        page.pricePanel()->getMaxMin(high, low);
        EXPECT_GE(high, 20.0) << "the page";
        page.setActivate(false);
        drainEvents();
    }
    {
        MiniStockTimerWidget chart(nullptr, QStringLiteral("T"), centre.get(), nullptr);
        chart.pushPacer()->setInterval(hour);
        chart.setPowerCheck([](int, bool) { return true; });
        chart.resize(400, 250);
        chart.show();
        chart.setStock(stockOf(QStringLiteral("09988"), 7));
        ASSERT_TRUE(waitUntil([&] { return centre->otherReads.load() > 0 && centre->timeShare("09988", 7) == 1; }));
        drainEvents();
        QSignalSpy reads(&chart, &MiniStockTimerWidget::sigTump);
        for (int i = 0; i < 30; ++i) {
            centre->push("09988", 7);
            drainEvents(3);
        }
        drainEvents();
        int pushReads = 0;
        for (const QList<QVariant>& read : reads) pushReads += read.at(1).toBool() ? 1 : 0;
        EXPECT_LE(pushReads, 1) << "the small chart";
        raiseLastMinute(*centre, 30.0);
        centre->push("09988", 7);
        drainEvents();
        chart.pushPacer()->flush();
        EXPECT_TRUE(waitUntil([&] {
            double high = 0, low = 0;
            chart.panel()->getMaxMin(high, low);
            return high >= 30.0;
        })) << "the small chart";
        chart.hide();
        drainEvents();
    }
}

TEST_F(TimerPage, PushesRacingDayChangesAndOverlaysStayConsistent)
{
    // The direct reads of the GUI thread and the channel's own work share the channel's lock;
    // run under a sanitizer this shows any unguarded state.
    TimerMainWidget page;
    page.resize(800, 600);
    page.show();
    page.setActivate(true);
    page.setStock(chosen("600000", 5));
    ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid(); }));
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        const auto key = Utility::convertKey(QStringLiteral("600000"), 5);
        // A bounded burst: each push costs the page a redraw, so an endless one would only
        // fill the event queue.
        for (int i = 0; i < 400 && !stop; ++i) {
            centre->sigTimeLineChanged(key);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) {
        ctrlWheel(page, i % 3 == 2 ? 120 : -120);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    stop = true;
    pusher.join();
    drainEvents();
    EXPECT_GE(page.days(), 1);
    EXPECT_LE(page.days(), 5);
    EXPECT_EQ(centre->timeShare("600000", 5), 1);
}
