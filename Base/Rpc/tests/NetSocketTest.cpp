#include <QV/Base/Rpc/AddressList.h>
#include <QV/Base/Rpc/NetSocket.h>

#include "NetTestSupport.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <future>

using namespace QV::Base::Rpc;
using namespace QV::Base::Rpc::test;

namespace {
boost::shared_ptr<NetSocket> makeSocket(boost::asio::io_context& io)
{
    return NetSocket::createNormalSocket(boost::make_shared<NetSocket::Strand>(io));
}

boost::system::error_code asyncConnect(IoThreads& io, const std::string& host, int port)
{
    auto socket = makeSocket(io.io());
    std::promise<boost::system::error_code> done;
    socket->async_connect(host, port, [&](const boost::system::error_code& ec) { done.set_value(ec); });
    return done.get_future().get();
}
} // namespace

TEST(NormalSocket, HostNameFailsAtOnceWithOperationAborted)
{
    boost::asio::io_context io; // not run: the handler must come in the calling thread
    auto socket = makeSocket(io);
    bool called = false;
    boost::system::error_code got;
    socket->async_connect("localhost", 80, [&](const boost::system::error_code& ec) {
        called = true;
        got = ec;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(got, boost::asio::error::operation_aborted);
}

TEST(NormalSocket, RefusedConnectReportsItsRealCause)
{
    IoThreads io(1);
    const int port = refusedPort();
    EXPECT_EQ(asyncConnect(io, "127.0.0.1", port), boost::asio::error::connection_refused);
    auto socket = makeSocket(io.io());
    boost::system::error_code ec;
    socket->connect("127.0.0.1", port, ec);
    EXPECT_EQ(ec, boost::asio::error::connection_refused);
    socket->connect("not-an-address", port, ec);
    EXPECT_EQ(ec, boost::asio::error::operation_aborted);
}

// A refused asynchronous connect used to leave the socket open, and the next connect on it
// failed at once with "connection aborted" although the peer now listened.
TEST(NormalSocket, ConnectsOnTheSameSocketAfterARefusal)
{
    IoThreads io(1);
    ScriptedPeer peer;
    auto socket = makeSocket(io.io());
    const auto connect = [&](int port) {
        std::promise<boost::system::error_code> done;
        socket->async_connect("127.0.0.1", port, [&](const boost::system::error_code& ec) { done.set_value(ec); });
        return done.get_future().get();
    };
    ASSERT_EQ(connect(refusedPort()), boost::asio::error::connection_refused);
    const boost::system::error_code ec = connect(peer.port());
    EXPECT_FALSE(ec) << ec.message();
}

// The completion reads the socket's ends on whichever I/O thread is free, while the connection
// closes the socket on its strand, and its next attempt may open it again there at once: the
// two never touch the socket at once (the thread checker reports it), and an attempt closed
// meanwhile is given up, never reported connected (it used to take the next attempt's socket
// for its own).
TEST(NormalSocket, ConnectCompletingBesideACloseOnTheStrandIsGivenUp)
{
    IoThreads io(3);
    ScriptedPeer peer; // listening: the kernel completes each connect without an accept
    const auto strand = boost::make_shared<NetSocket::Strand>(io.io());
    for (const bool reopen : {false, true}) {
        for (int i = 0; i < 200; ++i) {
            auto socket = NetSocket::createNormalSocket(strand);
            std::promise<boost::system::error_code> done;
            boost::asio::post(*strand, [&] {
                socket->async_connect("127.0.0.1", peer.port(),
                                      [&](const boost::system::error_code& ec) { done.set_value(ec); });
            });
            // The close lands at a different moment of the completion each time.
            std::promise<boost::system::error_code> next;
            boost::asio::post(*strand, [&, spin = i % 40] {
                for (volatile int k = 0; k < spin * 200; ++k) {
                }
                boost::system::error_code ignored;
                socket->close(ignored);
                if (!reopen) {
                    next.set_value({});
                    return;
                }
                socket->async_connect("127.0.0.1", peer.port(),
                                      [&](const boost::system::error_code& ec) { next.set_value(ec); });
            });
            const boost::system::error_code ec = done.get_future().get();
            EXPECT_FALSE(next.get_future().get()) << reopen << " " << i;
            EXPECT_TRUE(!ec || ec == boost::asio::error::operation_aborted)
                << reopen << " " << i << ": " << ec.message();
        }
    }
}

// A loopback connect can be handed its own destination as local port and end up connected to
// itself (the kernel's simultaneous open); it then held the port its peer was about to listen
// on. Forced here by binding first: the connect must refuse such a link.
TEST(NormalSocket, AConnectionToItselfIsARefusal)
{
    IoThreads io(1);
    auto socket = makeSocket(io.io());
    auto& raw = socket->socket();
    raw.open(boost::asio::ip::tcp::v4());
    raw.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    const int port = raw.local_endpoint().port();
    boost::system::error_code ec;
    socket->connect("127.0.0.1", port, ec);
    EXPECT_EQ(ec, boost::asio::error::connection_refused) << ec.message();
    EXPECT_FALSE(raw.is_open());
}

TEST(NormalSocket, ConnectsOverIpv4AndIpv6Loopback)
{
    IoThreads io(1);
    ScriptedPeer peer;
    std::thread accepting([&] { peer.accept(); });
    EXPECT_FALSE(asyncConnect(io, "127.0.0.1", peer.port()));
    accepting.join();

    boost::asio::io_context io6;
    boost::system::error_code ec;
    boost::asio::ip::tcp::acceptor a(io6);
    a.open(boost::asio::ip::tcp::v6(), ec);
    if (!ec) a.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("::1"), 0), ec);
    if (ec) GTEST_SKIP() << "no IPv6 loopback here";
    a.listen();
    auto socket = makeSocket(io.io());
    socket->connect("::1", a.local_endpoint().port(), ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_TRUE(socket->local_endpoint().address().is_v6());
}

TEST(NormalSocket, UnopenedSocketReportsBadDescriptorWithoutThrowing)
{
    boost::asio::io_context io;
    auto socket = makeSocket(io);
    boost::system::error_code ec;
    EXPECT_EQ(socket->cancel(ec), boost::asio::error::bad_descriptor);
    EXPECT_THROW(socket->remote_endpoint(), boost::system::system_error);
    EXPECT_THROW(socket->write("x", 1), boost::system::system_error);
}

TEST(AddressList, ParsesEntriesAndDropsBadOnes)
{
    struct Case {
        const char* text;
        std::vector<std::string> hosts;
        std::vector<int> ports;
    } cases[] = {
        {"tcp://10.0.0.1:9000;;tcp://10.0.0.2:9001", {"10.0.0.1", "10.0.0.2"}, {9000, 9001}},
        {"  tcp://1.2.3.4:5  ; tcp://[::1]:7/path?x=1&y=2 ", {"1.2.3.4", "::1"}, {5, 7}},
        {"1.2.3.4:5;tcp://1.2.3.4;tcp:/1.2.3.4:5;://1.2.3.4:5;tcp://:5;tcp://1.2.3.4:99999;tcp://1.2.3.4:x", {}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> hosts;
        std::vector<int> ports;
        AddressList::parse(c.text, hosts, ports);
        EXPECT_EQ(hosts, c.hosts) << c.text;
        EXPECT_EQ(ports, c.ports) << c.text;
    }
}
