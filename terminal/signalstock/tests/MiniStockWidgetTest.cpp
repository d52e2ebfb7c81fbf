#include "KLineFixture.h"

#include "MiniStockTimerWidget.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/KStockTypeWidget.h>
#include <SarvikSignalStock/MiniStockKLineWidget.h>
#include <SarvikSignalStock/MiniStockWidget.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>

// Only the visible chart is loaded, only while the view is active, and the hidden one takes the
// stored stock when the user switches to it.
TEST_F(KLineCentreTest, MiniQuoteViewLoadsOnlyTheVisibleChartWhileActive)
{
    MiniStockWidget view;
    view.resize(420, 300);
    view.show();
    KStockTypeWidget* periods = view.typeWidget();
    ASSERT_GE(periods->entries().size(), 3u);
    const int day = periods->entries()[1].type;
    const int week = periods->entries()[2].type;
    QSignalSpy timeShareLoads(view.timerWidget(), &MiniStockTimerWidget::stockChanged);
    QSignalSpy barLoads(view.klineWidget()->controller(), &KLineMainController::sendStockChanged);
    const StockSearch tencent = stockOf(QStringLiteral("00700"), 7);

    struct Step {
        const char* what;
        std::function<void()> act;
        int timeShareLoads;
        int barLoads;
        bool timeShareShown;
    };
    const Step steps[] = {
        {"inactive stock", [&] { view.setStockSearch(tencent, false); }, 0, 0, true},
        {"inactive day period", [&] { periods->setType(day); }, 0, 0, false},
        {"inactive back to time-share", [&] { periods->setType(9); }, 0, 0, true},
        {"active stock", [&] { view.setStockSearch(tencent, true); }, 1, 0, true},
        // The stock under the chart's previous period, then the day period.
        {"day period", [&] { periods->setType(day); }, 1, 2, false},
        // Same stock: only the new period loads.
        {"week period", [&] { periods->setType(week); }, 1, 3, false},
        {"time-share again", [&] { periods->setType(9); }, 2, 3, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(timeShareLoads.count(), s.timeShareLoads) << s.what;
        EXPECT_EQ(barLoads.count(), s.barLoads) << s.what;
        EXPECT_EQ(view.timerWidget()->isVisible(), s.timeShareShown) << s.what;
        EXPECT_EQ(view.klineWidget()->isVisible(), !s.timeShareShown) << s.what;
        EXPECT_EQ(view.getStock().code, QStringLiteral("00700")) << s.what;
    }
    EXPECT_EQ(view.klineWidget()->stock().code, QStringLiteral("00700"));

    // The bar and both charts share the space below the 30-pixel bar.
    EXPECT_EQ(view.timerWidget()->geometry(), QRect(0, 30, 420, 270));
    EXPECT_EQ(view.klineWidget()->geometry(), QRect(0, 30, 420, 270));
    EXPECT_EQ(view.typeWidget()->x(), 12);
}

// The small time-share chart hidden (the market page's quote view on another tab) holds no
// subscription when the quote link comes back, the files load again or the rights change;
// shown again, it loads and subscribes once.
TEST_F(KLineCentreTest, HiddenTimeShareChartTakesNoSubscriptionWhenTheStationComesBack)
{
    StockDataCenter* station = StockDataCenter::getInstance();
    MiniStockTimerWidget chart(nullptr, QStringLiteral("T"), centre.get(), station);
    chart.setPowerCheck([](int, bool) { return true; });
    chart.resize(400, 250);
    chart.setActive(true);
    chart.show();
    chart.setStock(stockOf(QStringLiteral("09988"), 7));
    const auto subs = [&] { return centre->count(Utility::convertKey(QStringLiteral("09988"), 7), SubTimeLine); };
    ASSERT_TRUE(waitUntil([&] { return subs() == 1; }));

    QSignalSpy loads(&chart, &MiniStockTimerWidget::stockChanged);
    const struct {
        const char* what;
        std::function<void()> raise;
    } notices[] = {
        {"the link back", [station] { station->sigLoadMessage(0, 0, QString()); }},
        {"a change of rights", [station] { station->sigPowerChange(2); }},
    };
    chart.hide();
    ASSERT_TRUE(waitUntil([&] { return subs() == 0; }));
    for (const auto& n : notices) {
        SCOPED_TRACE(n.what);
        for (int i = 0; i < 3; ++i) {
            FakeQuoteCentre::onProducerThread(n.raise);
            drainEvents();
        }
        EXPECT_EQ(loads.count(), 0);
        EXPECT_EQ(subs(), 0);
    }

    chart.show();
    ASSERT_TRUE(waitUntil([&] { return subs() == 1; }));
    drainEvents();
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(subs(), 1);
    chart.hide();
    drainEvents();
}
