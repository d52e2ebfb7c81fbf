#include "PanelFixture.h"

#include <atomic>
#include <thread>

using namespace selfstock_test;

namespace {

class PanelThreads : public PanelTest {
protected:
    // Pushes one record per row of the order, round after round, until told to stop.
    void startFeed(const QStringList& order)
    {
        std::vector<QByteArray> codes;
        std::vector<int> exchanges;
        for (const QString& k : order) {
            codes.push_back(k.split(':')[0].toUtf8());
            exchanges.push_back(k.split(':')[1].toInt());
        }
        feed = std::thread([this, codes, exchanges] {
            int t = 1;
            while (!stop) {
                std::vector<Market::QuoteDef::NewSmallBasic> rows;
                for (size_t i = 0; i < codes.size(); ++i)
                    rows.push_back(push(codes[i].constData(), exchanges[i], 10 + (t + int(i)) % 13, 11, t));
                StockDataCenter::getInstance()->sigOptionSmallList(rows);
                ++t;
                ++rounds;
            }
        });
    }
    void stopFeed()
    {
        stop = true;
        if (feed.joinable()) feed.join();
    }
    void TearDown() override
    {
        stopFeed();
        PanelTest::TearDown();
    }

    std::thread feed;
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
};

TEST_F(PanelThreads, PushesSortsScrollingAndDeletesTogetherKeepTheOrderSound)
{
    makePanel();
    startFeed(area().orderList());
    ASSERT_TRUE(waitFor([&] { return rounds > 20; }));
    for (int i = 0; i < 30; ++i) {
        clickHeader(1 + i % 2);  // a pool sort with a web fetch
        bar()->setValue((i * 37) % qMax(1, bar()->maximum()));
        SelfStockListTestAccess::pageTimeOut(*panel);
        if (i % 6 == 0 && area().rowCount() > 5) {
            const QStringList parts = area().orderList()[area().rowCount() / 2].split(':');
            emit LocalMemoryCache::getInstance()->getOptionStockCache()->sigOptionStockChange(
                -1, {stock(parts[0], parts[1].toInt())});
        }
        QCoreApplication::processEvents();
        const QString fault = area().checkInvariant();
        ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    }
    stopFeed();
    settle();
    const QString fault = area().checkInvariant();
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    EXPECT_LT(area().rowCount(), 40);
}

TEST_F(PanelThreads, DestroyingThePanelWhilePushesFlow)
{
    for (int round = 0; round < 3; ++round) {
        makePanel();
        stop = false;
        rounds = 0;
        startFeed(area().orderList());
        ASSERT_TRUE(waitFor([&] { return rounds > 5; }));
        panel.reset();  // waits for a handler inside; later pushes find no panel
        const int after = rounds;
        ASSERT_TRUE(waitFor([&] { return rounds > after + 5; }));
        stopFeed();
        QCoreApplication::processEvents();
    }
}

TEST_F(PanelThreads, DestroyingThePanelWhileASortWaitsOnTheWeb)
{
    makePanel();
    web().hangMs = 300;
    const int calls = web().listCalls;
    clickHeader(1);
    ASSERT_TRUE(waitFor([&] { return web().listCalls > calls; }));
    panel.reset();  // the sort task is inside: the destructor waits for it
    web().hangMs = 0;
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();

    // A removal whose answer comes after the panel is gone.
    makePanel();
    web().takeEdits();
    web().hangMs = 200;
    QTest::mouseClick(area().itemAt(1), Qt::LeftButton, {}, QPoint(20, 20));
    area().deleteAction()->trigger();
    panel.reset();
    ASSERT_TRUE(waitFor([&] { return !web().takeEdits().isEmpty(); }));
    web().hangMs = 0;
    waitFor([] { return false; }, 50);  // the cache's late answer finds no panel
}

TEST_F(PanelThreads, RowsOffViewGetNoPaint)
{
    struct Counter : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints[o];
            return false;
        }
    } counter;
    makePanel();
    QCoreApplication::processEvents();
    const QStringList order = area().orderList();
    for (int i = 0; i < area().rowCount(); ++i) area().itemAt(i)->installEventFilter(&counter);
    std::vector<Market::QuoteDef::NewSmallBasic> rows;
    std::vector<QByteArray> codes;
    for (const QString& k : order) codes.push_back(k.split(':')[0].toUtf8());
    for (int i = 0; i < order.size(); ++i)
        rows.push_back(push(codes[i].constData(), order[i].split(':')[1].toInt(), 50 + i, 11, 777));
    StockDataCenter::getInstance()->sigOptionSmallList(rows);
    SelfStockListTestAccess::takeRefresh(*panel);
    QCoreApplication::processEvents();
    const int top = area().visibleTop();
    const int viewport = SelfStockListTestAccess::scrollArea(*panel)->viewport()->height();
    int onView = 0, painted = 0;
    for (int i = 0; i < area().rowCount(); ++i) {
        OptionStockNodeItem* row = area().itemAt(i);
        const bool visible = row->y() + row->height() > top && row->y() < top + viewport;
        const int n = counter.paints[row];
        if (visible) {
            ++onView;
            painted += n > 0;
        } else {
            EXPECT_EQ(n, 0) << "row " << i;
        }
    }
    EXPECT_GT(onView, 0);
    EXPECT_EQ(painted, onView);
    // Scrolled into view later, those rows do not flash for an old tick.
    OptionStockNodeItem* below = area().itemAt(area().rowCount() - 1);
    EXPECT_EQ(below->data().flash, 0);
    EXPECT_EQ(below->data().priceCell.text, QString::number(50 + area().rowCount() - 1, 'f', 3));
}

} // namespace
