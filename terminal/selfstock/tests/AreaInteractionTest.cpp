#include "AreaFixture.h"

#include <QAction>
#include <QKeyEvent>

using namespace selfstock_test;

namespace {

class AreaInteraction : public AreaTest {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        list = fill(12);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    OptionStockNodeItem* row(int i) { return area.itemAt(i); }
    void press(int i, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(row(i), b, {}, QPoint(20, 20)); }
    void release(int i, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(row(i), b, {}, QPoint(20, 20)); }
    void click(int i, Qt::MouseButton b = Qt::LeftButton)
    {
        press(i, b);
        release(i, b);
    }
    void key(int k, bool repeat)
    {
        QKeyEvent e(QEvent::KeyRelease, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&area, &e);
    }
    // Presses a row, drags the pointer to the middle of another row and releases.
    void drag(int from, int to)
    {
        OptionStockNodeItem* r = row(from);
        press(from);
        dragMove(r, QPoint(20, 20));
        dragMove(r, QPoint(20, (to - from) * 52 + 26));
        QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(20, (to - from) * 52 + 26));
    }
    int currentRow() { return area.currentItem() ? area.currentItem()->row() : -1; }

    QList<StockSearch> list;
};

TEST_F(AreaInteraction, KeysMoveTheSelectionAndAutoRepeatStaysQuiet)
{
    StockRecorder clicked;
    clicked.listen(&area, &OptionStocksArea::sigStockClicked);
    key(Qt::Key_Down, false);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(clicked.count(), 1);
    key(Qt::Key_Up, false);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(clicked.count(), 2);

    click(2);
    clicked.codes.clear();
    const int held[] = {3, 4, 5};
    for (int expected : held) {
        key(Qt::Key_Down, true);
        EXPECT_EQ(currentRow(), expected);
        EXPECT_EQ(row(expected)->data().itemState, 2);
    }
    EXPECT_EQ(clicked.count(), 0);
    key(Qt::Key_Down, false);
    EXPECT_EQ(currentRow(), 6);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.last(), keyOf(list[6]));
    EXPECT_EQ(row(5)->data().itemState, 0);  // the previous row is normal again

    for (int i = 0; i < 20; ++i) key(Qt::Key_Down, false);
    EXPECT_EQ(currentRow(), 11);  // clamped at the last row
}

TEST_F(AreaInteraction, DeleteKeyOnlyWithTheFocus)
{
    StockRecorder deletes;
    deletes.listen(&area, &OptionStocksArea::sigDelOptionStocks);
    click(3);
    area.clearFocus();
    key(Qt::Key_Delete, false);
    EXPECT_EQ(deletes.count(), 0);
    area.setFocus();
    if (!area.hasFocus()) GTEST_SKIP() << "no focus without an active window";
    key(Qt::Key_Delete, true);  // auto-repeat: nothing
    EXPECT_EQ(deletes.count(), 0);
    key(Qt::Key_Delete, false);
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.last(), keyOf(list[3]));
    EXPECT_EQ(area.rowCount(), 12);  // the page removes the row, not the area
}

TEST_F(AreaInteraction, LeftAndRightPressesReportTheSelectionOnce)
{
    StockRecorder clicked;
    clicked.listen(&area, &OptionStocksArea::sigStockClicked);
    click(1);
    EXPECT_EQ(clicked.count(), 1);
    click(1);  // the current row again
    EXPECT_EQ(clicked.count(), 1);

    click(4, Qt::RightButton);  // current now, not reported (the previous one was)
    EXPECT_EQ(currentRow(), 4);
    EXPECT_EQ(clicked.count(), 1);
    click(4);  // counts as selected by the left button already
    EXPECT_EQ(clicked.count(), 1);
    click(5);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.last(), keyOf(list[5]));
    EXPECT_EQ(row(4)->data().itemState, 0);
    EXPECT_EQ(row(5)->data().itemState, 2);

    QSignalSpy doubles(&area, &OptionStocksArea::sigDoubleClickedStock);
    QTest::mouseDClick(row(5), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.last().at(0).toString(), list[5].code);
}

