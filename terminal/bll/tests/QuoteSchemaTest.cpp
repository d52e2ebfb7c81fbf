#include "TickResClass.pb.h"
#include "TickStockDetailPc.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

} // namespace

TEST(QuoteSchema, WireFormsTheServerAndTheTerminalRelyOn)
{
    protobufapi::TPHeartInfo heart;
    heart.set_heartcontenttype("1");
    EXPECT_EQ(hex(heart.SerializeAsString()), "0A 01 31");
    protobufapi::ResMsgStock envelope;
    envelope.set_infotype("1");
    envelope.set_content(heart.SerializeAsString());
    EXPECT_EQ(hex(envelope.SerializeAsString()), "0A 01 31 12 03 0A 01 31");

    EXPECT_EQ(protobufapi::PCBasiInfo().SerializeAsString(), "");

    protobufapi::PCTrustInfo level;
    level.add_orderdetail(1);
    level.add_orderdetail(300);
    EXPECT_EQ(hex(level.SerializeAsString()), "42 03 01 AC 02");
    protobufapi::PCTrustInfo unpacked;
    ASSERT_TRUE(unpacked.ParseFromString(bytes({0x40, 0x01, 0x40, 0xAC, 0x02})));
    ASSERT_EQ(unpacked.orderdetail_size(), 2);
    EXPECT_EQ(unpacked.orderdetail(1), 300);

    protobufapi::PCTrustInfo negative;
    negative.set_ordercount(-1);
    EXPECT_EQ(hex(negative.SerializeAsString()), "38 FF FF FF FF FF FF FF FF FF 01");

    protobufapi::PCBasiInfo info;
    info.set_basiyearlowpx("1");
    EXPECT_EQ(hex(info.SerializeAsString()), "82 01 01 31");
    info.Clear();
    info.set_basitotalnetasset("1");
    EXPECT_EQ(hex(info.SerializeAsString()), "9A 02 01 31");
    info.Clear();
    info.mutable_marketinfo();
    EXPECT_EQ(hex(info.SerializeAsString()), "9A 01 00");

    protobufapi::TPReqMarketMsg request;
    request.mutable_requserinfo();
    EXPECT_EQ(hex(request.SerializeAsString()), "1A 00");
}

TEST(QuoteSchema, TextFieldsAreCheckedBytesFieldsAreNot)
{
    protobufapi::ResMsgStock envelope;
    EXPECT_FALSE(envelope.ParseFromString(bytes({0x0A, 0x01, 0xFF})));
    EXPECT_TRUE(envelope.ParseFromString(bytes({0x12, 0x01, 0xFF})));

    // Unknown fields are kept and written again after the known ones.
    ASSERT_TRUE(envelope.ParseFromString(bytes({0x0A, 0x01, 0x31, 0x1A, 0x01, 0x41})));
    EXPECT_EQ(hex(envelope.SerializeAsString()), "0A 01 31 1A 01 41");

    protobufapi::PCBasiInfo info;
    ASSERT_TRUE(info.ParseFromString(bytes({0x7A, 0x01, 0x31, 0x7A, 0x01, 0x32})));
    EXPECT_EQ(info.basiyearhighpx(), "2");
}
