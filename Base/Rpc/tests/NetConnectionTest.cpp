#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetTimeSource.h>
#include <QV/Base/Rpc/NetManager.h>

#include "NetTestSupport.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace QV::Base::Rpc;
using namespace QV::Base::Rpc::test;
using QV::Base::Common::COMPRESS_TYPE;
using QV::Base::Common::Compressor;
using namespace std::chrono_literals;

namespace {

class Recorder : public NetManager, public boost::enable_shared_from_this<Recorder> {
public:
    void add(const boost::shared_ptr<NetConnection>& c) { addConnection(c); }

    void onConnected(boost::shared_ptr<NetConnection> c) override
    {
        ++connects;
        if (onConnectedHook) onConnectedHook(c);
    }
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection>) override
    {
        std::string text(static_cast<const char*>(body), len);
        {
            std::lock_guard<std::mutex> lock(m);
            packages.push_back(text);
        }
        if (text == throwOn) throw std::runtime_error("consumer failed");
    }
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection>) override
    {
        std::lock_guard<std::mutex> lock(m);
        errors.push_back(ec);
        receivedBeforeLoss = packages.size();
    }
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

    std::size_t deliveredBeforeLoss()
    {
        std::lock_guard<std::mutex> lock(m);
        return receivedBeforeLoss;
    }

    std::atomic<int> connects{0};
    std::function<void(boost::shared_ptr<NetConnection>)> onConnectedHook;
    std::string throwOn;

private:
    std::mutex m;
    std::vector<std::string> packages;
    std::vector<boost::system::error_code> errors;
    std::size_t receivedBeforeLoss = 0;
};


// A started framed connection to a scripted peer, owned by a recording manager.
class FramedLink : public ::testing::Test {
protected:
    void open(const NetConnectionSettings& settings = quiet())
    {
        owner = boost::make_shared<Recorder>();
        auto strand = boost::make_shared<NetConnection::Strand>(io.io());
        conn = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), settings);
        conn->setNetManager(owner);
        std::thread accepting([this] { peer.accept(); });
        boost::system::error_code ec;
        conn->connect("127.0.0.1", peer.port(), ec);
        accepting.join();
        ASSERT_FALSE(ec) << ec.message();
        owner->add(conn);
        conn->start();
        ASSERT_TRUE(waitFor([&] { return owner->connects == 1; }));
    }

    // Next package from the connection that is not a heartbeat.
    bool readData(NetPackageHeader& h, std::vector<unsigned char>& body)
    {
        while (peer.readPackage(h, body)) {
            if (h.type != NetPackageHeader::HEARTBEAT) return true;
        }
        return false;
    }

    // Stops the connection and lets go of it, runs `afterItIsGone` once it is destroyed, then
    // waits until whatever that posted to the connection's strand has run.
    void stopAndLetGo(const std::function<void()>& afterItIsGone)
    {
        ASSERT_EQ(conn->stop(), 0);
        ASSERT_TRUE(waitFor([&] { return conn->getState() == NetConnection::IDLE; }));
        auto strand = conn->getStrand();
        owner->removeAllConnections();
        boost::weak_ptr<NetConnection> weak = conn;
        conn.reset();
        ASSERT_TRUE(waitFor([&] { return weak.expired(); }));
        afterItIsGone();
        std::atomic<bool> passed{false};
        boost::asio::post(*strand, [&] { passed = true; });
        ASSERT_TRUE(waitFor([&] { return passed.load(); }));
    }

    IoThreads io;
    ScriptedPeer peer;
    boost::shared_ptr<Recorder> owner;
    boost::shared_ptr<NetConnection> conn;
};

} // namespace

TEST_F(FramedLink, DeliversWholePackagesInWireOrderAndSkipsHeartbeatsAndEmptyOnes)
{
    open();
    EXPECT_EQ(owner->connects, 1);
    EXPECT_EQ(conn->peerAddress(), "127.0.0.1:" + std::to_string(peer.port()));
    const auto bytes = concat({package(0, 0, "one"), package(1, 12345, ""), package(0, 0, ""), package(7, 9, "two"),
                               package(0, 0, "three")});
    // Split mid-header so reassembly across reads is exercised.
    peer.send(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16));
    peer.send(std::vector<unsigned char>(bytes.begin() + 16, bytes.end()));
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == 3; }));
    EXPECT_EQ(owner->received(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(conn->isConnected());
}

TEST_F(FramedLink, BadLengthClosesAndReportsBadMessage)
{
    open();
    auto bad = package(0, 0, "x");
    bad[3] = 9; // length 9
    peer.send(concat({package(0, 0, "before"), bad, package(0, 0, "after")}));
    ASSERT_TRUE(waitFor([&] { return owner->disconnects().size() == 1; }));
    EXPECT_EQ(owner->disconnects()[0], boost::system::errc::bad_message);
    EXPECT_EQ(owner->received(), std::vector<std::string>{"before"});
    EXPECT_FALSE(conn->isConnected());
    EXPECT_TRUE(owner->getAllConnections().empty());
    EXPECT_TRUE(peer.readSome(16).empty()) << "peer sees the close";
}

TEST_F(FramedLink, PeerDyingMidPackageReportsTheLossOnce)
{
    open();
    auto p = package(0, 0, "a body that never completes");
    peer.send(std::vector<unsigned char>(p.begin(), p.begin() + 15));
    peer.close();
    ASSERT_TRUE(waitFor([&] { return !owner->disconnects().empty(); }));
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(owner->disconnects().size(), 1u);
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::eof);
    EXPECT_TRUE(owner->received().empty());
    EXPECT_FALSE(conn->sendPackage("x", 1, QV::Base::Common::COMPRESS_NONE));
}