TEST_F(AreaInteraction, DraggingMovesTheRowAndNamesTheAnchor)
{
    struct Case {
        int from, to, type;
    };
    const Case cases[] = {{5, 2, -1}, {2, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << "->" << c.to);
        const QStringList before = area.orderList();
        QSignalSpy drags(&area, &OptionStocksArea::sigDragStock);
        drag(c.from, c.to);
        ASSERT_EQ(drags.count(), 1);
        const QList<QVariant> args = drags.last();
        EXPECT_EQ(OptionStocksArea::makeKey(args[0].toString(), args[1].toInt()), before[c.from]);
        EXPECT_EQ(OptionStocksArea::makeKey(args[2].toString(), args[3].toInt()), before[c.to]);
        EXPECT_EQ(args[4].toInt(), c.type);
        QStringList expected = before;
        expected.move(c.from, c.to);
        EXPECT_EQ(area.orderList(), expected);
        EXPECT_EQ(area.dragItem(), nullptr);
        expectSound();
        for (int i = 0; i < area.rowCount(); ++i) EXPECT_EQ(row(i)->data().dropMark, 0);
    }

    // Pressed and released over the row itself: nothing moves.
    QSignalSpy drags(&area, &OptionStocksArea::sigDragStock);
    const QStringList before = area.orderList();
    OptionStockNodeItem* r = row(3);
    press(3);
    dragMove(r, QPoint(20, 20));
    dragMove(r, QPoint(40, 30));
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(drags.count(), 0);
    EXPECT_EQ(area.orderList(), before);
}

TEST_F(AreaInteraction, DropWhileSortedOnlyAsksToRestoreTheOrder)
{
    area.setSortState(1, 0);
    area.applySort();
    const QStringList before = area.orderList();
    QSignalSpy resets(&area, &OptionStocksArea::sigResetDefOrder);
    QSignalSpy drags(&area, &OptionStocksArea::sigDragStock);
    drag(6, 1);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(drags.count(), 0);
    EXPECT_EQ(area.orderList(), before);
    for (int i = 0; i < area.rowCount(); ++i) EXPECT_EQ(row(i)->data().dropMark, 0);
    area.topAction()->trigger();
    EXPECT_EQ(resets.count(), 2);
}

TEST_F(AreaInteraction, MenuEntriesFollowRowAndTradeFlag)
{
    struct Case {
        int row;
        bool needTrade;
        bool top, trade, stock;
    };
    const Case cases[] = {{0, false, false, false, true}, {3, false, true, false, true}, {3, true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " trade " << c.needTrade);
        click(c.row);
        area.setNeedTrade(c.needTrade);
        ASSERT_TRUE(area.prepareMenu());
        EXPECT_EQ(area.topAction()->isVisible(), c.top);
        EXPECT_EQ(area.tradeAction()->isVisible(), c.trade);
        EXPECT_EQ(area.stockAction()->isVisible(), c.stock);
        EXPECT_TRUE(area.deleteAction()->isVisible());
    }
    StockRecorder trade;
    trade.listen(&area, &OptionStocksArea::sigTradeOptionStocks);
    QSignalSpy top(&area, &OptionStocksArea::sigTopStock);
    StockRecorder del;
    del.listen(&area, &OptionStocksArea::sigDelOptionStocks);
    QSignalSpy show(&area, &OptionStocksArea::sigDoubleClickedStock);
    area.tradeAction()->trigger();
    area.topAction()->trigger();
    area.deleteAction()->trigger();
    area.stockAction()->trigger();
    EXPECT_EQ(trade.count(), 1);
    EXPECT_EQ(top.count(), 1);
    EXPECT_EQ(del.count(), 1);
    EXPECT_EQ(show.count(), 1);
    EXPECT_EQ(top.last().at(0).toString(), list[3].code);
    area.setNeedTrade(false);
    area.tradeAction()->trigger();  // without the trade flag: nothing
    EXPECT_EQ(trade.count(), 1);

    area.setSelectStock(QString(), -1);  // no current row: entries do nothing
    EXPECT_EQ(area.currentItem(), nullptr);
    EXPECT_FALSE(area.prepareMenu());
    area.deleteAction()->trigger();
    EXPECT_EQ(del.count(), 1);
}

} // namespace
