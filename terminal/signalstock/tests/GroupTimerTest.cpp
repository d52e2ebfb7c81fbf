// The four-chart window: the grid, which chart is active and holds the subscription, clicks
// on and off the charts, following the terminal's selection, and Escape.

#include "SignalStockFakes.h"

#include "FakeQuoteCentre.h"

#include "GroupTimerWidget.h"
#include "GroupTimerWindow.h"
#include "TargetTitle.h"
#include "TimerMainWidget.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerTargetPannal.h>

#include <SharedGlobals/LTranslater.h>

#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/ICompleterSearch.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class GroupCentre : public FakeQuoteCentre {
public:
    GroupCentre()
    {
        for (const char* code : {"600000", "600036", "601318"}) addInstrument(QString::fromLatin1(code), 5);
    }
    ~GroupCentre() override { install(nullptr); }
    int held(const char* code) const
    {
        return count(Utility::convertKey(QString::fromLatin1(code), 5), SubTimeLine);
    }
    int allHeld() const { return held("600000") + held("600036") + held("601318"); }
};

StockSearch selection(const char* code)
{
    StockSearch s = stockOf(QString::fromLatin1(code), 5);
    s.target = 1;
    return s;
}

void leftClick(GroupTimerWidget& group, QPoint at)
{
    QCursor::setPos(group.mapToGlobal(at));
    QTest::mouseClick(&group, Qt::LeftButton, Qt::NoModifier, at);
}

int activeChart(const GroupTimerWidget& group)
{
    int found = -1;
    for (int i = 0; i < 4; ++i)
        if (group.chart(i)->isActive()) {
            if (found != -1) return -2;  // more than one
            found = i;
        }
    return found;
}

class GroupTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        StockDataCenter::getInstance();
        previous = StockDataCenter::getInstance();
        centre = std::make_unique<GroupCentre>();
    }
    void TearDown() override
    {
        drainEvents();
        std::string why;
        EXPECT_TRUE(centre->balanced(&why)) << why;
        centre.reset();
        // The real centre back in place for the tests that follow.
        IQuoteDataCenter::install(previous);
    }
    std::unique_ptr<GroupCentre> centre;
    IQuoteDataCenter* previous = nullptr;
};

}  // namespace

