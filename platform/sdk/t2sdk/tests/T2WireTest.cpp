// The stand-in's frame readers against a peer whose lengths lie: memory follows the bytes that
// came, and a frame that stops half-way ends the wait at its limit.
#include "T2Wire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace t2_standin;

namespace {

struct Pair {
    int fd[2] = {-1, -1};
    Pair() { EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fd)); }
    ~Pair()
    {
        ::close(fd[0]);
        ::close(fd[1]);
    }
    void write(const std::string& bytes) { ASSERT_EQ(ssize_t(bytes.size()), ::send(fd[1], bytes.data(), bytes.size(), 0)); }
};

std::string head(uint32_t size)
{
    return std::string{char(size & 0xFF), char((size >> 8) & 0xFF), char((size >> 16) & 0xFF), char((size >> 24) & 0xFF)};
}

TEST(T2Wire, PlainReaderBelievesALengthOnlyAsFarAsItsBytes)
{
    Pair p;
    p.write(head(60u * 1024u * 1024u) + "only these");
    ::shutdown(p.fd[1], SHUT_WR);
    std::string body;
    bool timedOut = true;
    EXPECT_FALSE(recvFrame(p.fd[0], body, 5000, timedOut));
    EXPECT_FALSE(timedOut);
    EXPECT_LT(body.capacity(), 1024u * 1024u);
}

TEST(T2Wire, FrameThatStopsHalfWayEndsAtTheLimitForEveryReader)
{
    for (const bool buffered : {false, true}) {
        Pair p; // the writer stays open and silent
        p.write(head(100) + "cut");
        std::string body;
        bool timedOut = true;
        FrameReader reader;
        reader.reset();
        const auto before = std::chrono::steady_clock::now();
        const bool got = buffered ? reader.next(p.fd[0], body, 200, timedOut) : recvFrame(p.fd[0], body, 200, timedOut);
        EXPECT_FALSE(got) << buffered;
        EXPECT_FALSE(timedOut) << buffered; // out of step, not a quiet link
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20)) << buffered;
    }
}

} // namespace
