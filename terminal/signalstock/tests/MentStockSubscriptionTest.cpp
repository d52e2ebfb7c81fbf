// The constituent panel's subscription against the market data centre: switching to a stock
// without constituents while the channel's thread is still busy leaves nothing subscribed.

#include "SignalStockFakes.h"

#include "MentStockChannel.h"
#include "MentStockWidget.h"
#include "MentTableView.h"

#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QHeaderView>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

QList<MentStock> constituents(int n)
{
    QList<MentStock> list;
    for (int i = 0; i < n; ++i) {
        MentStock m;
        m.code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        m.name = QStringLiteral("N") + m.code;
        m.weight = QStringLiteral("1%");
        m.exchange = 7;
        m.precision = 2;
        m.text3 = QStringLiteral("10.00");
        list.append(m);
    }
    return list;
}

std::size_t heldConstituents(StockDataCenter* centre)
{
    const auto all = centre->subscriptions();
    const auto it = all.find(SubComponentList);
    return it == all.end() ? 0 : it->second.size();
}

// Returns once the channel's thread has run every call queued to it before this one. The
// row count alone does not say that: it drops at each stock's clear, before the calls queued
// behind the clear have run.
void settleChannel(MentStockWidget& panel)
{
    QMetaObject::invokeMethod(panel.mentChannel(), [] {}, Qt::BlockingQueuedConnection);
}

} // namespace

TEST(MentSubscription, ASubscribeStillQueuedIsEndedByTheNextStock)
{
    StockDataCenter* centre = StockDataCenter::getInstance();
    centre->unSubMentStockList();
    // The sort call holds the channel's thread until released, as a slow web answer does.
    std::mutex mutex;
    std::condition_variable cv;
    bool busy = false, release = false;
    auto panel = std::make_unique<MentStockWidget>(centre, [&](const QVector<QString>&) {
        std::unique_lock<std::mutex> lock(mutex);
        busy = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        return QStringList();
    });
    panel->setMemberLookup([](int, const QString&) { return constituents(40); });
    panel->active = true;
    panel->resize(410, 30 + 30 + 20 * 30);
    panel->show();
    StockSearch index = stockOf(QStringLiteral("HSI"), 7);
    index.instrumentType = 4;
    panel->startRequest(index);
    settleChannel(*panel);
    ASSERT_TRUE(panel->mentChannel()->holdsRows());
    EXPECT_GT(heldConstituents(centre), 0u);

    // A sort keeps the channel's thread busy ...
    panel->tableView()->slotSectionClicked(2);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return busy; }));
    }
    // ... while the user opens another index and then a stock without constituents.
    StockSearch other = index;
    other.code = QStringLiteral("HSCEI");
    panel->startRequest(other);
    panel->startRequest(stockOf(QStringLiteral("00700"), 7));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    settleChannel(*panel);
    EXPECT_FALSE(panel->mentChannel()->holdsRows());
    drainEvents();
    EXPECT_EQ(heldConstituents(centre), 0u) << "the second index's queued subscribe stayed live";
    panel.reset();
    EXPECT_EQ(heldConstituents(centre), 0u);
}
