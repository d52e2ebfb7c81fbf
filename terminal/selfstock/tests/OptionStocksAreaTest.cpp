#include "AreaFixture.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <random>

using namespace selfstock_test;

namespace {

TEST_F(AreaTest, EmptyListLeavesViewportHighAreaAndNoScrollAdjustment)
{
    fill(0);
    EXPECT_EQ(area.rowCount(), 0);
    EXPECT_EQ(area.height(), 300);
    EXPECT_EQ(area.visibleTop(), 0);
    EXPECT_EQ(area.visibleBottom(), 300);
    EXPECT_EQ(area.style().scrollAdjust, 0);
    fill(12);
    EXPECT_EQ(area.style().scrollAdjust, -5);  // 12 x 52 > 300
    expectSound();
}

TEST_F(AreaTest, InsertAtTopShiftsRowsAndDeleteClosesTheGap)
{
    const QList<StockSearch> three = fill(3);
    const StockSearch added = nth(10);
    area.insertStock(added, 0, true);
    EXPECT_EQ(area.orderList(), QStringList({keyOf(added)}) + keys(three));
    expectSound();
    area.insertStock(added, 0, true);  // again: nothing
    EXPECT_EQ(area.rowCount(), 4);

    area.deleteStock(three[1].code, three[1].exchange, true);
    EXPECT_EQ(area.item(keyOf(three[2]))->row(), 2);
    expectSound();
    area.deleteStock(QStringLiteral("NOPE"), 7, true);  // unknown: nothing
    EXPECT_EQ(area.rowCount(), 3);

    OptionStocksAreaTestAccess::setCurrentItem(area, area.itemAt(0));
    for (const QString& k : area.orderList()) {
        const QStringList parts = k.split(':');
        area.deleteStock(parts[0], parts[1].toInt(), true);
    }
    EXPECT_EQ(area.rowCount(), 0);
    EXPECT_EQ(area.currentItem(), nullptr);
    EXPECT_EQ(area.dragItem(), nullptr);
    expectSound();
}

TEST_F(AreaTest, RowsOnViewFollowTheVisibleTop)
{
    const QList<StockSearch> list = fill(12);
    EXPECT_EQ(area.rowsPerPage(), 6);  // ceil(300 / 52)
    struct Case {
        int top;
        int first;
        int count;
    };
    const Case cases[] = {{0, 0, 6}, {60, 1, 6}, {52 * 9, 9, 3}, {700, 9, 3}};  // 700: past the end keeps the last
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        area.matchOrderList(c.top);
        const QList<StockSearch> view = area.stocksOnView();
        ASSERT_EQ(view.size(), c.count);
        EXPECT_EQ(view.first(), list[c.first]);
    }
}

TEST_F(AreaTest, MovingTheViewToARowEmitsTheNewTopOnlyWhenItMoves)
{
    fill(12);
    QSignalSpy moves(&area, &OptionStocksArea::sigMovePage);
    area.setVisibleRange(104);
    area.matchMovePage(0);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.last().at(0).toInt(), 0);
    area.matchMovePage(2);  // fully visible
    EXPECT_EQ(moves.count(), 1);
    area.matchMovePage(8);  // below: the bottom follows the row
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves.last().at(0).toInt(), 9 * 52 - 300);
    area.matchMovePage(12);  // out of range
    area.matchMovePage(-1);
    EXPECT_EQ(moves.count(), 2);
}

TEST_F(AreaTest, SortingByPriceAndBackRestoresTheOrder)
{
    const QList<StockSearch> list = fill(20);
    const QStringList before = area.orderList();
    for (int i = 0; i < list.size(); ++i) {
        const QByteArray code = list[i].code.toUtf8();
        area.updateSnapshot(push(code.constData(), list[i].exchange, 5 + (i * 7) % 11, 10, 1000), 3);
    }
    area.setSortState(2, 0);
    area.applySort();
    expectSound();
    const QStringList sorted = area.orderList();
    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_LE(area.item(sorted[i - 1])->lastPrice(), area.item(sorted[i])->lastPrice());
    area.setSortState(3, 1);  // a second sort keeps the first saved order
    area.applySort();
    EXPECT_EQ(area.savedOrder(), before);
    for (int i = 1; i < area.rowCount(); ++i)
        EXPECT_GE(area.itemAt(i - 1)->changeRate(), area.itemAt(i)->changeRate());
    int previous = 0;
    area.setStockOrderNum(list[5].code, list[5].exchange, 0, previous);
    EXPECT_EQ(previous, -1);  // no reordering while sorted
    area.setSortState(3, -1);
    area.applySort();
    EXPECT_EQ(area.orderList(), before);
    EXPECT_TRUE(area.savedOrder().isEmpty());
    expectSound();

    // All prices equal, descending: completes with distinct numbers.
    fill(30);
    area.setSortState(2, 1);
    area.applySort();
    expectSound();
}

