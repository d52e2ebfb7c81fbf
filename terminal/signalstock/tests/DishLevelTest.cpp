// The order book's price levels: level choices per exchange and right, the counts kept in the
// local table, and books that are short, long or carry bad numbers.

#include "SignalStockFakes.h"

#include "DishLevel.h"

#include <SarvikChartLib/RefreshPacer.h>

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/StockPriceLevelDBLL.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr int kSse = 5, kSzse = 6, kHkex = 7, kNasdaq = 9, kNyse = 10;

class LevelStore {
public:
    LevelStore()
    {
        store.initSqlLite("sqlite://file://" + dir.path().toStdString() + "/setting.db");
    }
    int stored(int exchange)
    {
        int n = -1;
        store.checkExchangeAndNum(exchange, n);
        return n;
    }
    QTemporaryDir dir;
    StockPriceLevelDBLL store;
};

DishDispData bookOf(int levels, double price0, qint64 volume0, double bidShare = 0.5, double askShare = 0.5)
{
    DishDispData d;
    for (int i = 0; i < levels; ++i) {
        DishPriceLevel l;
        l.level = i + 1;
        l.price = price0 + i;
        l.priceText = QString::number(l.price, 'f', 2);
        l.volume64 = volume0 + i;
        l.volume = int(l.volume64);
        l.volumeText = QString::number(l.volume64);
        d.book.bidLevels.append(l);
        d.book.askLevels.append(l);
    }
    d.book.bidShare = bidShare;
    d.book.askShare = askShare;
    return d;
}

struct ChoiceCase {
    const char* name;
    int exchange;
    bool power;
    int remembered;  // -1: no row in the table
    QList<int> choices;
    bool visible;
    int shown;
    int storedAfter;
};