TEST_F(FramedLink, ThrowingConsumerCostsOnlyItsPackage)
{
    open();
    owner->throwOn = "two";
    peer.send(concat({package(0, 0, "one"), package(0, 0, "two"), package(0, 0, "three")}));
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == 3; }));
    EXPECT_TRUE(conn->isConnected());
    EXPECT_TRUE(owner->disconnects().empty());
}

TEST_F(FramedLink, SendsPlainAndCompressedPackagesThePeerCanRead)
{
    open();
    const std::string text(4000, 'q');
    ASSERT_TRUE(conn->sendPackage("abc", 3, 77, 2, QV::Base::Common::COMPRESS_NONE));
    ASSERT_TRUE(conn->sendPackage(text.data(), static_cast<int>(text.size()), QV::Base::Common::COMPRESS_QUICKLZ));
    ASSERT_TRUE(conn->sendPackage(nullptr, 0, 5, 3, QV::Base::Common::COMPRESS_QUICKLZ));

    NetPackageHeader h;
    std::vector<unsigned char> body;
    ASSERT_TRUE(readData(h, body));
    EXPECT_EQ(h.length, 13u);
    EXPECT_EQ(h.id, 77u);
    EXPECT_EQ(h.type, 2);
    EXPECT_EQ(h.flags, 0);

    ASSERT_TRUE(readData(h, body));
    EXPECT_EQ(h.flags, 0x10);
    EXPECT_LT(body.size(), text.size());
    Compressor c;
    std::vector<unsigned char> plain;
    ASSERT_EQ(c.decompress(QV::Base::Common::COMPRESS_QUICKLZ, body.data(), static_cast<int>(body.size()), plain),
              static_cast<int>(text.size()));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), text);

    ASSERT_TRUE(readData(h, body));
    EXPECT_EQ(h.length, 10u);
    EXPECT_EQ(h.flags, 0x10) << "a header alone keeps its flags";

    const auto stats = conn->sendStats();
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats.begin()->second.msgID, 0x71717171);
    EXPECT_EQ(stats.begin()->second.cnt, 1);
}

TEST_F(FramedLink, DecompressesIncomingAndDropsBodiesThatDoNotDecompress)
{
    open();
    const std::string text = std::string("\x01\x00\x00\x00", 4) + std::string(3000, 'z');
    Compressor c;
    std::vector<unsigned char> packed(text.size() + 1000);
    const int n = c.compress(QV::Base::Common::COMPRESS_ZLIB, text.data(), static_cast<int>(text.size()), packed.data());
    ASSERT_GT(n, 0);
    const std::string good(reinterpret_cast<char*>(packed.data()), static_cast<std::size_t>(n));

    // Declared length far above the cap, a truncated block, type 7 and an unpacked length
    // that disagrees with the declared one: each is dropped, the next one still arrives.
    std::string huge = good;
    huge[3] = '\x7f';
    std::string lying = good;
    lying[0] = static_cast<char>(lying[0] + 1);
    peer.send(concat({package(0, 0, huge, 0x14), package(0, 0, good.substr(0, n / 2), 0x14),
                      package(0, 0, good, 0x1C), package(0, 0, lying, 0x14), package(0, 0, good, 0x14),
                      package(0, 0, good, 0x18)}));
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == 2; }));
    EXPECT_EQ(owner->received()[0], text);
    EXPECT_EQ(owner->received()[1], text);
    EXPECT_TRUE(conn->isConnected());
    const auto stats = conn->recvStats();
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats.at(1).cnt, 2);
    EXPECT_EQ(conn->forcedCompress(), 0) << "the framework does not follow the peer's compression";
}

