// The painted deal table: its two forms, its sizing, its channel's lifetime and subscription,
// and the one page request it keeps outstanding whatever the pushes do.

#include "SignalStockFakes.h"
#include "TextRecorder.h"

#include <SarvikSignalStock/DealTableWidget.h>

#include <SarvikBLL/DealDetailChannel.h>

#include <SarvikChartLib/RefreshPacer.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class DealTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        centre = std::make_unique<PagedDealCentre>();
        centre->setDeals(QStringLiteral("00700"), 7, 300);
        centre->setDeals(QStringLiteral("00005"), 7, 120);
        centre->setDeals(QStringLiteral("600000"), 5, 80);
    }
    void TearDown() override
    {
        drainEvents();
        centre.reset();
    }
    int dealSubscribers(const QString& code, int exchange)
    {
        return centre->count(Utility::convertKey(code, exchange), SubTransaction);
    }
    std::unique_ptr<PagedDealCentre> centre;
};

TEST_F(DealTable, DealKindFollowsTheExchange)
{
    struct Case {
        int exchange;
        DEAL_TYPE type;
    } cases[] = {{5, DEAL_TIMER}, {6, DEAL_TIMER}, {7, DEAL_TRANSACTION}, {8, DEAL_TRANSACTION},
                 {9, DEAL_TRANSACTION}, {10, DEAL_TRANSACTION}, {13, DEAL_TRANSACTION}};
    for (const Case& c : cases) {
        DealTableWidget table(2);
        QSignalSpy spy(&table, &DealTableWidget::sigDealStock);
        table.subStock(stockOf(QStringLiteral("X"), c.exchange));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(2).value<DEAL_TYPE>(), c.type) << "exchange " << c.exchange;
        ASSERT_TRUE(waitUntil([&] { return table.getDataChannel()->getType() == c.type; }));
    }
}

TEST_F(DealTable, SizingByRowCount)
{
    struct Case {
        bool four;
        int count;
        int height;  // -1: count / 2 rows of the table's pitch
    } cases[] = {{false, 4, 216}, {true, 4, 216}, {true, 50, -1}, {true, 10, -1}, {true, 7, -1}, {true, 0, 0}};
    for (const Case& c : cases) {
        DealTableWidget table(2);
        const int expected = c.height >= 0 ? c.height : (c.count / 2) * table.getRowHeight();
        EXPECT_EQ(table.setTotalItem(c.four, c.count), expected) << c.count;
        EXPECT_EQ(table.height(), expected);
        EXPECT_EQ(table.getIsfour(), c.four);
        EXPECT_EQ(table.getRowCount(), c.count);
    }
    // The one-argument form: false asks for 4, true for as many as the height holds.
    DealTableWidget one(1);
    one.setFixedHeight(10 * one.getRowHeight() + 3);
    one.setTotalItem(false);
    EXPECT_EQ(one.getRowCount(), 4);
    one.setTotalItem(true);
    EXPECT_EQ(one.getRowCount(), 10);
    DealTableWidget two(2);
    two.setFixedHeight(10 * two.getRowHeight());
    two.setTotalItem(true);
    EXPECT_EQ(two.getRowCount(), 20);
}

TEST_F(DealTable, DoubleClickNeedsAChannelAndTheFlag)
{
    DealTableWidget table(2);
    table.resize(400, 200);
    table.show();
    QSignalSpy spy(&table, &DealTableWidget::doubleClicked);
    QTest::mouseDClick(&table, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0) << "no channel yet";
    table.subStock(stockOf(QStringLiteral("00700"), 7));
    table.setTotalItem(false, 4);
    QTest::mouseDClick(&table, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0) << "flag cleared";
    table.setTotalItem(true, 50);
    ASSERT_TRUE(waitUntil([&] { return table.getDataChannel()->getType() == DEAL_TRANSACTION; }));
    QTest::mouseDClick(&table, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<DEAL_TYPE>(), DEAL_TRANSACTION);
}

