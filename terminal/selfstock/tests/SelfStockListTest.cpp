#include "PanelFixture.h"

#include <SarvikBLL/HandOverTick.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/RefreshPacer.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QAction>
#include <QEvent>

#include <thread>

using namespace selfstock_test;

namespace {

int groupOf(int exchange)
{
    return exchange == 7 ? 1 : (exchange >= 9 && exchange <= 12) ? 2 : (exchange == 5 || exchange == 6) ? 3 : -1;
}

TEST_F(PanelTest, StoredGroupIsCheckedWithoutSavingAndAClickStoresIt)
{
    setStoredGroup(2);
    makePanel();
    EXPECT_EQ(SelfStockListTestAccess::group(*panel), 2);
    EXPECT_TRUE(SelfStockListTestAccess::button(*panel, 2)->IsClicked());
    EXPECT_EQ(storedGroup(), 2);
    EXPECT_EQ(area().rowCount(), 24);  // the US stocks
    clickGroup(1);
    EXPECT_EQ(storedGroup(), 1);
    EXPECT_FALSE(SelfStockListTestAccess::button(*panel, 2)->IsClicked());
    ASSERT_EQ(area().rowCount(), 8);
    for (const QString& k : area().orderList()) EXPECT_EQ(groupOf(k.split(':')[1].toInt()), 1);

    // A stored index no group has: nothing checked, no rows; a click repairs it.
    panel.reset();
    setStoredGroup(7);
    makePanel();
    EXPECT_EQ(SelfStockListTestAccess::group(*panel), -1);
    EXPECT_EQ(area().rowCount(), 0);
    clickGroup(3);
    EXPECT_EQ(storedGroup(), 3);
    EXPECT_EQ(area().rowCount(), 8);
}

TEST_F(PanelTest, HeaderDropsColumnsAsThePanelNarrows)
{
    makePanel();
    CustomHeaderItem* c2 = SelfStockListTestAccess::header(*panel, 1);
    const int m = c2->minimumTextWidth();
    const int T = int(75 * ScreensDpi::getInstance().getRealRate());
    struct Case {
        const char* what;
        int width;
        bool second, third;
    };
    // A = W - 2: all three while m <= (A - T) / 2; two while m <= A * 2 / 5; then one.
    const Case cases[] = {
        {"wide", 2 * m + T + 2 + 40, true, true},
        {"cell 2 fits two fifths only", (5 * m + 1) / 2 + 2 + 1, true, false},
        {"only the name", (5 * m) / 2 + 2 - 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->resize(c.width, 400);
        QCoreApplication::processEvents();
        const int A = c.width - 2;
        CustomHeaderItem* c1 = SelfStockListTestAccess::header(*panel, 0);
        CustomHeaderItem* c3 = SelfStockListTestAccess::header(*panel, 2);
        EXPECT_EQ(!c2->isHidden(), c.second);
        EXPECT_EQ(!c3->isHidden(), c.third);
        const QMap<int, int> widths = SelfStockListTestAccess::columnWidths(*panel);
        if (c.third) {
            EXPECT_EQ(c1->width(), (A - T) / 2);
            EXPECT_EQ(widths.value(3), T - 3 - c3->spacing());
        } else if (c.second) {
            EXPECT_EQ(c1->width(), A * 3 / 5 - 5);
            EXPECT_EQ(widths.value(3), 0);
        } else {
            EXPECT_EQ(c1->width(), A);
            EXPECT_EQ(widths.value(2), 0);
            EXPECT_EQ(widths.value(3), 0);
        }
        EXPECT_EQ(widths.value(0), 5);
        EXPECT_EQ(widths.value(1), c1->width());
    }
}

TEST_F(PanelTest, SortingFetchesPricesOncePerDirectedClickOfAValueColumn)
{
    makePanel();
    SelfStockLinks& links = SelfStockListTestAccess::links(*panel);
    CustomHeaderItem* name = SelfStockListTestAccess::header(*panel, 0);
    CustomHeaderItem* last = SelfStockListTestAccess::header(*panel, 1);
    CustomHeaderItem* change = SelfStockListTestAccess::header(*panel, 2);
    const QStringList own = area().orderList();

    clickHeader(0);
    settle();
    EXPECT_EQ(links.sortFetches, 0);  // by name: no web call
    EXPECT_TRUE(area().isSorted());

    struct Step {
        int cell;
        int fetches;
        int type;
        int column;
    };
    const Step steps[] = {{1, 1, 1, 2}, {1, 2, 0, 2}, {1, 2, -1, 0}, {2, 3, 1, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "cell " << s.cell << " type " << s.type);
        clickHeader(s.cell);
        settle();
        EXPECT_EQ(links.sortFetches, s.fetches);
        EXPECT_EQ(SelfStockListTestAccess::sortType(*panel), s.type);
        EXPECT_EQ(SelfStockListTestAccess::sortColumn(*panel), s.column);
        EXPECT_TRUE(area().checkInvariant().isEmpty());
    }
    EXPECT_EQ(name->orderState(), 0);
    EXPECT_EQ(last->orderState(), 0);
    EXPECT_EQ(change->orderState(), 2);
    EXPECT_TRUE(area().resortTimerActive());
    for (int i = 1; i < area().rowCount(); ++i)
        EXPECT_GE(area().itemAt(i - 1)->changeRate(), area().itemAt(i)->changeRate());

    // The web's prices failing: the sort runs on the rows' prices.
    web().failList = true;
    clickHeader(2);  // ascending
    settle();
    EXPECT_EQ(links.sortFetches, 4);
    for (int i = 1; i < area().rowCount(); ++i)
        EXPECT_LE(area().itemAt(i - 1)->changeRate(), area().itemAt(i)->changeRate());

    // A group click clears the sort and the arrow.
    clickGroup(1);
    settle();
    EXPECT_EQ(change->orderState(), 0);
    EXPECT_EQ(SelfStockListTestAccess::sortColumn(*panel), 0);
    EXPECT_EQ(SelfStockListTestAccess::sortType(*panel), -1);
    EXPECT_FALSE(area().isSorted());
    EXPECT_FALSE(area().resortTimerActive());
    clickGroup(0);
    settle();
    EXPECT_EQ(area().orderList(), own);
}

TEST_F(PanelTest, PriceFetchForTheSortSkipsWhatCannotMatchARow)
{
    makePanel();
    const QStringList order = area().orderList();
    const QStringList first = order[0].split(':');
    const QStringList second = order[1].split(':');
    QList<WatchItem> answer = {
        {first[0], webExchange(first[1].toInt()), 10, 30},                       // applied
        {second[0], QStringLiteral("MOON"), 10, 99},                             // unknown exchange: skipped
        {QString(40, QLatin1Char('Z')), QStringLiteral("HKEX"), 10, 50},        // code longer than the field
        {QString(), QStringLiteral("NASDAQ"), 0, 0},                             // no code
    };
    web().setItems(answer);
    const QString secondPrice = area().item(order[1])->data().priceCell.text;
    clickHeader(1);
    settle();
    // With the decimals the instrument shows everywhere.
    EXPECT_EQ(area().item(order[0])->data().priceCell.text, QString::number(30, 'f', Utility::getPrecision(first[1].toInt(), 0, 30)));
    EXPECT_EQ(area().item(order[1])->data().priceCell.text, secondPrice);
    EXPECT_EQ(area().rowCount(), order.size());
    EXPECT_TRUE(area().checkInvariant().isEmpty());
    EXPECT_EQ(area().orderList().first(), order[0]);  // the highest price, descending
}

TEST_F(PanelTest, ResetQuestionWhileSortedRestoresTheOwnOrderOnlyWhenConfirmed)
{
    makePanel();
    const QStringList own = area().orderList();
    clickHeader(0);
    settle();
    ASSERT_TRUE(area().isSorted());
    probe->confirmAnswer = 0;
    QTest::mouseClick(area().itemAt(3), Qt::LeftButton, {}, QPoint(20, 20));
    area().topAction()->trigger();
    EXPECT_EQ(probe->questions, 1);
    settle();
    EXPECT_TRUE(area().isSorted());
    probe->confirmAnswer = 1;
    area().topAction()->trigger();
    settle();
    EXPECT_EQ(probe->questions, 2);
    EXPECT_FALSE(area().isSorted());
    EXPECT_EQ(area().orderList(), own);
}

TEST_F(PanelTest, DeleteRunsOffTheGuiThreadAndAFailureKeepsTheRow)
{
    makePanel();
    const int rows = area().rowCount();
    QTest::mouseClick(area().itemAt(2), Qt::LeftButton, {}, QPoint(20, 20));
    const QString key = area().orderList()[2];
    web().failDelete = true;
    area().deleteAction()->trigger();
    area().deleteAction()->trigger();  // while the first is on its way: nothing more
    QStringList edits;
    ASSERT_TRUE(waitFor([&] {
        edits += web().takeEdits();
        return !edits.isEmpty();
    }));
    settle();
    waitFor([] { return false; }, 100);
    edits += web().takeEdits();
    EXPECT_EQ(edits.size(), 1);
    EXPECT_TRUE(edits.first().startsWith("0 " + key.split(':')[0]));
    EXPECT_EQ(area().rowCount(), rows);
    EXPECT_NE(area().item(key), nullptr);

    web().failDelete = false;
    area().deleteAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return area().item(key) == nullptr; }));
    EXPECT_EQ(area().rowCount(), rows - 1);
    EXPECT_FALSE(SelfStockListTestAccess::rowCache(*panel).contains(key));
    EXPECT_TRUE(area().checkInvariant().isEmpty());
}