TEST_F(FramedLink, HeartbeatsFollowThePackageSentFromOnConnected)
{
    NetConnectionSettings s = quiet();
    s.heartbeatInterval = 30ms;
    auto clock = std::make_shared<ManualTimeSource>();
    s.timeSource = clock;
    owner = boost::make_shared<Recorder>();
    auto strand = boost::make_shared<NetConnection::Strand>(io.io());
    conn = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), s);
    owner->onConnectedHook = [](boost::shared_ptr<NetConnection> c) {
        c->sendPackage("hello", 5, QV::Base::Common::COMPRESS_NONE);
    };
    conn->setNetManager(owner);
    std::thread accepting([this] { peer.accept(); });
    boost::system::error_code ec;
    conn->connect("127.0.0.1", peer.port(), ec);
    accepting.join();
    ASSERT_FALSE(ec);
    owner->add(conn);
    conn->start();

    NetPackageHeader h;
    std::vector<unsigned char> body;
    ASSERT_TRUE(peer.readPackage(h, body));
    EXPECT_EQ(h.type, 0);
    EXPECT_EQ(std::string(body.begin(), body.end()), "hello");
    // The first at start, then one per interval.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // The check arms its next run after its heartbeat left, which the peer may read first.
            ASSERT_TRUE(waitFor([&] { return clock->armedCount() == 1; }));
            clock->advance(30ms);
        }
        ASSERT_TRUE(peer.readPackage(h, body));
        EXPECT_EQ(h.type, NetPackageHeader::HEARTBEAT);
        EXPECT_EQ(h.length, 10u);
        EXPECT_EQ(h.flags, 0);
        EXPECT_NEAR(double(h.id), double(std::time(nullptr)), 5.0);
    }
    ASSERT_TRUE(waitFor([&] { return clock->armedCount() == 1; }));
    conn->setHeartbeatInterval(0);
    EXPECT_EQ(clock->armedCount(), 0u);
    clock->advance(300ms);
    peer.socket().non_blocking(true);
    std::vector<unsigned char> drain(1024);
    boost::system::error_code rec;
    const std::size_t more = peer.socket().read_some(boost::asio::buffer(drain), rec);
    EXPECT_TRUE(rec == boost::asio::error::would_block) << more;
}

TEST_F(FramedLink, SilentPeerIsDroppedWithTimedOutAfterMoreThanTwoIntervals)
{
    NetConnectionSettings s = quiet();
    s.timeoutInterval = 40ms;
    auto clock = std::make_shared<ManualTimeSource>();
    s.timeSource = clock;
    open(s);
    ASSERT_TRUE(waitFor([&] { return clock->armedCount() == 1; }));
    clock->advance(80ms); // two whole intervals of silence are still allowed
    EXPECT_TRUE(owner->disconnects().empty());
    clock->advance(40ms);
    ASSERT_EQ(owner->disconnects().size(), 1u);
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::timed_out);
    EXPECT_FALSE(conn->isConnected());
}

TEST_F(FramedLink, PeerTrafficKeepsTheTimeoutAway)
{
    NetConnectionSettings s = quiet();
    s.timeoutInterval = 40ms;
    auto clock = std::make_shared<ManualTimeSource>();
    s.timeSource = clock;
    open(s);
    // A package every 30 ms for ten times the limit.
    for (std::size_t i = 1; i <= 27; ++i) {
        peer.send(package(0, 0, "x"));
        ASSERT_TRUE(waitFor([&] { return owner->received().size() == i; }));
        clock->advance(30ms);
    }
    EXPECT_TRUE(owner->disconnects().empty());
    EXPECT_TRUE(conn->isConnected());
}

TEST_F(FramedLink, SilenceIsNoticedWithinAFractionOfTheLimit)
{
    NetConnectionSettings s = quiet();
    s.timeoutInterval = 40ms;
    auto clock = std::make_shared<ManualTimeSource>();
    s.timeSource = clock;
    open(s);
    ASSERT_TRUE(waitFor([&] { return clock->armedCount() == 1; }));
    clock->advance(80ms);
    EXPECT_TRUE(owner->disconnects().empty());
    clock->advance(5ms); // a sixteenth of the 80 ms limit, not another interval
    ASSERT_EQ(owner->disconnects().size(), 1u);
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::timed_out);
}

TEST_F(FramedLink, PackageThatNeverCompletesEndsTheLinkAfterTheTimeout)
{
    NetConnectionSettings s = quiet();
    s.timeoutInterval = 40ms;
    auto clock = std::make_shared<ManualTimeSource>();
    s.timeSource = clock;
    open(s);
    ASSERT_TRUE(waitFor([&] { return clock->armedCount() == 1; }));
    // A length in range but a lie: every heartbeat after it only fills its body.
    unsigned char head[NetPackageHeader::kSize];
    NetPackageHeader h(0, 0);
    h.length = NetPackageParser::kMaxLength;
    h.encode(head, 0);
    peer.send(std::vector<unsigned char>(head, head + sizeof head));
    for (int i = 0; i < 20 && owner->disconnects().empty(); ++i) {
        peer.send(package(NetPackageHeader::HEARTBEAT, 7, ""));
        std::this_thread::sleep_for(2ms); // lets the read land before the clock moves
        clock->advance(30ms);
    }
    ASSERT_EQ(owner->disconnects().size(), 1u);
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::timed_out);
    EXPECT_TRUE(owner->received().empty());
}

