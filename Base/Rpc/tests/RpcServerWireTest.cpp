// Scripted exchanges with the RPC server from a plain socket: ids, flags and bodies on the
// wire, and packages the server must drop without losing the connection.
#include <QV/Base/Rpc/NetPackageHeader.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcMessage.h>
#include <QV/Base/Rpc/RpcServer.h>

#include <QV/Base/Common/Compressor.h>

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include <cstdint>
#include <string>
#include <vector>

using namespace QV::Base::Rpc;
using QV::Base::Common::COMPRESS_TYPE;
using QV::Base::Common::Compressor;

namespace {
struct Package {
    NetPackageHeader header;
    std::vector<char> body; // decompressed
};

class RpcServerWireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = boost::make_shared<RpcEngine>();
        engine->init(1, 1);
        CmdTable table;
        table["ret"] = [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) {
            return BSON("ret" << 0);
        };
        table["echo"] = [](const BSONObj& p, std::int64_t, const boost::shared_ptr<NetConnection>&) { return p; };
        table["silent"] = [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) {
            return BSONObj();
        };
        server = boost::make_shared<RpcServer>(engine->netIO(), "127.0.0.1", 0, table);
        server->setEngine(engine);
        server->start();
        socket.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                      static_cast<unsigned short>(server->listenPort(0))));
    }
    void TearDown() override
    {
        boost::system::error_code ec;
        socket.close(ec);
        server->stop();
        engine->uninit();
    }

    void send(std::uint8_t type, std::uint32_t id, const void* body, std::size_t len)
    {
        NetPackageHeader h(type, id, 0);
        h.length = static_cast<std::uint32_t>(NetPackageHeader::kSize + len);
        std::vector<char> wire(NetPackageHeader::kSize);
        h.encode(wire.data(), 0);
        wire.insert(wire.end(), static_cast<const char*>(body), static_cast<const char*>(body) + len);
        boost::asio::write(socket, boost::asio::buffer(wire));
    }
    void sendDoc(std::uint8_t type, std::uint32_t id, const BSONObj& doc) { send(type, id, doc.objdata(), doc.objsize()); }

    // The next package other than a heartbeat.
    Package next()
    {
        for (;;) {
            char head[NetPackageHeader::kSize];
            boost::asio::read(socket, boost::asio::buffer(head));
            Package p;
            p.header.decode(head, 0);
            std::vector<char> raw(p.header.length - NetPackageHeader::kSize);
            if (!raw.empty()) boost::asio::read(socket, boost::asio::buffer(raw));
            if (p.header.type == NetPackageHeader::HEARTBEAT) continue;
            if (p.header.compressType() != 0) {
                std::vector<unsigned char> out;
                Compressor c;
                int n = c.decompress(static_cast<COMPRESS_TYPE>(p.header.compressType()), raw.data(),
                                     static_cast<int>(raw.size()), out);
                EXPECT_GT(n, 0);
                p.body.assign(out.begin(), out.end());
            } else {
                p.body = raw;
            }
            return p;
        }
    }
    static std::string text(const Package& p) { return BSONObj::fromBuffer(p.body.data(), p.body.size()).toString(); }

    boost::shared_ptr<RpcEngine> engine;
    boost::shared_ptr<RpcServer> server;
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket{io};
};
} // namespace

TEST_F(RpcServerWireTest, AnswersWithRequestIdTypeThreeAndQuickLzFlags)
{
    sendDoc(NetPackageHeader::REQUEST, 7, RpcMessage::encodeRequest("login", BSONObj()));
    Package p = next();
    EXPECT_EQ(NetPackageHeader::RESPONSE, p.header.type);
    EXPECT_EQ(7u, p.header.id);
    EXPECT_EQ(0x10, p.header.flags);
    EXPECT_EQ("{ params: { errno: 2, errmsg: \"RPC_ERROR_NO_THIS_CMD\" }, status: 1 }", text(p));

    sendDoc(NetPackageHeader::REQUEST, 0xFFFFFFFFu, RpcMessage::encodeRequest("ret", BSONObj()));
    p = next();
    EXPECT_EQ(0xFFFFFFFFu, p.header.id); // widened without sign and sent back
    EXPECT_EQ("{ params: { ret: 0 }, status: 0 }", text(p));
}

TEST_F(RpcServerWireTest, DropsBadPackagesAndKeepsServing)
{
    BSONObj good = RpcMessage::encodeRequest("echo", BSON("n" << 1));
    std::vector<char> cut(good.objdata(), good.objdata() + good.objsize() - 3);
    std::vector<char> lying(good.objdata(), good.objdata() + good.objsize());
    lying[0] = '\x7f'; // declared length beyond the body
    send(NetPackageHeader::REQUEST, 1, cut.data(), cut.size());
    send(NetPackageHeader::REQUEST, 2, lying.data(), lying.size());
    sendDoc(NetPackageHeader::REQUEST, 3, BSON("cmd" << 5 << "params" << BSONObj()));      // cmd not a string
    sendDoc(NetPackageHeader::REQUEST, 4, BSON("params" << BSONObj()));                    // no cmd
    sendDoc(NetPackageHeader::REQUEST, 5, BSON("cmd" << "echo" << "params" << "text"));    // params not a document
    sendDoc(NetPackageHeader::REQUEST, 6, RpcMessage::encodeRequest("silent", BSONObj())); // answers nothing
    sendDoc(NetPackageHeader::RESPONSE, 7, BSON("params" << BSONObj() << "status" << 0.5)); // nobody waits
    sendDoc(NetPackageHeader::PUSH, 8, RpcMessage::encodePush("tick", BSONObj()));          // server has no push function
    sendDoc(NetPackageHeader::REQUEST, 9, good);
    Package p = next();
    EXPECT_EQ(9u, p.header.id);
    EXPECT_EQ("{ params: { n: 1 }, status: 0 }", text(p));
}

TEST_F(RpcServerWireTest, ExplicitResponseWritesStatusFirstAndLowIdBits)
{
    boost::shared_ptr<NetConnection> conn;
    server->addCmd("hold", [&](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>& c) {
        conn = c;
        return BSON("held" << 1);
    });
    sendDoc(NetPackageHeader::REQUEST, 1, RpcMessage::encodeRequest("hold", BSONObj()));
    next();
    ASSERT_TRUE(conn);
    RpcServer::sendResponse(BSON("x" << 1), (1LL << 32) + 5, conn, ANSWER_OK, static_cast<COMPRESS_TYPE>(0));
    Package p = next();
    EXPECT_EQ(5u, p.header.id);
    EXPECT_EQ(0, p.header.flags);
    EXPECT_EQ("{ status: 0, params: { x: 1 } }", text(p));
    RpcServer::sendPushData(BSON("y" << 2), "tick", conn, static_cast<COMPRESS_TYPE>(4));
    p = next();
    EXPECT_EQ(NetPackageHeader::PUSH, p.header.type);
    EXPECT_EQ(0u, p.header.id);
    EXPECT_EQ("{ cmd: \"tick\", params: { y: 2 } }", text(p));
}
