// A hidden K-line page and a hidden mini K-line chart take no subscription when the quote link
// comes back or the instrument files load again; the page shown does, once.

#include "KLineFixture.h"

#include "KLineMainWidget.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/MiniStockKLineWidget.h>

#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QSignalSpy>

#include <thread>

namespace {

StockSearch hiddenReloadStock()
{
    StockSearch s = stockOf(QStringLiteral("00700"), 7);
    s.target = 1;
    return s;
}

// The station-state notice of a reconnection or a finished load, raised on another thread.
void hiddenReloadNotice()
{
    std::thread([] { StockDataCenter::getInstance()->sigLoadMessage(0, 0, QString()); }).join();
    drainEvents();
}

} // namespace

TEST_F(KLineCentreTest, HiddenChartsTakeNoSubscriptionWhenTheStationComesBack)
{
    KLineMainWidget page;
    page.resize(800, 500);
    page.setKLineType(dayType());
    page.setStock(hiddenReloadStock());
    page.setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("00700"), 7) == 1; }));

    MiniStockKLineWidget mini;
    mini.klineTypeChanged(dayType());
    mini.CustomEvent(stockOf(QStringLiteral("09988"), 7));
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("09988"), 7) == 1; }));

    // Shown: the notice loads the page's stock again, which keeps one subscription.
    QSignalSpy pageLoads(page.dataController(), &KLineMainController::sendStockChanged);
    hiddenReloadNotice();
    EXPECT_EQ(pageLoads.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("00700"), 7) == 1; }));

    // Hidden: nothing is asked and nothing stays subscribed, notice after notice.
    page.setActivate(false);
    mini.setActive(false);
    ASSERT_TRUE(waitUntil([&] {
        return centre->klineSubs(QStringLiteral("00700"), 7) == 0 && centre->klineSubs(QStringLiteral("09988"), 7) == 0;
    }));
    QSignalSpy miniLoads(mini.controller(), &KLineMainController::sendStockChanged);
    pageLoads.clear();
    for (int i = 0; i < 3; ++i) hiddenReloadNotice();
    EXPECT_EQ(pageLoads.count(), 0);
    EXPECT_EQ(miniLoads.count(), 0);
    EXPECT_EQ(centre->klineSubs(QStringLiteral("00700"), 7), 0);
    EXPECT_EQ(centre->klineSubs(QStringLiteral("09988"), 7), 0);

    // Shown again: loaded and subscribed once.
    page.setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("00700"), 7) == 1; }));
}
