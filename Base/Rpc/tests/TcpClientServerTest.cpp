#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NormalSocket.h>
#include <QV/Base/Rpc/TcpClient.h>
#include <QV/Base/Rpc/TcpServer.h>

#include "NetTestSupport.h"

#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator statistics (their header comes with clang only).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

using namespace QV::Base::Rpc;
using namespace QV::Base::Rpc::test;
using namespace std::chrono_literals;

namespace {


struct Events {
    std::mutex m;
    std::vector<std::string> packages;
    std::vector<boost::system::error_code> errors;
    std::vector<bool> nullConnections;
    std::atomic<int> connects{0};

    std::vector<std::string> received()
    {
        std::lock_guard<std::mutex> lock(m);
        return packages;
    }
    std::vector<boost::system::error_code> disconnects()
    {
        std::lock_guard<std::mutex> lock(m);
        return errors;
    }
};

class Client : public TcpClient {
public:
    using TcpClient::TcpClient;
    Events events;

protected:
    void onConnected(boost::shared_ptr<NetConnection>) override { ++events.connects; }
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection>) override
    {
        std::lock_guard<std::mutex> lock(events.m);
        events.packages.emplace_back(static_cast<const char*>(body), len);
    }
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> c) override
    {
        {
            std::lock_guard<std::mutex> lock(events.m);
            events.errors.push_back(ec);
            events.nullConnections.push_back(!c);
        }
        TcpClient::onDisconnected(ec, c);
    }
};

// A real socket whose connect result is held until the test releases it.
class HeldSocket : public NormalSocket {
public:
    using NormalSocket::NormalSocket;

    void async_connect(const std::string& host, int port, ConnectHandler handler) override
    {
        NormalSocket::async_connect(host, port, [this, handler](const boost::system::error_code& ec) {
            std::lock_guard<std::mutex> lock(m);
            held = [handler, ec] { handler(ec); };
        });
    }
    boost::system::error_code close(boost::system::error_code& ec) override
    {
        m_closed = true;
        return NormalSocket::close(ec);
    }
    bool attempted()
    {
        std::lock_guard<std::mutex> lock(m);
        return static_cast<bool>(held);
    }
    void release()
    {
        std::function<void()> h;
        {
            std::lock_guard<std::mutex> lock(m);
            h.swap(held);
        }
        if (h) h();
    }
    bool closed() const { return m_closed; }

private:
    std::mutex m;
    std::function<void()> held;
    std::atomic<bool> m_closed{false};
};

class HeldClient : public Client {
public:
    using Client::Client;
    boost::shared_ptr<HeldSocket> socket()
    {
        std::lock_guard<std::mutex> lock(m);
        return m_socket;
    }

protected:
    boost::shared_ptr<NetConnection> createConnection() override
    {
        auto strand = boost::make_shared<boost::asio::io_context::strand>(m_ioService);
        auto s = boost::make_shared<HeldSocket>(strand);
        {
            std::lock_guard<std::mutex> lock(m);
            m_socket = s;
        }
        return boost::make_shared<NetConnection>(strand, s, connectionSettings());
    }

private:
    std::mutex m;
    boost::shared_ptr<HeldSocket> m_socket;
};

// Records where each connection's receive buffer lies (a package read whole is handed out
// in place, just behind its header).
class BufferProbe : public NetConnection {
public:
    using NetConnection::NetConnection;
    std::function<void(const void*)> onFirstBody;

protected:
    void onRealPackageReceived(const NetPackageHeader&, const void* body, unsigned int) override
    {
        if (onFirstBody) onFirstBody(body);
        onFirstBody = nullptr;
    }
};

class ProbingClient : public Client {
public:
    using Client::Client;
    std::set<const void*> buffers()
    {
        std::lock_guard<std::mutex> lock(m);
        return m_buffers;
    }
    int probes()
    {
        std::lock_guard<std::mutex> lock(m);
        return m_probes;
    }

protected:
    boost::shared_ptr<NetConnection> createConnection() override
    {
        auto strand = boost::make_shared<boost::asio::io_context::strand>(m_ioService);
        auto c = boost::make_shared<BufferProbe>(strand, NetSocket::createNormalSocket(strand), connectionSettings());
        c->onFirstBody = [this](const void* body) {
            std::lock_guard<std::mutex> lock(m);
            m_buffers.insert(body);
            ++m_probes;
        };
        return c;
    }

private:
    std::mutex m;
    std::set<const void*> m_buffers;
    int m_probes = 0;
};

class Server : public TcpServer {
public:
    using TcpServer::TcpServer;
    Events events;

    void onConnected(boost::shared_ptr<NetConnection>) override { ++events.connects; }
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection>) override
    {
        std::lock_guard<std::mutex> lock(events.m);
        events.packages.emplace_back(static_cast<const char*>(body), len);
    }
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection>) override
    {
        std::lock_guard<std::mutex> lock(events.m);
        events.errors.push_back(ec);
    }
};