TEST_F(AreaTest, ResortTimerRunsOnlyForPriceColumnsAndOnlyAfterAChange)
{
    const QList<StockSearch> list = fill(10);
    area.setSortState(1, 0);
    area.checkSortTimer();
    EXPECT_FALSE(area.resortTimerActive());
    area.setSortState(3, 0);
    area.applySort();
    area.checkSortTimer();
    EXPECT_TRUE(area.resortTimerActive());
    const QStringList order = area.orderList();
    OptionStocksAreaTestAccess::resort(area);  // no push since: nothing
    EXPECT_EQ(area.orderList(), order);
    const QStringList parts = order.first().split(':');
    const QByteArray code = parts[0].toUtf8();
    area.updateSnapshot(push(code.constData(), parts[1].toInt(), 1000, 10, 1234), 3);
    OptionStocksAreaTestAccess::resort(area);
    EXPECT_EQ(area.orderList().last(), order.first());
    expectSound();
    area.setSortState(3, -1);
    area.checkSortTimer();
    EXPECT_FALSE(area.resortTimerActive());
}

TEST_F(AreaTest, PushesWithBadValuesNeverBreakRowsOrOrder)
{
    const QList<StockSearch> list = fill(5);
    const StockSearch hk = list[1];  // exchange 7
    const QByteArray code = hk.code.toUtf8();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Market::QuoteDef::NewSmallBasic record;
        bool marks;       // the row is marked for repaint
        QString price;    // expected price text after it ("" = not checked)
    };
    Market::QuoteDef::NewSmallBasic unterminated = push(code.constData(), 7, 12, 10, 9);
    std::memset(unterminated.key.code, 'A', sizeof unterminated.key.code);  // 32 bytes, no zero
    Market::QuoteDef::NewSmallBasic thirtyOne = push("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE", 7, 12, 10, 9);
    const Case cases[] = {
        {"regular", push(code.constData(), 7, 11, 10, 1), true, "11.000"},
        {"same time stamp dropped", push(code.constData(), 7, 12, 10, 1), false, "11.000"},
        {"zero price: the close", push(code.constData(), 7, 0, 10, 2), true, "10.000"},
        {"negative price shown as pushed", push(code.constData(), 7, -3, 10, 3), true, "-3.000"},
        {"not a number", push(code.constData(), 7, nan, 10, 4), true, "--"},
        {"infinite", push(code.constData(), 7, inf, 10, 5), false, "--"},
        {"huge", push(code.constData(), 7, 1e15, 10, 6), true, ""},
        {"close not a number keeps the close", push(code.constData(), 7, 12, nan, 7), true, "12.000"},
        {"time going backwards still applies", push(code.constData(), 7, 13, 10, 2), true, "13.000"},
        {"unknown exchange", push(code.constData(), 99, 14, 10, 8), false, "13.000"},
        {"no row for the key", push("NOSUCH", 7, 14, 10, 8), false, "13.000"},
        {"32-byte code without a terminator", unterminated, false, "13.000"},
        {"31-byte code", thirtyOne, false, "13.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area.updateItem();
        area.updateSnapshot(c.record, 3);
        EXPECT_EQ(area.hasChangedRows(), c.marks);
        if (!c.price.isEmpty()) {
            EXPECT_EQ(area.item(keyOf(hk))->data().priceCell.text, c.price);
        }
    }
    expectSound();
}

