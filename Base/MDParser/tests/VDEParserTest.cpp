// The level-2 FAST sub-parser: packets, trades, auctions, indices and snapshot images.
// Records come from the sub-parser's workers: each test destroys the parser, which drains
// and joins them, before it looks at what was raised.
#include "Fixtures.h"

#include <QV/Base/Common/UTC.h>

#include <fast/Encoder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using namespace mdtest;
using QV::Base::MDParser::MDParser;
using fast::Message;

namespace {

const std::string kTemplate = std::string(QV_TEST_DATA_DIR) + "/vde_template.xml";

// Encodes messages into packets, one encoder per category like the exchange's streams.
class VdeFeed {
public:
    VdeFeed()
    {
        std::ifstream in(kTemplate);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!templates.load(text.str(), &error)) ADD_FAILURE() << error;
        encoders.emplace(6, fast::Encoder(templates));
        encoders.emplace(7, fast::Encoder(templates));
    }

    std::vector<char> packet(std::int32_t category, std::int32_t seq, const std::vector<std::pair<std::uint32_t, Message>>& messages)
    {
        std::vector<std::uint8_t> body;
        auto it = encoders.find(category);
        fast::Encoder scratch(templates);
        fast::Encoder& enc = it != encoders.end() ? it->second : scratch;
        for (const auto& m : messages) {
            std::string error;
            if (!enc.encode(m.first, m.second, body, &error)) ADD_FAILURE() << error;
        }
        return raw(category, seq, std::string(body.begin(), body.end()));
    }

    static std::vector<char> raw(std::int32_t category, std::int32_t seq, const std::string& body,
                                 std::int32_t packetLength = -1, std::int32_t bodyLength = -1)
    {
        std::string p(20, '\0');
        putLE<std::int32_t>(p, 4, packetLength >= 0 ? packetLength : static_cast<std::int32_t>(20 + body.size()));
        putLE<std::int32_t>(p, 8, seq);
        putLE<std::int32_t>(p, 12, category);
        putLE<std::int32_t>(p, 16, bodyLength >= 0 ? bodyLength : static_cast<std::int32_t>(body.size()));
        return rawBlock(MsgType::RawVDESH, p + body, "VDESH001");
    }

    fast::Templates templates;
    std::map<int, fast::Encoder> encoders;
};

Message trade(const std::string& code, std::uint64_t index, int status = -1)
{
    Message m;
    if (status >= 0) m.setUInt("DataStatus", static_cast<std::uint64_t>(status));
    m.setUInt("TradeIndex", index).setUInt("TradeChannel", 3).setText("SecurityID", code).setUInt("TradeTime", 9301525)
        .setUInt("TradePrice", 10500).setUInt("TradeQty", 1200000).setUInt("TradeMoney", 1260000000)
        .setUInt("TradeBuyNo", 100 + index).setUInt("TradeSellNo", 200 + index).setText("TradeBSFlag", "B");
    return m;
}

Message index(const std::string& code, std::uint64_t preClose, std::uint64_t volume, std::int64_t close, std::uint64_t last)
{
    Message m;
    m.setUInt("DataTimeStamp", 93000).setText("SecurityID", code).setUInt("PreCloseIndex", preClose)
        .setUInt("OpenIndex", 300000000).setUInt("Turnover", 123450).setUInt("HighIndex", 310000000)
        .setUInt("LowIndex", 290000000).setUInt("LastIndex", last).setInt("CloseIndex", close)
        .setUInt("TotalVolumeTraded", volume);
    return m;
}

Message level(std::uint32_t op, std::uint32_t price, std::uint64_t qty, std::vector<std::uint64_t> queue = {},
              std::vector<std::pair<std::uint32_t, std::uint32_t>> queueOps = {})
{
    Message l;
    l.setUInt("PriceLevelOperator", op).setUInt("Price", price).setUInt("OrderQty", qty).setUInt("NumOrders", 99);
    std::vector<Message> orders;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Message o;
        o.setUInt("OrderQueueOperator", queueOps.empty() ? 1 : queueOps[i].first)
            .setUInt("OrderQueueOperatorEntryID", queueOps.empty() ? static_cast<std::uint32_t>(i) : queueOps[i].second)
            .setUInt("OrderQty", queue[i]);
        orders.push_back(o);
    }
    if (!orders.empty()) l.setSequence("Orders", orders);
    return l;
}

