// The related-warrant panel driven as a user does: kind boxes, hiding, tab changes, scrolling
// that settles before it subscribes, live cells with their flashes, and the hovered row.

#include "NewsTestSupport.h"

#include "RelatedModel.h"
#include "RelatedTableView.h"
#include "RelatedTurbine.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

StockSearch relatedStock(const QString& code, int exchange)
{
    StockSearch s;
    s.kind = 0;
    s.code = code;
    s.exchange = exchange;
    s.name = QStringLiteral("N") + code;
    return s;
}

QList<RTdata> relatedRows(int n, int first = 10001)
{
    QList<RTdata> rows;
    for (int i = 0; i < n; ++i) rows.append(warrantRowOf(QString::number(first + i), 1 + i % 4));
    return rows;
}

RTdata pushedRow(const QString& code, const QString& last, int flash, int colour = 1)
{
    RTdata r = warrantRowOf(code, 1);
    r.texts[0] = last;
    r.texts[6] = QStringLiteral("+0.010");
    r.texts[7] = QStringLiteral("+2.00%");
    r.texts[5] = QStringLiteral("100");
    r.texts[14] = QStringLiteral("12.00");
    r.numbers[1] = colour;
    r.numbers[2] = flash;
    return r;
}

std::vector<QString> keyCodes(const QList<QVariant>& signal)
{
    std::vector<QString> out;
    for (const auto& k : signal.at(0).value<std::vector<Market::Quote::InstrumentKey>>()) out.push_back(QString::fromUtf8(k.code));
    return out;
}

struct Panel {
    Panel()
    {
        panel.setIntervals(200, 500);
        panel.model()->setFlashScheduler([this](int ms, std::function<void()> done) {
            flashMs.push_back(ms);
            flashEnds.push_back(std::move(done));
        });
        panel.resize(1000, 300);
    }
    // On the warrant tab with rows, shown.
    void open(const QList<RTdata>& rows)
    {
        panel.setStock(relatedStock(QStringLiteral("00700"), 7));
        panel.setCheckKind(4);
        panel.show();
        panel.onReturnData(rows, false);
    }
    QVariant cell(int row, int column, int role) const { return panel.model()->index(row, column).data(role); }

    RelatedTurbine panel;
    QSignalSpy requests{&panel, &RelatedTurbine::sigRequest};
    QSignalSpy checks{&panel, &RelatedTurbine::sigCheck};
    QSignalSpy subs{&panel, &RelatedTurbine::sigSubMarket};
    QSignalSpy unsubs{&panel, &RelatedTurbine::sigUnsubMarket};
    QSignalSpy hides{&panel, &RelatedTurbine::sigIshide};
    std::vector<int> flashMs;
    std::vector<std::function<void()>> flashEnds;
};

