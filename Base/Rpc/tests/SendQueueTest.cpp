#include "SendQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using QV::Base::Rpc::SendQueue;

TEST(SendQueue, GrowsInSixtyFourKiBTimesPowersOfTwo)
{
    struct Case {
        int bytes;
        int capacity;
    } cases[] = {{1, 65536}, {65536, 65536}, {65537, 131072}, {70000, 131072}, {200000, 262144}};
    for (const auto& c : cases) {
        SendQueue q;
        std::vector<char> data(static_cast<std::size_t>(c.bytes), 'x');
        const auto r = q.append(data.data(), c.bytes, nullptr, 0, 64ll << 20);
        EXPECT_EQ(r.status, SendQueue::QUEUED);
        EXPECT_TRUE(r.grew);
        EXPECT_TRUE(r.startWrite);
        EXPECT_EQ(q.waitingCapacity(), c.capacity) << c.bytes;
    }
}

TEST(SendQueue, AcceptsExactlyTheLimitAndDropsEverythingBeyond)
{
    SendQueue q;
    const std::int64_t limit = 1 << 20;
    std::vector<char> data(static_cast<std::size_t>(limit), 'q');
    EXPECT_EQ(q.append(data.data(), static_cast<int>(limit) - 10, data.data(), 10, limit).status, SendQueue::QUEUED);
    EXPECT_EQ(q.waitingLen(), limit);
    const auto r = q.append("x", 1, nullptr, 0, limit);
    EXPECT_EQ(r.status, SendQueue::OVER_LIMIT);
    EXPECT_EQ(r.need, limit + 1);
    EXPECT_EQ(q.waitingLen(), 0);
}

TEST(SendQueue, CoalescesWhatWaitsBehindTheWriteInFlight)
{
    SendQueue q;
    EXPECT_TRUE(q.append("head", 4, "body", 4, 1000).startWrite);
    ASSERT_TRUE(q.takeBatch());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.sendingData()), 8), "headbody");
    for (const char* p : {"0123456789", "abcdefghij", "ABCDEFGHIJ"}) EXPECT_FALSE(q.append(p, 10, nullptr, 0, 1000).startWrite);
    ASSERT_TRUE(q.takeBatch());
    EXPECT_EQ(q.sendingSize(), 30);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.sendingData()), 30), "0123456789abcdefghijABCDEFGHIJ");
    EXPECT_FALSE(q.takeBatch());
    EXPECT_FALSE(q.isSending());
}

TEST(SendQueue, HalvesAnOversizedIdleBufferOnly)
{
    // Writes of about 100000 bytes: a 512 KiB waiting buffer is halved, a 256 KiB one kept.
    for (const auto& c : {std::pair<int, int>{524288, 262144}, std::pair<int, int>{262144, 0}}) {
        SendQueue q;
        std::vector<char> big(static_cast<std::size_t>(c.first), 'b');
        q.append(big.data(), c.first, nullptr, 0, 64ll << 20); // grows the first buffer
        q.takeBatch();
        q.append(big.data(), c.first, nullptr, 0, 64ll << 20); // grows the second
        q.takeBatch();
        std::vector<char> write(100000, 'w');
        q.append(write.data(), 100000, nullptr, 0, 64ll << 20);
        ASSERT_TRUE(q.takeBatch());
        EXPECT_EQ(q.shrinkIfOversized(), c.second) << c.first;
    }
}
