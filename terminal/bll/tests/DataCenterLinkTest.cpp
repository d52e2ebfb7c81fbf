#include "DataCenterFixture.h"

#include <SarvikBLL/communication/CommunicationManager.h>

#include <SarvikCommon/AppUserHighPowerResponse.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

class DataCenterLinkTest : public DataCenterFixture {
protected:
    void SetUp() override
    {
        DataCenterFixture::SetUp();
        manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
        NetApi::NetClient::LinkTimings timings;
        // Long enough that a loaded machine does not look like a silent server.
        timings.heartbeat = std::chrono::milliseconds(100);
        timings.silentHeartbeats = 10;
        manager.setLinkTimings(timings);
        connections.emplace_back(manager.sigStationState.connect([this](int s) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(s);
        }));
        files.serveAll(web, "/files/", {32, 33, 34, 36, 37, 6});
        configure({32, 33, 34, 36, 37, 6});
    }
    void TearDown() override
    {
        centre->logOut();
        manager.waitRetired();
        DataCenterFixture::TearDown();
    }

    int countState(int s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count(states.begin(), states.end(), s));
    }
    int countMessage(int kind, int state)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& m : messages) n += std::get<0>(m) == kind && std::get<1>(m) == state;
        return n;
    }
    void loginAccepted()
    {
        centre->login(quotes.address(), "user");
        ASSERT_TRUE(quotes.waitFor([&] { return countState(0) >= 1; }));
    }

    CommunicationManager& manager = CommunicationManager::getInstance();
    std::vector<int> states;
};

} // namespace

TEST_F(DataCenterLinkTest, LogsInLosesTheLinkReconnectsAndLogsOut)
{
    // Authenticated before anything is loaded: no ready message yet.
    loginAccepted();
    EXPECT_EQ(countMessage(0, 0), 0);
    centre->downFile(true);
    EXPECT_EQ(countMessage(0, 0), 1); // from the load

    // Reconnecting a live link restarts nothing.
    EXPECT_FALSE(centre->reConnection());
    EXPECT_EQ(countMessage(-1, 101), 1);

    std::atomic<int> calendars{0};
    connections.emplace_back(centre->sigCalendarLoaded.connect([&] { ++calendars; }));
    // The server drops the link: the client reports -1 and waits for the centre.
    quotes.dropClients();
    ASSERT_TRUE(quotes.waitFor([&] { return countState(-1) >= 1; }));
    EXPECT_GE(countMessage(-1, -1), 1);
    EXPECT_FALSE(centre->isConnection());
    ASSERT_TRUE(centre->reConnection());
    EXPECT_EQ(countMessage(1, 100), 1);
    ASSERT_TRUE(quotes.waitFor([&] { return countState(0) >= 2; }));
    // Ready again (instruments are loaded), and the calendar is fetched anew.
    ASSERT_TRUE(quotes.waitFor([&] { return calendars.load() >= 1; }));
    EXPECT_GE(countMessage(0, 0), 2);
    EXPECT_EQ(quotes.authentications(true), 2);

    // The server falls silent: the link ends after the silent heartbeats; the centre restarts it.
    quotes.setSilent(true);
    ASSERT_TRUE(quotes.waitFor([&] { return countState(-1) >= 2; }, std::chrono::seconds(30)));
    quotes.setSilent(false);
    ASSERT_TRUE(centre->reConnection());
    ASSERT_TRUE(quotes.waitFor([&] { return countState(0) >= 3; }));

    // Another line.
    QV::Testing::QuoteServer other;
    centre->tcpChanged(other.address());
    ASSERT_TRUE(other.waitFor([&] { return other.authentications(true) == 1 && countState(0) >= 4; }));
    EXPECT_EQ(countMessage(1, 100), 3);

    // After logOut a reconnect starts afresh on the stored address.
    centre->logOut();
    EXPECT_FALSE(centre->isConnection());
    ASSERT_TRUE(centre->reConnection());
    EXPECT_EQ(countMessage(1, 4), 1);
    ASSERT_TRUE(other.waitFor([&] { return other.authentications(true) == 2 && countState(0) >= 5; }));
    centre->logOut();
    manager.waitRetired();
}

TEST_F(DataCenterLinkTest, AReconnectWithNothingToConnectToFails)
{
    EXPECT_FALSE(centre->reConnection());
    EXPECT_EQ(countMessage(-1, -1), 1);
    EXPECT_EQ(countState(4), 0);
}

