// The quote-server client starts the broker quote bridge after its own authentication and
// routes order-book subscriptions to it while it is logged in.
#include "BrokerTestSupport.h"

#include <SarvikBLL/BrokerQuote.h>
#include <SarvikBLL/communication/CommunicationManager.h>

#include <QV/Testing/OmsServer.h>
#include <QV/Testing/QuoteServer.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(BrokerQuoteWiring, AuthenticationStartsTheBridgeAndBooksReachIt)
{
    QV::Testing::QuoteServer quotes;
    QV::Testing::OmsServer oms;
    oms.addUser("42", "feed-pw");
    CommunicationManager& manager = CommunicationManager::getInstance();
    manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
    BrokerQuoteSettings broker;
    broker.host = "127.0.0.1";
    broker.password = "feed-pw";
    broker.port = oms.port();
    manager.setBrokerQuoteSettings(broker);
    std::atomic<int> connected{0};
    boost::signals2::scoped_connection c = manager.sigBrokerQuoteConnected.connect([&] { ++connected; });

    manager.login(quotes.address());
    ASSERT_TRUE(brokertest::eventually([&] { return connected.load() == 1; }));
    EXPECT_TRUE(manager.brokerQuote().isLogined());

    Market::Quote::InstrumentKey key;
    key.exchange = Market::Quote::HKEX;
    key.setCode("00700", 5);
    manager.subQuote10(key);
    EXPECT_TRUE(oms.waitForSubscriptions(1));
    manager.unSubQuote10(key);
    EXPECT_TRUE(brokertest::eventually([&] { return oms.subscriptionCount() == 0; }));

    manager.logOut();
    manager.waitRetired();
    manager.setBrokerQuoteSettings(BrokerQuoteSettings{"", "", 8999});
}

} // namespace