TEST_F(PanelTest, SubscribesTheRowsOnViewOncePerScrollBurstAndEndsOnHide)
{
    makePanel();
    ASSERT_EQ(probe->subscribeCount(), 1);  // the show
    EXPECT_EQ(int(probe->lastSubscription().size()), area().rowsPerPage());
    QTimer& timer = SelfStockListTestAccess::pageTimer(*panel);
    EXPECT_FALSE(timer.isActive());
    for (int v = 10; v <= 500; v += 70) bar()->setValue(v);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(probe->subscribeCount(), 1);  // nothing until the timer ends
    SelfStockListTestAccess::pageTimeOut(*panel);
    timer.stop();
    ASSERT_EQ(probe->subscribeCount(), 2);
    const auto keys = probe->lastSubscription();
    const int first = bar()->value() / area().rowHeight();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(OptionStocksArea::makeKey(QString::fromUtf8(keys[0].code), keys[0].exchange), area().orderList()[first]);

    panel->hide();
    EXPECT_EQ(probe->unsubscriptions, 1);
    panel->show();
    panel->hide();
    EXPECT_EQ(probe->unsubscriptions, 2);
    const int sent = probe->subscribeCount();
    StockDataCenter::getInstance()->sigMarketDataRefresh(5);  // hidden: nothing is sent
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->subscribeCount(), sent);
    panel.reset();  // destroyed while hidden: nothing more to end
    EXPECT_EQ(probe->unsubscriptions, 2);
    makePanel();
    panel.reset();  // destroyed while shown: the push ends
    EXPECT_EQ(probe->unsubscriptions, 3);
}

