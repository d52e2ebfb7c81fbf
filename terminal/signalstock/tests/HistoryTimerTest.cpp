#include "KLineFixture.h"

#include "HistoryTimer.h"
#include "HistoryTimerWindow.h"

#include <SarvikBLL/HistoryTimerChannel.h>

#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerTargetPannal.h>

#include <SharedGlobals/LTranslater.h>

#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

TimerKLineSendData dayOf(const QString& code, int exchange, const QDate& day)
{
    TimerKLineSendData d;
    d.code = code;
    d.exchange = exchange;
    d.dayCount = 1;
    d.flag = true;
    d.day = QDateTime(day, QTime());
    return d;
}

}  // namespace

TEST_F(KLineCentreTest, HistoryWindowKeepsAnswersOfTheInstrumentShownOnly)
{
    HistoryTimerWindow window;
    window.show();
    HistoryTimer* chart = window.chart();
    int refreshes = 0;
    QObject::connect(chart->timerChannel(), &HistoryTimerChannel::sendTimerDataChanged, chart,
                     [&](TimerKLineSendData) { ++refreshes; });
    window.setSendData(dayOf(QStringLiteral("00700"), 7, QDate(2023, 3, 1)));
    window.setSendData(dayOf(QStringLiteral("09988"), 7, QDate(2023, 3, 2)));
    drainEvents();
    // An answer for the first instrument is dropped: nothing is read for it.
    refreshes = 0;
    chart->getAllTimeComplate(dayOf(QStringLiteral("00700"), 7, QDate(2023, 3, 1)));
    EXPECT_EQ(refreshes, 0);
    // The same instrument, another day: taken, and the day now held is the one read.
    chart->getAllTimeComplate(dayOf(QStringLiteral("09988"), 7, QDate(2023, 1, 1)));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(chart->currentDay().day.date(), QDate(2023, 3, 2));
}

TEST_F(KLineCentreTest, HistoryWindowCrossHairKeysAndEscape)
{
    auto window = std::make_unique<HistoryTimerWindow>();
    window->show();
    HistoryTimer* chart = window->chart();
    window->setSendData(dayOf(QStringLiteral("00700"), 7, QDate(2023, 3, 1)));
    drainEvents();
    EXPECT_FALSE(chart->pricePanel()->getIspaintCross());
    QTest::mouseDClick(chart, Qt::LeftButton);
    EXPECT_TRUE(chart->crossOn());
    EXPECT_TRUE(chart->pricePanel()->getIspaintCross());
    EXPECT_TRUE(chart->volumePanel()->getIspaintCross());
    QTest::mouseDClick(chart, Qt::LeftButton);
    EXPECT_FALSE(chart->crossOn());
    EXPECT_FALSE(chart->pricePanel()->getIspaintCross());
    QTest::keyClick(chart, Qt::Key_Up);
    EXPECT_FALSE(chart->crossOn());
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_TRUE(chart->crossOn());

    QSignalSpy closed(window.get(), &BaseWindow::sendClose);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(KLineCentreTest, HistoryWindowReloadsOnStationStateAndNothingReachesItAfterItWent)
{
    auto window = std::make_unique<HistoryTimerWindow>();
    window->setSendData(dayOf(QStringLiteral("00700"), 7, QDate(2023, 3, 1)));
    drainEvents();
    QSignalSpy asked(window->chart(), &HistoryTimer::stockChanged);
    std::thread([] { StockDataCenter::getInstance()->sigLoadMessage(0, 1, QString()); }).join();
    std::thread([] { StockDataCenter::getInstance()->sigLoadMessage(0, 0, QString()); }).join();
    drainEvents();
    EXPECT_EQ(asked.count(), 1);
    std::atomic<bool> stop{false};
    std::thread raiser([&] {
        while (!stop) StockDataCenter::getInstance()->sigLoadMessage(0, 0, QString());
    });
    window.reset();
    stop = true;
    raiser.join();
    drainEvents();
}

// A past day's minute volumes count shares; for a mainland stock, whose other volumes count
// lots, the tooltip says so.
TEST_F(KLineCentreTest, HistoryVolumesNameTheirUnit)
{
    struct Case {
        const char* code;
        int exchange;
        const char* unit;
    };
    const Case cases[] = {{"600000", 5, "股"}, {"00700", 7, ""}};
    ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/Sim_chinese.ini")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        centre->addInstrument(code, c.exchange, 10, 2);
        Market::QuoteDef::TimeLine p;
        p.date = 20230301;
        p.time = 93100000;
        p.price = 10.5;
        p.avgPrice = 10.2;
        p.volume = 300;
        Market::QuoteDef::TimeLine still = p;
        still.time = 93200000;
        still.volume = 0;
        centre->points[FakeQuoteCentre::keyText(Utility::convertKey(code, c.exchange))] = {p, still};
        HistoryTimerWindow window;
        window.show();
        window.setSendData(dayOf(code, c.exchange, QDate(2023, 3, 1)));
        drainEvents();
        const TimerPannal::SeriesMap& series = window.chart()->pricePanel()->series();
        QStringList volumes;
        for (auto s = series.cbegin(); s != series.cend(); ++s)
            for (const TimerData& point : s.value())
                for (const KLineTooltipValue& v : point.tooltip.values)
                    if (v.name == LTranslater::getTranstext(380)) volumes << v.value;
        // A count shows whole; a minute without volume has no figure and so no unit.
        EXPECT_EQ(volumes.join(QLatin1Char(' ')).toStdString(), std::string("300") + c.unit + " --");
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
}