// Bytes of heap in use, from the sanitizer's allocator where one runs.
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}


boost::shared_ptr<Server> startServer(IoThreads& io, int port = 0)
{
    auto server = boost::make_shared<Server>(io.io(), "127.0.0.1", port);
    server->setConnectionSettings(quiet());
    server->setRetryDelay(30ms);
    server->start();
    return server;
}

boost::shared_ptr<Client> makeClient(IoThreads& io, const std::string& text)
{
    auto client = boost::make_shared<Client>(io.io(), text);
    client->setConnectionSettings(quiet());
    client->setReconnectDelay(20ms);
    return client;
}

} // namespace

TEST(TcpClient, ExchangesCompressedPackagesWithOurServer)
{
    IoThreads io;
    auto server = startServer(io);
    auto client = makeClient(io, url(server->listenPort(0)));
    EXPECT_EQ(client->sendPackage("early", 5), -1) << "no connection before the first attempt";
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->isConnected() && server->events.connects == 1; }));
    const std::string text(3000, 'c');
    EXPECT_EQ(client->sendPackage(text.data(), static_cast<int>(text.size())), 0);
    ASSERT_TRUE(waitFor([&] { return server->events.received().size() == 1; }));
    EXPECT_EQ(server->events.received()[0], text);

    std::string reply = "broadcast";
    EXPECT_EQ(server->sendPackageToAllClients(&reply[0], static_cast<int>(reply.size()), true,
                                              QV::Base::Common::COMPRESS_QUICKLZ),
              0);
    ASSERT_TRUE(waitFor([&] { return client->events.received().size() == 1; }));
    EXPECT_EQ(client->events.received()[0], "broadcast");

    client->stop();
    ASSERT_TRUE(waitFor([&] { return !client->isConnected(); }));
    ASSERT_TRUE(waitFor([&] { return server->events.disconnects().size() == 1; }));
    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(client->events.disconnects().empty()) << "a stop reports nothing and does not reconnect";
    EXPECT_EQ(server->events.connects, 1);
    server->stop();
}

TEST(TcpClient, RotatesFromARefusedAddressToTheNextAndBackAfterALoss)
{
    IoThreads io;
    auto server = startServer(io);
    const int refused = refusedPort();
    auto client = makeClient(io, " " + url(refused) + " ;; bogus ; " + url(server->listenPort(0)));
    ASSERT_EQ(client->hosts().size(), 2u);
    client->start();
    // The server must have taken the connection before it can drop it.
    ASSERT_TRUE(waitFor([&] { return client->isConnected() && server->events.connects == 1; }));
    ASSERT_FALSE(client->events.disconnects().empty());
    EXPECT_EQ(client->events.disconnects()[0], boost::asio::error::connection_refused);
    EXPECT_EQ(client->currentIndex(), 1);

    // The server drops us: the client moves on to the refused address, then back.
    server->removeAllConnections();
    ASSERT_TRUE(waitFor([&] { return client->events.connects == 2; }));
    EXPECT_EQ(client->currentIndex(), 1);
    client->stop();
    server->stop();
}

TEST(TcpClient, EmptyAddressListReportsBadAddressWithoutConnection)
{
    IoThreads io;
    auto client = makeClient(io, "nothing valid");
    EXPECT_EQ(client->currentIndex(), -1);
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->events.disconnects().size() >= 2; }));
    EXPECT_EQ(client->events.disconnects()[0], boost::asio::error::fault);
    EXPECT_TRUE(client->events.nullConnections[0]);
    client->stop();
}

TEST(TcpClient, PeerSendingABadLengthIsDroppedAndTheClientReconnects)
{
    IoThreads io;
    ScriptedPeer peer;
    auto client = makeClient(io, url(peer.port()));
    client->start();
    peer.accept();
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    auto bad = package(0, 0, "x");
    bad[0] = 0x7f; // far above the largest package
    peer.send(concat({package(0, 0, "fine"), bad}));
    ASSERT_TRUE(waitFor([&] { return !client->events.disconnects().empty(); }));
    EXPECT_EQ(client->events.disconnects()[0], boost::system::errc::bad_message);
    EXPECT_EQ(client->events.received(), std::vector<std::string>{"fine"});
    peer.reaccept();
    ASSERT_TRUE(waitFor([&] { return client->events.connects == 2; }));
    client->stop();
}

TEST(TcpClient, StopEndsAnAttemptInFlightAndTheWait)
{
    IoThreads io;
    auto server = startServer(io);
    auto client = makeClient(io, url(refusedPort()));
    client->setReconnectDelay(5s);
    client->start();
    ASSERT_TRUE(waitFor([&] { return client->events.disconnects().size() == 1; }));
    client->stop(); // during the 5 s wait
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(client->events.disconnects().size(), 1u);

    // An attempt in flight when stop comes: its connect completes only after the stop, and
    // the connection must neither start nor report.
    auto late = boost::make_shared<HeldClient>(io.io(), url(server->listenPort(0)));
    late->setConnectionSettings(quiet());
    late->start();
    ASSERT_TRUE(waitFor([&] { return late->socket() && late->socket()->attempted(); }));
    late->stop();
    late->socket()->release();
    ASSERT_TRUE(waitFor([&] { return late->socket()->closed(); }));
    EXPECT_EQ(late->events.connects, 0);
    EXPECT_FALSE(late->isConnected());
    EXPECT_TRUE(late->events.disconnects().empty());
    server->stop();
}