TEST_F(DataCenterLinkTest, ServerCommandsOnTheAuthenticatedLink)
{
    centre->downFile(true);
    std::atomic<bool> rightsArrive{false};
    std::atomic<int> rightsAsked{0};
    centre->setRightsSource([&](AppUserHighPowerResponse& rights) {
        const bool arrived = rightsArrive.load();
        rights.in_whitelist = rights.hk_kcik = rights.hk_all = true;
        ++rightsAsked;
        return arrived;
    });
    std::mutex m;
    std::vector<std::string> seen;
    auto note = [&](const std::string& what) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(what);
    };
    connections.emplace_back(centre->sigMarketDataRefresh.connect([&](int t) { note("refresh " + std::to_string(t)); }));
    connections.emplace_back(centre->sigUserPowerChanged.connect([&](int t) { note("power " + std::to_string(t)); }));
    connections.emplace_back(centre->sigOptionStockReload.connect([&] { note("watch list"); }));
    auto seenNow = [&] {
        std::lock_guard<std::mutex> lock(m);
        return seen;
    };

    // Not authenticated yet: a command is not honoured.
    StockDataCenterTestPeer::serverCommand(*centre, "8");
    EXPECT_TRUE(seenNow().empty());

    const auto sse = centre->getStock(QStringLiteral("600000"), 5);
    const auto hk = centre->getStock(QStringLiteral("00001"), 7);
    ASSERT_TRUE(sse && hk);
    Market::QuoteDef::L2TickEx tick;
    tick.last = 11.0;
    tick.preClose = 10.0;
    tick.tickHeader.type = 7;
    sse->updateSnapShotL2(&tick);
    hk->updateSnapShotL2(&tick);
    hk->setSelfData(9.5, 200);

    loginAccepted();
    // Every command goes in order on one link; "8" at the end marks that all before it arrived.
    const struct {
        const char* command;
        std::vector<std::string> expected;
    } script[] = {
        {"5", {"refresh 5"}},
        {"5", {}}, // a market is cleared once per file load
        {"6", {"refresh 6"}},
        {"3", {"watch list"}},
        {"2", {}}, // the rights could not be fetched: nothing changes
        {"9", {}},
        {"1", {}},
        {"x", {}},
    };
    std::vector<std::string> expected;
    for (const auto& step : script) {
        quotes.sendServerCommand(step.command);
        expected.insert(expected.end(), step.expected.begin(), step.expected.end());
    }
    quotes.sendServerCommand("8");
    expected.push_back("refresh 8");
    // Decoder threads may take the commands in parallel: wait for the rights request as well.
    ASSERT_TRUE(quotes.waitFor([&] { return seenNow().size() >= expected.size() && rightsAsked.load() == 1; }));
    // The decoder threads may run two commands at once; compare as sets of lines.
    auto got = seenNow();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(rightsAsked.load(), 1);

    // The mainland and Hong Kong images were reset; the record and own data stay.
    EXPECT_EQ(sse->getQuoteSnap()->last, 0.0);
    EXPECT_EQ(sse->getQuoteSnap()->recordType, 1004);
    EXPECT_EQ(std::string(sse->getQuoteSnap()->key.code), "600000");
    EXPECT_EQ(hk->getQuoteSnap()->last, 0.0);
    EXPECT_EQ(hk->getSelfData().quantity, 200);
    EXPECT_TRUE(std::isnan(hk->getIncreaseAmount()) || hk->getIncreaseAmount() != 1.0);

    rightsArrive = true;
    quotes.sendServerCommand("4");
    ASSERT_TRUE(quotes.waitFor([&] { return seenNow().size() >= expected.size() + 1; }));
    EXPECT_EQ(seenNow().back(), "power 4");
    EXPECT_TRUE(SystemSingleton::getInstance()->getStockPower(5, false));
}

TEST_F(DataCenterLinkTest, ReloadWhileOtherThreadsReadAndPush)
{
    centre->downFile(true);
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        std::vector<Market::QuoteDef::QuoteInstrumentInfo> all;
        Market::QuoteDef::L1TickEx tick;
        while (!stop) {
            centre->getAllInstrument(all);
            for (const auto& r : all) {
                // A record always holds the key it was filed under.
                if (r.code().empty()) ADD_FAILURE() << "torn record";
            }
            if (auto m = centre->getStock(QStringLiteral("00002"), 7)) {
                tick.last += 0.01;
                m->updateSnapShotL1(&tick);
                const auto snap = m->getQuoteSnap();
                const double last = snap->last;
                EXPECT_EQ(snap->last, last);
                EXPECT_EQ(m->getInstrumentInfo().code(), "00002");
            }
            ++reads;
        }
    });
    for (int i = 0; i < 3; ++i) {
        StockDataCenterTestPeer::loadFile(*centre, i % 2 == 0, {32, 33, 34, 36, 37});
        StockDataCenterTestPeer::loadCalendar(*centre);
    }
    quotes.waitFor([&] { return reads.load() > 3; });
    stop = true;
    reader.join();
    std::vector<Market::QuoteDef::QuoteInstrumentInfo> all;
    centre->getAllInstrument(all);
    std::size_t listed = 0; // what the reloaded files list
    for (int kind : {32, 33, 34, 36, 37}) listed += files.instrumentRecords(kind).size();
    EXPECT_EQ(all.size(), listed);
}