// A caller that connects and starts a connection itself may send at once: start leaves it
// taking packages, and they follow what onConnected sent.
TEST(FramedStart, SendRightAfterStartFromAnotherThreadArrives)
{
    IoThreads io;
    ScriptedPeer peer;
    const std::string body = "subscribe";
    for (int i = 0; i < 1000; ++i) {
        auto owner = boost::make_shared<Recorder>();
        owner->onConnectedHook = [](boost::shared_ptr<NetConnection> c) {
            c->sendPackage("hello", 5, COMPRESS_TYPE(0));
        };
        auto strand = boost::make_shared<NetConnection::Strand>(io.io());
        auto conn = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), quiet());
        conn->setNetManager(owner);
        std::atomic<bool> connected{false};
        std::atomic<bool> sent{false};
        std::thread caller([&] {
            boost::system::error_code ec;
            conn->connect("127.0.0.1", peer.port(), ec);
            if (ec) return;
            owner->add(conn);
            conn->start();
            connected = conn->isConnected();
            sent = conn->sendPackage(body.data(), static_cast<int>(body.size()), COMPRESS_TYPE(0));
        });
        if (i == 0)
            peer.accept();
        else
            peer.reaccept();
        caller.join();
        ASSERT_TRUE(connected) << "round " << i;
        ASSERT_TRUE(sent) << "round " << i;
        NetPackageHeader h;
        std::vector<unsigned char> got;
        ASSERT_TRUE(peer.readPackage(h, got)) << "round " << i;
        ASSERT_EQ(std::string(got.begin(), got.end()), "hello") << "round " << i;
        ASSERT_TRUE(peer.readPackage(h, got)) << "round " << i;
        ASSERT_EQ(std::string(got.begin(), got.end()), body) << "round " << i;
        conn->stop();
    }
}

TEST_F(FramedLink, StopIsSilentAndRestartReportsConnectionAborted)
{
    open();
    EXPECT_EQ(conn->start(), 0);
    EXPECT_TRUE(waitFor([&] { return conn->getState() == NetConnection::RUNNING; }));
    EXPECT_EQ(conn->stop(), 0);
    ASSERT_TRUE(waitFor([&] { return conn->getState() == NetConnection::IDLE; }));
    EXPECT_FALSE(conn->isConnected());
    EXPECT_EQ(conn->stop(), -1);
    EXPECT_TRUE(peer.readSome(16).empty());
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(owner->disconnects().empty());

    ScriptedPeer second;
    auto strand = boost::make_shared<NetConnection::Strand>(io.io());
    auto other = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), quiet());
    other->setNetManager(owner);
    std::thread accepting([&] { second.accept(); });
    boost::system::error_code ec;
    other->connect("127.0.0.1", second.port(), ec);
    accepting.join();
    owner->add(other);
    other->start();
    EXPECT_EQ(other->restart(), 0);
    ASSERT_TRUE(waitFor([&] { return owner->disconnects().size() == 1; }));
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::connection_aborted);
    EXPECT_EQ(other->getState(), NetConnection::IDLE);
}

TEST_F(FramedLink, QueueOverItsLimitFailsTheSendAndClosesWithNoBufferSpace)
{
    NetConnectionSettings s = quiet();
    s.queueLimit = 4096;
    open(s);
    const std::string big(5000, 'b');
    EXPECT_FALSE(conn->sendPackage(big.data(), static_cast<int>(big.size()), QV::Base::Common::COMPRESS_NONE));
    ASSERT_TRUE(waitFor([&] { return owner->disconnects().size() == 1; }));
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::no_buffer_space);
}

