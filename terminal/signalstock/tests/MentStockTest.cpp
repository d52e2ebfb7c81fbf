// The constituents of an index: the table model, the channel that keeps the visible rows live,
// and the panel's windows of server-sorted rows.

#include "SignalStockFakes.h"

#include "MentModel.h"
#include "MentStockChannel.h"
#include "MentStockWidget.h"
#include "MentTableView.h"

#include <SarvikBLL/Utility.h>

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

namespace {

MentStock member(const QString& code, const QString& weight = QStringLiteral("1%"), int exchange = 7)
{
    MentStock m;
    m.code = code;
    m.name = QStringLiteral("N") + code;
    m.weight = weight;
    m.exchange = exchange;
    m.precision = 2;
    m.text3 = QStringLiteral("10.00");
    return m;
}

QList<MentStock> members(int n, int exchange = 7)
{
    QList<MentStock> list;
    for (int i = 0; i < n; ++i) list.append(member(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("1%"), exchange));
    return list;
}

Market::QuoteDef::NewSmallBasic element(const QString& code, int time, double last, double preClose = 10.0)
{
    Market::QuoteDef::NewSmallBasic e;
    e.key = Utility::convertKey(code, 7);
    e.time = time;
    e.last = last;
    e.preClose = preClose;
    return e;
}

TEST(MentModel, ReadsAndWritesOnlyInsideTheRows)
{
    MentModel model;
    model.setList(members(3));
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.index(0, 5).isValid());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("00000"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(model.setData(model.index(3, 2), QStringLiteral("1"), Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("1"), Qt::DisplayRole));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    MentStock replaced = member(QStringLiteral("99999"));
    EXPECT_TRUE(model.setData(model.index(1, 3), QVariant::fromValue(replaced), Qt::UserRole));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.list().at(1).code, QStringLiteral("99999"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(), int(Qt::DescendingOrder));
}

TEST(MentModel, LiveUpdatesSkipRowsThatMovedAndAnEmptyModel)
{
    MentModel empty;
    MentStock up = member(QStringLiteral("00001"));
    up.text3 = QStringLiteral("11.00");
    empty.updateStock({{1, up}});
    EXPECT_EQ(empty.rowCount(), 0);

    MentModel model;
    model.setList(members(3));
    MentStock stale = member(QStringLiteral("00002"));
    stale.text3 = QStringLiteral("99.00");
    model.updateStock({{7, up}, {0, stale}, {1, up}});  // out of range, code moved, valid
    EXPECT_EQ(model.list().at(0).text3, QStringLiteral("10.00"));
    EXPECT_EQ(model.list().at(1).text3, QStringLiteral("11.00"));
}

TEST(MentModel, EachFlashLivesItsOwnHalfSecond)
{
    qint64 now = 0;
    MentModel model;
    model.setClock([&] { return now; });
    model.setList(members(2));
    MentStock rose = member(QStringLiteral("00000"));
    rose.number2 = 1;
    model.updateStock({{0, rose}});
    now = 300;
    MentStock fell = rose;
    fell.number2 = 2;
    model.updateStock({{0, fell}});
    now = 550;  // the first flash would have ended here, the second lives on
    model.clearExpiredFlashes();
    EXPECT_EQ(model.list().at(0).number2, 2);
    EXPECT_TRUE(model.flashTimer()->isActive());
    now = 800;
    model.clearExpiredFlashes();
    EXPECT_EQ(model.list().at(0).number2, 0);
    EXPECT_FALSE(model.flashTimer()->isActive());
}

TEST(MentModel, ServerOrderSwapsInsideTheWindowOnly)
{
    MentModel model;
    model.setList(members(5));
    QSignalSpy resub(&model, &MentModel::sigReSub);
    model.slotRtnSort(2, {QStringLiteral("00004"), QStringLiteral("unknown"), QStringLiteral("00003")});
    QStringList codes;
    for (const MentStock& s : model.list()) codes << s.code;
    EXPECT_EQ(codes, (QStringList{"00000", "00004", "00003", "00002", "00001"}));

    for (int start : {31, 0, -4}) {
        SCOPED_TRACE(start);
        model.slotRtnSort(start, {QStringLiteral("00001")});
        QStringList after;
        for (const MentStock& s : model.list()) after << s.code;
        EXPECT_EQ(after, codes);
    }
    EXPECT_EQ(resub.count(), 4);
}

TEST(MentModel, LocalSortByCodeNameOrWeight)
{
    MentModel model;
    model.setList({member(QStringLiteral("B"), QStringLiteral("1.50%")), member(QStringLiteral("A"), QStringLiteral("1.5%")),
                   member(QStringLiteral("C"), QStringLiteral("x")), member(QStringLiteral("D"), QStringLiteral("2%"))});
    auto codes = [&] {
        QStringList c;
        for (const MentStock& s : model.list()) c << s.code;
        return c;
    };
    model.sort(4, Qt::DescendingOrder);
    EXPECT_EQ(codes(), (QStringList{"D", "B", "A", "C"}));  // equal weights fall back to the code
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D"}));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.sort(2, Qt::AscendingOrder);
    model.sort(3, Qt::AscendingOrder);
    EXPECT_EQ(reset.count(), 0);
}

TEST(MentStockChannel, AppliesOnlyNewTimesAndNewPriceTexts)
{
    MentStockChannel channel(nullptr);
    QSignalSpy updates(&channel, &MentStockChannel::sigUpdate);
    channel.slotIndexMent({element(QStringLiteral("00000"), 1, 10.05)});
    EXPECT_EQ(updates.count(), 0);  // nothing held yet

    MentRows rows;
    rows.insert(QStringLiteral("00000"), qMakePair(0, member(QStringLiteral("00000"))));
    channel.slotStartSub(rows);
    EXPECT_TRUE(channel.holdsRows());

    struct Step {
        const char* name;
        int time;
        double last;
        int expectedFlash;  // -1: no update
    };
    const Step steps[] = {
        {"rise", 1, 10.05, 1},
        {"same time, other price", 1, 10.50, -1},
        {"new time, same text", 2, 10.051, -1},
        {"the unapplied time still applies", 2, 10.00, 2},
        {"unknown code is skipped", 3, 10.00, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        updates.clear();
        const QString code = QString(s.name).startsWith("unknown") ? QStringLiteral("77777") : QStringLiteral("00000");
        channel.slotIndexMent({element(code, s.time, s.last)});
        if (s.expectedFlash < 0) {
            EXPECT_EQ(updates.count(), 0);
            continue;
        }
        ASSERT_EQ(updates.count(), 1);
        const MentChanges changes = updates.at(0).at(0).value<MentChanges>();
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes.at(0).second.number2, s.expectedFlash);
        EXPECT_EQ(changes.at(0).second.number1, Utility::PriceToColor(s.last, 10.0, 2));
    }
    channel.clearRows();
    EXPECT_FALSE(channel.holdsRows());
}

TEST(MentStockChannel, AFailedOrMalformedSortSendsNoOrder)
{
    int calls = 0;
    MentStockChannel channel(nullptr, [&](const QVector<QString>&) {
        ++calls;
        return QStringList();
    });
    QSignalSpy answers(&channel, &MentStockChannel::sigRtnsort);
    channel.slotSort({"HK", "HSI", "CLOSEPX", "0", "1"}, 1);  // five values: not sent
    EXPECT_EQ(calls, 0);
    channel.slotSort({"HK", "HSI", "CLOSEPX", "0", "1", "51"}, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answers.count(), 0);
}

// The panel over a fake sort service that records the windows asked for.
class MentPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = std::make_unique<MentStockWidget>(nullptr, [this](const QVector<QString>& v) {
            std::lock_guard<std::mutex> lock(mutex);
            asked.append(QStringList(v.begin(), v.end()));
            return QStringList{QStringLiteral("00049")};
        });
        panel->setMemberLookup([](int exchange, const QString&) { return members(500, exchange); });
        panel->active = true;
        panel->resize(410, 30 + 30 + 20 * 30);
    }
    StockSearch index(int exchange = 7)
    {
        StockSearch s = stockOf(QStringLiteral("HSI"), exchange);
        s.instrumentType = 4;
        return s;
    }
    QList<QStringList> windows()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return asked;
    }
    void settleAt(int row)
    {
        panel->tableView()->verticalScrollBar()->setValue(row);
        panel->slotTimeout();
        panel->slotTimeout();
    }
    std::mutex mutex;
    QList<QStringList> asked;
    std::unique_ptr<MentStockWidget> panel;
};