TEST(TcpServer, TakesAddressesInByteOrderOnceAndRetriesABusyPortUntilFree)
{
    IoThreads io;
    boost::asio::io_context local;
    auto holder = std::make_unique<boost::asio::ip::tcp::acceptor>(
        local, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    const int busy = holder->local_endpoint().port();
    auto server = boost::make_shared<Server>(
        io.io(), "tcp://127.0.0.1:" + std::to_string(busy) + "; ;tcp://127.0.0.1:0;bad;tcp://127.0.0.1:0");
    ASSERT_EQ(server->listenAddressCount(), 2);
    // "tcp://127.0.0.1:0" sorts before "tcp://127.0.0.1:<busy>".
    EXPECT_GT(server->listenPort(0), 0);
    EXPECT_EQ(server->listenPort(1), -1);
    server->setRetryDelay(20ms);
    server->setConnectionSettings(quiet());
    server->start();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(server->listenPort(1), -1);
    holder.reset();
    ASSERT_TRUE(waitFor([&] { return server->listenPort(1) == busy; }));
    auto client = makeClient(io, url(busy));
    client->start();
    ASSERT_TRUE(waitFor([&] { return server->events.connects == 1; }));
    client->stop();
    server->stop();
    EXPECT_EQ(server->listenPort(0), -1);
    EXPECT_TRUE(server->getAllConnections().empty());
}

TEST(TcpServer, BindsTheAddressItIsGiven)
{
    IoThreads io;
    auto server = startServer(io);
    const int port = server->listenPort(0);
    boost::asio::io_context local;
    boost::asio::ip::tcp::socket s(local);
    boost::system::error_code ec;
    // 127.0.0.2 is loopback too, but not the address the server was given.
    s.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.2"), port), ec);
    EXPECT_EQ(ec, boost::asio::error::connection_refused);
    server->stop();
}

TEST(TcpServer, BroadcastReachesEveryClientWithTheSameBytes)
{
    IoThreads io;
    auto server = startServer(io);
    std::vector<boost::shared_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(makeClient(io, url(server->listenPort(0))));
        clients.back()->start();
    }
    // A connection joins the server's list before it starts; one not yet started drops what
    // is sent to it.
    ASSERT_TRUE(waitFor([&] {
        const auto accepted = server->getAllConnections();
        return accepted.size() == 3 &&
               std::all_of(accepted.begin(), accepted.end(), [](const auto& c) { return c->isConnected(); });
    }));
    for (auto& c : clients) ASSERT_TRUE(waitFor([&] { return c->isConnected(); }));
    {
        std::string body = "to all";
        server->sendPackageToAllClients(&body[0], static_cast<int>(body.size()), 9u, 0, QV::Base::Common::COMPRESS_NONE);
        body.assign(body.size(), '#'); // the body was copied
    }
    for (auto& c : clients) {
        ASSERT_TRUE(waitFor([&] { return c->events.received().size() == 1; }));
        EXPECT_EQ(c->events.received()[0], "to all");
        c->stop();
    }
    server->stop();
}

TEST(TcpClient, ReconnectsReuseTheLargeBuffersOfEarlierConnections)
{
    IoThreads io;
    ScriptedPeer peer;
    auto client = boost::make_shared<ProbingClient>(io.io(), url(peer.port()));
    client->setConnectionSettings(quiet());
    client->setReconnectDelay(5ms);
    client->start();
    const int connections = 6;
    for (int i = 1; i <= connections; ++i) {
        if (i == 1)
            peer.accept();
        else
            peer.reaccept(); // drops the last connection; the client comes back
        peer.send(package(0, 0, "probe"));
        ASSERT_TRUE(waitFor([&] { return client->probes() == i; })) << "connection " << i;
    }
    client->stop();
    // A new set per connection would fragment the heap of a client that reconnects all day.
    EXPECT_LE(client->buffers().size(), 2u);
}

TEST(TcpServer, AnIdleAcceptedConnectionCostsLittleMemory)
{
    IoThreads io;
    auto server = startServer(io);
    std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> idle;
    const std::size_t before = heapInUse();
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        idle.push_back(std::make_unique<boost::asio::ip::tcp::socket>(io.io()));
        idle.back()->connect(
            boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server->listenPort(0))));
    }
    ASSERT_TRUE(waitFor([&] { return server->events.connects == count; }));
    const std::size_t after = heapInUse();
    // Compressor state, parser space and the like wait for the first package that needs them.
    EXPECT_LT((after - before) / count, 200u * 1024) << "bytes per idle connection";
    server->stop();
}