Message snapshot(const std::string& code, std::uint32_t image, const std::vector<Message>& bids,
                 const std::vector<Message>& offers, const char* phase = "T111")
{
    Message m;
    m.setUInt("DataTimeStamp", 93015).setUInt("ImageStatus", image).setText("SecurityID", code)
        .setUInt("PreClosePx", 10000).setUInt("LastPx", 10250).setUInt("NumTrades", 7).setUInt("TotalVolumeTraded", 5000000)
        .setUInt("TotalValueTraded", 5125000000ULL).setUInt("IOPV", 2500).setInt("YieldToMaturity", 123456)
        .setGroup("Extra", Message().setUInt("ExtraLast", 1));
    if (phase) m.setText("TradingPhaseCode", phase);
    if (!bids.empty()) m.setSequence("BidLevels", bids);
    if (!offers.empty()) m.setSequence("OfferLevels", offers);
    return m;
}

class VDETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parser.reset(new MDParser);
        c.attach(*parser);
        ASSERT_EQ(parser->initVDE(kTemplate.c_str()), 0);
    }
    void send(const std::vector<char>& block) { feed(*parser, block); }
    // Waits for the workers by destroying the parser.
    void finish() { parser.reset(); }

    const L2Tick& tick(std::size_t i) const { return c.l2At(i); }
    std::vector<std::int32_t> detail(std::size_t i, int n) const
    {
        std::vector<std::int32_t> v(static_cast<std::size_t>(n));
        std::memcpy(v.data(), c.l2.at(i).data() + 721, 4 * static_cast<std::size_t>(n));
        return v;
    }

    Collector c;
    std::unique_ptr<MDParser> parser;
    VdeFeed vde;
};

TEST(VDEInit, MissingTemplateFailsAndPacketsAreDropped)
{
    Collector c;
    {
        MDParser parser;
        c.attach(parser);
        EXPECT_EQ(parser.initVDE("/nonexistent/template.xml"), -1);
        VdeFeed vde;
        feed(parser, vde.packet(6, 1, {{3201, trade("600000", 1)}}));
    }
    EXPECT_EQ(c.total(), 0u);
}

TEST_F(VDETest, TradesFollowDataStatusAndCategory)
{
    send(vde.packet(6, 1, {{3201, trade("600000", 1, 0)}, {3201, trade("600000", 2, 2)}, {3201, trade("600001", 3)}}));
    send(vde.packet(7, 1, {{3201, trade("600002", 4, 1)}, {3201, trade("600003", 5)}}));
    send(vde.packet(5, 1, {{3201, trade("600004", 6)}}));
    send(vde.packet(8, 1, {{3201, trade("600005", 7)}}));
    finish();
    ASSERT_EQ(c.trades.size(), 3u);
    std::set<std::string> codes;
    for (const L2Trade& t : c.trades) codes.insert(t.m_instrumentKey.m_instrumentID);
    EXPECT_EQ(codes, (std::set<std::string>{"600000", "600001", "600003"}));
    const L2Trade& t = c.trades[0];
    EXPECT_EQ(+t.m_updateTime, 93015250);
    EXPECT_EQ(+t.m_tradeGroupID, 3);
    EXPECT_DOUBLE_EQ(+t.m_tradePrice, 10.5);
    EXPECT_EQ(+t.m_tradeVolume, 1200);
    EXPECT_DOUBLE_EQ(+t.m_tradeMoney, 12600.0);
    EXPECT_STREQ(t.m_tradeBSFlag, "B");
    EXPECT_STREQ(t.m_functionCode, "F");
    EXPECT_EQ(std::string(t.m_source, 8), "VDESH001");
    EXPECT_EQ(num(t.m_instrumentKey.m_exchangeID), num(Exchange::SSE));
    EXPECT_EQ(+t.m_tradingDay, std::atoi(QV::Base::Common::UTC().toBeiJing1().substr(0, 8).c_str()));
}

