#include "TapWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ITapTrade;

namespace {

struct Recorder final : ITapTradeAPINotify {
    int fills = 0;
    int funds = 0;
    bool lastFundNull = false;
    char isLast = 0;
    std::string orderNo;
    void OnRtnFill(const TapAPIFillInfo*) override { ++fills; }
    void OnRspQryFund(TAPIUINT32, TAPIINT32, char last, const TapAPIFundData* r) override
    {
        ++funds;
        isLast = last;
        lastFundNull = r == nullptr;
    }
    void OnRtnOrder(const TapAPIOrderInfoNotice* n) override
    {
        orderNo = n->OrderInfo ? std::string(n->OrderInfo->OrderNo, strnlen(n->OrderInfo->OrderNo, 21)) : "null";
    }
};

std::string listBody(uint32_t session, int32_t error, char last, const void* record, std::size_t size)
{
    std::string body(reinterpret_cast<const char*>(&session), 4);
    body.append(reinterpret_cast<const char*>(&error), 4);
    body.push_back(last);
    body.push_back(record ? 1 : 0);
    if (record) body.append(static_cast<const char*>(record), size);
    return body;
}

bool feed(const std::string& wire, Recorder& r, int& frames)
{
    frames = 0;
    std::size_t offset = 0;
    while (offset < wire.size()) {
        TapWire::Frame f;
        std::size_t used = 0;
        const auto d = TapWire::decodeFrame(reinterpret_cast<const unsigned char*>(wire.data()) + offset,
                                            wire.size() - offset, f, used);
        if (d == TapWire::Decode::NeedMore) return true;
        if (d == TapWire::Decode::Error) return false;
        bool ready = false;
        int reason = 0;
        if (!TapWire::dispatch(f, r, ready, reason)) return false;
        ++frames;
        offset += used;
    }
    return true;
}

} // namespace

TEST(TapWire, DecodesRecordsAndEmptyAnswersAndWaitsForCutFrames)
{
    TapAPIFundData fund{};
    std::strcpy(fund.AccountNo, "A1");
    std::string wire;
    std::string body = listBody(7, 0, 'N', &fund, sizeof fund);
    TapWire::appendFrame(wire, TapWire::RspQryFund, body.data(), body.size());
    body = listBody(7, 0, 'Y', nullptr, 0);
    TapWire::appendFrame(wire, TapWire::RspQryFund, body.data(), body.size());

    Recorder r;
    int frames = 0;
    // Every cut of the stream waits for the rest and hands over only whole frames.
    for (std::size_t cut = 0; cut < wire.size(); ++cut) {
        Recorder partial;
        ASSERT_TRUE(feed(wire.substr(0, cut), partial, frames));
        EXPECT_EQ(frames, partial.funds);
    }
    ASSERT_TRUE(feed(wire, r, frames));
    EXPECT_EQ(2, r.funds);
    EXPECT_EQ('Y', r.isLast);
    EXPECT_TRUE(r.lastFundNull);
}

TEST(TapWire, RefusesLiesAboutLengthsAndRecords)
{
    TapAPIFillInfo fill{};
    struct Case {
        const char* what;
        uint16_t type;
        std::string body;
    };
    const std::string fillBytes(reinterpret_cast<const char*>(&fill), sizeof fill);
    TapAPIFundData fund{};
    std::string withFlag0 = listBody(1, 0, 'Y', &fund, sizeof fund);
    withFlag0[9] = 0; // says no record, carries one
    std::string noRecordFlag1 = listBody(1, 0, 'Y', nullptr, 0);
    noRecordFlag1[9] = 1; // says a record, carries none
    const Case cases[] = {
        {"fill one byte short", TapWire::RtnFill, fillBytes.substr(1)},
        {"fill one byte long", TapWire::RtnFill, fillBytes + "x"},
        {"record flag 0 with a record", TapWire::RspQryFund, withFlag0},
        {"record flag 1 without one", TapWire::RspQryFund, noRecordFlag1},
        {"answer head cut", TapWire::RspQryFund, std::string(5, '\0')},
        {"unknown type", 999, std::string()},
        {"disconnect without reason", TapWire::Disconnect, std::string()},
    };
    for (const Case& c : cases) {
        std::string wire;
        TapWire::appendFrame(wire, c.type, c.body.data(), c.body.size());
        Recorder r;
        int frames = 0;
        EXPECT_FALSE(feed(wire, r, frames)) << c.what;
        EXPECT_EQ(0, r.fills + r.funds) << c.what;
    }
    // A declared length beyond the cap is refused before any body arrives.
    const unsigned char huge[6] = {0xff, 0xff, 0, 0, 106, 0};
    TapWire::Frame f;
    std::size_t used = 0;
    EXPECT_EQ(TapWire::Decode::Error, TapWire::decodeFrame(huge, sizeof huge, f, used));
}

TEST(TapWire, OrderNoticeWithAndWithoutOrder)
{
    TapAPIOrderInfo order{};
    std::memset(order.OrderNo, 'Z', sizeof order.OrderNo); // fills its width, no terminator
    std::string body(9, '\0');
    body[8] = 1;
    body.append(reinterpret_cast<const char*>(&order), sizeof order);
    std::string wire;
    TapWire::appendFrame(wire, TapWire::RtnOrder, body.data(), body.size());
    const std::string none(9, '\0');
    TapWire::appendFrame(wire, TapWire::RtnOrder, none.data(), none.size());
    Recorder r;
    int frames = 0;
    ASSERT_TRUE(feed(wire.substr(0, wire.size() - none.size() - 6), r, frames));
    EXPECT_EQ(std::string(21, 'Z'), r.orderNo);
    ASSERT_TRUE(feed(wire, r, frames));
    EXPECT_EQ("null", r.orderNo);
}
