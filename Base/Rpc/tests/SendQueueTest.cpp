#include "SendQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// A finished package handed over as a buffer becomes the waiting bytes without a copy, only
// when nothing waits and the buffer is not smaller than the waiting one; the caller gets the
// old waiting buffer back, and anything else is appended as before.
TEST(SendQueue, TakesOverAWholeBufferOnlyWhenNothingWaits)
{
    auto heap = [](const std::string& text, int capacity) {
        auto* p = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(capacity)));
        std::memcpy(p, text.data(), text.size());
        return p;
    };
    SendQueue q;
    SendQueue::Appended r;

    unsigned char* buffer = heap("first", 100000);
    unsigned char* const first = buffer;
    int capacity = 100000;
    ASSERT_TRUE(q.adopt(buffer, capacity, 5, 1000, r));
    EXPECT_EQ(buffer, nullptr); // the queue had no waiting buffer yet
    EXPECT_EQ(capacity, 0);
    EXPECT_TRUE(r.startWrite);
    EXPECT_EQ(q.waitingLen(), 5);

    // Something waits: the caller appends instead.
    buffer = heap("second", 100000);
    capacity = 100000;
    EXPECT_FALSE(q.adopt(buffer, capacity, 6, 1000, r));
    EXPECT_EQ(q.append(buffer, 6, nullptr, 0, 1000).status, SendQueue::QUEUED);
    ASSERT_TRUE(q.takeBatch());
    EXPECT_EQ(q.sendingData(), first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.sendingData()), 11), "firstsecond");
    std::free(buffer);

    // The next write grows a waiting buffer of 64 KiB and takes it; `first` waits empty.
    EXPECT_EQ(q.append("x", 1, nullptr, 0, 1000).status, SendQueue::QUEUED);
    ASSERT_TRUE(q.takeBatch());

    // Nothing waits, but the waiting buffer is larger than the one offered.
    buffer = heap("small", 16);
    capacity = 16;
    EXPECT_FALSE(q.adopt(buffer, capacity, 5, 1000, r));
    std::free(buffer);

    // Nothing waits and the buffer is large enough: swapped, not copied, and no new write
    // while one is in flight.
    buffer = heap("third", 100000);
    unsigned char* const third = buffer;
    capacity = 100000;
    ASSERT_TRUE(q.adopt(buffer, capacity, 5, 1000, r));
    EXPECT_FALSE(r.startWrite);
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(capacity, 100000);
    std::free(buffer);
    ASSERT_TRUE(q.takeBatch());
    EXPECT_EQ(q.sendingData(), third);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.sendingData()), 5), "third");

    // Over the limit: refused as an append would be, the buffer stays the caller's.
    buffer = heap("too long", 100000);
    capacity = 100000;
    ASSERT_TRUE(q.adopt(buffer, capacity, 8, 4, r));
    EXPECT_EQ(r.status, SendQueue::OVER_LIMIT);
    EXPECT_EQ(q.waitingLen(), 0);
    std::free(buffer);
}