TEST(DishLevelChoices, FollowExchangeRightsAndRememberedCount)
{
    const ChoiceCase cases[] = {
        {"hk without right shows one level and remembers it", kHkex, false, 10, {1}, true, 1, 1},
        {"hk with right keeps the remembered count", kHkex, true, 5, {1, 5, 10}, true, 5, 5},
        {"hk with right and nothing stored shows ten", kHkex, true, -1, {1, 5, 10}, true, 10, 10},
        {"mainland ignores the right", kSse, false, -1, {1, 5}, true, 5, 5},
        {"mainland caps a remembered ten", kSzse, true, 10, {1, 5}, true, 5, 5},
        {"us without right hides the block", kNasdaq, false, -1, {}, false, 1, 1},
        {"us with right shows one level", kNyse, true, -1, {1}, true, 1, 1},
        {"an unknown exchange hides the block", 3, true, -1, {}, false, 1, -1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelStore db;
        if (c.remembered >= 0) {
            int n = c.remembered;
            db.stored(c.exchange);
            db.store.updateNumByExchange(c.exchange, n);
        }
        DishLevel level(&db.store);
        level.show();
        level.setStock(false, c.power, c.exchange, 10.0);
        EXPECT_EQ(level.choices(), c.choices);
        EXPECT_EQ(level.isVisible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(level.shownLevels(), c.shown);
            EXPECT_EQ(level.levelButton()->text(), QString::number(c.shown));
            const int expectedHeight = c.shown + level.titleHeight() + (c.shown + 1) * (DishLevel::rowHeight() - 1) + 2;
            EXPECT_EQ(level.height(), expectedHeight);
            int visibleActions = 0;
            for (QAction* a : level.levelMenu()->actions()) visibleActions += a->isVisible() ? 1 : 0;
            EXPECT_EQ(visibleActions, c.choices.size());
        }
        if (c.storedAfter >= 0) {
            EXPECT_EQ(db.stored(c.exchange), c.storedAfter);
        }
    }
}

TEST(DishLevelChoices, ChoosingOnOneMainlandExchangeStoresBoth)
{
    LevelStore db;
    DishLevel level(&db.store);
    level.show();
    level.setStock(false, true, kSse, 10.0);
    level.levelMenu()->actions().at(0)->trigger();  // 1 level
    EXPECT_EQ(level.shownLevels(), 1);
    EXPECT_EQ(db.stored(kSse), 1);
    EXPECT_EQ(db.stored(kSzse), 1);

    // A fresh block (another program run) reads the stored count back.
    DishLevel again(&db.store);
    again.show();
    again.setStock(false, true, kSzse, 10.0);
    EXPECT_EQ(again.shownLevels(), 1);
}

struct BookCase {
    const char* name;
    int incoming;
    double bidShare;
    double expectedShare;
};

TEST(DishLevelBooks, CopyOnlyTheLevelsBothSidesHold)
{
    const BookCase cases[] = {
        {"empty book", 0, 0.3, 0.3},
        {"short book", 3, 0.7, 0.7},
        {"book longer than the rows", 20, 0.2, 0.2},
        {"NaN share is drawn evenly", 10, std::numeric_limits<double>::quiet_NaN(), 0.5},
        {"negative share is clamped", 10, -3.0, 0.0},
        {"share above one is clamped", 10, 7.0, 1.0},
    };
    for (const BookCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelStore db;
        DishLevel level(&db.store);
        level.resize(410, 400);
        level.show();
        level.setStock(false, true, kHkex, 10.0);
        ASSERT_EQ(level.bids().size(), 10);
        level.slotBs10Changed(10.0, bookOf(c.incoming, 10.0, 100, c.bidShare, 0.5));
        EXPECT_EQ(level.bids().size(), 10);
        EXPECT_DOUBLE_EQ(level.bidShare(), c.expectedShare);
        const int copied = std::min(c.incoming, 10);
        for (int i = 0; i < 10; ++i) {
            const QString expected = i < copied ? QString::number(10.0 + i, 'f', 2) : QStringLiteral("-");
            EXPECT_EQ(level.bids().at(i).priceText, expected);
        }
        EXPECT_FALSE(grabOver(level).isNull());
    }
}

TEST(DishLevelBooks, NegativeAndHugeNumbersKeepTheirSign)
{
    LevelStore db;
    DishLevel level(&db.store);
    level.resize(410, 400);
    level.show();
    level.setStock(false, true, kHkex, 10.0);
    const qint64 big = (qint64(1) << 31) + 5;
    level.slotBs10Changed(10.0, bookOf(10, -5.0, big - 10));
    level.slotBs10Changed(10.0, bookOf(10, -5.0, big));
    // Above 2^31 a 32-bit volume would wrap and mark a fall.
    EXPECT_EQ(level.bids().at(0).volume, big);
    EXPECT_EQ(level.bids().at(0).volumeChange, 10);
    EXPECT_EQ(level.asks().at(9).volumeChange, 10);
    EXPECT_DOUBLE_EQ(level.bids().at(0).price, -5.0);
    EXPECT_FALSE(grabOver(level).isNull());
}

TEST(DishLevelMarks, OneSweepClearsMarksHalfASecondAfterTheirBook)
{
    LevelStore db;
    qint64 now = 1000;
    DishLevel level(&db.store);
    level.setClock([&] { return now; });
    level.show();
    level.setStock(false, true, kHkex, 10.0);
    level.slotBs10Changed(10.0, bookOf(10, 10.0, 100));  // every level marked at 1000
    now = 1300;
    DishDispData second = bookOf(10, 10.0, 100);
    second.book.bidLevels[0].volume64 = 50;  // only the first bid moves, marked at 1300
    second.book.bidLevels[0].volume = 50;
    // A thousand books a second must not leave a timer each.
    for (int i = 0; i < 1000; ++i) level.slotBs10Changed(10.0, second);
    EXPECT_EQ(level.findChildren<QTimer*>().size(), 2) << "the mark sweep and the repaint pacer's";
    EXPECT_TRUE(level.markTimer()->isActive());

    now = 1550;
    level.clearExpiredMarks();
    EXPECT_EQ(level.bids().at(1).volumeChange, 0);
    EXPECT_EQ(level.bids().at(0).volumeChange, -50);
    now = 1800;
    level.clearExpiredMarks();
    EXPECT_EQ(level.bids().at(0).volumeChange, 0);
    EXPECT_FALSE(level.markTimer()->isActive());
}

// Records the first bid price each paint of the block reads.
class PaintLog : public QObject {
public:
    explicit PaintLog(DishLevel& watched) : level(watched) { level.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) firstBids.append(level.bids().value(0).priceText);
        return false;
    }
    DishLevel& level;
    QStringList firstBids;
};

