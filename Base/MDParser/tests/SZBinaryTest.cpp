// The Shenzhen binary stream: framing, the four decoded messages and the status rule.
#include "Fixtures.h"

#include <QV/Base/MDParser/SZBinaryBuffer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace mdtest;
using QV::Base::MDParser::MDParser;
using QV::Base::MDParser::SZBinaryBuffer;

namespace {

constexpr std::int64_t kStamp = 20240105093015250LL;

void feedStream(MDParser& p, const std::string& bytes)
{
    feed(p, rawBlock(MsgType::RawSZBinary, bytes));
}

TEST(SZBinary, ReassemblesMessagesAcrossChunksInOrder)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    std::string order = szOrder("000001", 105000, 12345, '1', '2', kStamp);
    ASSERT_EQ(order.size(), 63u);
    feedStream(parser, order.substr(0, 10));
    EXPECT_TRUE(c.orders.empty());
    feedStream(parser, order.substr(10));
    ASSERT_EQ(c.orders.size(), 1u);
    const L2Order& o = c.orders[0];
    EXPECT_STREQ(o.m_instrumentKey.m_instrumentID, "000001");
    EXPECT_EQ(num(o.m_instrumentKey.m_exchangeID), num(Exchange::SZSE));
    EXPECT_EQ(+o.m_tradingDay, 20240105);
    EXPECT_EQ(+o.m_updateTime, 93015250);
    EXPECT_EQ(+o.m_orderGroupID, 2011);
    EXPECT_EQ(+o.m_orderIndex, 77);
    EXPECT_DOUBLE_EQ(+o.m_price, 10.5);
    EXPECT_EQ(+o.m_volume, 123);
    EXPECT_STREQ(o.m_functionCode, "1");
    EXPECT_STREQ(o.m_orderKind, "2");

    // Two messages in one chunk come out in stream order; a wrong checksum costs only its own.
    feedStream(parser, szOrder("000002", 1, 100, '2', '1', kStamp) +
                           szMessage(300192, szOrder("000003", 1, 100, '2', '1', kStamp).substr(8, 51), false) +
                           szTrade("000004", 100000, 12345, 'F', kStamp));
    ASSERT_EQ(c.orders.size(), 2u);
    EXPECT_STREQ(c.orders[1].m_instrumentKey.m_instrumentID, "000002");
    ASSERT_EQ(c.trades.size(), 1u);
    const L2Trade& t = c.trades[0];
    EXPECT_EQ(+t.m_tradeVolume, 123);
    EXPECT_DOUBLE_EQ(+t.m_tradePrice, 10.0);
    EXPECT_DOUBLE_EQ(+t.m_tradeMoney, 1230.0);
    EXPECT_EQ(+t.m_buyIndex, 501);
    EXPECT_EQ(+t.m_sellIndex, 502);
    EXPECT_STREQ(t.m_functionCode, "F");
    EXPECT_STREQ(t.m_tradeBSFlag, "");
}

TEST(SZBinary, ShortAndUndecodedMessagesRaiseNothing)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    std::string shortOrder = szOrder("000001", 1, 100, '1', '2', kStamp).substr(8, 46); // whole message 58 bytes
    std::string shortTrade = szTrade("000001", 1, 100, 'F', kStamp).substr(8, 60);
    feedStream(parser, szMessage(300192, shortOrder) + szMessage(300191, shortTrade));
    for (std::uint32_t type : {300591u, 300592u, 300791u, 300792u, 390019u})
        feedStream(parser, szMessage(type, szOrder("000001", 1, 100, '1', '2', kStamp).substr(8, 51)));
    // Snapshots whose entries (or queues) claim more than the message holds stop there.
    std::string stock = szStock("000001", "T0", {{"0", 10000000, 100, 1, 1, {100, 200}}});
    std::string lying = stock;
    putBE(lying, 73, 2, 4); // two entries, one present
    feedStream(parser, szMessage(300111, lying.substr(8, lying.size() - 12)));
    std::string longQueue = stock;
    putBE(longQueue, 77 + 28, 1000, 4);
    feedStream(parser, szMessage(300111, longQueue.substr(8, longQueue.size() - 12)));
    std::string index = szIndex("399001", {{"3", 1}});
    putBE(index, 73, 9, 4);
    feedStream(parser, szMessage(309011, index.substr(8, index.size() - 12)));
    EXPECT_EQ(c.total(), 0u);
}

