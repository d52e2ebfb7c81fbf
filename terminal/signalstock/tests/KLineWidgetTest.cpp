// The chart area: which chart page is shown and subscribed as periods change and the page
// comes and goes, the saved period, the lower area's sizes and show/hide, and the relayed
// requests.

#include "KLineFixture.h"

#include "KLineMainWidget.h"
#include "KLineTitle.h"

#include <SarvikSignalStock/KLineTitleListModel.h>
#include "KLineWidget.h"
#include "TimerMainWidget.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/UserKeyValueBLL.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/CustomListView.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ChartArea : public KLineCentreTest {
protected:
    void SetUp() override
    {
        StockDataCenter::getInstance();
        previous = StockDataCenter::getInstance();
        KLineCentreTest::SetUp();
        for (int m = 0; m < 30; ++m)
            centre->axis.push_back(QDateTime(QDate(2024, 5, 28), QTime(9, 30).addSecs(60 * m)));
        keys()->initSqlLite("sqlite://file:///" + dir.path().toStdString() + "/setting.db");
        keys()->delteKey(QStringLiteral("KLINETYPE"));
    }
    void TearDown() override
    {
        keys()->delteKey(QStringLiteral("KLINETYPE"));
        KLineCentreTest::TearDown();
        // The real centre back in place for the tests that follow.
        IQuoteDataCenter::install(previous);
    }
    static UserKeyValueBLL* keys() { return LocalMemoryCache::getInstance()->getUserKeyValueBLL(); }
    static void choose(KLineWidget& area, int row)
    {
        area.titleBar()->periodRow()->setCurrentIndex(area.titleBar()->periodModel()->index(row, 0));
    }
    int timeShare() const { return centre->count(Utility::convertKey(QStringLiteral("00700"), 7), SubTimeLine); }
    int bars() const { return centre->klineSubs(QStringLiteral("00700"), 7); }
    QTemporaryDir dir;
    IQuoteDataCenter* previous = nullptr;
};

StockSearch areaStock(const char* code, int exchange)
{
    StockSearch s = stockOf(QString::fromLatin1(code), exchange);
    s.target = 1;
    return s;
}

}  // namespace

TEST_F(ChartArea, PeriodsSwitchPagesAndOnlyTheShownPageHoldsItsStock)
{
    KLineWidget area;
    area.resize(1000, 700);
    area.show();
    // Nothing saved: the day period, the K-line page.
    EXPECT_EQ(area.chartStack()->currentWidget(), area.klinePage());
    area.setStock(areaStock("00700", 7));
    ASSERT_TRUE(waitUntil([&] { return bars() == 1; }));
    EXPECT_EQ(timeShare(), 0);

    struct Step {
        int row;
        bool timerShown;
        int timeShare;
        int bars;
        const char* saved;
        int savedValue;
    };
    const Step steps[] = {
        {0, true, 1, 0, "tk", 9},   // time-share: the K-line page lets go
        {2, false, 0, 1, "wk", 7},  // week: the time-share page lets go
        {4, false, 0, 1, "1k", 0},  // another K-line period: only the period changes
        {0, true, 1, 0, "tk", 9},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row);
        choose(area, s.row);
        EXPECT_EQ(area.chartStack()->currentWidget() == area.timerPage(), s.timerShown);
        EXPECT_EQ(area.timerPage()->isActive(), s.timerShown);
        ASSERT_TRUE(waitUntil([&] { return timeShare() == s.timeShare && bars() == s.bars; }))
            << timeShare() << " " << bars();
        const UserKeyValueStruct saved = keys()->getKey(QStringLiteral("KLINETYPE"));
        EXPECT_EQ(saved.m_remart, QString::fromLatin1(s.saved));
        EXPECT_EQ(saved.m_value, s.savedValue);
    }

    // Away and back: the same page, its stock asked for again.
    area.setActivate(false);
    ASSERT_TRUE(waitUntil([&] { return timeShare() == 0 && bars() == 0; }));
    area.setActivate(true);
    EXPECT_EQ(area.chartStack()->currentWidget(), area.timerPage());
    ASSERT_TRUE(waitUntil([&] { return timeShare() == 1 && bars() == 0; }));
}

TEST_F(ChartArea, StartsOnTheSavedPeriodAndHandsTheStockToEveryPart)
{
    UserKeyValueStruct v;
    v.m_key = QStringLiteral("KLINETYPE");
    v.m_value = 9;
    v.m_remart = QStringLiteral("tk");
    keys()->addKey(v);
    KLineWidget area;
    EXPECT_EQ(area.chartStack()->currentWidget(), area.timerPage());
    EXPECT_TRUE(area.timerPage()->isActive());
    area.setStock(areaStock("09988", 7));
    EXPECT_EQ(area.titleBar()->stock().code, QStringLiteral("09988"));
    EXPECT_EQ(area.timerPage()->stock().code, QStringLiteral("09988"));
    EXPECT_NE(area.getUsOptionWidget(), nullptr);
    area.setActivate(false);
}

TEST_F(ChartArea, LowerAreaSizesShowsHidesAndRequestsAreRelayed)
{
    KLineWidget area;
    area.resize(1000, 600);
    area.show();
    EXPECT_TRUE(area.newsArea()->isHidden());
    EXPECT_EQ(area.newsArea()->minimumHeight(), 120);
    EXPECT_EQ(area.newsArea()->maximumHeight(), 300);
    EXPECT_EQ(area.titleBar()->height(), ScreensDpi::getInstance().getFontsize() + 20);

    auto* shrink = area.newsTabs()->findChild<QAbstractButton*>(QStringLiteral("klineBottomShrinkBtn"));
    ASSERT_NE(shrink, nullptr);
    shrink->click();
    EXPECT_FALSE(area.newsArea()->isHidden());
    shrink->click();
    EXPECT_TRUE(area.newsArea()->isHidden());
    EXPECT_FALSE(shrink->isChecked());

    QSignalSpy f10(&area, &KLineWidget::sigF10);
    QSignalSpy right(&area, &KLineWidget::sendShowOrHide);
    QSignalSpy left(&area, &KLineWidget::sigLeftShowOrHide);
    area.newsTabs()->findChild<QAbstractButton*>(QStringLiteral("f10Btn"))->click();
    area.titleBar()->rightShrinkButton()->click();
    area.titleBar()->leftShrinkButton()->click();
    EXPECT_EQ(f10.count(), 1);
    ASSERT_EQ(right.count(), 1);
    EXPECT_TRUE(right.at(0).at(0).toBool());
    ASSERT_EQ(left.count(), 1);
    area.setActivate(false);
}