TEST_F(MentPanel, ServerSortAsksForAWindowAroundTheVisibleRows)
{
    panel->show();
    panel->startRequest(index());
    ASSERT_EQ(panel->mentModel()->rowCount(), 500);
    ASSERT_TRUE(waitUntil([&] { return panel->mentChannel()->holdsRows(); }));
    const int visible = panel->visibleRowCount();
    ASSERT_GT(visible, 0);
    panel->tableView()->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
    panel->tableView()->slotSectionClicked(2);
    ASSERT_TRUE(waitUntil([&] { return windows().size() == 1; }));
    EXPECT_EQ(windows().at(0), (QStringList{Utility::exchangeIntToWebExchange(7), "HSI", "CLOSEPX", "0", "1",
                                            QString::number(visible + 31)}));
    // The answer moved 00049 to the top.
    ASSERT_TRUE(waitUntil([&] { return panel->mentModel()->list().first().code == QStringLiteral("00049"); }));

    struct Scroll {
        int row;
        QString start;  // empty: no request
    };
    const Scroll scrolls[] = {{5, QString()}, {visible + 31, QString::number(visible + 2)}, {0, "1"}};
    int expected = 1;
    for (const Scroll& s : scrolls) {
        SCOPED_TRACE(s.row);
        settleAt(s.row);
        if (s.start.isEmpty()) {
            drainEvents();
            EXPECT_EQ(windows().size(), expected);
            continue;
        }
        ++expected;
        ASSERT_TRUE(waitUntil([&] { return windows().size() == expected; }));
        EXPECT_EQ(windows().last().at(4), s.start);
    }
    // A title click asks from 30 rows above the first row, or from the top near it.
    for (const auto& c : {qMakePair(29, QStringLiteral("30")), qMakePair(30, QStringLiteral("1"))}) {
        SCOPED_TRACE(c.first);
        settleAt(c.first);
        panel->tableView()->slotSectionClicked(2);
        ++expected;
        ASSERT_TRUE(waitUntil([&] { return windows().size() == expected; }));
        EXPECT_EQ(windows().last().at(4), c.second);
    }
}

