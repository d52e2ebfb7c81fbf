#include "communication/FrameCutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NetApi::NetClient::FrameCutter;

namespace {

std::string frame(const std::string& body)
{
    unsigned char prefix[5];
    const int n = NetApi::NetClient::writeFramePrefix(static_cast<std::uint32_t>(body.size()), prefix);
    return std::string(reinterpret_cast<char*>(prefix), static_cast<std::size_t>(n)) + body;
}

// Feeds the stream in pieces of `step` bytes and collects what comes out.
std::vector<std::string> cut(const std::string& stream, std::size_t step, FrameCutter::Result* last = nullptr)
{
    FrameCutter cutter;
    std::vector<std::string> frames;
    FrameCutter::Result r = FrameCutter::Result::NeedMore;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        cutter.append(stream.data() + at, std::min(step, stream.size() - at));
        const char* data = nullptr;
        std::size_t size = 0;
        while ((r = cutter.next(data, size)) == FrameCutter::Result::Frame) frames.emplace_back(data, size);
        if (r == FrameCutter::Result::Broken) break;
    }
    if (last) *last = r;
    return frames;
}

} // namespace

TEST(FrameCutter, FramesComeOutWholeWhateverTheSplit)
{
    const std::string a = frame("abc"), b = frame(std::string(300, 'x')), c = frame("wxyz");
    const std::string stream = a + b + c;
    for (std::size_t step : {1u, 2u, 5u, 7u, 300u, 100000u}) {
        EXPECT_EQ(cut(stream, step), (std::vector<std::string>{a, b, c})) << "step " << step;
    }
}

TEST(FrameCutter, ZeroLengthsAreSkippedWithoutLosingTheNextBoundary)
{
    // A zero length followed by a frame whose bytes arrive one at a time.
    const std::string stream = std::string(1, '\0') + std::string(2, '\0') + frame("abcd") + frame("e");
    for (std::size_t step : {1u, 3u, 64u}) {
        EXPECT_EQ(cut(stream, step), (std::vector<std::string>{frame("abcd"), frame("e")})) << step;
    }
}

TEST(FrameCutter, LargestFrameIsTakenOneMoreBreaksTheStream)
{
    const std::string largest = frame(std::string(204795, 'q'));
    ASSERT_EQ(largest.size(), 204798u);
    EXPECT_EQ(cut(largest + frame("n"), 4096).size(), 2u);

    FrameCutter::Result r;
    const std::string over = frame(std::string(204798, 'q'));
    ASSERT_EQ(over.size(), 204801u);
    EXPECT_TRUE(cut(over + frame("n"), 4096, &r).empty());
    EXPECT_EQ(r, FrameCutter::Result::Broken);

    // A fifth prefix byte with its top bit set, and a length that reads negative.
    EXPECT_TRUE(cut(std::string(5, '\xff') + "tail", 1, &r).empty());
    EXPECT_EQ(r, FrameCutter::Result::Broken);
    EXPECT_TRUE(cut(std::string("\xff\xff\xff\xff\x0f", 5), 5, &r).empty());
    EXPECT_EQ(r, FrameCutter::Result::Broken);
}
