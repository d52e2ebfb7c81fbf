// The ticket's handlers that run off the GUI thread: the data centre's instrument-data signal
// raised while tickets come and go, the book channel reading the follow kind while the trader
// changes it, and the trade requests other pages send from their workers while tickets send
// and close. Run under ThreadSanitizer as well.

#include "TicketTestSupport.h"

#include "MiniStockSellOrBuyWidget.h"
#include "MoreTradePanel.h"

#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/TradingDishChannel.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>

namespace ticketthreadstest {

using namespace tickettest;

// The data centre raises its signal on its own thread; a ticket destroyed meanwhile is gone
// only once no handler is inside it any more.
TEST(TicketThreads, ATicketIsDestroyedOnlyOnceTheInstrumentDataHandlerLeftIt)
{
    auto ticket = std::make_unique<MoreTradePanel>(2, QStringLiteral("w"), QString(), nullptr);
    Recorder recorder;
    recorder.attach(*ticket);
    std::atomic<bool> inside{false}, left{false}, released{false};
    // Whatever the ticket's signal reaches directly runs inside its handler.
    QObject::connect(ticket.get(), &TradeWidget::sigBasic, [&] {
        inside = true;
        for (int i = 0; i < 100 && !released.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        left = true;
    });
    std::thread centre([] { StockDataCenter::getInstance()->sigBasicInfoRefresh(7); });
    ASSERT_TRUE(waitUntil([&] { return inside.load(); }, 5000));
    ticket.reset();
    EXPECT_TRUE(left.load()) << "the ticket went while its handler ran";
    released = true;
    centre.join();
    // Raised again with no ticket: nothing is reached.
    StockDataCenter::getInstance()->sigBasicInfoRefresh(7);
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

// Condition cancels and loan requests go out from the pages' workers while floating tickets are
// opened, send their orders and close: what those requests raise reaches no ticket on the
// worker's thread, and each ticket knows only its own orders.
TEST(TicketThreads, RequestsSentFromWorkersReachNoTicketOnTheirThread)
{
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread worker([&] {
        while (!stop.load()) {
            TradeConditionCancelData cancel;
            cancel.account = QStringLiteral("A1001");
            cancel.conditionOrderId = QStringLiteral("C-%1").arg(sent.load());
            channel->reqConditionCancel(cancel);
            ++sent;
        }
    });
    reqOrderdata order;
    std::strncpy(order.code, "00700", sizeof order.code - 1);
    order.exchange = 1;
    order.volume = 100;
    order.price = 300;
    order.side = 1;
    for (int i = 0; i < 40; ++i) {
        auto ticket = std::make_unique<MoreTradePanel>(2, QStringLiteral("w"), QString(), nullptr);
        Recorder recorder;
        recorder.attach(*ticket);
        // Not sent (no order system): nothing stays awaited, and no other request became its own.
        EXPECT_FALSE(ticket->BuySell(order));
        EXPECT_TRUE(ticket->orderStateText().isEmpty()) << ticket->orderStateText().toStdString();
        if (i % 8 == 0) QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitUntil([&] { return sent.load() > 10; }, 5000));
    stop = true;
    worker.join();
    QCoreApplication::processEvents();
    channel->forgetAwaitedOrders();
}

} // namespace ticketthreadstest