// Unsigned 64-bit values at or above 2^63 are scaled from their unsigned value.
TEST(VDEValues, UnsignedValuesAboveTheSignedRangeScaleFromTheirValue)
{
    struct Case {
        const char* what;
        std::uint32_t templateId;
        const char* field;
        std::uint64_t value;
        // long double holds every 64-bit whole number and every double exactly
        std::function<long double(const Collector&)> got;
        long double expected;
    };
    const std::uint64_t top = 18446744073709551615ULL; // 2^64 - 1
    const std::vector<Case> cases = {
        {"trade volume", 3201, "TradeQty", 9223372036854780808ULL,
         [](const Collector& c) { return static_cast<long double>(c.trades.at(0).m_tradeVolume); }, 9223372036854780.0L},
        {"trade money", 3201, "TradeMoney", top - 1, [](const Collector& c) { return +c.trades.at(0).m_tradeMoney; },
         static_cast<long double>(184467440737095.53)},
        {"index volume", 3113, "TotalVolumeTraded", top - 1, // an optional field's largest
         [](const Collector& c) { return static_cast<long double>(c.indexes.at(0).m_volume); }, 184467440737095.0L},
        {"bid total volume", 3202, "TotalBidQty", 9223372036854777808ULL,
         [](const Collector& c) { return static_cast<long double>(c.l2At(0).m_bidTotalVolume); }, 9223372036854777.0L},
    };
    for (const Case& k : cases) {
        Message m = k.templateId == 3201   ? trade("600000", 1)
                    : k.templateId == 3113 ? index("000001", 300000000, 0, 0, 301000000)
                                           : snapshot("600001", 1, {level(1, 10000, 1000)}, {});
        SCOPED_TRACE(k.what);
        m.setUInt(k.field, k.value);
        Collector c;
        {
            MDParser parser;
            c.attach(parser);
            ASSERT_EQ(parser.initVDE(kTemplate.c_str()), 0);
            VdeFeed vde;
            feed(parser, vde.packet(6, 1, {{k.templateId, m}}));
        }
        EXPECT_EQ(c.total(), 1u);
        if (c.total() == 1) {
            EXPECT_EQ(k.got(c), k.expected) << static_cast<double>(k.got(c));
        }
    }
}

TEST_F(VDETest, VirtualAuctionFillsTheFirstLevels)
{
    Message m;
    m.setUInt("DataTimeStamp", 92500).setText("SecurityID", "600000").setUInt("Price", 10010)
        .setUInt("VirtualAuctionQty", 10000000).setUInt("LeaveQty", 500000).setText("Side", "2");
    Message noSide;
    noSide.setUInt("DataTimeStamp", 92501).setText("SecurityID", "600001").setUInt("Price", 0).setUInt("LeaveQty", 500000);
    send(vde.packet(6, 1, {{3107, m}, {3107, noSide}}));
    finish();
    ASSERT_EQ(c.l2.size(), 2u);
    const L2Tick& t = tick(0);
    EXPECT_EQ(+t.m_length, 721);
    EXPECT_EQ(+t.m_updateTime, 92500000);
    EXPECT_EQ(t.m_tradingPhase, '1');
    EXPECT_DOUBLE_EQ(+t.m_bidLevels[0].m_price, 10.01);
    EXPECT_EQ(+t.m_bidLevels[0].m_volume, 10000);
    EXPECT_EQ(+t.m_askLevels[0].m_volume, 10000);
    EXPECT_EQ(+t.m_askLevels[0].m_count, 1);
    EXPECT_EQ(+t.m_bidLevels[1].m_volume, 0);
    EXPECT_EQ(+t.m_askLevels[1].m_volume, 500);
    EXPECT_DOUBLE_EQ(+t.m_askLevels[1].m_price, 0.0);
    EXPECT_EQ(+t.m_bidLevelCount, 0);
    EXPECT_EQ(+tick(1).m_askLevels[1].m_volume, 0); // no side: the leftover goes nowhere
    EXPECT_EQ(+tick(1).m_bidLevels[1].m_volume, 0);
}