TEST_F(FramedLink, ManagerRemovalStopsWithoutReport)
{
    open();
    owner->removeAllConnections();
    EXPECT_TRUE(owner->getAllConnections().empty());
    ASSERT_TRUE(waitFor([&] { return conn->getState() == NetConnection::IDLE; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(owner->disconnects().empty());
}

namespace {
class SyncSender : public NetConnection {
public:
    using NetConnection::NetConnection;
    bool sendNow(const std::string& bytes)
    {
        std::string copy = bytes;
        return sendDataSync(&copy[0], static_cast<int>(copy.size()));
    }
};
} // namespace

TEST_F(FramedLink, BlockingSendReportsAFailedWrite)
{
    owner = boost::make_shared<Recorder>();
    auto strand = boost::make_shared<NetConnection::Strand>(io.io());
    auto sync = boost::make_shared<SyncSender>(strand, NetSocket::createNormalSocket(strand), quiet());
    sync->setNetManager(owner);
    std::thread accepting([this] { peer.accept(); });
    boost::system::error_code ec;
    sync->connect("127.0.0.1", peer.port(), ec);
    accepting.join();
    owner->add(sync);
    sync->start();
    ASSERT_TRUE(waitFor([&] { return sync->isConnected(); }));
    EXPECT_TRUE(sync->sendNow(std::string("\0\0\0\x0b\0\0\0\0\0\0x", 11)));
    ASSERT_FALSE(peer.readSome(11).empty());
    peer.reset();
    const std::string chunk(1 << 16, 'x');
    bool failed = false;
    for (int i = 0; i < 200 && !failed; ++i) failed = !sync->sendNow(chunk);
    EXPECT_TRUE(failed);
    ASSERT_TRUE(waitFor([&] { return !owner->disconnects().empty(); }));
    EXPECT_FALSE(sync->isConnected());
}

TEST_F(FramedLink, TradeGateSettingsFollowTypeSixAndStayQuietWhileBusy)
{
    NetConnectionSettings s = NetConnectionSettings::tradeGate();
    s.heartbeatInterval = 40ms;
    s.timeoutInterval = 0ms;
    auto clock = std::make_shared<ManualTimeSource>();
    s.timeSource = clock;
    open(s);
    EXPECT_EQ(conn->forcedCompress(), 0);
    // The heartbeat check is armed on the strand after onConnected; a clock moved before it
    // would shift the whole check phase past the idle span below.
    ASSERT_TRUE(waitFor([&] { return clock->armedCount() == 1; }));
    // Busy: a package every 10 ms keeps heartbeats away.
    NetPackageHeader h;
    std::vector<unsigned char> body;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(conn->sendPackage(NetPackageHeader(0, 0, 4), "ping", 4));
        ASSERT_TRUE(peer.readPackage(h, body));
        EXPECT_EQ(h.type, 0) << "no heartbeat while writes keep coming";
        // A send is stamped when its write completes, which may come after the peer has read
        // it; a clock moved before that would stamp it late.
        ASSERT_TRUE(waitFor([&] { return !conn->isSending(); }));
        clock->advance(10ms);
    }
    // Idle: heartbeats appear.
    clock->advance(40ms);
    ASSERT_TRUE(peer.readPackage(h, body));
    EXPECT_EQ(h.type, NetPackageHeader::HEARTBEAT);

    Compressor c;
    const std::string text(500, 'k');
    std::vector<unsigned char> packed(text.size() + 1000);
    const int n = c.compress(QV::Base::Common::COMPRESS_ZLIB_ALT, text.data(), 500, packed.data());
    peer.send(package(0, 0, std::string(reinterpret_cast<char*>(packed.data()), n), 0x18));
    ASSERT_TRUE(waitFor([&] { return conn->forcedCompress() == 6; }));
    ASSERT_TRUE(conn->sendPackage(NetPackageHeader(0, 0, 4), text.data(), 500));
    ASSERT_TRUE(readData(h, body));
    EXPECT_EQ(h.flags, 0x18);
}

TEST_F(FramedLink, ClosedConnectionEndsItsCyclesAndIsReleased)
{
    for (const auto& base : {NetConnectionSettings::framework(), NetConnectionSettings::tradeGate()}) {
        NetConnectionSettings s = base;
        s.heartbeatInterval = 5ms;
        s.timeoutInterval = 5ms;
        s.timeoutFactor = 100; // the silent peer must not end it by itself
        auto clock = std::make_shared<ManualTimeSource>();
        s.timeSource = clock;
        ScriptedPeer other;
        auto strand = boost::make_shared<NetConnection::Strand>(io.io());
        auto c = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), s);
        std::thread accepting([&] { other.accept(); });
        boost::system::error_code ec;
        c->connect("127.0.0.1", other.port(), ec);
        accepting.join();
        c->start();
        ASSERT_TRUE(waitFor([&] { return clock->armedCount() == 2; }));
        clock->advance(30ms);
        ASSERT_TRUE(c->isConnected());
        c->stop();
        ASSERT_TRUE(waitFor([&] { return c->getState() == NetConnection::IDLE; }));
        // A check that arrives after the close (a late setter here) must not start a new cycle.
        c->setHeartbeatInterval(5ms);
        c->setTimeoutInterval(5ms);
        boost::weak_ptr<NetConnection> weak = c;
        c.reset();
        // Timer chains that kept re-arming would keep it alive.
        EXPECT_TRUE(waitFor([&] { return weak.expired(); }, 1s));
    }
}

TEST_F(FramedLink, ThrowingOwnerCallbacksDoNotEndTheConnection)
{
    owner = boost::make_shared<Recorder>();
    owner->onConnectedHook = [](boost::shared_ptr<NetConnection>) { throw std::runtime_error("owner failed"); };
    auto strand = boost::make_shared<NetConnection::Strand>(io.io());
    conn = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), quiet());
    conn->setNetManager(owner);
    std::thread accepting([this] { peer.accept(); });
    boost::system::error_code ec;
    conn->connect("127.0.0.1", peer.port(), ec);
    accepting.join();
    owner->add(conn);
    EXPECT_EQ(conn->start(), 0);
    EXPECT_TRUE(waitFor([&] { return conn->getState() == NetConnection::RUNNING; }));
    peer.send(package(0, 0, "still here"));
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == 1; }));
}

TEST(NetConnectionWithoutSocket, ReportsOperationAbortedInsteadOfConnecting)
{
    IoThreads io(1);
    auto owner = boost::make_shared<Recorder>();
    auto strand = boost::make_shared<NetConnection::Strand>(io.io());
    auto conn = boost::make_shared<NetConnection>(strand, boost::shared_ptr<NetSocket>(), quiet());
    conn->setNetManager(owner);
    bool handlerCalled = false;
    conn->async_connect("127.0.0.1", 1, [&](const boost::system::error_code&) { handlerCalled = true; });
    EXPECT_FALSE(handlerCalled);
    ASSERT_EQ(owner->disconnects().size(), 1u);
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::operation_aborted);
    boost::system::error_code ec;
    conn->connect("127.0.0.1", 1, ec);
    EXPECT_EQ(ec, boost::asio::error::operation_aborted);
    // Started anyway: it closes itself instead of touching a socket it does not have.
    conn->start();
    conn->sendPackage("x", 1, QV::Base::Common::COMPRESS_NONE);
    ASSERT_TRUE(waitFor([&] { return conn->getState() == NetConnection::IDLE; }));
    EXPECT_FALSE(conn->isConnected());
    EXPECT_EQ(conn->peerAddress(), "0.0.0.0:0");
}

