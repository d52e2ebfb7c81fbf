#include "DataCenterLiveFixture.h"

#include <SarvikBLL/DishChannel.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include "TickStockDetailPc.pb.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace {

class DataCenterEndToEndTest : public DataCenterLiveFixture {
protected:
    void count(const char* name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++seen[name];
    }
    bool sawAll(const std::vector<std::string>& names)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& n : names)
            if (!seen.count(n)) return false;
        return true;
    }
    std::map<std::string, int> seen;
};

} // namespace

TEST_F(DataCenterEndToEndTest, EveryPushKindReachesTheCentresSignals)
{
    auto on = [this](const char* name) { return [this, name](auto&&...) { count(name); }; };
    connections.emplace_back(centre->sigSnapshot.connect(on("snapshot")));
    connections.emplace_back(centre->sigQuote10.connect(on("book")));
    connections.emplace_back(centre->sigTimeLineChanged.connect(on("time-share")));
    connections.emplace_back(centre->sigKLineChanged.connect(on("K-line")));
    connections.emplace_back(centre->sigTimerTransactionCount.connect(on("deals")));
    connections.emplace_back(centre->sigTransactionCount.connect(on("deals")));
    connections.emplace_back(centre->sigBlockList.connect(on("sorted list")));
    connections.emplace_back(centre->sigWatchList.connect(on("watch-list snapshots")));
    connections.emplace_back(centre->sigOptionSmallList.connect(on("watch-list rows")));
    connections.emplace_back(centre->sigIndexMentList.connect(on("components")));
    connections.emplace_back(centre->sigPositionSmallList.connect(on("positions")));
    connections.emplace_back(centre->sigCloseQuote.connect(on("close notice")));
    connections.emplace_back(centre->sigDataRefresh.connect(on("refresh")));

    centre->setCurrentModel(2);
    const auto hk = key(Market::Quote::HKEX, "00001"), us = key(Market::Quote::NASDAQ, "AAPL");
    centre->subSnapshot(hk);
    centre->subQuote10(hk);
    centre->subKLine(hk, false);
    ASSERT_TRUE(centre->subTransaction(us));
    ASSERT_TRUE(centre->subTimerTransaction(hk));
    centre->subTimerLine(hk);
    centre->getOptionStockList({hk, us});
    centre->subStocksnap({hk, us});
    centre->subMentStockList({hk});
    centre->getPositionList({hk});
    protobufapi::PCCloseStock close;
    close.set_market("2");
    close.set_timeinfo("closed 16:00");
    quotes.sendEnvelope(21, close.SerializeAsString());
    quotes.sendServerCommand("8");
    const std::vector<std::string> all = {"snapshot",   "book",       "time-share",   "K-line",
                                          "deals",      "sorted list", "watch-list snapshots",
                                          "watch-list rows", "components", "positions", "close notice", "refresh"};
    ASSERT_TRUE(quotes.waitFor([&] { return sawAll(all); }));
    // Held subscriptions pushed again reach the same signals.
    std::map<std::string, int> before;
    {
        std::lock_guard<std::mutex> lock(mutex);
        before = seen;
    }
    quotes.pushHeldNow();
    ASSERT_TRUE(quotes.waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return seen["book"] > before["book"] && seen["components"] > before["components"];
    }));
    EXPECT_EQ(centre->getStock(hk)->getTickQuoteSnap()->bookDepth, 10);
}

TEST_F(DataCenterEndToEndTest, AnOrderBookChannelFedByTheCentre)
{
    DishWebCalls web;
    web.status = [](const QString&, const QString&, StockRelateInfo* r) { *r = StockRelateInfo(); };
    web.calendar = [](const QString&, const QString&, ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>&) {};
    web.profile = [](StockProfile*, const QString&, const QString&) {};
    ASSERT_EQ(IQuoteDataCenter::instance(), static_cast<IQuoteDataCenter*>(centre));
    {
        DishChannel channel(IQuoteDataCenter::instance(), web);
        QSignalSpy book(&channel, &DishChannel::sigbs10Ched);
        channel.slotRelate("00001", Market::Quote::HKEX, false);
        ASSERT_TRUE(book.wait(20000) || book.count() > 0);
        settle();
        const auto held = quotes.held();
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].at("4").count("HKEX:00001"), 1u);
        EXPECT_EQ(held[0].at("6").count("HKEX:00001"), 1u);
    }
    settle();
    EXPECT_TRUE(quotes.held().at(0).empty());
}
