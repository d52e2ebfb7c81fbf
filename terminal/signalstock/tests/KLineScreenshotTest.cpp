// Pictures of the K-line pages in the terminal's skin, written to the build folder for a
// person to look at: the day chart with MA and two sub-charts and the cross-hair, each
// parameter window, the history time-share window and the mini K-line chart.

#include "KLineFixture.h"

#include "HistoryTimerWindow.h"
#include "KLineMainWidget.h"
#include "TargetBOLLWindow.h"
#include "TargetKDJWindow.h"
#include "TargetMACDWindow.h"
#include "TargetMAWindow.h"
#include "TargetRSIWindow.h"
#include "TargetVOLWindow.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/MiniStockKLineWidget.h>

#include <SarvikChartLib/Initialize.h>

#include <KLineViewKit/TimeThumb.h>

#include <QDir>
#include <QTest>

namespace {

class KLineScreenshots : public KLineCentreTest {
protected:
    static void SetUpTestSuite()
    {
        Initialize::INITIALIZE(0);
        QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    static void save(QWidget& w, const QString& name)
    {
        drainEvents();
        const QPixmap shot = w.grab();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(shotPath(name))) << name.toStdString();
    }
};

}  // namespace

TEST_F(KLineScreenshots, DayChartWithIndicatorsAndWindows)
{
    KLineMainWidget page;
    page.resize(1000, 640);
    page.show();
    page.setKLineType(dayType());
    page.setStockRight(-1);
    StockSearch s = stockOf(QStringLiteral("00700"), 7);
    s.target = 1;
    bool loaded = false;
    QObject::connect(page.dataController(), &KLineMainController::sendInitTimeList, &page, [&] { loaded = true; });
    page.setStock(s);
    page.setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    page.twoSubChartsAction()->trigger();
    drainEvents();
    QTest::keyClick(&page, Qt::Key_Left);
    save(page, QStringLiteral("kline-day-ma-two-subcharts"));

    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"kline-args-ma", [] { return new TargetMAWindow(); }},   {"kline-args-boll", [] { return new TargetBOLLWindow(); }},
        {"kline-args-vol", [] { return new TargetVOLWindow(); }}, {"kline-args-kdj", [] { return new TargetKDJWindow(); }},
        {"kline-args-macd", [] { return new TargetMACDWindow(); }}, {"kline-args-rsi", [] { return new TargetRSIWindow(); }},
    };
    for (const auto& w : windows) {
        std::unique_ptr<QWidget> window(w.second());
        window->show();
        save(*window, QString::fromLatin1(w.first));
    }

    QTest::keyClick(&page, Qt::Key_Return);
    ASSERT_NE(page.historyTimerWindow(), nullptr);
    save(*page.historyTimerWindow(), QStringLiteral("kline-history-timeshare"));
}

TEST_F(KLineScreenshots, MiniKLineChart)
{
    MiniStockKLineWidget w;
    w.resize(420, 260);
    w.show();
    w.klineTypeChanged(dayType());
    bool loaded = false;
    QObject::connect(w.controller(), &KLineMainController::sendInitTimeList, &w, [&] { loaded = true; });
    w.CustomEvent(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    save(w, QStringLiteral("kline-mini"));
}