namespace {
// Worker tasks of a connection (decompression or compression) held back until the test lets
// them run.
class HeldTasks {
public:
    static std::function<void(std::function<void()>)> runner(const std::shared_ptr<HeldTasks>& tasks)
    {
        return [tasks](std::function<void()> task) { tasks->add(std::move(task)); };
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(m);
        return waiting.size();
    }
    // Runs the held tasks here, the last first; later ones run as they come.
    void release()
    {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard<std::mutex> lock(m);
            passing = true;
            run.swap(waiting);
        }
        for (auto it = run.rbegin(); it != run.rend(); ++it) (*it)();
    }

private:
    void add(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(m);
            if (!passing) {
                waiting.push_back(std::move(task));
                return;
            }
        }
        task();
    }

    std::mutex m;
    bool passing = false;
    std::vector<std::function<void()>> waiting;
};

// Letters with little repetition: every method leaves the body well above the threshold
// for decompressing aside.
std::string distinctText(int seed, std::size_t n = 24 * 1024)
{
    std::string out(n, ' ');
    std::uint32_t x = 2654435761u * std::uint32_t(seed + 1);
    for (auto& ch : out) {
        x = x * 1103515245u + 12345u;
        ch = static_cast<char>('a' + (x >> 16) % 26);
    }
    return std::to_string(seed) + ":" + out;
}

std::vector<unsigned char> compressedPackage(const std::string& text,
                                             COMPRESS_TYPE type = QV::Base::Common::COMPRESS_QUICKLZ, bool large = true)
{
    Compressor c;
    std::vector<unsigned char> packed(
        static_cast<std::size_t>(Compressor::maxCompressedLength(type, static_cast<int>(text.size()))));
    const int n = c.compress(type, text.data(), static_cast<int>(text.size()), packed.data(),
                             static_cast<int>(packed.size()));
    EXPECT_EQ(n > 8 * 1024, large);
    return package(0, 0, std::string(reinterpret_cast<char*>(packed.data()), n > 0 ? std::size_t(n) : 0),
                   static_cast<std::uint8_t>(type << 2));
}

NetConnectionSettings heldBy(const std::shared_ptr<HeldTasks>& tasks)
{
    NetConnectionSettings s = quiet();
    s.decompressRunner = HeldTasks::runner(tasks);
    return s;
}
} // namespace

TEST_F(FramedLink, LargeBodiesUnpackedOutOfOrderReachTheOwnerInWireOrder)
{
    auto tasks = std::make_shared<HeldTasks>();
    open(heldBy(tasks));
    const std::string small(3000, 's');
    // Large bodies go aside; a small plain and a small compressed one queue behind them.
    peer.send(concat({compressedPackage(distinctText(0)), package(0, 0, "plain"), compressedPackage(distinctText(2)),
                      compressedPackage(small, QV::Base::Common::COMPRESS_QUICKLZ, false), compressedPackage(distinctText(4), QV::Base::Common::COMPRESS_LZO)}));
    ASSERT_TRUE(waitFor([&] { return tasks->count() == 3; }));
    EXPECT_TRUE(owner->received().empty()) << "nothing overtakes the first large body";
    tasks->release();
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == 5; }));
    EXPECT_EQ(owner->received(), (std::vector<std::string>{distinctText(0), "plain", distinctText(2), small,
                                                            distinctText(4)}));
    // Nothing held: a small package is handed out on the spot again.
    peer.send(package(0, 0, "after"));
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == 6; }));
    int unpacked = 0;
    for (const auto& stat : conn->recvStats()) unpacked += stat.second.cnt;
    EXPECT_EQ(unpacked, 4) << "statistics count the bodies unpacked aside too";
}

TEST_F(FramedLink, ManyLargeBodiesOfEveryMethodUnpackInParallelInOrder)
{
    open();
    const COMPRESS_TYPE methods[] = {QV::Base::Common::COMPRESS_QUICKLZ, QV::Base::Common::COMPRESS_ZLIB_STREAM,
                                     QV::Base::Common::COMPRESS_LZMA,    QV::Base::Common::COMPRESS_LZO,
                                     QV::Base::Common::COMPRESS_ZLIB,    QV::Base::Common::COMPRESS_ZLIB_ALT};
    const int count = 96;
    std::vector<unsigned char> wire;
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        expected.push_back(distinctText(i));
        const auto p = compressedPackage(expected.back(), methods[i % 6]);
        wire.insert(wire.end(), p.begin(), p.end());
        if (i % 10 == 0) {
            expected.push_back("small " + std::to_string(i));
            const auto q = package(0, 0, expected.back());
            wire.insert(wire.end(), q.begin(), q.end());
        }
    }
    std::thread sending([&] { peer.send(wire); });
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == expected.size(); }));
    sending.join();
    EXPECT_TRUE(owner->received() == expected);
}

