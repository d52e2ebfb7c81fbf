#include <QV/Base/Rpc/NetConnectionRaw.h>
#include <QV/Base/Rpc/NetTimeSource.h>
#include <QV/Base/Rpc/TcpClientRaw.h>
#include <QV/Base/Rpc/TcpServerRaw.h>
#include <QV/Base/Rpc/UdpClient.h>

#include "NetTestSupport.h"

#include <QV/Testing/RefusingPort.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace QV::Base::Rpc;
using namespace QV::Base::Rpc::test;
using namespace std::chrono_literals;

namespace {

// Sends back every byte it receives.
class EchoServer : public TcpServerRaw {
public:
    using TcpServerRaw::TcpServerRaw;
    std::atomic<int> connects{0};
    std::atomic<int> losses{0};
    std::atomic<int> bytesIn{0};

protected:
    void onConnected(boost::shared_ptr<NetConnectionRaw>) override { ++connects; }
    void onDisconnected(const boost::system::error_code&, boost::shared_ptr<NetConnectionRaw>) override { ++losses; }
    void onDataReceived(const void* data, unsigned int len, boost::shared_ptr<NetConnectionRaw> c) override
    {
        bytesIn += len;
        c->async_sendData(const_cast<void*>(data), static_cast<int>(len));
    }
};

class RawClient : public TcpClientRaw {
public:
    using TcpClientRaw::TcpClientRaw;

    std::string received()
    {
        std::lock_guard<std::mutex> lock(m);
        return bytes;
    }
    std::vector<boost::system::error_code> disconnects()
    {
        std::lock_guard<std::mutex> lock(m);
        return errors;
    }
    std::atomic<int> connects{0};
    std::atomic<int> heartbeats{0};
    std::string peerAtConnect;
    std::chrono::milliseconds heartbeat{0};

protected:
    void onConnected() override
    {
        peerAtConnect = peerAddress();
        ++connects;
        if (heartbeat.count() > 0) setHeartbeatInterval(heartbeat);
    }
    void onDataReceived(void* data, unsigned int len) override
    {
        std::lock_guard<std::mutex> lock(m);
        bytes.append(static_cast<char*>(data), len);
    }
    void onSendingHeartbeat() override { ++heartbeats; }
    void onDisconnected(const boost::system::error_code& ec) override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            errors.push_back(ec);
        }
        TcpClientRaw::onDisconnected(ec);
    }

private:
    std::mutex m;
    std::string bytes;
    std::vector<boost::system::error_code> errors;
};


} // namespace

TEST(TcpClientRaw, EchoesThroughOurRawServerAndReconnectsAfterALoss)
{
    IoThreads io;
    auto server = boost::make_shared<EchoServer>(io.io(), "127.0.0.1", 0);
    server->start();
    auto client = boost::make_shared<RawClient>(io.io(), url(server->listenPort(0)));
    client->setReconnectDelay(20ms);
    client->heartbeat = 20ms;
    EXPECT_FALSE(client->async_sendData(const_cast<char*>("x"), 1)) << "not connected yet";
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->isConnected() && client->connects == 1; }));
    EXPECT_EQ(client->peerAtConnect, "127.0.0.1:" + std::to_string(server->listenPort(0)));
    EXPECT_TRUE(client->async_sendData(nullptr, 0));
    std::string text(70000, 'r');
    text += "end";
    ASSERT_TRUE(client->async_sendData(&text[0], static_cast<int>(text.size())));
    ASSERT_TRUE(waitFor([&] { return client->received().size() == text.size(); }));
    EXPECT_EQ(client->received(), text);
    ASSERT_TRUE(waitFor([&] { return client->heartbeats >= 2; }));

    server->removeAllConnectionsRaw();
    ASSERT_TRUE(waitFor([&] { return client->connects == 2; }));
    ASSERT_FALSE(client->disconnects().empty());
    EXPECT_EQ(client->disconnects()[0], boost::asio::error::eof);
    const int beatsBefore = client->heartbeats;
    ASSERT_TRUE(waitFor([&] { return client->heartbeats > beatsBefore; })) << "switched on again in onConnected";

    client->stop();
    ASSERT_TRUE(waitFor([&] { return !client->isConnected(); }));
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(client->connects, 2) << "a stop does not reconnect";
    EXPECT_EQ(client->disconnects().size(), 1u);
    server->stop();
}