TEST_F(MentPanel, AnAnswerForAnEarlierStockIsDropped)
{
    panel->show();
    panel->startRequest(index());
    panel->tableView()->slotSectionClicked(3);
    // A new stock before the answer arrives: its rows keep the local order.
    StockSearch other = index();
    other.code = QStringLiteral("HSCEI");
    panel->startRequest(other);
    ASSERT_TRUE(waitUntil([&] { return windows().size() == 1; }));
    drainEvents();
    EXPECT_EQ(panel->mentModel()->list().first().code, QStringLiteral("00000"));
}

TEST_F(MentPanel, UsIndexHidesTheWeightAndIgnoresItsTitle)
{
    panel->show();
    panel->startRequest(index(9));
    EXPECT_TRUE(panel->tableView()->isColumnHidden(4));
    QSignalSpy unsub(panel->tableView(), &MentTableView::sigUnSub);
    panel->tableView()->slotSectionClicked(4);
    EXPECT_EQ(unsub.count(), 0);
    panel->startRequest(index(7));
    EXPECT_FALSE(panel->tableView()->isColumnHidden(4));
}

TEST_F(MentPanel, UpdatesWhileInactiveOrHiddenAreDropped)
{
    panel->show();
    panel->startRequest(index());
    MentStock moved = panel->mentModel()->list().at(0);
    moved.text3 = QStringLiteral("12.34");
    const MentChanges changes{{0, moved}};
    panel->active = false;
    QMetaObject::invokeMethod(panel->mentChannel(), [&] { emit panel->mentChannel()->sigUpdate(changes); });
    drainEvents();
    EXPECT_EQ(panel->mentModel()->list().at(0).text3, QStringLiteral("10.00"));
    panel->active = true;
    QMetaObject::invokeMethod(panel->mentChannel(), [&] { emit panel->mentChannel()->sigUpdate(changes); });
    ASSERT_TRUE(waitUntil([&] { return panel->mentModel()->list().at(0).text3 == QStringLiteral("12.34"); }));
}

// A name wider than its column shows on one line, cut at the right, as the English names of
// Hong Kong stocks are: the ink of the cell lies in one band of lines.
TEST(MentTable, ALongNameShowsOnOneLine)
{
    MentModel model;
    QList<MentStock> rows = members(3);
    rows[1].name = QStringLiteral("Ka Fung Technology Holdings Limited");
    model.setList(rows);
    MentTableView view;
    view.setMentModel(&model);
    view.resize(410, 200);
    view.show();
    const QRect cell = view.visualRect(model.index(1, 1));
    const QImage shot = view.viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = shot.pixel(1, shot.height() / 2);
    int bands = 0;
    bool inBand = false;
    for (int y = 1; y < shot.height() - 1; ++y) {
        bool ink = false;
        for (int x = 1; x < shot.width() - 1 && !ink; ++x) ink = shot.pixel(x, y) != background;
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    EXPECT_EQ(bands, 1);
}

} // namespace