TEST_F(GroupTimer, GridSplitsTheSizeAndClicksOffTheChartsTakeTheFourth)
{
    GroupTimerWidget group;
    group.resize(901, 601);
    group.show();
    EXPECT_EQ(group.chart(0)->geometry(), QRect(0, 0, 450, 300));
    EXPECT_EQ(group.chart(1)->geometry(), QRect(450, 0, 450, 300));
    EXPECT_EQ(group.chart(2)->geometry(), QRect(0, 300, 450, 300));
    EXPECT_EQ(group.chart(3)->geometry(), QRect(450, 300, 450, 300));
    EXPECT_EQ(activeChart(group), 0);
    EXPECT_TRUE(group.chart(0)->isGroupMode());

    struct Case {
        QPoint at;
        int active;
    };
    const Case cases[] = {
        {{460, 10}, 1}, {{10, 310}, 2}, {{10, 10}, 0}, {{600, 400}, 3},
        {{900, 10}, 3},  // the last column belongs to no chart
        {{10, 600}, 3},  // nor does the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x() * 1000 + c.at.y());
        leftClick(group, c.at);
        EXPECT_EQ(activeChart(group), c.active);
    }
    // Only a left click chooses.
    QCursor::setPos(group.mapToGlobal(QPoint(10, 10)));
    QTest::mouseClick(&group, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(activeChart(group), 3);
}

TEST_F(GroupTimer, EmptyCellsShowNoFiguresUntilTheyGetAStock)
{
    ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini")));
    GroupTimerWidget group;
    group.resize(900, 600);
    group.show();
    const auto charted = [&](int i) {
        return group.chart(i)->pricePanel()->isVisible() && group.chart(i)->volumePanel()->isVisible();
    };
    const auto blank = [&](int i) {
        return !group.chart(i)->pricePanel()->isVisible() && !group.chart(i)->volumePanel()->isVisible();
    };
    // An empty cell says what it is for; a cell with a stock does not.
    const auto hinted = [&](int i) {
        const QLabel* hint = group.chart(i)->emptyCellHint();
        return hint->isVisible() && !hint->text().isEmpty() && hint->text() == LTranslater::getTranstext(735);
    };
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(blank(i)) << i;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(hinted(i)) << i;

    group.setStock(selection("600000"));
    EXPECT_TRUE(charted(0));
    EXPECT_FALSE(group.chart(0)->emptyCellHint()->isVisible());
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(blank(i)) << i;
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(hinted(i)) << i;

    // A cell keeps its charts once it has a stock, active or not.
    leftClick(group, {460, 10});
    FrameManager::getInstance()->FrameManagerSendMessage(selection("600036"));
    EXPECT_TRUE(charted(0));
    EXPECT_TRUE(charted(1));
    EXPECT_TRUE(blank(2));
    EXPECT_TRUE(blank(3));
    ASSERT_TRUE(waitUntil([&] { return centre->held("600036") == 1 && centre->allHeld() == 1; }));
}

// Each cell's title line names its stock once it has one; an empty cell's stays empty, and a
// chart refreshed by its data keeps the name.
TEST_F(GroupTimer, EachCellsTitleLineNamesItsStock)
{
    GroupTimerWidget group;
    group.resize(900, 600);
    group.show();
    const auto titleOf = [&](int i) { return group.chart(i)->titleLine()->nameLabel()->text(); };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(titleOf(i), QString()) << i;

    StockSearch first = selection("600000");
    first.name = QStringLiteral("PFB");
    group.setStock(first);
    EXPECT_EQ(titleOf(0), QStringLiteral("600000 PFB"));
    leftClick(group, {460, 10});
    StockSearch second = selection("600036");
    second.name = QStringLiteral("CMB");
    FrameManager::getInstance()->FrameManagerSendMessage(second);
    EXPECT_EQ(titleOf(1), QStringLiteral("600036 CMB"));
    ASSERT_TRUE(waitUntil([&] { return centre->held("600036") == 1; }));
    drainEvents();
    EXPECT_EQ(titleOf(0), QStringLiteral("600000 PFB"));
    EXPECT_EQ(titleOf(1), QStringLiteral("600036 CMB"));
    EXPECT_EQ(titleOf(2), QString());
    EXPECT_EQ(titleOf(3), QString());
}

TEST_F(GroupTimer, OnlyTheActiveChartHoldsItsStockAndTakesSelections)
{
    GroupTimerWidget group;
    group.resize(900, 600);
    group.show();
    group.setStock(selection("600000"));
    ASSERT_TRUE(waitUntil([&] { return centre->held("600000") == 1; }));

    // Chart 2 active: the first chart lets go but keeps its stock drawn.
    leftClick(group, {460, 10});
    FrameManager::getInstance()->FrameManagerSendMessage(selection("600036"));
    ASSERT_TRUE(waitUntil([&] { return centre->held("600036") == 1 && centre->held("600000") == 0; }));
    EXPECT_EQ(group.chart(0)->stock().code, QStringLiteral("600000"));
    EXPECT_EQ(group.chart(1)->stock().code, QStringLiteral("600036"));

    // Clicking the active chart again asks anew; still one subscription.
    leftClick(group, {460, 10});
    ASSERT_TRUE(waitUntil([&] { return centre->allHeld() == 1 && centre->held("600036") == 1; }));

    // Function entries, a switched-off follow and a hidden panel are ignored; the selection
    // reaches only the active chart even when another shows that stock.
    StockSearch function = selection("601318");
    function.kind = 1;
    FrameManager::getInstance()->FrameManagerSendMessage(function);
    group.followMenuAction()->trigger();
    EXPECT_FALSE(group.following());
    FrameManager::getInstance()->FrameManagerSendMessage(selection("601318"));
    EXPECT_EQ(group.chart(1)->stock().code, QStringLiteral("600036"));
    group.followMenuAction()->trigger();
    EXPECT_TRUE(group.followMenuAction()->isChecked());
    FrameManager::getInstance()->FrameManagerSendMessage(selection("600000"));
    EXPECT_EQ(group.chart(1)->stock().code, QStringLiteral("600000"));
    EXPECT_EQ(group.chart(0)->stock().code, QStringLiteral("600000"));
    ASSERT_TRUE(waitUntil([&] { return centre->held("600000") == 1 && centre->allHeld() == 1; }));
}

TEST_F(GroupTimer, EscapeHidesTheWindowWhichThenHoldsNothingAndComesBackAsItWas)
{
    GroupTimerWindow window;
    window.setStock(selection("600000"));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return centre->held("600000") == 1; }));
    QSignalSpy closed(&window, &BaseWindow::sendClose);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(waitUntil([&] { return centre->allHeld() == 0; }));
    // While hidden it takes no selection.
    FrameManager::getInstance()->FrameManagerSendMessage(selection("600036"));
    EXPECT_EQ(window.group()->chart(0)->stock().code, QStringLiteral("600000"));

    window.show();
    EXPECT_EQ(activeChart(*window.group()), 0);
    ASSERT_TRUE(waitUntil([&] { return centre->held("600000") == 1; }));
}

namespace {

// The completer's index: every code that starts with the typed text.
class GroupSearch : public ICompleterSearch {
public:
    void matchStockData(const QString& text, QList<CompleterStock>& result, int) override
    {
        for (const char* code : {"600000", "600036", "601318"}) {
            if (!QString::fromLatin1(code).startsWith(text)) continue;
            CompleterStock s;
            s.id = int(result.size());
            s.code = QString::fromLatin1(code);
            s.exchange = 5;
            result.append(s);
        }
    }
};

}  // namespace

// A code typed in the window fills its active chart through the window's own entry; nothing
// is broadcast to the terminal, so the main window's page stays where it is.
TEST_F(GroupTimer, ACodeTypedInTheWindowFillsTheActiveChartOnly)
{
    GroupSearch search;
    ICompleterSearch::setInstance(&search);
    GroupTimerWindow window;
    window.resize(1000, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy broadcast(FrameManager::getInstance(), &FrameManager::SendOrPostMessage);
    GroupTimerWidget* group = window.group();
    leftClick(*group, {group->width() * 3 / 4, 40});  // the second chart
    ASSERT_EQ(activeChart(*group), 1);
    ASSERT_FALSE(window.codeEntry()->isVisible());

    QTest::keyClick(group->chart(1), Qt::Key_6, Qt::NoModifier);
    ASSERT_TRUE(window.codeEntry()->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00036"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    drainEvents();
    EXPECT_FALSE(window.codeEntry()->isVisible());
    EXPECT_EQ(group->chart(1)->stock().code, QStringLiteral("600036"));
    EXPECT_TRUE(group->chart(0)->stock().code.isEmpty());
    EXPECT_EQ(broadcast.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return centre->held("600036") == 1 && centre->allHeld() == 1; }));

    // Escape closes an open entry first, the window only after.
    QTest::keyClick(group->chart(1), Qt::Key_3, Qt::NoModifier);
    ASSERT_TRUE(window.codeEntry()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.codeEntry()->isVisible());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(group->chart(1)->stock().code, QStringLiteral("600036"));
    ICompleterSearch::setInstance(nullptr);
    window.close();
}
