#include <QV/Base/Rpc/NetPackageHeader.h>
#include <QV/Base/Rpc/NetPackageParser.h>

#include "NetTestSupport.h"

#include <gtest/gtest.h>

using namespace QV::Base::Rpc;
using QV::Base::Rpc::test::package;

TEST(NetPackageHeader, FlagsKeepCompressionInBitsTwoToFourAndExtraAbove)
{
    struct Case {
        int compress, extra, flags;
    } cases[] = {{0, 0, 0x00}, {4, 0, 0x10}, {5, 0, 0x14}, {6, 0, 0x18}, {9, 0, 0x04}, {0, 7, 0xE0}, {7, 7, 0xFC}};
    for (const auto& c : cases) {
        NetPackageHeader h(2, 5, static_cast<std::uint8_t>(c.compress), static_cast<std::uint8_t>(c.extra));
        EXPECT_EQ(h.flags, c.flags) << c.compress << "/" << c.extra;
        EXPECT_EQ(h.length, 10u);
    }
}

TEST(NetPackageHeader, EncodesBigEndianAndDecodesBack)
{
    NetPackageHeader h(3, 0x01020304, 4);
    h.length = 0x0A0B0C0D;
    unsigned char buf[12] = {};
    EXPECT_EQ(h.encode(buf, 2), 12u);
    const unsigned char expected[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x01, 0x02, 0x03, 0x04, 0x03, 0x10};
    EXPECT_EQ(0, std::memcmp(buf + 2, expected, 10));
    NetPackageHeader back;
    EXPECT_EQ(back.decode(buf, 2), 12u);
    EXPECT_EQ(back.length, h.length);
    EXPECT_EQ(back.id, h.id);
    EXPECT_EQ(back.type, 3);
    EXPECT_EQ(back.flags, 0x10);
    EXPECT_EQ(back.compressType(), 4);
}

TEST(NetPackageParser, HeartbeatHasNullBody)
{
    NetPackageParser p;
    const unsigned char bytes[] = {0, 0, 0, 0x0A, 0, 0, 0, 7, 1, 0};
    p.feedData(bytes, sizeof bytes);
    NetPackageHeader h;
    unsigned char* body = reinterpret_cast<unsigned char*>(1);
    unsigned len = 99;
    ASSERT_TRUE(p.nextPackage(h, body, len));
    EXPECT_EQ(h.type, 1);
    EXPECT_EQ(h.id, 7u);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_FALSE(p.nextPackage(h, body, len));
}

TEST(NetPackageParser, PackageFedByteByByteCompletesOnItsLastByte)
{
    const auto bytes = package(0, 1, "hello");
    NetPackageParser p;
    NetPackageHeader h;
    unsigned char* body = nullptr;
    unsigned len = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_FALSE(p.nextPackage(h, body, len)) << i;
        p.feedData(&bytes[i], 1);
    }
    ASSERT_TRUE(p.nextPackage(h, body, len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body), len), "hello");
}

TEST(NetPackageParser, DrainLeavesPartialTailAtFront)
{
    auto third = package(0, 3, "third-body");
    auto all = QV::Base::Rpc::test::concat({package(0, 1, "a"), package(4, 2, "bb")});
    all.insert(all.end(), third.begin(), third.begin() + 5);
    NetPackageParser p;
    p.feedData(all.data(), static_cast<unsigned>(all.size()));
    NetPackageHeader h;
    unsigned char* body = nullptr;
    unsigned len = 0;
    ASSERT_TRUE(p.nextPackage(h, body, len));
    EXPECT_EQ(h.id, 1u);
    ASSERT_TRUE(p.nextPackage(h, body, len));
    EXPECT_EQ(h.id, 2u);
    EXPECT_EQ(h.type, 4);
    EXPECT_FALSE(p.nextPackage(h, body, len));
    EXPECT_EQ(p.dataLen(), 5u);
    EXPECT_EQ(p.readPos(), 0u);
    p.feedData(third.data() + 5, static_cast<unsigned>(third.size() - 5));
    ASSERT_TRUE(p.nextPackage(h, body, len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body), len), "third-body");
}

TEST(NetPackageParser, LengthOutsideRangeEmptiesAndFlags)
{
    for (std::uint32_t bad : {0u, 9u, 0x400001u, 0xFFFFFFFFu}) {
        NetPackageParser p;
        auto good = package(0, 1, "x");
        p.feedData(good.data(), static_cast<unsigned>(good.size()));
        unsigned char hdr[10] = {};
        NetPackageHeader h;
        h.length = bad;
        h.encode(hdr, 0);
        p.feedData(hdr, 10);
        unsigned char* body = nullptr;
        unsigned len = 0;
        EXPECT_TRUE(p.nextPackage(h, body, len));
        EXPECT_FALSE(p.nextPackage(h, body, len));
        EXPECT_TRUE(p.lengthError()) << bad;
        EXPECT_EQ(p.badLength(), bad);
        EXPECT_EQ(p.dataLen(), 0u);
        // Nothing more comes out until the owner resets.
        p.feedData(good.data(), static_cast<unsigned>(good.size()));
        EXPECT_FALSE(p.nextPackage(h, body, len));
        p.reset();
        EXPECT_FALSE(p.lengthError());
    }
}

TEST(NetPackageParser, LargestLengthIsAcceptedAndWaitsForItsBody)
{
    NetPackageParser p;
    unsigned char hdr[10];
    NetPackageHeader h;
    h.length = NetPackageParser::kMaxLength;
    h.encode(hdr, 0);
    p.feedData(hdr, 10);
    unsigned char* body = nullptr;
    unsigned len = 0;
    EXPECT_FALSE(p.nextPackage(h, body, len));
    EXPECT_FALSE(p.lengthError());
    std::vector<unsigned char> rest(NetPackageParser::kMaxLength - 10, 0x5A);
    p.feedData(rest.data(), static_cast<unsigned>(rest.size()));
    ASSERT_TRUE(p.nextPackage(h, body, len));
    EXPECT_EQ(len, NetPackageParser::kMaxLength - 10);
}

TEST(NetPackageParser, AjustMovesUnreadBytesToFront)
{
    NetPackageParser p;
    auto bytes = QV::Base::Rpc::test::concat({package(0, 1, "a"), package(0, 2, "b")});
    p.feedData(bytes.data(), 14);
    NetPackageHeader h;
    unsigned char* body = nullptr;
    unsigned len = 0;
    ASSERT_TRUE(p.nextPackage(h, body, len));
    p.ajust();
    EXPECT_EQ(p.readPos(), 0u);
    EXPECT_EQ(p.dataLen(), 3u);
    p.feedData(bytes.data() + 14, static_cast<unsigned>(bytes.size() - 14));
    ASSERT_TRUE(p.nextPackage(h, body, len));
    EXPECT_EQ(h.id, 2u);
}