TEST_F(PanelTest, RefreshCommandsAndRightsChangesResubscribeByGroup)
{
    makePanel();
    struct Case {
        int group;
        int command;
        bool resubscribes;
        bool rights;  // raised as a rights change instead
    };
    const Case cases[] = {
        {3, 6, false, false}, {0, 6, true, false}, {1, 6, true, false}, {3, 5, true, false},
        {1, 7, false, false}, {2, 7, true, false}, {2, 8, true, false}, {1, 9, false, false},
        {1, 2, true, true},   {1, 4, true, true},  {1, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "group " << c.group << " command " << c.command);
        clickGroup(c.group);
        settle();
        const int before = probe->subscribeCount();
        // From another thread, as the quote client raises them.
        std::thread raiser([&] {
            if (c.rights) StockDataCenter::getInstance()->sigPowerChange(c.command);
            else StockDataCenter::getInstance()->sigMarketDataRefresh(c.command);
        });
        raiser.join();
        QCoreApplication::processEvents();
        EXPECT_EQ(probe->subscribeCount(), before + (c.resubscribes ? 1 : 0));
    }
}

// Pushes arriving anywhere between two ticks of the hand-over grid show in the rows at the next
// tick, the one the other views of those stocks (the positions beside the list, a header) take
// them in, not at once on a phase of their own.
TEST_F(PanelTest, PushedPricesShowAtTheHandOverTick)
{
    makePanel();
    QCoreApplication::processEvents();
    const QStringList order = area().orderList();
    ASSERT_FALSE(order.isEmpty());
    const QByteArray code = order[0].split(':')[0].toUtf8();
    const int exchange = order[0].split(':')[1].toInt();
    OptionStockNodeItem* top = area().itemAt(0);
    // When the row is painted: what the trader sees.
    struct Paints : QObject {
        std::vector<qint64> at;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) at.push_back(HandOverTick::nowMs());
            return false;
        }
    } paints;
    top->installEventFilter(&paints);
    constexpr int interval = RefreshPacer::kDefaultIntervalMs;
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // Into the tick's interval by a fifth more each time.
        const qint64 at = HandOverTick::nowMs() + HandOverTick::untilNextTick(HandOverTick::nowMs(), interval) +
                          interval / 10 + k * interval / 5;
        while (HandOverTick::nowMs() < at) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const QString price = QString::number(40 + k, 'f', Utility::getPrecision(exchange, 0, 40 + k));
        std::vector<Market::QuoteDef::NewSmallBasic> rows{push(code.constData(), exchange, 40 + k, 19, 5000 + k)};
        StockDataCenter::getInstance()->sigOptionSmallList(rows);
        const qint64 pushed = HandOverTick::nowMs();
        paints.at.clear();
        while (paints.at.empty() && HandOverTick::nowMs() - pushed < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ASSERT_FALSE(paints.at.empty()) << "the row was not painted";
        const qint64 shown = paints.at.front();
        EXPECT_EQ(top->data().priceCell.text, price);
        EXPECT_LE(shown % interval, 20) << "shown " << shown % interval << " ms past a tick, " << shown - pushed
                                        << " ms after the push";
        EXPECT_LE(shown - pushed, interval + 20);
    }
}