TEST(SZBinary, ImpossibleBodyLengthResynchronises)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    std::string bad(8, '\0');
    putBE(bad, 0, 300192, 4);
    putBE(bad, 4, 0x7fffffff, 4);
    feedStream(parser, bad + "garbage");
    // The stream is not held waiting for two gigabytes: the next chunk decodes.
    feedStream(parser, szOrder("000001", 1, 100, '1', '2', kStamp));
    EXPECT_EQ(c.orders.size(), 1u);

    SZBinaryBuffer buffer;
    char* message = nullptr;
    int length = 0;
    std::string order = szOrder("000001", 1, 100, '1', '2', kStamp);
    buffer.appendData(order.data(), 7);
    EXPECT_EQ(buffer.getNextBinaryMsg(message, length), -1);
    buffer.appendData(order.data() + 7, 13);
    EXPECT_EQ(buffer.getNextBinaryMsg(message, length), -2);
    EXPECT_EQ(length, 63);
    buffer.appendData(order.data() + 20, static_cast<int>(order.size()) - 20);
    ASSERT_EQ(buffer.getNextBinaryMsg(message, length), 1);
    EXPECT_EQ(std::string(message, 63), order);
    buffer.appendData(bad.data(), 8);
    EXPECT_EQ(buffer.getNextBinaryMsg(message, length), -3);
    EXPECT_EQ(buffer.unread(), 0u);
}

// Every message, result and length the copying reader gives, in order, until it runs out.
struct Drained {
    std::vector<std::pair<int, std::string>> steps;
    bool operator==(const Drained& o) const { return steps == o.steps; }
};

template <typename Message>
void drain(SZBinaryBuffer& buffer, Drained& out)
{
    for (;;) {
        Message message = nullptr;
        int length = 0;
        const int r = buffer.getNextBinaryMsg(message, length);
        out.steps.emplace_back(r, r >= 0 ? std::string(message, static_cast<std::size_t>(length)) : std::to_string(length));
        if (r < 0) return;
    }
}

TEST(SZBinary, CheckSumIsTheByteSumModulo256AtEveryLength)
{
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i < 100 ? 0xff : i * 37 + 11));
    for (std::size_t offset : {0, 1, 7}) {
        for (std::size_t n = 0; n + offset <= bytes.size(); ++n) {
            unsigned sum = 0;
            for (std::size_t i = 0; i < n; ++i) sum += static_cast<unsigned char>(bytes[offset + i]);
            EXPECT_EQ(SZBinaryBuffer::checkSum(bytes.data() + offset, n), sum & 0xff) << offset << " " << n;
        }
    }
}

TEST(SZBinary, InPlaceChunksReadAsCopiedOnesAtEveryCut)
{
    std::string tooLong(8, '\0');
    putBE(tooLong, 0, 300192, 4);
    putBE(tooLong, 4, 0x7fffffff, 4);
    const std::string good = szOrder("000001", 1, 100, '1', '2', kStamp) + szOrder("000002", 2, 200, '2', '1', kStamp) +
                             szMessage(390013, std::string(30, 'x'), false) + szMessage(300111, std::string(3, 'y'));
    for (const std::string& stream : {good, good + tooLong + good}) {
        for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
            for (std::size_t second : {cut, (cut + stream.size()) / 2, stream.size()}) {
                SZBinaryBuffer copying, inPlace;
                Drained want, got;
                const std::size_t bounds[] = {0, cut, second, stream.size()};
                for (int i = 0; i < 3; ++i) {
                    const std::size_t n = bounds[i + 1] - bounds[i];
                    copying.appendData(stream.data() + bounds[i], static_cast<int>(n));
                    drain<char*>(copying, want);
                    // The chunk lives only until the reader runs out, as a receive buffer does.
                    std::vector<char> chunk(stream.begin() + static_cast<std::ptrdiff_t>(bounds[i]),
                                            stream.begin() + static_cast<std::ptrdiff_t>(bounds[i + 1]));
                    inPlace.appendInPlace(chunk.data(), chunk.size());
                    drain<const char*>(inPlace, got);
                    std::fill(chunk.begin(), chunk.end(), '\xee');
                    EXPECT_EQ(inPlace.unread(), copying.unread());
                }
                EXPECT_TRUE(got == want) << "cut " << cut << " second " << second;
            }
        }
    }
}

