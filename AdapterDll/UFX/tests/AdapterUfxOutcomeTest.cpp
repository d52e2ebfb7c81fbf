// What the host hears of an entry when the request link or the answer fails around the
// gateway's booking of it, and of entries the gateway's codes cannot express.
#include "UfxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using namespace ufx_test;
using QV::Testing::UfxGateway;

namespace {

// Waits up to 20 s for the gateway to book an order; its entrust number, or 0.
int bookedEntrustNo(const UfxGateway& gw)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gw.lastEntrustNo() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return gw.lastEntrustNo();
}

class AdapterUfxOutcomeTest : public ::testing::Test {
protected:
    void start(bool futures = false, UfxGateway::Settings settings = UfxGateway::Settings{}, int beatMs = 60000)
    {
        gateway.reset(new UfxGateway(settings));
        ASSERT_TRUE(gateway->start());
        adapter.reset(new AdapterUfx_Trade(paramsFor(*gateway, futures)));
        adapter->setHeartbeatInterval(std::chrono::milliseconds(beatMs));
        rec.reset(new Recorder);
        rec->connect(*adapter);
        ASSERT_EQ(0, adapter->start());
        ASSERT_EQ((std::vector<std::string>{"connected", "login UserLogin OK"}), rec->take(2));
    }
    void TearDown() override
    {
        adapter.reset();
        if (gateway) gateway->stop();
        EXPECT_EQ(0, T2Standin_LiveObjects());
    }

    std::unique_ptr<UfxGateway> gateway;
    std::unique_ptr<AdapterUfx_Trade> adapter;
    std::unique_ptr<Recorder> rec;
};