TEST_F(PanelTest, PushesReachRowsOnViewWithOneQueuedRefreshAtATime)
{
    // Long enough to be seen after the refresh on a loaded machine, short enough to wait out.
    OptionStockNodeItem::flashMs = 300;
    makePanel();
    SelfStockLinks& links = SelfStockListTestAccess::links(*panel);
    const QStringList order = area().orderList();
    std::vector<QByteArray> codes;
    std::vector<int> exchanges;
    for (const QString& k : order) {
        codes.push_back(k.split(':')[0].toUtf8());
        exchanges.push_back(k.split(':')[1].toInt());
    }
    // 1,000 pushes from the quote thread while the GUI thread is busy: one refresh queued.
    std::thread feed([&] {
        for (int i = 0; i < 1000; ++i) {
            const int r = i % int(codes.size());
            std::vector<Market::QuoteDef::NewSmallBasic> rows{push(codes[r].constData(), exchanges[r], 20 + i % 9, 19, 1000 + i)};
            StockDataCenter::getInstance()->sigOptionSmallList(rows);
        }
    });
    feed.join();
    EXPECT_EQ(links.queuedRefreshes, 1);
    SelfStockListTestAccess::takeRefresh(*panel);
    EXPECT_FALSE(area().hasChangedRows());
    OptionStockNodeItem* top = area().itemAt(0);
    EXPECT_NE(top->data().priceCell.text, QString());
    std::vector<Market::QuoteDef::NewSmallBasic> once{push(codes[0].constData(), exchanges[0], 30, 19, 99999)};
    StockDataCenter::getInstance()->sigOptionSmallList(once);
    EXPECT_EQ(links.queuedRefreshes, 2);
    SelfStockListTestAccess::takeRefresh(*panel);
    EXPECT_EQ(top->data().priceCell.text, QString::number(30, 'f', Utility::getPrecision(exchanges[0], 0, 30)));
    EXPECT_NE(top->data().flash, 0);
    EXPECT_TRUE(waitFor([&] { return top->data().flash == 0; }));

    panel->hide();  // hidden: pushes are ignored
    std::vector<Market::QuoteDef::NewSmallBasic> hidden{push(codes[0].constData(), exchanges[0], 31, 19, 100000)};
    StockDataCenter::getInstance()->sigOptionSmallList(hidden);
    EXPECT_EQ(top->data().priceCell.text, QString::number(30, 'f', Utility::getPrecision(exchanges[0], 0, 30)));
    OptionStockNodeItem::flashMs = 1000;
}

