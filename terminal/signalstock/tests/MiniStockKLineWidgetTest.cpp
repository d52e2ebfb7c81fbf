#include "KLineFixture.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/MiniStockKLineWidget.h>

#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>

#include <QSignalSpy>
#include <QTest>

TEST_F(KLineCentreTest, MiniChartCrossHairFollowsArrowsAndDoubleClicks)
{
    MiniStockKLineWidget w;
    w.resize(400, 300);
    w.show();
    struct Step {
        std::function<void()> act;
        bool cross;
    };
    const Step steps[] = {
        {[&] { QTest::keyClick(&w, Qt::Key_Up); }, false},
        {[&] { QTest::keyClick(&w, Qt::Key_Down); }, false},
        {[&] { QTest::keyClick(&w, Qt::Key_Left); }, true},
        {[&] { QTest::keyClick(&w, Qt::Key_Right); }, true},
        {[&] { QTest::mouseDClick(&w, Qt::LeftButton); }, false},
        {[&] { QTest::keyClick(&w, Qt::Key_Up); }, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(w.crossOn(), steps[i].cross) << i;
        EXPECT_EQ(w.panel()->getIscross(), steps[i].cross) << i;
    }
}

TEST_F(KLineCentreTest, MiniChartIgnoresNonInstrumentsAndEmptyCodesAndRechecksRightsWithoutReloading)
{
    MiniStockKLineWidget w;
    w.klineTypeChanged(dayType());
    QSignalSpy loads(w.controller(), &KLineMainController::sendStockChanged);
    StockSearch function = stockOf(QStringLiteral("00700"), 7);
    function.kind = 1;
    w.CustomEvent(function);
    w.CustomEvent(stockOf(QString(), 7));
    EXPECT_EQ(loads.count(), 0);
    EXPECT_TRUE(w.stock().code.isEmpty());
    StockDataCenter::getInstance()->sendPowerChange(2);  // before any stock: nothing
    EXPECT_EQ(loads.count(), 0);

    w.CustomEvent(stockOf(QStringLiteral("00700"), 7));
    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(loads.at(0).at(0).value<KLineSendData>().stockRight, -1);
    StockDataCenter::getInstance()->sigPowerChange(3);
    EXPECT_EQ(loads.count(), 1);
    StockDataCenter::getInstance()->sigPowerChange(4);  // the rights again: same stock, no reload
    EXPECT_EQ(loads.count(), 1);
}

TEST_F(KLineCentreTest, MiniChartRepeatedTimesCollapseAndSubscriptionsBalance)
{
    auto w = std::make_unique<MiniStockKLineWidget>();
    w->resize(400, 300);
    w->show();
    const QDateTime d(QDate(2023, 1, 2), QTime());
    w->getInitTimeList({d, d, d});  // one repeated time
    w->klineTypeChanged(dayType());
    w->CustomEvent(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("00700"), 7) == 1; }));
    w->setActive(false);
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("00700"), 7) == 0; }));
    w->CustomEvent(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("00700"), 7) == 1; }));
    w->klineTypeChanged(weekType());
    w->CustomEvent(stockOf(QStringLiteral("09988"), 7));
    w.reset();
    EXPECT_EQ(centre->klineSubs(QStringLiteral("00700"), 7), 0);
    EXPECT_EQ(centre->klineSubs(QStringLiteral("09988"), 7), 0);
}