TEST_F(AreaTest, ManyMoreRecordsThanRowsAndExtendedPushes)
{
    const QList<StockSearch> list = fill(500);
    std::vector<QByteArray> codes;
    for (const StockSearch& s : list) codes.push_back(s.code.toUtf8());
    for (int i = 0; i < 5000; ++i) {
        const int r = i % 500;
        area.updateSnapshot(push(codes[r].constData(), list[r].exchange, 10 + i % 7, 10, 100 + i), 3);
    }
    EXPECT_TRUE(area.hasChangedRows());
    area.updateItem();
    EXPECT_FALSE(area.hasChangedRows());
    expectSound();

    // A US stock's after-hours push touches only the extended line.
    int us = 0;
    while (!(list[us].exchange == 9 || list[us].exchange == 10)) ++us;
    OptionStockNodeItem* row = area.item(keyOf(list[us]));
    const QString regular = row->data().priceCell.text;
    area.updateSnapshot(push(codes[us].constData(), list[us].exchange, 99, 10, 200000, 1), 3);
    EXPECT_EQ(row->data().priceCell.text, regular);
    EXPECT_TRUE(row->data().extendedShown);
    EXPECT_EQ(row->data().extendedPriceText, "99.000");
}

// Random sequences of every change the rows' order sees; after each step the order list is a
// permutation of the rows numbered 0..n-1, and clearing the sort gives back the own order.
TEST_F(AreaTest, OrderStaysAPermutationUnderRandomChanges)
{
    std::mt19937 random(20261218);
    for (int round = 0; round < 6; ++round) {
        QList<StockSearch> start;
        int next = 0;
        const int n = 5 + int(random() % 40);
        for (; next < n; ++next) start << nth(next);
        area.initData(start);
        area.setVisibleRange(0);
        QStringList model = keys(start);  // the own (unsorted) order
        bool sorted = false;
        for (int step = 0; step < 150; ++step) {
            const int op = int(random() % 7);
            const int rows = area.rowCount();
            SCOPED_TRACE(::testing::Message() << "round " << round << " step " << step << " op " << op);
            if (op == 0 && next < 590) {  // a stock added at the top
                const StockSearch s = nth(next++);
                area.insertStock(s, 0, true);
                model.insert(0, keyOf(s));
            } else if (op == 1 && rows > 0) {  // one deleted
                const QString k = area.orderList()[int(random() % rows)];
                const QStringList parts = k.split(':');
                area.deleteStock(parts[0], parts[1].toInt(), true);
                model.removeOne(k);
            } else if (op == 2 && rows > 0) {  // moved to the top
                const QString k = area.orderList()[int(random() % rows)];
                const QStringList parts = k.split(':');
                int previous = 0;
                area.setStockOrderNum(parts[0], parts[1].toInt(), 0, previous);
                if (!sorted) model.move(model.indexOf(k), 0);
            } else if (op == 3 && rows > 1 && !sorted) {  // dragged
                const int from = int(random() % rows), to = int(random() % rows);
                OptionStocksAreaTestAccess::setCurrentItem(area, area.itemAt(from));
                OptionStocksAreaTestAccess::moveCurrentTo(area, to);
                model.move(from, to);
            } else if (op == 4) {  // the cache's new order: skips some, adds unknown and repeats
                QStringList order = model;
                std::shuffle(order.begin(), order.end(), random);
                if (!order.isEmpty()) order.removeAt(int(random() % order.size()));
                order.insert(0, QStringLiteral("GHOST:7"));
                if (!order.isEmpty()) order.append(order.first());
                area.applyOrder(order);
                if (!sorted) {
                    QStringList expected;
                    for (const QString& k : order)
                        if (model.contains(k) && !expected.contains(k)) expected << k;
                    for (const QString& k : model)
                        if (!expected.contains(k)) expected << k;
                    model = expected;
                }
            } else if (op == 5) {  // sorted by a column
                area.setSortState(1 + int(random() % 3), int(random() % 2));
                area.applySort();
                if (!model.isEmpty()) sorted = true;
            } else if (op == 6) {  // sort cleared
                area.setSortState(2, -1);
                area.applySort();
                sorted = false;
            }
            const QString fault = area.checkInvariant();
            ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
            ASSERT_EQ(area.isSorted(), sorted);
            if (sorted) {
                ASSERT_EQ(area.savedOrder(), model);
            } else {
                ASSERT_EQ(area.orderList(), model);
            }
        }
    }
}

} // namespace