TEST_F(FramedLink, ReadingPausesWhileTooMuchWaitsAndResumes)
{
    auto tasks = std::make_shared<HeldTasks>();
    NetConnectionSettings s = heldBy(tasks);
    s.heldLimit = 64 * 1024;
    open(s);
    const int count = 40;
    std::vector<unsigned char> wire;
    std::vector<std::string> expected;
    std::vector<std::size_t> weights; // what each package holds: body and unpacked text
    for (int i = 0; i < count; ++i) {
        expected.push_back(distinctText(i));
        const auto p = compressedPackage(expected.back());
        weights.push_back(p.size() - NetPackageHeader::kSize + expected.back().size());
        wire.insert(wire.end(), p.begin(), p.end());
    }
    std::size_t taken = 0;
    for (std::size_t held = 0; held <= std::size_t(s.heldLimit); ++taken) held += weights[taken];
    // The peer blocks once the socket buffers are full.
    std::thread sending([&] { peer.send(wire); });
    ASSERT_TRUE(waitFor([&] { return conn->isReadHeld(); }));
    // Taken up to the first package over the limit; the rest waits in the stream.
    EXPECT_EQ(tasks->count(), taken);
    EXPECT_TRUE(owner->received().empty());
    EXPECT_TRUE(conn->isConnected());
    tasks->release();
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == std::size_t(count); }));
    sending.join();
    EXPECT_TRUE(owner->received() == expected);
    // The last package is handed out before the strand lifts the hold in the same run.
    EXPECT_TRUE(waitFor([&] { return !conn->isReadHeld(); }));
    peer.send(package(0, 0, "more"));
    ASSERT_TRUE(waitFor([&] { return owner->received().size() == std::size_t(count) + 1; }));
}

TEST_F(FramedLink, PackagesHeldAtThePeersCloseArriveBeforeTheLoss)
{
    auto tasks = std::make_shared<HeldTasks>();
    open(heldBy(tasks));
    peer.send(concat({compressedPackage(distinctText(0)), package(0, 0, "last")}));
    peer.close();
    ASSERT_TRUE(waitFor([&] { return conn->isReadHeld(); }));
    EXPECT_TRUE(owner->disconnects().empty());
    EXPECT_TRUE(conn->isConnected());
    tasks->release();
    ASSERT_TRUE(waitFor([&] { return owner->disconnects().size() == 1; }));
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::eof);
    EXPECT_EQ(owner->deliveredBeforeLoss(), 2u);
    EXPECT_EQ(owner->received(), (std::vector<std::string>{distinctText(0), "last"}));
    EXPECT_FALSE(conn->isConnected());
}

TEST_F(FramedLink, PackagesHeldAtStopAreDroppedAndOutliveTheConnectionSafely)
{
    auto tasks = std::make_shared<HeldTasks>();
    open(heldBy(tasks));
    peer.send(concat({compressedPackage(distinctText(0)), compressedPackage(distinctText(1)), package(0, 0, "x")}));
    ASSERT_TRUE(waitFor([&] { return tasks->count() == 2; }));
    // The tasks run after the connection is gone; they hold their packages, not it.
    ASSERT_NO_FATAL_FAILURE(stopAndLetGo([&] { tasks->release(); }));
    EXPECT_TRUE(owner->received().empty());
    EXPECT_TRUE(owner->disconnects().empty());
}

namespace {
NetConnectionSettings compressingHeldBy(const std::shared_ptr<HeldTasks>& tasks)
{
    NetConnectionSettings s = quiet();
    s.compressRunner = HeldTasks::runner(tasks);
    return s;
}

std::string unpacked(const NetPackageHeader& h, const std::vector<unsigned char>& body)
{
    if (h.compressType() == 0 || body.empty()) return std::string(body.begin(), body.end());
    Compressor c;
    std::vector<unsigned char> plain;
    if (c.decompress(static_cast<COMPRESS_TYPE>(h.compressType()), body.data(), static_cast<int>(body.size()), plain) < 0)
        return "(damaged)";
    return std::string(plain.begin(), plain.end());
}
} // namespace