TEST(SZBinary, SnapshotsFollowTheTickLevel)
{
    std::vector<SzEntry> entries;
    for (std::uint16_t l = 1; l <= 10; ++l) entries.push_back({"0", 10000000 - 10000 * l, 100 * l, l, l, {}});
    entries[0].queue = {30000, 45000};
    entries.push_back({"1", 10010000, 500, 1, 3, {}});
    entries.push_back({"2", 10005000, 0, 0, 0, {}});
    entries.push_back({"x8", 2500000, 0, 0, 0, {}});
    entries.push_back({"x7", 2400000, 0, 0, 0, {}});
    entries.push_back({"xe", 11000000, 0, 0, 0, {}});
    entries.push_back({"x3", 9900000, 123456, 0, 0, {}});
    entries.push_back({"9", 1, 1, 1, 1, {1, 2, 3}}); // stepped over, queue and all
    const std::string message = szStock("000001", "T0", entries);

    MDParser parser;
    Collector c;
    c.attach(parser);
    feedStream(parser, message);
    ASSERT_EQ(c.l1.size(), 1u);
    const L1Tick& l1 = c.l1[0];
    EXPECT_DOUBLE_EQ(+l1.m_bidPrice[0], 9.99);
    EXPECT_DOUBLE_EQ(+l1.m_bidPrice[4], 9.95);
    EXPECT_EQ(+l1.m_bidVolume[4], 5);
    EXPECT_DOUBLE_EQ(+l1.m_askPrice[0], 10.01);
    EXPECT_DOUBLE_EQ(+l1.m_lastPrice, 10.005);
    EXPECT_DOUBLE_EQ(+l1.m_etfIOPV, 2.5);
    EXPECT_DOUBLE_EQ(+l1.m_etfPreIOPV, 2.4);
    EXPECT_DOUBLE_EQ(+l1.m_upperLimitPrice, 11.0);
    EXPECT_EQ(+l1.m_volume, 12345);
    EXPECT_DOUBLE_EQ(+l1.m_turnover, 98765.4321);
    EXPECT_DOUBLE_EQ(+l1.m_preClosePrice, 0.0);
    EXPECT_EQ(+l1.m_adapterTime, +l1.m_adapterTime % 1000000000);

    ASSERT_TRUE(parser.setSzBinaryTickLevel(2));
    feedStream(parser, message);
    ASSERT_EQ(c.l2.size(), 1u);
    ASSERT_EQ(c.l2[0].size(), 729u);
    const L2Tick& l2 = c.l2At(0);
    EXPECT_EQ(+l2.m_length, 729);
    EXPECT_EQ(+l2.m_bidLevelCount, 10);
    EXPECT_EQ(+l2.m_askLevelCount, 1);
    EXPECT_DOUBLE_EQ(+l2.m_bidLevels[9].m_price, 9.9);
    EXPECT_EQ(+l2.m_bidLevels[9].m_count, 10);
    EXPECT_DOUBLE_EQ(+l2.m_closePrice, 10.005);
    EXPECT_DOUBLE_EQ(+l2.m_etfIOPV, 2.5);
    EXPECT_EQ(+l2.m_bidTotalVolume, 1234);
    EXPECT_DOUBLE_EQ(+l2.m_bidAvgPriceW, 9.9);
    EXPECT_EQ(+l2.m_tradeCount, 42);
    EXPECT_EQ(+l2.m_level1BidCount, 2);
    EXPECT_EQ(+l2.m_level1AskCount, 0);
    std::int32_t queue[2];
    std::memcpy(queue, c.l2[0].data() + 721, sizeof queue);
    EXPECT_EQ(queue[0], 300);
    EXPECT_EQ(queue[1], 450);

    // The index snapshot: an L1Tick at level 1, an L2Index at level 2; negative values read 0.
    const std::string idx = szIndex("399001", {{"3", 10123456789LL}, {"xa", 10000000000LL}, {"xc", -5}});
    feedStream(parser, idx);
    ASSERT_EQ(c.indexes.size(), 1u);
    EXPECT_DOUBLE_EQ(+c.indexes[0].m_lastPrice, 10123.456789);
    EXPECT_DOUBLE_EQ(+c.indexes[0].m_preClosePrice, 10000.0);
    EXPECT_DOUBLE_EQ(+c.indexes[0].m_highestPrice, 0.0);
    EXPECT_EQ(+c.indexes[0].m_volume, 500);
    parser.setSzBinaryTickLevel(1);
    feedStream(parser, idx);
    ASSERT_EQ(c.l1.size(), 2u);
    EXPECT_DOUBLE_EQ(+c.l1[1].m_lastPrice, 10123.456789);
}

TEST(SZBinary, StatusRuleAndEmptyCodes)
{
    MDParser parser;
    Collector c;
    c.attach(parser);
    struct Case {
        const char* phase;
        int status; // 0: none raised
    } cases[] = {{"T0", 2}, {"T1", 3}, {"V0", 4}, {"O0", 0}, {"H0", 3}, {"T0", 2}};
    int last = 0;
    for (const Case& k : cases) {
        std::size_t before = c.statuses.size();
        feedStream(parser, szStock("000001", k.phase, {}));
        const bool changes = k.status != 0 && k.status != last;
        ASSERT_EQ(c.statuses.size(), before + (changes ? 1 : 0)) << k.phase;
        if (changes) {
            EXPECT_EQ(num(c.statuses.back().m_status), k.status) << k.phase;
            last = k.status;
        }
    }
    // No code: no record, but the status rule still runs.
    std::size_t ticks = c.l1.size();
    feedStream(parser, szStock("", "H0", {}));
    EXPECT_EQ(c.l1.size(), ticks);
    EXPECT_EQ(num(c.statuses.back().m_status), 3);
    EXPECT_STREQ(c.statuses.back().m_instrumentKey.m_instrumentID, "");
}

} // namespace
