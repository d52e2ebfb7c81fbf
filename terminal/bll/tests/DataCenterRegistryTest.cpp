#include "DataCenterLiveFixture.h"

#include "TickResClass.pb.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Key = Market::Quote::InstrumentKey;

class DataCenterRegistryTest : public DataCenterLiveFixture {
protected:
    Key hk(const char* code) { return key(Market::Quote::HKEX, code); }
    int count(int kind, const Key& k)
    {
        const auto held = centre->subscriptions();
        auto it = held.find(kind);
        if (it == held.end()) return 0;
        for (const auto& e : it->second)
            if (e.key == k) return e.subscriberCount;
        return 0;
    }
    std::size_t requestCount() { return quotes.requests().size(); }
    void settle() { ASSERT_TRUE(quotes.waitFor([&] { return serverMatches(); })) << dump(); }
    std::string dump()
    {
        std::string out = "server:";
        for (const auto& c : quotes.held())
            for (const auto& k : c) {
                out += " " + k.first + "{";
                for (const auto& s : k.second) out += s + ",";
                out += "}";
            }
        out += " centre:";
        for (const auto& k : expectedHeld()) {
            out += " " + k.first + "{";
            for (const auto& s : k.second) out += s + ",";
            out += "}";
        }
        return out;
    }
};

} // namespace

TEST_F(DataCenterRegistryTest, CountsSubscribersAndCancelsWithTheLast)
{
    const Key a = hk("00001");
    const std::size_t before = requestCount();
    centre->subQuote10(a);
    centre->subQuote10(a);
    EXPECT_EQ(count(5, a), 2);
    ASSERT_TRUE(quotes.waitFor([&] { return requestCount() == before + 2; })); // every subscriber asks
    centre->unSubQuote10(a);
    EXPECT_EQ(count(5, a), 1);
    settle();
    EXPECT_EQ(quotes.held()[0].at("6").count("HKEX:00001"), 1u);
    centre->unSubQuote10(a);
    EXPECT_EQ(count(5, a), 0);
    settle();
    EXPECT_EQ(requestCount(), before + 3); // one cancellation, with the last

    // A removal nobody added, of a kind never used, sends nothing.
    centre->updateExistStockMsg(hk("00002"), SubTimeLine, false);
    centre->updateExistStockListMsg({hk("00002")}, SubTransaction, true);
    centre->unGetOptionStockList();
    EXPECT_EQ(requestCount(), before + 3);
}

TEST_F(DataCenterRegistryTest, AReplacedListCancelsTheKeysItDrops)
{
    centre->getOptionStockList({hk("00001"), hk("00002"), hk("00003")});
    settle();
    centre->getOptionStockList({hk("00003"), hk("00004"), hk("00005"), hk("00006"), hk("00007")});
    settle();
    const auto held = quotes.held().at(0).at("L5");
    EXPECT_EQ(held, (std::set<std::string>{"HKEX:00003", "HKEX:00004", "HKEX:00005", "HKEX:00006", "HKEX:00007"}));
    EXPECT_EQ(centre->subscriptions().at(8).size(), 5u);
    centre->unGetOptionStockList();
    settle();
    EXPECT_TRUE(quotes.held().at(0).empty());
}

TEST_F(DataCenterRegistryTest, ServerHoldsWhatTheCentreHoldsThroughReconnectsAndFallsToZero)
{
    std::atomic<int> resubscribed{0};
    connections.emplace_back(centre->sigResubscribed.connect([&] { ++resubscribed; }));
    const Key a = hk("00001"), b = hk("00002"), c = key(Market::Quote::SSE, "600000"),
              d = key(Market::Quote::NASDAQ, "AAPL"), e = key(Market::Quote::SZSE, "000001");
    centre->subQuote10(a);
    centre->subQuote10(a);
    centre->subSnapshot(b);
    centre->subSnapshot(c);
    centre->unSubSnapshot(c); // the flag of the kind is now clear, b is still held
    centre->subKLine(c, false);
    ASSERT_TRUE(centre->subTransaction(d));
    centre->subTimerLine(e);
    centre->getOptionStockList({a, b, c});
    centre->getOptionStockList({b, d});
    centre->subMentStockList({c, e});
    centre->getPositionList({a});
    settle();

    // The link drops and comes back: exactly what is held is asked for again, once.
    const std::size_t before = requestCount();
    quotes.dropClients();
    ASSERT_TRUE(quotes.waitFor([&] { return countState(-1) >= 1; }));
    ASSERT_TRUE(centre->reConnection());
    ASSERT_TRUE(quotes.waitFor([&] { return resubscribed.load() == 1; }));
    settle();
    ASSERT_TRUE(quotes.waitFor([&] { return requestCount() >= before + 8; }));
    const auto requests = quotes.requests();
    ASSERT_EQ(requests.size(), before + 8);
    std::size_t resent = 0;
    for (auto it = requests.begin() + static_cast<std::ptrdiff_t>(before); it != requests.end(); ++it) {
        protobufapi::TPReqMarketMsg r;
        ASSERT_TRUE(r.ParseFromString(*it));
        EXPECT_EQ(r.reqtype(), "0");
        resent += static_cast<std::size_t>(r.stocklst_size());
    }
    // Snapshot, book, deals, K-line, time-share, then the watch list, components, positions.
    EXPECT_EQ(resent, 1u + 1u + 1u + 1u + 1u + 2u + 2u + 1u);

    // Every holder lets go: nothing is left on either side.
    centre->unSubQuote10(a);
    centre->unSubQuote10(a);
    centre->unSubSnapshot(b);
    centre->unsubKLine(c);
    centre->unsubTransaction(d);
    centre->unsubTimerLine(e);
    centre->unGetOptionStockList();
    centre->unSubMentStockList();
    centre->unGetPositionList();
    settle();
    EXPECT_TRUE(quotes.held().at(0).empty());
    for (const auto& kind : centre->subscriptions()) EXPECT_TRUE(kind.second.empty()) << kind.first;
}
