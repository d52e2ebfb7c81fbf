// The K-line page and the mini chart over the business library logged in to the in-process
// local backend with a demo account: every period and ex-rights mode of the dividend stock,
// and the history window for a day picked with Enter.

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
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
using QV::Testing::ServerClock;

class KLineBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        ASSERT_TRUE(startBackendAndLogIn("qv-kline", options, {3, "00005", true}));
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }

};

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