TEST_F(FramedLink, BodiesCompressedAsideLeaveInSendOrderWithTheSendersBytes)
{
    auto tasks = std::make_shared<HeldTasks>();
    open(compressingHeldBy(tasks));
    struct Sent {
        std::string text;
        COMPRESS_TYPE type;
    };
    // Three large bodies go to the workers, the fourth the sender compresses itself; small
    // ones and a header alone queue behind them.
    const std::vector<Sent> sent = {{distinctText(0, 40000), QV::Base::Common::COMPRESS_QUICKLZ},
                                    {"small plain", QV::Base::Common::COMPRESS_NONE},
                                    {distinctText(1, 40000), QV::Base::Common::COMPRESS_LZO},
                                    {std::string(50000, 'z'), QV::Base::Common::COMPRESS_QUICKLZ},
                                    {distinctText(3, 40000), QV::Base::Common::COMPRESS_ZLIB},
                                    {"small packed", QV::Base::Common::COMPRESS_QUICKLZ},
                                    {"", QV::Base::Common::COMPRESS_QUICKLZ}};
    for (const Sent& s : sent)
        ASSERT_TRUE(conn->sendPackage(s.text.data(), static_cast<int>(s.text.size()), s.type));
    EXPECT_EQ(tasks->count(), 3u);
    EXPECT_TRUE(conn->isSending());
    // Finished last first: nothing leaves before the first body is done.
    tasks->release();

    Compressor c;
    for (const Sent& s : sent) {
        NetPackageHeader h;
        std::vector<unsigned char> body;
        ASSERT_TRUE(readData(h, body));
        EXPECT_EQ(h.compressType(), int(s.type));
        EXPECT_EQ(unpacked(h, body), s.text);
        if (s.type != QV::Base::Common::COMPRESS_NONE && !s.text.empty()) {
            std::vector<unsigned char> expected(static_cast<std::size_t>(
                Compressor::maxCompressedLength(s.type, static_cast<int>(s.text.size()))));
            const int n = c.compress(s.type, s.text.data(), static_cast<int>(s.text.size()), expected.data(),
                                     static_cast<int>(expected.size()));
            expected.resize(static_cast<std::size_t>(n));
            EXPECT_TRUE(body == expected) << "the bytes the sender would have made";
        }
    }
    ASSERT_TRUE(waitFor([&] { return !conn->isSending(); }));
    int counted = 0;
    for (const auto& stat : conn->sendStats()) counted += stat.second.cnt;
    EXPECT_EQ(counted, 5) << "statistics count the bodies compressed aside too";
}

TEST_F(FramedLink, BodiesBeingCompressedAsideCountAgainstTheQueueLimit)
{
    auto tasks = std::make_shared<HeldTasks>();
    NetConnectionSettings s = compressingHeldBy(tasks);
    s.queueLimit = 100 * 1024;
    open(s);
    const std::string a = distinctText(0, 40000), b = distinctText(1, 40000), over = distinctText(2, 40000);
    ASSERT_TRUE(conn->sendPackage(a.data(), static_cast<int>(a.size()), QV::Base::Common::COMPRESS_QUICKLZ));
    ASSERT_TRUE(conn->sendPackage(b.data(), static_cast<int>(b.size()), QV::Base::Common::COMPRESS_QUICKLZ));
    EXPECT_FALSE(conn->sendPackage(over.data(), static_cast<int>(over.size()), QV::Base::Common::COMPRESS_QUICKLZ));
    ASSERT_TRUE(waitFor([&] { return owner->disconnects().size() == 1; }));
    EXPECT_EQ(owner->disconnects()[0], boost::asio::error::no_buffer_space);
    tasks->release();
    NetPackageHeader h;
    std::vector<unsigned char> body;
    EXPECT_FALSE(readData(h, body)) << "nothing of a dropped queue leaves";
}

TEST_F(FramedLink, BodiesBeingCompressedAtStopAreDroppedAndOutliveTheConnectionSafely)
{
    auto tasks = std::make_shared<HeldTasks>();
    open(compressingHeldBy(tasks));
    const std::string a = distinctText(0, 40000), b = distinctText(1, 40000);
    ASSERT_TRUE(conn->sendPackage(a.data(), static_cast<int>(a.size()), QV::Base::Common::COMPRESS_QUICKLZ));
    ASSERT_TRUE(conn->sendPackage(b.data(), static_cast<int>(b.size()), QV::Base::Common::COMPRESS_QUICKLZ));
    ASSERT_TRUE(conn->sendPackage("behind", 6, QV::Base::Common::COMPRESS_NONE));
    ASSERT_EQ(tasks->count(), 2u);
    ASSERT_NO_FATAL_FAILURE(stopAndLetGo([&] { tasks->release(); }));
    NetPackageHeader h;
    std::vector<unsigned char> body;
    EXPECT_FALSE(readData(h, body)) << "nothing sent after the first held body left";
}

TEST_F(FramedLink, StreamOfLargeBodiesCompressedByTheWorkersArrivesInOrder)
{
    open();
    const COMPRESS_TYPE methods[] = {QV::Base::Common::COMPRESS_QUICKLZ, QV::Base::Common::COMPRESS_LZO,
                                     QV::Base::Common::COMPRESS_ZLIB};
    std::vector<std::pair<std::string, COMPRESS_TYPE>> sent;
    for (int i = 0; i < 48; ++i) {
        sent.emplace_back(distinctText(i, 33000 + 97 * std::size_t(i)), methods[i % 3]);
        if (i % 7 == 0) sent.emplace_back("small " + std::to_string(i), QV::Base::Common::COMPRESS_QUICKLZ);
    }
    std::thread sending([&] {
        for (const auto& s : sent)
            EXPECT_TRUE(conn->sendPackage(s.first.data(), static_cast<int>(s.first.size()), s.second));
    });
    std::vector<std::string> got;
    NetPackageHeader h;
    std::vector<unsigned char> body;
    while (got.size() < sent.size() && readData(h, body)) got.push_back(unpacked(h, body));
    sending.join();
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(got[i], sent[i].first) << "package " << i;
}