// The link lost before, while or after the gateway books the entry, against an answer that is
// lost, cut, empty or unreadable: whenever the request went out and no whole answer came back
// the host hears "outcome unknown" (never a failure it would send again), and when the order
// was booked its later fill reaches the host under its reference. A refusal the gateway gave
// in full stays a failure; an answered entry is accepted.
TEST_F(AdapterUfxOutcomeTest, EntryWithoutAWholeAnswerHasAnUnknownOutcomeAndItsFillStillArrives)
{
    enum Heard { Unknown, Failed, Accepted };
    struct Case {
        const char* name;
        std::function<void(UfxGateway&, AdapterUfx_Trade&)> fault;
        bool closeOnceBooked; // the test closes the request link once the gateway has booked the order
        Heard heard;
        bool booked;
    } cases[] = {
        {"link lost before booking", [](UfxGateway& g, AdapterUfx_Trade&) { g.closeLinkOnRequest(91001); }, false,
         Unknown, false},
        {"link lost after booking, answer lost", [](UfxGateway& g, AdapterUfx_Trade&) { g.closeLinkAfterBooking(91001); },
         false, Unknown, true},
        {"link lost while the answer is held", [](UfxGateway& g, AdapterUfx_Trade&) { g.delayAnswer(91001, 20000); },
         true, Unknown, true},
        {"answer cut after booking",
         [](UfxGateway& g, AdapterUfx_Trade& a) {
             g.answerWithALyingLength(91001);
             a.setReceiveTimeoutMs(300); // the cut frame never ends: only its limit ends the wait
         },
         false, Unknown, true},
        {"answer empty after booking", [](UfxGateway& g, AdapterUfx_Trade&) { g.answerWithoutRow(91001); }, false,
         Unknown, true},
        {"answer unreadable", [](UfxGateway& g, AdapterUfx_Trade&) { g.answerRaw(91001, std::string("T2P1\x02\x00\x00", 7)); },
         false, Unknown, false},
        {"refused in full", [](UfxGateway& g, AdapterUfx_Trade&) { g.refuseNextOrder(3007, "funds short", ""); }, false,
         Failed, false},
        {"answered", [](UfxGateway&, AdapterUfx_Trade&) {}, false, Accepted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        c.fault(*gateway, *adapter);
        std::thread closer;
        if (c.closeOnceBooked)
            closer = std::thread([this] {
                if (bookedEntrustNo(*gateway) != 0) gateway->closeRequestLinks();
            });
        OrderInsert o = order("M1", 5, "600000", 100);
        EXPECT_EQ(0, adapter->reqOrderInsert(&o, 9));
        if (closer.joinable()) closer.join();
        adapter->setReceiveTimeoutMs(30000);

        std::string first;
        ASSERT_TRUE(rec->waitFor("", &first));
        if (c.heard == Unknown) {
            EXPECT_EQ("insert M1 9 -4 ", first.substr(0, 15)) << first;
            EXPECT_NE(std::string::npos, first.find("outcome is unknown")) << first;
        } else if (c.heard == Failed) {
            EXPECT_EQ("insert M1 9 3007 funds short", first.substr(0, 28)) << first;
        } else {
            EXPECT_EQ("order M1 " + std::to_string(gateway->lastEntrustNo()) + " 1 traded 0 remain 100", first);
        }
        const int no = c.booked ? bookedEntrustNo(*gateway) : gateway->lastEntrustNo();
        if (c.booked) {
            ASSERT_NE(0, no);
            ASSERT_TRUE(gateway->fill(no, 100, 10.5));
            // The reports name the entrust number, learnt from the pushes when the answer had none.
            EXPECT_TRUE(rec->waitFor("order M1 " + std::to_string(no) + " 6 traded 100 remain 0"));
            EXPECT_TRUE(rec->waitFor("trade M1 D1 100"));
        } else {
            EXPECT_EQ(0, no);
        }
        for (const auto& e : rec->all()) EXPECT_NE(0u, e.compare(0, 9, "insert M1")) << e; // one answer only
        adapter.reset();
        gateway->stop();
    }
}

// An entry of unknown outcome whose pushes were all lost (the gateway booked and filled it,
// then dropped both links) is found by its reference when the adapter reconnects, and its
// fills reach the host then, under its reference and with its entrust number.
TEST_F(AdapterUfxOutcomeTest, EntryOfUnknownOutcomeWithNoPushIsCaughtUpByItsReference)
{
    UfxGateway::Settings filling;
    filling.autoFill = true; // two halves, right after the entry
    start(false, filling, 50);
    gateway->holdPushes(true);
    gateway->closeLinkAfterBooking(91001);
    OrderInsert o = order("M1", 5, "600000", 100);
    EXPECT_EQ(0, adapter->reqOrderInsert(&o, 9));
    std::string e;
    ASSERT_TRUE(rec->waitFor("insert M1 9 ", &e));
    EXPECT_NE(std::string::npos, e.find("outcome is unknown")) << e;
    const std::string no = std::to_string(gateway->lastEntrustNo());
    ASSERT_TRUE(rec->waitFor("disconnected"));
    ASSERT_TRUE(rec->waitFor("connected"));
    EXPECT_TRUE(rec->waitFor("trade M1 D1 50"));
    EXPECT_TRUE(rec->waitFor("order M1 " + no + " 6 traded 100 remain 0"));
    EXPECT_TRUE(rec->waitFor("trade M1 D2 50"));
}

// A cancel whose answer comes back empty may have been carried out: its outcome is unknown too.
TEST_F(AdapterUfxOutcomeTest, CancelWithoutAWholeAnswerHasAnUnknownOutcome)
{
    start();
    OrderInsert o = order("C1", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    const int no = gateway->lastEntrustNo();
    ASSERT_TRUE(rec->waitFor("order C1 " + std::to_string(no) + " 1 "));
    gateway->answerWithoutRow(91101);
    OrderCancel c;
    std::memset(&c, 0, sizeof c);
    std::snprintf(c.m_orderSysID, sizeof c.m_orderSysID, "%d", no);
    ASSERT_EQ(0, adapter->reqOrderCancel(&c, 2));
    // The answer and the order's report (the gateway did cancel) come in either order.
    const std::string head = "cancel " + std::to_string(no) + " 2 -4 ";
    const std::string report = "order C1 " + std::to_string(no) + " 7 traded 0 remain 0";
    std::string answer;
    bool reported = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((answer.empty() || !reported) && std::chrono::steady_clock::now() < until) {
        for (const auto& e : rec->all()) {
            if (e.compare(0, 7, "cancel ") == 0) answer = e;
            reported = reported || e == report;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(head, answer.substr(0, head.size())) << answer;
    EXPECT_NE(std::string::npos, answer.find("outcome is unknown")) << answer;
    EXPECT_TRUE(reported);
}

// Orders the gateway's codes cannot express, or markets the account does not trade (whose
// pushes its subscription filters out), are refused here with the reason: nothing is sent,
// and the reference stays free for the corrected order.
TEST_F(AdapterUfxOutcomeTest, OrdersTheCodesCannotExpressAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        bool futures;
        int exchange;
        int volume;
        int direction;
        int orderType;
        const char* why;
    } cases[] = {
        {false, 7, 100, 1, 2, "exchange 7 has no UFX market: order not sent"},
        {false, 0, 100, 1, 2, "exchange 0 has no UFX market: order not sent"},
        {false, 4, 100, 1, 2, "exchange 4 is not traded by a stock account: order not sent"},
        {true, 5, 100, 1, 2, "exchange 5 is not traded by a futures account: order not sent"},
        {false, 5, 100, 9, 2, "direction 9 has no UFX entrust direction: order not sent"},
        {false, 5, 100, 1, 3, "order type 3 has no UFX price type: order not sent"},
        {false, 5, 0, 1, 2, "volume 0 is not a quantity to trade: order not sent"},
        {false, 5, -100, 1, 2, "volume -100 is not a quantity to trade: order not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        start(c.futures);
        OrderInsert o = order("B1", c.exchange, c.futures ? "cu2612" : "600000", c.volume, 10.5, c.direction);
        o.m_orderType = static_cast<OrderType>(c.orderType);
        EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 4));
        EXPECT_EQ((std::vector<std::string>{std::string("insert B1 4 -1 ") + c.why}), rec->take(1));
        EXPECT_TRUE(gateway->requests(c.futures ? 91004 : 91001).empty());
        OrderInsert good = order("B1", c.futures ? 4 : 5, c.futures ? "cu2612" : "600000", 100);
        ASSERT_EQ(0, adapter->reqOrderInsert(&good, 5));
        const std::string no = std::to_string(gateway->lastEntrustNo());
        EXPECT_TRUE(rec->waitFor("order B1 " + no + " 1 traded 0 remain 100"));
        // Under the reference of that live order, the refusal raises nothing: it would read as
        // the live order's failure. (An order entered after it is reported after anything it raised.)
        EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 6));
        OrderInsert next = good;
        std::strcpy(next.m_orderLocalRef, "B2");
        ASSERT_EQ(0, adapter->reqOrderInsert(&next, 7));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto seen = rec->all();
        while (std::none_of(seen.begin(), seen.end(), [](const std::string& e) { return e.compare(0, 9, "order B2 ") == 0; }) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            seen = rec->all();
        }
        for (const auto& e : seen) EXPECT_NE(0u, e.compare(0, 9, "insert B1")) << e;
        adapter.reset();
        gateway->stop();
    }
}

} // namespace