TEST_F(PanelTest, HostSelectionHighlightsClearsOrOnlyStores)
{
    makePanel();
    const QStringList order = area().orderList();
    const QStringList far = order[30].split(':');
    StockSearch pick = stock(far[0], far[1].toInt());
    pick.kind = 0;
    pick.target = 0;
    panel->slotReceiveStockData(pick);
    ASSERT_NE(area().currentItem(), nullptr);
    EXPECT_EQ(area().currentItem()->key(), order[30]);
    EXPECT_GT(bar()->value(), 0);  // brought into view

    StockSearch command;
    command.kind = 2;
    command.command = 5;
    panel->slotReceiveStockData(command);
    EXPECT_EQ(area().currentItem()->key(), order[30]);
    command.command = 4;
    panel->slotReceiveStockData(command);
    EXPECT_EQ(area().currentItem(), nullptr);
    panel->slotReceiveStockData(pick);
    StockSearch absent = pick;
    absent.code = "NOTLISTED";
    panel->slotReceiveStockData(absent);
    EXPECT_EQ(area().currentItem(), nullptr);

    // A click on another stock reports it once.
    QSignalSpy sent(panel.get(), &SelfStockList::sigSendStockData);
    QTest::mouseClick(area().itemAt(area().visibleTop() / 52), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(sent.count(), 1);
    QTest::mouseClick(area().itemAt(area().visibleTop() / 52), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(sent.count(), 1);

    // The highlight frame: two trues repaint once.
    EXPECT_FALSE(SelfStockListTestAccess::topState(*panel));
    panel->setTopState(true);
    panel->setTopState(true);
    EXPECT_TRUE(SelfStockListTestAccess::topState(*panel));
    panel->setTopState(false);
    EXPECT_FALSE(SelfStockListTestAccess::topState(*panel));
}

TEST_F(PanelTest, WatchListChangesInsertDeleteAndReorderAsOnePermutation)
{
    makePanel();
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    const QStringList before = area().orderList();
    const StockSearch added = stock(QString::fromStdString(market(45)[44].code()), market(45)[44].exchange());
    emit cache->sigOptionStockChange(1, {added});
    ASSERT_TRUE(waitFor([&] { return area().rowCount() == before.size() + 1; }));
    EXPECT_EQ(area().orderList().first(), OptionStocksArea::makeKey(added.code, added.exchange));

    const QStringList parts = before[4].split(':');
    emit cache->sigOptionStockChange(-1, {stock(parts[0], parts[1].toInt())});
    ASSERT_TRUE(waitFor([&] { return area().rowCount() == before.size(); }));
    EXPECT_EQ(area().item(before[4]), nullptr);

    // The cache's list reversed, one stock missing from it, an unknown one in it.
    QList<WatchItem> items;
    const auto records = market(40);
    for (int i = 39; i >= 1; --i)
        items << WatchItem{QString::fromStdString(records[i].code()), webExchange(records[i].exchange())};
    loadWatchList(items);
    emit cache->sigOptionStockChange(0, {});
    QCoreApplication::processEvents();
    const QString fault = area().checkInvariant();
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    const QStringList now = area().orderList();
    EXPECT_EQ(now.size(), before.size());
    EXPECT_EQ(now.first(), OptionStocksArea::makeKey(QString::fromStdString(records[39].code()), records[39].exchange()));
    // Rows the list does not name keep their old order after the named ones.
    EXPECT_EQ(now[now.size() - 2], OptionStocksArea::makeKey(added.code, added.exchange));
    EXPECT_EQ(now.last(), OptionStocksArea::makeKey(QString::fromStdString(records[0].code()), records[0].exchange()));

    // A stock of exchange 12 while the US group is shown gets no row until a rebuild.
    clickGroup(2);
    const int usRows = area().rowCount();
    StockSearch fx;
    fx.kind = 0;
    fx.code = "EURUSD";
    fx.exchange = 12;
    emit cache->sigOptionStockChange(1, {fx});
    QCoreApplication::processEvents();
    EXPECT_EQ(area().rowCount(), usRows);

    panel->hide();  // hidden: dropped
    emit cache->sigOptionStockChange(-1, {stock(parts[0], parts[1].toInt())});
    QCoreApplication::processEvents();
    EXPECT_EQ(area().rowCount(), usRows);
}

TEST_F(PanelTest, FirstLoadAfterAShowFillsTheRows)
{
    loadWatchList({});
    makePanel();
    EXPECT_EQ(area().rowCount(), 0);
    QList<WatchItem> items;
    for (const auto& r : market(10)) items << WatchItem{QString::fromStdString(r.code()), webExchange(r.exchange())};
    loadWatchList(items);  // emits the load signal
    ASSERT_TRUE(waitFor([&] { return area().rowCount() == 10; }));
    ASSERT_EQ(probe->subscribeCount(), 1);  // the show had no rows to subscribe
    EXPECT_EQ(int(probe->lastSubscription().size()), 10);
    loadWatchList(items);  // rows already there: nothing more
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->subscribeCount(), 1);
}

} // namespace
