#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetManager.h>
#include <QV/Base/Rpc/SendBsonData.h>

#include "NetTestSupport.h"

#include <boost/make_shared.hpp>
#include <qvbson/bson.h>

#include <gtest/gtest.h>

using namespace QV::Base::Rpc;
using namespace QV::Base::Rpc::test;

TEST(SendBsonData, SendsTheDocumentBytesWithTheLowSequenceBitsAsId)
{
    IoThreads io;
    ScriptedPeer peer;
    NetConnectionSettings quiet;
    quiet.heartbeatInterval = std::chrono::milliseconds(0);
    quiet.timeoutInterval = std::chrono::milliseconds(0);
    auto strand = boost::make_shared<NetConnection::Strand>(io.io());
    auto conn = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), quiet);
    bson::BSONObjBuilder b;
    b.append("cmd", "ping");
    const bson::BSONObj doc = b.obj();

    EXPECT_FALSE(sendBsonData(doc, 1, boost::shared_ptr<NetConnection>(), 2, QV::Base::Common::COMPRESS_NONE));
    EXPECT_FALSE(sendBsonData(doc, 1, conn, 2, QV::Base::Common::COMPRESS_NONE)) << "not connected";

    std::thread accepting([&] { peer.accept(); });
    boost::system::error_code ec;
    conn->connect("127.0.0.1", peer.port(), ec);
    accepting.join();
    conn->start();
    ASSERT_TRUE(waitFor([&] { return conn->isConnected(); }));
    ASSERT_TRUE(sendBsonData(doc, 4294967301LL, conn, 2, QV::Base::Common::COMPRESS_NONE));
    NetPackageHeader h;
    std::vector<unsigned char> body;
    ASSERT_TRUE(peer.readPackage(h, body));
    EXPECT_EQ(h.id, 5u);
    EXPECT_EQ(h.type, 2);
    EXPECT_EQ(h.flags, 0);
    ASSERT_EQ(body.size(), static_cast<std::size_t>(doc.objsize()));
    EXPECT_EQ(0, std::memcmp(body.data(), doc.objdata(), body.size()));
    conn->stop();
}