TEST_F(DealTable, DeliversTheLatestRowsInBothForms)
{
    for (int columns : {1, 2}) {
        DealTableWidget table(columns);
        table.resize(420, 30 * table.getRowHeight());
        table.setTotalItem(true, 50);
        table.show();
        table.subStock(stockOf(QStringLiteral("00700"), 7));
        const int n = centre->dealCount(QStringLiteral("00700"), 7);
        ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 50; })) << columns;
        EXPECT_EQ(table.getRows().first().priceText, QString::number(n - 50));
        EXPECT_EQ(table.getRows().last().priceText, QString::number(n - 1));
        centre->appendDeals(QStringLiteral("00700"), 7, 3);
        centre->push(QStringLiteral("00700"), 7);
        ASSERT_TRUE(waitUntil([&] { return table.getRows().last().priceText == QString::number(n + 2); }));
    }
}


// The text ink in a part of a grabbed table: grid lines are drawn in both halves, so only the
// text colours count.
int textInkIn(const QImage& image, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p != Qt::black && p != QColor(40, 45, 56)) ++n;
        }
    return n;
}
// Which half of a two-column table a deal is painted in: rows are made valid one half at a
// time, so only that half can carry ink.
TEST_F(DealTable, TwoColumnsSplitNewerLeftOlderRight)
{
    struct Case {
        int delivered;
        bool validFrom;  // true: only the newer half valid; false: only the older half
        bool leftInk, rightInk;
    } cases[] = {{50, true, true, false}, {50, false, false, true}, {10, true, true, false}};
    for (const Case& c : cases) {
        centre->setDeals(QStringLiteral("00011"), 7, c.delivered);
        DealTableWidget table(2);
        table.setTotalItem(true, 50);  // 25 rows visible
        table.setFixedWidth(440);
        table.show();
        table.subStock(stockOf(QStringLiteral("00011"), 7));
        ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == c.delivered; }));
        // Blank the half that must stay empty.
        QVector<ShowData> rows = table.getRows();
        for (int i = 0; i < rows.size(); ++i) {
            const bool newer = c.delivered > 25 ? i >= rows.size() / 2 : true;
            rows[i].valid = c.validFrom ? newer : !newer;
        }
        QMetaObject::invokeMethod(&table, "slotDealReceived", Q_ARG(QVector<ShowData>, rows));
        const QImage image = grabOver(table);
        const int c2 = (table.width() - 10) / 2;
        const auto textInk = [&](const QRect& r) { return textInkIn(image, r); };
        EXPECT_EQ(textInk(QRect(0, 0, c2 - 2, table.height())) > 0, c.leftInk) << c.delivered << c.validFrom;
        EXPECT_EQ(textInk(QRect(c2 + 7, 0, c2 - 2, table.height())) > 0, c.rightInk) << c.delivered << c.validFrom;
    }
}

// Rows asked for a taller table, painted after the table shrank: the two columns hold the
// newest of them, the newest deal at the foot of the first column.
TEST_F(DealTable, RowsForATallerTableShowTheNewest)
{
    DealTableWidget table(2);
    table.setTotalItem(true, 50);
    table.setFixedWidth(440);
    table.show();
    table.subStock(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 50; }));
    table.setFixedHeight(6 * table.getRowHeight());
    QVector<ShowData> rows = table.getRows();
    for (int i = 0; i + 1 < rows.size(); ++i) rows[i].valid = false;
    QMetaObject::invokeMethod(&table, "slotDealReceived", Q_ARG(QVector<ShowData>, rows));
    const QImage image = grabOver(table);
    const int c2 = (table.width() - 10) / 2;
    const int pitch = table.getRowHeight();
    const auto textInk = [&](const QRect& r) { return textInkIn(image, r); };
    EXPECT_GT(textInk(QRect(0, 5 * pitch + 1, c2 - 2, pitch - 1)), 0) << "the newest deal is not in the last row";
    EXPECT_EQ(textInk(QRect(0, 0, c2 - 2, 5 * pitch)), 0);
    EXPECT_EQ(textInk(QRect(c2 + 7, 0, c2 - 2, table.height())), 0);
}