TEST_F(VDETest, IndexRecordsMergeIntoTheStoredOne)
{
    send(vde.packet(6, 1,
                    {{3113, index("000001", 0, 100000000, 0, 300000000)},         // no previous close: dropped
                     {3113, index("000001", 300000000, 100000000, -1, 301000000)}, // stored and raised
                     {3113, index("000001", 300000000, 100000000, 0, 302000000)},  // same volume: dropped
                     {3113, index("000001", 0, 0, 305000000, 303000000)},          // volume 0 with a close: merged
                     {3113, index("000001", 0, 0, 0, 304000000)}}));               // volume 0, no close: dropped
    finish();
    ASSERT_EQ(c.indexes.size(), 2u);
    const L2Index& first = c.indexes[0];
    EXPECT_DOUBLE_EQ(+first.m_preClosePrice, 3000.0);
    EXPECT_DOUBLE_EQ(+first.m_lastPrice, 3010.0);
    EXPECT_DOUBLE_EQ(+first.m_closePrice, 0.0); // -1 reads as 0
    EXPECT_EQ(+first.m_volume, 1000);
    EXPECT_DOUBLE_EQ(+first.m_turnover, 12345.0);
    EXPECT_EQ(+first.m_updateTime, 93000000);
    const L2Index& merged = c.indexes[1];
    EXPECT_EQ(+merged.m_volume, 1000);
    EXPECT_DOUBLE_EQ(+merged.m_closePrice, 3050.0);
    EXPECT_DOUBLE_EQ(+merged.m_lastPrice, 3030.0);
    EXPECT_DOUBLE_EQ(+merged.m_preClosePrice, 3000.0);
}