// Books at the push rate repaint the block once an interval, and the interval's end paints the
// last book, however many came meanwhile.
TEST(DishLevelRepaints, BooksWithinOneIntervalPaintOnceThenTheLastBook)
{
    LevelStore db;
    DishLevel level(&db.store);
    level.repaintPacer()->setInterval(60 * 60 * 1000);  // ends when the test says
    level.setStock(false, true, kHkex, 10.0);
    level.show();
    drainEvents();
    PaintLog log(level);
    for (int i = 0; i < 30; ++i) {
        level.slotBs10Changed(10.0, bookOf(10, 11.0 + i, 100 + i));
        drainEvents(3);
    }
    EXPECT_EQ(log.firstBids.join(QLatin1Char(' ')).toStdString(), "11.00");
    EXPECT_TRUE(level.repaintPacer()->pending());
    level.repaintPacer()->flush();
    drainEvents();
    EXPECT_EQ(log.firstBids.join(QLatin1Char(' ')).toStdString(), "11.00 40.00");
    // A quiet interval's end paints nothing more.
    level.repaintPacer()->flush();
    drainEvents();
    EXPECT_EQ(log.firstBids.size(), 2);
}

TEST(DishLevelLock, BooksWrittenOnAnotherThreadWhileTheGuiPaintsAndSwitches)
{
    // Two panels share the one book lock; a channel-like thread writes both while the GUI
    // thread paints them and switches their stocks (which resizes the rows).
    LevelStore db;
    DishLevel a(&db.store), b(&db.store);
    for (DishLevel* level : {&a, &b}) {
        level->resize(410, 400);
        level->show();
        level->setStock(false, true, kHkex, 10.0);
    }
    std::vector<DishDispData> books;
    for (int i = 0; i < 16; ++i) books.push_back(bookOf(i % 3 == 0 ? 3 : 10 + i % 5, 10.0 + i, 100 + 7 * i, 0.1 * (i % 10)));
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            a.slotBs10Changed(10.0, books[i % books.size()]);
            b.slotBs10Changed(10.0, books[(i + 5) % books.size()]);
            written.fetch_add(1);
        }
    });
    const auto consistent = [](const QList<DishLevel::Row>& rows) {
        for (const DishLevel::Row& r : rows)
            if (r.priceText != QStringLiteral("-") && r.priceText != QString::number(r.price, 'f', 2)) return false;
        return true;
    };
    bool torn = false;
    for (int round = 0; round < 200 || written.load() < 2000; ++round) {
        for (DishLevel* level : {&a, &b}) {
            level->repaint();
            torn = torn || !consistent(level->bids()) || !consistent(level->asks());
            if (round % 10 == 0) level->setStock(false, true, round % 20 == 0 ? kSse : kHkex, 10.0);
        }
        QCoreApplication::processEvents();
        if (round > 100000) break;
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(torn);
    EXPECT_GE(written.load(), 2000);
    // The last book stands, and its repaint and mark sweep reached the GUI thread queued.
    a.setStock(false, true, kHkex, 10.0);
    a.markTimer()->stop();
    std::thread last([&] { a.slotBs10Changed(10.0, bookOf(10, 42.0, 5)); });
    last.join();
    EXPECT_FALSE(a.markTimer()->isActive());
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.markTimer()->isActive());
    EXPECT_EQ(a.bids().at(9).priceText, QStringLiteral("51.00"));
    EXPECT_FALSE(grabOver(a).isNull());
}

} // namespace