TEST_F(DealTable, TimeIsRightAlignedForTickDealsOnly)
{
    int leftmost[2] = {0, 0};
    int k = 0;
    for (int exchange : {7, 5}) {
        DealTableWidget table(1);
        table.resize(400, 5 * table.getRowHeight());
        table.setTotalItem(true, 5);
        table.show();
        table.subStock(stockOf(QStringLiteral("T"), exchange));
        ASSERT_TRUE(waitUntil([&] { return table.getDataChannel()->getType() == (exchange == 7 ? DEAL_TRANSACTION : DEAL_TIMER); }));
        ShowData row;
        row.valid = true;
        row.timeText = QStringLiteral("09:30");
        QMetaObject::invokeMethod(&table, "slotDealReceived", Q_ARG(QVector<ShowData>, QVector<ShowData>{row}));
        const QImage image = grabOver(table);
        int x = image.width();
        for (int y = 0; y < table.getRowHeight(); ++y)
            for (int i = 0; i < image.width(); ++i)
                if (image.pixelColor(i, y) != Qt::black) {
                    x = std::min(x, i);
                    break;
                }
        leftmost[k++] = x;
    }
    EXPECT_GT(leftmost[0], leftmost[1] + 5) << "tick deals end their time at the column's right edge";
    EXPECT_LE(leftmost[1], 4) << "minute deals start their time at the left";
}

TEST_F(DealTable, HiddenUsFormBlanksAndShowsAgainWithoutARequest)
{
    DealTableWidget table(1);
    table.resize(400, 5 * table.getRowHeight());
    table.setTotalItem(true, 5);
    table.show();
    table.subStock(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 5; }));
    // Each deal writes its time, price and volume on its own line, the lines in the rows' order.
    const auto expectRowsWritten = [&](const char* when) {
        const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&table);
        const std::string said = drawn.texts().join(QStringLiteral(" | ")).toStdString();
        qreal above = -1;
        for (const ShowData& row : table.getRows()) {
            const auto time = drawn.find(row.timeText);
            ASSERT_TRUE(time) << when << ": " << row.timeText.toStdString() << " missing from " << said;
            EXPECT_GT(time->at.y(), above) << when << ": out of order";
            above = time->at.y();
            for (const QString& figure : {row.priceText, row.volumeText}) {
                bool beside = false;
                for (const auto& s : drawn.strings())
                    beside |= s.text == figure && std::fabs(s.at.y() - time->at.y()) < 3 && s.at.x() > time->at.x();
                EXPECT_TRUE(beside) << when << ": " << figure.toStdString() << " not on the line of " << row.timeText.toStdString()
                                    << " in " << said;
            }
        }
    };
    expectRowsWritten("shown");
    const int reads = centre->pageReads.load();
    table.SetUs(true);
    EXPECT_EQ(inkIn(grabOver(table), table.rect()), 0);
    table.SetUs(false);
    expectRowsWritten("shown again");
    drainEvents();
    EXPECT_EQ(centre->pageReads.load(), reads);
}

// The table's stream is subscribed while it is shown and nowhere else: after switching
// stocks, hiding, showing and destroying it every count is back to zero.
TEST_F(DealTable, SubscriptionsBalanceOverTheTablesLife)
{
    {
        DealTableWidget table(2);
        table.setTotalItem(true, 50);
        table.show();
        table.subStock(stockOf(QStringLiteral("00700"), 7));
        ASSERT_TRUE(waitUntil([&] { return dealSubscribers(QStringLiteral("00700"), 7) == 1; }));
        table.subStock(stockOf(QStringLiteral("00005"), 7));
        ASSERT_TRUE(waitUntil([&] { return dealSubscribers(QStringLiteral("00005"), 7) == 1; }));
        EXPECT_EQ(dealSubscribers(QStringLiteral("00700"), 7), 0);
        table.hide();
        ASSERT_TRUE(waitUntil([&] { return dealSubscribers(QStringLiteral("00005"), 7) == 0; }));
        table.show();
        ASSERT_TRUE(waitUntil([&] { return dealSubscribers(QStringLiteral("00005"), 7) == 1; }));
        // Hidden when a new stock comes: subscribed all the same.
        table.hide();
        table.subStock(stockOf(QStringLiteral("00700"), 7));
        ASSERT_TRUE(waitUntil([&] { return dealSubscribers(QStringLiteral("00700"), 7) == 1; }));
    }
    // The destroyed table's channel ended its subscription.
    std::string why;
    EXPECT_TRUE(centre->balanced(&why)) << why;
}

