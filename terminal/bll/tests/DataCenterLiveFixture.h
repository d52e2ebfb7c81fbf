#pragma once

// A centre logged in to the loopback quote server with the instrument files loaded.

#include "DataCenterFixture.h"

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/CommunicationManager.h>

#include <algorithm>

class DataCenterLiveFixture : public DataCenterFixture {
protected:
    void SetUp() override
    {
        DataCenterFixture::SetUp();
        manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
        NetApi::NetClient::LinkTimings timings;
        timings.heartbeat = std::chrono::milliseconds(100);
        timings.silentHeartbeats = 50;
        manager.setLinkTimings(timings);
        connections.emplace_back(manager.sigStationState.connect([this](int s) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(s);
        }));
        files.serveAll(web, "/files/", {32, 33, 34, 36, 37, 6});
        configure({32, 33, 34, 36, 37, 6});
        centre->login(quotes.address(), "user");
        ASSERT_TRUE(quotes.waitFor([&] { return countState(0) >= 1; }));
        centre->downFile(false);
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

    // What the server should hold for the centre's registry.
    QV::Testing::QuoteServer::Held expectedHeld()
    {
        static const std::map<int, std::string> kinds = {{1, "4"},  {2, "8"},  {3, "7"},  {4, "5"},  {5, "6"},
                                                         {6, "L2"}, {7, "L1"}, {8, "L5"}, {9, "L6"}, {10, "L4"}};
        QV::Testing::QuoteServer::Held out;
        for (const auto& kind : centre->subscriptions()) {
            for (const auto& e : kind.second) {
                if (e.subscriberCount <= 0) continue;
                out[kinds.at(kind.first)].insert(Utility::exchangeIntToWebExchange(e.key.exchange).toStdString() + ":" +
                                                 e.key.code);
            }
        }
        return out;
    }
    // True once the server's one client holds exactly what the registry holds.
    bool serverMatches()
    {
        const auto held = quotes.held();
        const auto expected = expectedHeld();
        if (held.size() != 1) return expected.empty() && held.empty();
        return held[0] == expected;
    }

    void settle() { ASSERT_TRUE(quotes.waitFor([&] { return serverMatches(); })); }

    CommunicationManager& manager = CommunicationManager::getInstance();
    std::vector<int> states;
};