TEST(RelatedPanel, KindBoxesAndHiding)
{
    Panel p;
    p.panel.setStock(relatedStock(QStringLiteral("00700"), 7));
    ASSERT_EQ(p.requests.count(), 1);
    const QList<QVariant> asked = p.requests.takeFirst();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(asked.at(i).toBool());
    EXPECT_EQ(asked.at(4).toString().toStdString(), "00700");
    EXPECT_EQ(p.panel.titleLabel()->text().toStdString().rfind("00700.", 0), 0u);
    p.panel.show();
    p.panel.onReturnData(relatedRows(3), false);
    // Unchecking every box asks with four false flags; an empty answer that is not "not
    // found" keeps the panel and its top bar but hides the table.
    for (int i = 0; i < 4; ++i) QTest::mouseClick(p.panel.kindBox(i), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(p.checks.count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(p.checks.last().at(i).toBool());
    EXPECT_TRUE(p.unsubs.first().at(0).toBool()) << "replaced rows leave the subscription and are cleared";
    p.panel.onReturnData({}, false);
    EXPECT_FALSE(p.hides.last().at(0).toBool());
    EXPECT_TRUE(p.panel.isVisible());
    EXPECT_TRUE(p.panel.topBar()->isVisible());
    EXPECT_FALSE(p.panel.table()->isVisible());
    // Nothing filed for the stock: the panel goes.
    p.panel.onReturnData({}, true);
    EXPECT_TRUE(p.hides.last().at(0).toBool());
    EXPECT_FALSE(p.panel.isVisible());
    // Another exchange: no request, the panel hides.
    p.panel.show();
    p.requests.clear();
    p.panel.setStock(relatedStock(QStringLiteral("AAPL"), 9));
    EXPECT_TRUE(p.requests.isEmpty());
    EXPECT_TRUE(p.hides.last().at(0).toBool());
    EXPECT_FALSE(p.panel.isVisible());
}

TEST(RelatedPanel, SubscriptionFollowsTabShowingAndRows)
{
    Panel p;
    p.open(relatedRows(5000));
    ASSERT_EQ(p.subs.count(), 1);
    const int visible = p.panel.visibleRows();
    EXPECT_GT(visible, 3);
    EXPECT_LT(visible, 30) << "only the rows on view of 5,000";
    const std::vector<QString> codes = keyCodes(p.subs.takeFirst());
    ASSERT_EQ(int(codes.size()), visible);
    EXPECT_EQ(codes.front().toStdString(), "10001");
    const struct {
        const char* step;
        std::function<void()> act;
        int subscribes;
        int leaves;
        bool clears;
    } steps[] = {
        {"another tab", [&] { p.panel.setCheckKind(1); }, 0, 1, false},
        {"back to the warrants", [&] { p.panel.setCheckKind(4); }, 1, 0, false},
        {"area hidden", [&] { p.panel.hide(); }, 0, 1, false},
        {"area shown", [&] { p.panel.show(); }, 1, 0, false},
        {"taller", [&] { p.panel.resize(1000, 600); }, 1, 0, false},
        {"another stock", [&] { p.panel.setStock(relatedStock(QStringLiteral("00005"), 7)); }, 0, 1, true},
    };
    for (const auto& s : steps) {
        p.subs.clear();
        p.unsubs.clear();
        s.act();
        EXPECT_EQ(p.subs.count(), s.subscribes) << s.step;
        ASSERT_EQ(p.unsubs.count(), s.leaves) << s.step;
        if (s.leaves) {
            EXPECT_EQ(p.unsubs.first().at(0).toBool(), s.clears) << s.step;
        }
    }
    // A list shorter than the table subscribes all its rows, and all of them take updates.
    p.subs.clear();
    p.panel.onReturnData(relatedRows(3), false);
    ASSERT_EQ(p.subs.count(), 1);
    EXPECT_EQ(keyCodes(p.subs.first()).size(), 3u);
    p.panel.onRtnMarket({pushedRow(QStringLiteral("10001"), QStringLiteral("0.100"), 0),
                         pushedRow(QStringLiteral("10003"), QStringLiteral("0.300"), 0),
                         pushedRow(QStringLiteral("77777"), QStringLiteral("9.000"), 0)});
    EXPECT_EQ(p.panel.model()->getRows().at(0).texts[0].toStdString(), "0.100");
    EXPECT_EQ(p.panel.model()->getRows().at(2).texts[0].toStdString(), "0.300");
    EXPECT_EQ(p.cell(2, 8, Qt::DisplayRole).toString().toStdString(), "12.00");
    EXPECT_EQ(p.cell(2, 2, Qt::DisplayRole).toString().toStdString(), "") << "price cells are painted by the delegate";
}

TEST(RelatedPanel, ScrollingSubscribesOnlyOnceItSettles)
{
    Panel p;
    p.open(relatedRows(1500));
    p.subs.clear();
    QScrollBar* bar = p.panel.table()->verticalScrollBar();
    // Keep moving for several timer ticks: nothing is subscribed meanwhile.
    QElapsedTimer moving;
    moving.start();
    int value = 0;
    while (moving.elapsed() < 1000) {
        bar->setValue(++value);
        QTest::qWait(10);
    }
    EXPECT_EQ(p.subs.count(), 0) << "subscribed while scrolling";
    ASSERT_TRUE(newsWaitFor([&] { return p.subs.count() == 1; }));
    const std::vector<QString> codes = keyCodes(p.subs.first());
    EXPECT_EQ(codes.front(), QString::number(10001 + value));
    EXPECT_EQ(p.panel.firstRow(), value);
    // Pushed rows of rows no longer on view are ignored.
    p.panel.onRtnMarket({pushedRow(QStringLiteral("10001"), QStringLiteral("0.999"), 1)});
    EXPECT_NE(p.panel.model()->getRows().at(0).texts[0].toStdString(), "0.999");
}

TEST(RelatedPanel, FlashesClearAfterTheirTimeOnTheirOwnRowOnly)
{
    Panel p;
    p.open(relatedRows(4));
    const QColor red(255, 55, 55, 80), green(40, 248, 136, 80);
    p.panel.onRtnMarket({pushedRow(QStringLiteral("10001"), QStringLiteral("0.600"), 1),
                         pushedRow(QStringLiteral("10002"), QStringLiteral("0.400"), 2, 2),
                         pushedRow(QStringLiteral("10003"), QStringLiteral("0.500"), 0)});
    for (int c = 2; c <= 4; ++c) {
        EXPECT_EQ(p.cell(0, c, Qt::BackgroundRole).value<QColor>(), red) << c;
        EXPECT_EQ(p.cell(1, c, Qt::BackgroundRole).value<QColor>(), green) << c;
        EXPECT_FALSE(p.cell(2, c, Qt::BackgroundRole).isValid()) << "no flash for an unchanged price";
    }
    EXPECT_FALSE(p.cell(0, 5, Qt::BackgroundRole).isValid());
    ASSERT_EQ(p.flashEnds.size(), 2u);
    EXPECT_EQ(p.flashMs, (std::vector<int>{500, 500}));
    // A later push with an unchanged price leaves the flash to its own end.
    p.panel.onRtnMarket({pushedRow(QStringLiteral("10002"), QStringLiteral("0.400"), 0, 2)});
    EXPECT_EQ(p.cell(1, 2, Qt::BackgroundRole).value<QColor>(), green);
    // A newer flash of the same row outlives the earlier one's end.
    p.panel.onRtnMarket({pushedRow(QStringLiteral("10001"), QStringLiteral("0.700"), 1)});
    p.flashEnds.at(0)();
    EXPECT_EQ(p.cell(0, 2, Qt::BackgroundRole).value<QColor>(), red);
    p.flashEnds.at(2)();
    EXPECT_FALSE(p.cell(0, 2, Qt::BackgroundRole).isValid());
    // Rows replaced (another stock): the old row's end leaves the new row 1 alone.
    p.panel.onReturnData(relatedRows(4, 20001), false);
    p.panel.onRtnMarket({pushedRow(QStringLiteral("20002"), QStringLiteral("0.800"), 1)});
    p.flashEnds.at(1)();
    EXPECT_EQ(p.cell(1, 2, Qt::BackgroundRole).value<QColor>(), red);
    p.flashEnds.back()();
    EXPECT_FALSE(p.cell(1, 2, Qt::BackgroundRole).isValid());
}

TEST(RelatedPanel, ModelRolesAndEdits)
{
    RelatedModel m;
    m.updata(relatedRows(2));
    EXPECT_EQ(m.columnCount(), 26);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);
    EXPECT_EQ(m.headerData(24, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);
    EXPECT_EQ(m.headerData(-1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 130);
    EXPECT_FALSE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
    EXPECT_EQ(m.index(0, 1).data(Qt::TextAlignmentRole).toInt(), 129);
    EXPECT_EQ(m.index(0, 15).data(Qt::DisplayRole).toString().toStdString(), "20270302");
    EXPECT_EQ(m.index(0, 22).data(Qt::DisplayRole).toString().toStdString(), "10");
    EXPECT_FALSE(m.index(5, 0).data().isValid());
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    const struct {
        int column;
        int role;
        QVariant value;
        bool accepted;
    } edits[] = {
        {2, Qt::DisplayRole, QStringLiteral("1.000"), true},
        {9, Qt::DisplayRole, QStringLiteral("x"), false},
        {3, Qt::BackgroundRole, 1, true},
        {5, Qt::BackgroundRole, 1, false},
        {4, Qt::ForegroundRole, 2, true},
        {0, Qt::ToolTipRole, 1, false},
    };
    for (const auto& e : edits) EXPECT_EQ(m.setData(m.index(0, e.column), e.value, e.role), e.accepted) << e.column;
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(m.setData(m.index(1, 0), QVariant::fromValue(pushedRow(QStringLiteral("9"), QStringLiteral("2"), 0)), RelatedModel::RowRole));
    EXPECT_EQ(changed.count(), 3) << "a whole row is written without a change signal";
    // The hovered row is painted in every cell without a flash.
    m.setHoverRow(0);
    EXPECT_EQ(m.index(0, 7).data(Qt::BackgroundRole).value<QColor>(), QColor(37, 58, 84));
    EXPECT_EQ(m.index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 55, 55, 80));
    EXPECT_FALSE(m.index(1, 7).data(Qt::BackgroundRole).isValid());
}

TEST(RelatedPanel, DoubleClickOnACodeTheIndexDoesNotHoldOpensNothing)
{
    Panel p;
    p.open(relatedRows(3, 90001));
    QSignalSpy clicked(&p.panel, &RelatedTurbine::sigMouclick);
    RelatedTableView* table = p.panel.table();
    const QPoint at = table->visualRect(table->model()->index(0, 5)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(clicked.isEmpty());
}

} // namespace

// The rows answered for the stock shown before arrive after the switch: they are neither shown
// nor subscribed under the stock shown now, whose own answer is.
TEST(RelatedPanel, AnAnswerForThePreviousStockIsDropped)
{
    Panel p;
    p.panel.setStock(relatedStock(QStringLiteral("00700"), 7));
    p.panel.setCheckKind(4);
    p.panel.show();
    p.panel.setStock(relatedStock(QStringLiteral("00005"), 7));
    p.panel.onReturnData(relatedRows(3), false, QStringLiteral("00700"));
    EXPECT_EQ(p.panel.model()->rowCount(), 0);
    EXPECT_EQ(p.subs.count(), 0);
    p.panel.onReturnData(relatedRows(2, 20001), false, QStringLiteral("00005"));
    ASSERT_EQ(p.panel.model()->rowCount(), 2);
    EXPECT_EQ(p.cell(0, 0, RelatedModel::RowRole).value<RTdata>().texts[1].toStdString(), "20001");
    // A stock without warrants takes no late answer either.
    p.panel.setStock(relatedStock(QStringLiteral("600000"), 5));
    p.panel.onReturnData(relatedRows(3), false, QStringLiteral("00005"));
    EXPECT_EQ(p.panel.model()->rowCount(), 0);
}