TEST_F(VDETest, FullImagePublishesBestLevelsAndQueues)
{
    std::vector<Message> bids;
    for (std::uint32_t i = 0; i < 12; ++i) bids.push_back(level(1, 10100 + 100 * i, 1000 * (i + 1)));
    bids.back() = level(1, 11200, 5000, {1000, 2000, 3000});
    std::vector<Message> offers = {level(1, 11400, 7000, {4000, 5000}), level(1, 11500, 8000, {6000})};
    send(vde.packet(6, 1, {{3202, snapshot("600000", 1, bids, offers)}}));
    finish();
    ASSERT_EQ(c.l2.size(), 1u);
    const L2Tick& t = tick(0);
    EXPECT_EQ(+t.m_length, 1121);
    ASSERT_EQ(c.l2[0].size(), 1121u);
    EXPECT_DOUBLE_EQ(+t.m_bidLevels[0].m_price, 11.2);
    EXPECT_EQ(+t.m_bidLevels[0].m_volume, 5);
    EXPECT_EQ(+t.m_bidLevels[0].m_count, 3);
    EXPECT_DOUBLE_EQ(+t.m_bidLevels[1].m_price, 11.1);
    EXPECT_DOUBLE_EQ(+t.m_bidLevels[9].m_price, 10.3);
    EXPECT_DOUBLE_EQ(+t.m_askLevels[0].m_price, 11.4);
    EXPECT_DOUBLE_EQ(+t.m_askLevels[1].m_price, 11.5);
    EXPECT_EQ(+t.m_bidLevelCount, 10); // what the record holds, not the twelve of the book
    EXPECT_EQ(+t.m_askLevelCount, 2);
    EXPECT_EQ(+t.m_level1BidCount, 3);
    EXPECT_EQ(+t.m_level1AskCount, 2);
    EXPECT_EQ(detail(0, 6), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_DOUBLE_EQ(+t.m_lastPrice, 10.25);
    EXPECT_EQ(+t.m_tradeVolume, 5000);
    EXPECT_DOUBLE_EQ(+t.m_tradeMoney, 51250.0);
    EXPECT_EQ(+t.m_yieldToMaturity, 12);
    EXPECT_EQ(t.m_tradingPhase, 'T');
    EXPECT_EQ(+t.m_updateTime, 93015000);
}

TEST_F(VDETest, UpdatesChangeQueuesAndLevels)
{
    send(vde.packet(6, 1, {{3202, snapshot("600000", 1, {level(1, 10000, 3000), level(1, 10100, 6000, {1000, 2000, 3000})},
                                            {level(1, 10200, 4000, {4000})})}}));
    // Delete entry 0, then modify entry 2 (counted before the delete): a goes, c changes.
    send(vde.packet(6, 2, {{3202, snapshot("600000", 2, {level(2, 10100, 5500, {0, 3500}, {{3, 0}, {2, 2}}), level(2, 10000, 2500)},
                                            {level(3, 10200, 0), level(1, 10300, 9000, {9000})}, nullptr)}}));
    // A level operator 2 on a price the image lacks: nothing, and the image is gone.
    send(vde.packet(6, 3, {{3202, snapshot("600000", 2, {level(2, 9000, 1)}, {})}}));
    send(vde.packet(6, 4, {{3202, snapshot("600000", 2, {level(1, 9900, 1)}, {})}}));
    send(vde.packet(6, 5, {{3202, snapshot("600000", 1, {level(1, 9900, 1000)}, {})}}));
    finish();
    ASSERT_EQ(c.l2.size(), 3u);
    const L2Tick& u = tick(1);
    EXPECT_EQ(+u.m_bidLevels[0].m_volume, 5);
    EXPECT_EQ(+u.m_bidLevels[0].m_count, 2);
    EXPECT_EQ(+u.m_bidLevels[1].m_count, 0); // a level other than the best loses its queue
    EXPECT_EQ(+u.m_bidLevels[1].m_volume, 2);
    EXPECT_DOUBLE_EQ(+u.m_askLevels[0].m_price, 10.3);
    EXPECT_EQ(+u.m_askLevelCount, 1);
    EXPECT_EQ(+u.m_level1BidCount, 2);
    EXPECT_EQ(detail(1, 3), (std::vector<std::int32_t>{2, 3, 9}));
    EXPECT_EQ(u.m_tradingPhase, '\0'); // the update carried no phase
    EXPECT_DOUBLE_EQ(+tick(2).m_bidLevels[0].m_price, 9.9);
}

// Books keep the storage of removed levels for later ones: nothing of an earlier image's
// levels or queues may show through a later image or an update.
TEST_F(VDETest, LaterImagesAndUpdatesShowNothingOfEarlierLevels)
{
    send(vde.packet(6, 1, {{3202, snapshot("600000", 1, {level(1, 10000, 3000, {1000, 2000}), level(1, 10100, 6000, {1000, 2000, 3000})},
                                            {level(1, 10200, 4000, {4000})})}}));
    send(vde.packet(6, 2, {{3202, snapshot("600000", 1, {level(1, 9900, 1000)}, {})}}));
    // New levels above and between: inserted in price order, with empty queues.
    send(vde.packet(6, 3, {{3202, snapshot("600000", 2, {level(1, 10000, 2000), level(1, 9950, 3000)}, {})}}));
    finish();
    ASSERT_EQ(c.l2.size(), 3u);
    for (std::size_t i : {1u, 2u}) {
        const L2Tick& t = tick(i);
        EXPECT_EQ(+t.m_level1BidCount, 0);
        EXPECT_EQ(+t.m_level1AskCount, 0);
        EXPECT_EQ(+t.m_askLevelCount, 0);
        EXPECT_DOUBLE_EQ(+t.m_askLevels[0].m_price, 0.0);
        EXPECT_EQ(detail(i, 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
    }
    EXPECT_EQ(+tick(1).m_bidLevelCount, 1);
    EXPECT_DOUBLE_EQ(+tick(1).m_bidLevels[1].m_price, 0.0);
    const L2Tick& u = tick(2);
    EXPECT_EQ(+u.m_bidLevelCount, 3);
    EXPECT_DOUBLE_EQ(+u.m_bidLevels[0].m_price, 10.0);
    EXPECT_DOUBLE_EQ(+u.m_bidLevels[1].m_price, 9.95);
    EXPECT_DOUBLE_EQ(+u.m_bidLevels[2].m_price, 9.9);
    EXPECT_EQ(+u.m_bidLevels[1].m_volume, 3);
    EXPECT_EQ(+u.m_bidLevels[0].m_count, 0);
}

TEST_F(VDETest, SequenceGapDropsEveryImage)
{
    auto full = [&](const char* code) { return std::make_pair(3202u, snapshot(code, 1, {level(1, 10000, 1000)}, {})); };
    auto update = [&](const char* code) { return std::make_pair(3202u, snapshot(code, 2, {level(2, 10000, 2000)}, {})); };
    send(vde.packet(6, 41, {full("600000"), full("600001")}));
    send(vde.packet(6, 42, {update("600000")}));
    send(vde.packet(6, 42, {update("600000"), update("600001")})); // repeated number: a gap
    send(vde.packet(6, 0, {full("600000")}));
    send(vde.packet(6, 7, {update("600000")})); // after 0, the next number is the new start
    finish();
    ASSERT_EQ(c.l2.size(), 5u);
    EXPECT_EQ(+tick(2).m_bidLevels[0].m_volume, 2);
    EXPECT_EQ(+tick(4).m_bidLevels[0].m_volume, 2);
}

TEST_F(VDETest, PacketsAreCheckedAgainstTheirBlock)
{
    std::vector<char> good = vde.packet(7, 1, {{3201, trade("600000", 1)}});
    std::string body(good.begin() + 36, good.end());
    send(VdeFeed::raw(7, 2, body, static_cast<std::int32_t>(20 + body.size() + 1))); // longer than the block
    send(VdeFeed::raw(7, 3, body, -1, static_cast<std::int32_t>(body.size() + 1)));  // body past the packet
    send(VdeFeed::raw(7, 4, std::string(40000, '\x80')));                           // above the pool's blocks
    send(VdeFeed::raw(7, 5, "\xC0\x81\x01\x01"));                                     // FAST cut short
    send(std::vector<char>(good.begin(), good.begin() + 30));                         // shorter than a packet head
    vde.encoders.at(7).reset(); // the decoder starts afresh after an error
    send(vde.packet(7, 6, {{3201, trade("600001", 2)}}));
    finish();
    ASSERT_EQ(c.trades.size(), 1u);
    EXPECT_STREQ(c.trades[0].m_instrumentKey.m_instrumentID, "600001");
}

// A long, varied stream: every template, absent and present optional fields, data
// statuses, values above the signed range, full images and updates with every level and
// queue operator (unknown ones and misses included), sequence gaps. The digest of every
// record raised was taken from the decoder before its rewrite into compiled plans; the
// records must stay byte for byte what they were.
TEST_F(VDETest, VariedStreamGivesTheRecordsItAlwaysGave)
{
    std::uint64_t state = 88172645463325252ULL;
    auto next = [&](std::uint64_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % n;
    };
    auto big = [&](std::uint64_t small) { return next(8) == 0 ? (1ULL << 63) + next(1000000) * 1000 : small; };
    const char* codes[] = {"600000", "600001", "510050", "000001"};
    auto levels = [&](bool full) {
        std::vector<Message> out;
        const std::uint64_t n = next(full ? 13 : 4);
        for (std::uint64_t l = 0; l < n; ++l) {
            Message m;
            const std::uint32_t op = full ? 1 : next(12) == 0 ? 4 : static_cast<std::uint32_t>(1 + next(3));
            if (next(10)) m.setUInt("PriceLevelOperator", op);
            if (next(10)) m.setUInt("Price", static_cast<std::uint32_t>(10000 + 10 * next(15)));
            if (next(10)) m.setUInt("OrderQty", big(1000 * next(100)));
            if (next(2)) m.setUInt("NumOrders", next(50));
            if (next(3) == 0) {
                std::vector<Message> orders;
                for (std::uint64_t k = next(5); k > 0; --k) {
                    Message o;
                    if (next(10)) o.setUInt("OrderQueueOperator", full ? 1 : next(15) == 0 ? 0 : 1 + next(3));
                    if (next(10)) o.setUInt("OrderQueueOperatorEntryID", next(4));
                    if (next(10)) o.setUInt("OrderQty", 1000 * next(100));
                    orders.push_back(o);
                }
                m.setSequence("Orders", orders);
            }
            out.push_back(m);
        }
        return out;
    };
    std::int32_t seq = 1;
    for (int p = 0; p < 400; ++p) {
        std::vector<std::pair<std::uint32_t, Message>> messages;
        for (std::uint64_t k = 1 + next(8); k > 0; --k) {
            const std::string code = codes[next(4)];
            Message m;
            switch (next(6)) {
            case 0:
                m = trade(code, 1 + p, next(5) == 0 ? static_cast<int>(next(4)) : -1);
                m.setUInt("TradeQty", big(1000 * next(1000))).setUInt("TradeMoney", big(100000 * next(1000)));
                messages.emplace_back(3201, m);
                break;
            case 1:
                m.setUInt("DataTimeStamp", 92500 + next(3)).setText("SecurityID", code).setUInt("Price", 10000 + next(100));
                if (next(4)) m.setUInt("VirtualAuctionQty", big(1000 * next(1000)));
                if (next(4)) m.setUInt("LeaveQty", 1000 * next(1000));
                if (next(4)) m.setText("Side", next(2) ? "1" : next(2) ? "2" : "0");
                if (next(5) == 0) m.setUInt("DataStatus", next(4));
                messages.emplace_back(3107, m);
                break;
            case 2: {
                // One draw per statement: the order of a call's arguments is the compiler's choice.
                const std::uint64_t last = 300000000 + next(1000);
                const std::int64_t step = static_cast<std::int64_t>(next(3)) - 1;
                const std::int64_t close = step + static_cast<std::int64_t>(next(2) * 300000000);
                const std::uint64_t volume = next(3) ? big(100000 * next(1000)) : 0;
                const std::uint64_t preClose = next(3) ? 300000000 + next(1000) : 0;
                m = index(code, preClose, volume, close, last);
                messages.emplace_back(3113, m);
                break;
            }
            default: {
                const bool full = next(3) == 0;
                const char* phase = next(3) ? "T111" : nullptr;
                auto asks = levels(full);
                auto bids = levels(full);
                const int kind = full ? 1 : next(10) == 0 ? 3 : 2;
                m = snapshot(code, kind, bids, asks, phase);
                m.setUInt("DataTimeStamp", next(20) == 0 ? 0 : 93000 + next(100)).setUInt("TotalBidQty", big(1000 * next(100)));
                if (next(2)) m.setUInt("OpenPx", 10000 + next(100));
                if (next(2)) m.setUInt("HighPx", 10000 + next(100));
                if (next(2)) m.setUInt("WeightedAvgBidPx", 10000 + next(100));
                if (next(2)) m.setUInt("BidPriceLevel", next(20));
                messages.emplace_back(3202, m);
                break;
            }
            }
        }
        seq += next(30) == 0 ? 2 : 1;
        send(vde.packet(6, seq, messages));
    }
    finish();
    std::uint64_t digest = 1469598103934665603ULL;
    auto add = [&](const void* data, std::size_t n) {
        std::vector<unsigned char> b(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + n);
        // The clock's fields differ from run to run.
        std::fill(b.begin() + 52, b.begin() + 56, 0);
        std::fill(b.begin() + 60, b.begin() + 68, 0);
        for (unsigned char c : b) digest = (digest ^ c) * 1099511628211ULL;
    };
    for (const auto& t : c.l2) add(t.data(), t.size());
    for (const auto& t : c.trades) add(&t, sizeof t);
    for (const auto& i : c.indexes) add(&i, sizeof i);
    EXPECT_EQ(c.l2.size(), 594u);
    EXPECT_EQ(c.trades.size(), 260u);
    EXPECT_EQ(c.indexes.size(), 102u);
    EXPECT_EQ(digest, 6988432688913410073ULL);
}

// Many instruments at once: the images of 700 ids, short and long ones and ones that share
// their first 8 or 16 bytes, each found again by its own id while others come and go.
TEST_F(VDETest, ImagesOfManyInstrumentsStayApart)
{
    std::vector<std::string> codes;
    for (int i = 0; i < 700; ++i) {
        switch (i % 5) {
        case 0: codes.push_back(std::to_string(600000 + i)); break;
        case 1: codes.push_back("ABCDEFGH" + std::to_string(i)); break;          // first 8 bytes shared
        case 2: codes.push_back("ABCDEFGHIJKLMNOP" + std::to_string(i)); break;  // longer than 16, first 16 shared
        case 3: codes.push_back("ABCDEFGHIJKLMNO" + std::to_string(i % 10)); break; // exactly 16
        default: codes.push_back(std::string(30 - i % 7, 'Z') + std::to_string(i % 10)); break;
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    const std::size_t n = codes.size();
    auto price = [](std::size_t i) { return static_cast<std::uint32_t>(10000 + 10 * i); };
    std::int32_t seq = 0;
    auto sendAll = [&](const std::function<bool(std::size_t)>& which, const std::function<Message(std::size_t)>& make) {
        std::vector<std::pair<std::uint32_t, Message>> batch;
        for (std::size_t i = 0; i < n; ++i) {
            if (!which(i)) continue;
            batch.emplace_back(3202, make(i));
            if (batch.size() == 7) {
                send(vde.packet(6, ++seq, batch));
                batch.clear();
            }
        }
        if (!batch.empty()) send(vde.packet(6, ++seq, batch));
    };
    auto all = [](std::size_t) { return true; };
    auto dropped = [](std::size_t i) { return i % 3 == 0; };
    sendAll(all, [&](std::size_t i) { return snapshot(codes[i], 1, {level(1, price(i), 1000)}, {}); });
    // A change of a level the image lacks removes the image.
    sendAll(dropped, [&](std::size_t i) { return snapshot(codes[i], 2, {level(2, price(i) + 1, 1)}, {}); });
    sendAll(all, [&](std::size_t i) { return snapshot(codes[i], 2, {level(2, price(i), 2000 + i * 1000)}, {}); });
    // The removed ones come back with a full image.
    sendAll(dropped, [&](std::size_t i) { return snapshot(codes[i], 1, {level(1, price(i), 3000)}, {}); });
    sendAll(all, [&](std::size_t i) { return snapshot(codes[i], 2, {level(2, price(i), 5000 + i * 1000)}, {}); });
    finish();
    std::size_t dropCount = 0;
    for (std::size_t i = 0; i < n; ++i) dropCount += dropped(i);
    ASSERT_EQ(c.l2.size(), n + (n - dropCount) + dropCount + n);
    std::size_t r = n; // past the first images
    for (std::size_t i = 0; i < n; ++i) {
        if (dropped(i)) continue;
        const L2Tick& t = tick(r++);
        EXPECT_STREQ(t.m_instrumentKey.m_instrumentID, codes[i].c_str());
        EXPECT_DOUBLE_EQ(+t.m_bidLevels[0].m_price, price(i) / 1000.0);
        EXPECT_EQ(+t.m_bidLevels[0].m_volume, static_cast<std::int64_t>(2 + i));
    }
    r += dropCount;
    for (std::size_t i = 0; i < n; ++i) {
        const L2Tick& t = tick(r++);
        EXPECT_STREQ(t.m_instrumentKey.m_instrumentID, codes[i].c_str());
        EXPECT_DOUBLE_EQ(+t.m_bidLevels[0].m_price, price(i) / 1000.0);
        EXPECT_EQ(+t.m_bidLevels[0].m_volume, static_cast<std::int64_t>(5 + i));
    }
}

TEST_F(VDETest, DestructionWaitsForQueuedPackets)
{
    for (std::uint64_t i = 1; i <= 500; ++i) send(vde.packet(7, static_cast<std::int32_t>(i), {{3201, trade("600000", i)}}));
    finish();
    ASSERT_EQ(c.trades.size(), 500u);
    EXPECT_EQ(+c.trades[499].m_tradeIndex, 500);
}

} // namespace
