// The checks a received body passes before it counts as a block, and the per-category
// sequence count, on byte arrays.
#include "VdeFrame.h"
#include "VdeSequence.h"

#include <QV/Testing/VdeFeedServer.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

using QV::Feeds::VdeFrame;
using QV::Feeds::VdeSequence;
using QV::Testing::VdeFeedServer;

namespace {

std::string withLength(std::string block, std::int32_t length)
{
    std::memcpy(&block[4], &length, 4);
    return block;
}

struct FrameCase {
    const char* name;
    std::string body;
    VdeFrame::Check expected;
};

} // namespace

TEST(VdeFrame, ChecksEveryLengthAgainstWhatArrived)
{
    const std::string packet = VdeFeedServer::packet(6, 7, std::string(10, 'x'));
    const std::string good = VdeFeedServer::rawBlock(2001, packet);
    const FrameCase cases[] = {
        {"good packet", good, VdeFrame::Check::Ok},
        {"other block type, not read as a packet", VdeFeedServer::rawBlock(2008, "abc"), VdeFrame::Check::Ok},
        {"empty body", std::string(), VdeFrame::Check::Short},
        {"shorter than a header", good.substr(0, 15), VdeFrame::Check::Short},
        {"length below the header", withLength(good, 15), VdeFrame::Check::BadLength},
        {"negative length", withLength(good, -1), VdeFrame::Check::BadLength},
        {"cut: claims more than arrived", good.substr(0, good.size() - 1), VdeFrame::Check::Cut},
        {"huge length", withLength(good, INT_MAX), VdeFrame::Check::Cut},
        {"no room for a packet header", VdeFeedServer::rawBlock(2001, std::string(19, '\0')), VdeFrame::Check::BadPacket},
        {"packet longer than its block",
         VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(6, 1, "abc", 24)), VdeFrame::Check::BadPacket},
        {"packet shorter than its header",
         VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(6, 1, "abc", 19)), VdeFrame::Check::BadPacket},
        {"body past the packet",
         VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(6, 1, "abc", 23, 4)), VdeFrame::Check::BadPacket},
        {"packet above the parser's largest",
         VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(6, 1, std::string(VdeFrame::kMaxPacket, 'x'))),
         VdeFrame::Check::PacketTooLong},
    };
    for (const auto& c : cases) {
        VdeFrame::Info info;
        EXPECT_EQ(VdeFrame::check(c.body.data(), c.body.size(), info), c.expected) << c.name;
    }

    // A negative body length written into the header.
    std::string negative = good;
    const std::int32_t minusOne = -1;
    std::memcpy(&negative[16 + 16], &minusOne, 4);
    VdeFrame::Info info;
    EXPECT_EQ(VdeFrame::check(negative.data(), negative.size(), info), VdeFrame::Check::BadPacket);

    // Trailing bytes of the package are not part of the block.
    const std::string trailing = good + "junk";
    ASSERT_EQ(VdeFrame::check(trailing.data(), trailing.size(), info), VdeFrame::Check::Ok);
    EXPECT_EQ(info.length, good.size());
    EXPECT_TRUE(info.packet);
    EXPECT_EQ(info.seq, 7);
    EXPECT_EQ(info.category, 6);
}

TEST(VdeSequence, CountsEachCategoryAndDropsRepeats)
{
    using V = VdeSequence::Verdict;
    struct Step {
        std::int32_t category, seq;
        V verdict;
        std::int64_t expected;
    };
    const Step steps[] = {
        {6, 41, V::First, 41},  {6, 42, V::InOrder, 42}, {7, 1, V::First, 1},     {6, 45, V::Gap, 43},
        {6, 46, V::InOrder, 46}, {6, 46, V::Repeat, 47}, {6, 44, V::Repeat, 47},  {7, 2, V::InOrder, 2},
        {6, 0, V::Restart, 0},   {6, 9, V::First, 9},    {6, INT_MAX, V::Gap, 10}, {6, INT_MIN, V::Repeat, INT64_C(2147483648)},
    };
    VdeSequence sequence;
    for (const auto& s : steps) {
        const auto r = sequence.check(s.category, s.seq);
        EXPECT_EQ(r.verdict, s.verdict) << "category " << s.category << " number " << s.seq;
        EXPECT_EQ(r.expected, s.expected) << "category " << s.category << " number " << s.seq;
        EXPECT_EQ(r.take(), s.verdict != V::Repeat);
    }
}

TEST(VdeSequence, NewConnectionTakesANumberBelowTheLastAsAFreshStart)
{
    using V = VdeSequence::Verdict;
    VdeSequence sequence;
    sequence.check(6, 100);
    sequence.resync();
    EXPECT_EQ(sequence.check(6, 3).verdict, V::Restart);
    EXPECT_EQ(sequence.check(6, 3).verdict, V::Repeat); // only the first packet after the reconnect
    sequence.resync();
    const auto gap = sequence.check(6, 10); // packets lost while the link was down
    EXPECT_EQ(gap.verdict, V::Gap);
    EXPECT_EQ(gap.expected, 4);
}

TEST(VdeSequence, OldNumbersCountingOnInARowAreAFreshStart)
{
    using V = VdeSequence::Verdict;
    VdeSequence sequence;
    for (std::int32_t n = 1; n <= 5; ++n) sequence.check(6, n);
    EXPECT_EQ(sequence.check(6, 2000000000).verdict, V::Gap); // a wild number
    std::vector<std::int32_t> taken;
    for (std::int32_t n = 6; n < 106; ++n)
        if (sequence.check(6, n).take()) taken.push_back(n);
    ASSERT_FALSE(taken.empty());
    // The run is seen at its fourth number; everything from there on is taken.
    EXPECT_EQ(taken.front(), 9);
    EXPECT_EQ(taken.size(), 97u);
    sequence.resync();
    for (std::int32_t n = 106; n < 206; ++n) EXPECT_TRUE(sequence.check(6, n).take()) << n;

    // One old number over and over is a repeat every time.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(sequence.check(6, 50).verdict, V::Repeat);
    // A run broken by an in-order packet starts again from nothing.
    EXPECT_EQ(sequence.check(6, 206).verdict, V::InOrder);
    EXPECT_EQ(sequence.check(6, 100).verdict, V::Repeat);
    EXPECT_EQ(sequence.check(6, 101).verdict, V::Repeat);
    EXPECT_EQ(sequence.check(6, 207).verdict, V::InOrder);
    EXPECT_EQ(sequence.check(6, 102).verdict, V::Repeat);
    EXPECT_EQ(sequence.check(6, 103).verdict, V::Repeat);
}

TEST(VdeSequence, CountsABoundedNumberOfCategories)
{
    VdeSequence sequence;
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(VdeSequence::kMaxCategories); ++c)
        EXPECT_EQ(sequence.check(c, 1).verdict, VdeSequence::Verdict::First);
    const auto extra = sequence.check(1000, 1);
    EXPECT_EQ(extra.verdict, VdeSequence::Verdict::Uncounted);
    EXPECT_TRUE(sequence.check(1000, 1).take());
}