// A stop that meets a connect just completing used to close the socket from the reconnect
// cycle's strand while the stop's own close ran on the connection's strand (two threads in the
// socket at once), and a start right after a stop could find the old connection still marked
// connected and never connect. Every cycle here stops as the server sees the connection
// arrive; each start must connect, and the last one must carry data.
TEST(TcpClientRaw, StopAsTheConnectCompletesAndStartAgain)
{
    IoThreads io;
    auto server = boost::make_shared<EchoServer>(io.io(), "127.0.0.1", 0);
    server->start();
    auto client = boost::make_shared<RawClient>(io.io(), url(server->listenPort(0)));
    client->setReconnectDelay(5ms);
    for (int cycle = 0; cycle < 150; ++cycle) {
        const int before = server->connects;
        client->start();
        ASSERT_TRUE(waitFor([&] { return server->connects > before; })) << "cycle " << cycle << ": the start after a stop never connected";
        client->stop();
    }
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    std::string text = "after the cycles";
    ASSERT_TRUE(client->async_sendData(&text[0], static_cast<int>(text.size())));
    ASSERT_TRUE(waitFor([&] { return client->received().find(text) != std::string::npos; })) << "server received " << server->bytesIn << " bytes";
    client->stop();
    server->stop();
}

namespace {

// Runs a step once, the first time it is reached.
class OnceStep {
public:
    void set(std::function<void()> step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_step = std::move(step);
    }
    void run()
    {
        std::function<void()> step;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            step.swap(m_step);
        }
        if (step) step();
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_step;
};

// The connection reads its clock as it comes up: after the client has checked that its run
// still holds, before the connection counts as connected.
class SteppingClock : public ManualTimeSource {
public:
    OnceStep step;
    std::int64_t nowMs() override
    {
        step.run();
        return ManualTimeSource::nowMs();
    }
};

// onConnected runs with the connection counted as connected, still on its strand.
class SteppingClient : public RawClient {
public:
    using RawClient::RawClient;
    OnceStep connectedStep;

protected:
    void onConnected() override
    {
        connectedStep.run();
        RawClient::onConnected();
    }
};

// True once the I/O context has run everything posted to it before (the caller holds the
// only other thread).
bool drained(boost::asio::io_context& io)
{
    auto done = std::make_shared<std::promise<void>>();
    boost::asio::post(io, [done] { done->set_value(); });
    return done->get_future().wait_for(15s) == std::future_status::ready;
}

} // namespace

// The stop and start above, put at the instant that lost the start: the stop lands while the
// connect's completion brings the connection up, and the start is handled before the stop's
// close has run behind that completion on the strand. The start found the stopped attempt
// still marked connected and made no attempt of its own: nothing ever connected again.
TEST(TcpClientRaw, StartRightAfterAStopInTheConnectsCompletionConnects)
{
    IoThreads io(2);
    auto server = boost::make_shared<EchoServer>(io.io(), "127.0.0.1", 0);
    server->start();
    auto client = boost::make_shared<SteppingClient>(io.io(), url(server->listenPort(0)));
    auto clock = std::make_shared<SteppingClock>();
    client->setTimeSource(clock);
    client->setReconnectDelay(5ms);
    clock->step.set([&] { client->stop(); });
    client->connectedStep.set([&] {
        EXPECT_TRUE(drained(io.io())) << "the stop's own steps";
        client->start();
        EXPECT_TRUE(drained(io.io())) << "the start's step";
    });
    client->start();
    ASSERT_TRUE(waitFor([&] { return server->connects == 2 && client->connects == 2 && client->isConnected(); }))
        << "server saw " << server->connects << " connects, the client " << client->connects;
    std::string text = "after the stop";
    ASSERT_TRUE(client->async_sendData(&text[0], static_cast<int>(text.size())));
    ASSERT_TRUE(waitFor([&] { return client->received() == text; }));
    EXPECT_TRUE(client->disconnects().empty());
    client->stop();
    server->stop();
}

