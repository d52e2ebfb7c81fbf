// The ticket's handlers that run off the GUI thread: the data centre's instrument-data signal
// raised while tickets come and go, and the book channel reading the follow kind while the
// trader changes it. Run under ThreadSanitizer as well.

#include "TicketTestSupport.h"

#include "MiniStockSellOrBuyWidget.h"
#include "MoreTradePanel.h"

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/TradingDishChannel.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <thread>

namespace ticketthreadstest {

using namespace tickettest;

TEST(TicketThreads, InstrumentDataRaisedWhileTicketsAreDestroyedReachesOnlyLiveOnes)
{
    std::atomic<bool> stop{false};
    std::atomic<int> raised{0};
    std::thread centre([&] {
        while (!stop.load()) {
            StockDataCenter::getInstance()->sigBasicInfoRefresh(7);
            ++raised;
        }
    });
    for (int i = 0; i < 40; ++i) {
        auto ticket = std::make_unique<MoreTradePanel>(2 + i % 20, QStringLiteral("w"), QString(), nullptr);
        Recorder recorder;
        recorder.attach(*ticket);
        QCoreApplication::processEvents();
        ticket.reset();
    }
    const int before = raised.load();
    EXPECT_TRUE(waitUntil([&] { return raised.load() > before; }, 5000));
    stop = true;
    centre.join();
    QCoreApplication::processEvents();
}

TEST(TicketThreads, TheBookChannelReadsTheFollowKindWhileTheTraderChangesIt)
{
    MiniStockSellOrBuyWidget ladder;
    StockSearch stock = ticketStock(QStringLiteral("00700"), 7);
    ladder.setStock(stock.code, stock.exchange, &stock, true);
    TradingDishChannel* channel = ladder.channel();
    const Market::Quote::InstrumentKey key = Utility::convertKey(stock.code, stock.exchange);
    std::atomic<bool> stop{false};
    std::atomic<int> books{0};
    // The channel raises its books on its own thread into the ladder, directly.
    std::thread feed([&] {
        while (!stop.load()) {
            SimulationTradeSellBuyStruct rows;
            emit channel->sigTick(rows, key);
            ++books;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        ladder.setFollowType(i % 3 == 0 ? 1 : (i % 3 == 1 ? 6 : -1));
        if (i % 100 == 0) QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitUntil([&] { return books.load() > 10; }, 5000));
    stop = true;
    feed.join();
    QCoreApplication::processEvents();
}

} // namespace ticketthreadstest