// A burst of pushes asks the channel for one page, then one more: never a request per push.
TEST_F(DealTable, BurstOfPushesKeepsOnePageRequestOutstanding)
{
    DealTableWidget table(2);
    table.setTotalItem(true, 50);
    table.show();
    table.subStock(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 50; }));
    drainEvents();
    const int before = centre->pageReads.load();
    const auto key = Utility::convertKey(QStringLiteral("00700"), 7);
    centre->appendDeals(QStringLiteral("00700"), 7, 200);
    FakeQuoteCentre::onProducerThread([&] {
        for (int i = 0; i < 200; ++i) centre->sigTransactionCount(key, 301 + i);
    });
    ASSERT_TRUE(waitUntil([&] { return table.getRows().last().priceText == QStringLiteral("499"); }));
    drainEvents();
    EXPECT_LE(centre->pageReads.load() - before, 3);
}

// Pushes answered one by one still read the page once an interval, and the interval's end
// reads the last deal.
TEST_F(DealTable, PushesWithinOneIntervalReadOnceThenTheLastDeal)
{
    DealTableWidget table(2);
    table.reloadPacer()->setInterval(60 * 60 * 1000);  // ends when the test says
    table.setTotalItem(true, 50);
    table.show();
    table.subStock(stockOf(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 50; }));
    drainEvents();
    const int before = centre->pageReads.load();
    for (int i = 0; i < 20; ++i) {
        centre->appendDeals(QStringLiteral("00700"), 7, 1);
        centre->push(QStringLiteral("00700"), 7);
        drainEvents(5);
    }
    EXPECT_LE(centre->pageReads.load() - before, 1);
    const QString last = QString::number(centre->dealCount(QStringLiteral("00700"), 7) - 1);
    // The channel announces the later pushes at its own interval's end.
    ASSERT_TRUE(waitUntil([&] { return table.reloadPacer()->pending(); }));
    table.reloadPacer()->flush();
    ASSERT_TRUE(waitUntil([&] { return table.getRows().last().priceText == last; }));
    drainEvents();
    EXPECT_LE(centre->pageReads.load() - before, 2);
}

TEST_F(DealTable, BadRowsPaintNothingAndFiftyThousandDealsStillServeTheLatest)
{
    centre->setDeals(QStringLiteral("00001"), 7, 50000);
    centre->setDeals(QStringLiteral("00002"), 7, 30, false);
    DealTableWidget table(2);
    table.setTotalItem(true, 50);
    table.setFixedWidth(440);
    table.show();
    table.subStock(stockOf(QStringLiteral("00001"), 7));
    ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 50; }));
    EXPECT_EQ(table.getRows().last().priceText, QStringLiteral("49999"));
    table.subStock(stockOf(QStringLiteral("00002"), 7));
    ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 30; }));
    // Invalid rows leave their cells blank; only the grid is drawn.
    const QImage image = grabOver(table);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            ASSERT_TRUE(p == Qt::black || p == QColor(40, 45, 56)) << x << "," << y;
        }
    // An empty list paints nothing at all.
    QMetaObject::invokeMethod(&table, "slotDealReceived", Q_ARG(QVector<ShowData>, QVector<ShowData>()));
    EXPECT_EQ(inkIn(grabOver(table), table.rect()), 0);
}

} // namespace