namespace {

// A loopback port bound without listening: it refuses until listen() is called on it.
class LateListener {
public:
    LateListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~LateListener()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int port() const { return m_port; }
    bool listen() { return ::listen(m_fd, 4) == 0; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace

// A refused attempt used to leave its socket open, and the next attempt on it failed at once
// with "connection aborted": with a dead first address the client never reached the second,
// and a server that came up after the first attempt was reached only at the third.
TEST(TcpClientRaw, ConnectsOnTheAttemptAfterARefusal)
{
    IoThreads io;
    auto server = boost::make_shared<EchoServer>(io.io(), "127.0.0.1", 0);
    server->start();
    const QV::Testing::RefusingPort dead;
    ASSERT_NE(dead.port(), 0);
    LateListener late;
    ASSERT_NE(late.port(), 0);

    struct Case {
        const char* name;
        std::string addresses;
        bool listenAfterRefusal;
    };
    const Case cases[] = {
        {"dead first address, live second", url(dead.port()) + ";" + url(server->listenPort(0)), false},
        {"one address that listens after the first refusal", url(late.port()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = boost::make_shared<RawClient>(io.io(), c.addresses);
        client->setReconnectDelay(200ms);
        client->start();
        ASSERT_TRUE(waitFor([&] { return !client->disconnects().empty(); }));
        if (c.listenAfterRefusal) {
            ASSERT_TRUE(late.listen());
        }
        EXPECT_TRUE(waitFor([&] { return client->isConnected(); }, 10s)) << "never connected";
        client->stop();
        // Only refusals: a slow test thread may let the late listener refuse twice.
        const auto errors = client->disconnects();
        const auto other = std::find_if(errors.begin(), errors.end(), [](const boost::system::error_code& e) {
            return e != boost::asio::error::connection_refused;
        });
        EXPECT_TRUE(other == errors.end()) << "an attempt failed with: " << other->message();
        ASSERT_TRUE(waitFor([&] { return !client->isConnected(); }));
    }
    server->stop();
}

TEST(TcpClientRaw, SilentPeerTimesOutOnlyWhenSwitchedOn)
{
    IoThreads io;
    ScriptedPeer peer;
    auto client = boost::make_shared<RawClient>(io.io(), "127.0.0.1", peer.port());
    auto clock = std::make_shared<ManualTimeSource>();
    client->setTimeSource(clock);
    client->setReconnectDelay(5s);
    client->start();
    peer.accept();
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    clock->advance(1h);
    EXPECT_TRUE(client->disconnects().empty());
    client->setTimeoutInterval(30ms); // its first check finds an hour of silence
    ASSERT_TRUE(waitFor([&] { return !client->disconnects().empty(); }));
    EXPECT_EQ(client->disconnects()[0], boost::asio::error::timed_out);
    client->stop();
}

TEST(TcpClientRaw, QueueOverLimitClosesWithNoBufferSpace)
{
    IoThreads io;
    ScriptedPeer peer;
    auto client = boost::make_shared<RawClient>(io.io(), "127.0.0.1", peer.port());
    client->setReconnectDelay(5s);
    client->setQueueLimit(1000);
    client->start();
    peer.accept();
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    std::string big(1001, 'b');
    EXPECT_FALSE(client->async_sendData(&big[0], static_cast<int>(big.size())));
    ASSERT_TRUE(waitFor([&] { return !client->disconnects().empty(); }));
    EXPECT_EQ(client->disconnects()[0], boost::asio::error::no_buffer_space);
    client->stop();
}

TEST(TcpServerRaw, SendsTheSameBytesUnframedToEveryClientAndRetriesAFailedListen)
{
    IoThreads io;
    boost::asio::io_context local;
    auto holder = std::make_unique<boost::asio::ip::tcp::acceptor>(
        local, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    const int busy = holder->local_endpoint().port();
    auto server = boost::make_shared<EchoServer>(io.io(), "tcp://127.0.0.1:" + std::to_string(busy));
    server->setRetryDelay(20ms);
    EXPECT_EQ(server->listenPort(0), -1);
    server->start();
    std::this_thread::sleep_for(50ms);
    holder.reset();
    ASSERT_TRUE(waitFor([&] { return server->listenPort(0) == busy; }));

    std::vector<boost::shared_ptr<RawClient>> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(boost::make_shared<RawClient>(io.io(), "127.0.0.1", busy));
        clients.back()->start();
    }
    // A connection joins the server's list before it starts; one not yet started drops what
    // is sent to it.
    ASSERT_TRUE(waitFor([&] {
        const auto accepted = server->getAllConnectionsRaw();
        return accepted.size() == 2 &&
               std::all_of(accepted.begin(), accepted.end(), [](const auto& c) { return c->isConnected(); });
    }));
    char bytes[] = "\x00\x01raw";
    EXPECT_EQ(server->sendDataToAllClients(bytes, 5), 0);
    for (auto& c : clients) {
        ASSERT_TRUE(waitFor([&] { return c->received().size() == 5; }));
        EXPECT_EQ(c->received(), std::string(bytes, 5));
        c->stop();
    }
    server->stop();
    EXPECT_TRUE(server->getAllConnectionsRaw().empty());
}

namespace {
class Datagrams : public UdpClient {
public:
    using UdpClient::UdpClient;
    std::vector<std::string> got()
    {
        std::lock_guard<std::mutex> lock(m);
        return packages;
    }
    std::atomic<int> heartbeats{0};

protected:
    void onPackage(const void* data, unsigned int len) override
    {
        std::lock_guard<std::mutex> lock(m);
        packages.emplace_back(static_cast<const char*>(data), len);
    }
    void onSendingHeartbeat() override { ++heartbeats; }

private:
    std::mutex m;
    std::vector<std::string> packages;
};
} // namespace

TEST(UdpClient, SendsAndReceivesWholeDatagrams)
{
    IoThreads io;
    auto receiver = boost::make_shared<Datagrams>(io.io(), "127.0.0.1", 0);
    auto sender = boost::make_shared<Datagrams>(io.io());
    EXPECT_EQ(sender->setTargetAddr("127.0.0.1", 1), -1) << "not started";
    EXPECT_EQ(sender->joinMulticast("239.1.1.1"), -1);
    ASSERT_EQ(receiver->start(), 0);
    ASSERT_EQ(sender->start(), 0);
    EXPECT_EQ(sender->start(), 0);
    EXPECT_EQ(sender->sendPackage("x", 1), 0) << "no target yet";
    EXPECT_EQ(sender->setTargetAddr("not.an.address", 5), -1);
    ASSERT_EQ(sender->setTargetAddr("127.0.0.1", receiver->localPort()), 0);
    const std::string big(65000, 'u');
    EXPECT_EQ(sender->sendPackage("hello", 5), 5);
    EXPECT_EQ(sender->sendPackage(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    ASSERT_TRUE(waitFor([&] { return receiver->got().size() == 2; }));
    EXPECT_EQ(receiver->got()[0], "hello");
    EXPECT_EQ(receiver->got()[1], big);
    ASSERT_TRUE(waitFor([&] { return receiver->recvCount() == 2.0; }));
    EXPECT_EQ(receiver->recvTotal(), 65005.0);
    EXPECT_EQ(sender->joinMulticast("not-an-address"), -1);
    EXPECT_EQ(sender->joinMulticast("ff02::1"), -1) << "the socket is IPv4";

    EXPECT_EQ(receiver->stop(), 1);
    EXPECT_EQ(receiver->start(), 0);
    ASSERT_EQ(sender->setTargetAddr("127.0.0.1", receiver->localPort()), 0);
    EXPECT_EQ(sender->sendPackage("again", 5), 5);
    ASSERT_TRUE(waitFor([&] { return receiver->got().size() == 3; }));
    receiver->stop();
    sender->stop();
}

TEST(UdpClient, BroadcastOnlyForBroadcastAddresses)
{
    IoThreads io;
    auto client = boost::make_shared<Datagrams>(io.io());
    ASSERT_EQ(client->start(), 0);
    ASSERT_EQ(client->setTargetAddr("255.255.255.255", 9), 0);
    EXPECT_TRUE(client->broadcastEnabled());
    ASSERT_EQ(client->setTargetAddr("10.255.0.1", 9), 0);
    EXPECT_FALSE(client->broadcastEnabled()) << "an ordinary host that merely contains 255";
    ASSERT_EQ(client->setTargetAddr("192.168.1.255", 9), 0);
    EXPECT_EQ(client->broadcastEnabled(), UdpClient::isBroadcastAddress(boost::asio::ip::make_address("192.168.1.255")));
    client->stop();
}

TEST(UdpClient, HeartbeatsRunWhileStartedAndEndWithStop)
{
    IoThreads io;
    auto client = boost::make_shared<Datagrams>(io.io());
    auto clock = std::make_shared<ManualTimeSource>();
    client->setTimeSource(clock);
    client->setDefaultIntervals(10ms, 0ms);
    client->setHeartbeatInterval(5); // before start: start applies its own
    ASSERT_EQ(client->start(), 0);
    ASSERT_TRUE(waitFor([&] { return client->heartbeats == 1 && clock->armedCount() == 1; }));
    clock->advance(20ms);
    EXPECT_EQ(client->heartbeats, 3);
    client->setHeartbeatInterval(0);
    EXPECT_EQ(clock->armedCount(), 0u);
    clock->advance(100ms);
    EXPECT_EQ(client->heartbeats, 3);
    client->setHeartbeatInterval(10ms);
    ASSERT_TRUE(waitFor([&] { return client->heartbeats == 4 && clock->armedCount() == 1; }));
    client->stop();
    EXPECT_EQ(clock->armedCount(), 0u);
    clock->advance(100ms);
    EXPECT_EQ(client->heartbeats, 4);
}
