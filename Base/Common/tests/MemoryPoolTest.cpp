#include <QV/Base/Common/MemoryPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

using QV::Base::Common::MemoryPool;

namespace {
int classOfBlock(void* p)
{
    std::int32_t k;
    std::memcpy(&k, static_cast<unsigned char*>(p) - 4, 4);
    return k;
}
} // namespace

static_assert(!std::is_copy_constructible<MemoryPool>::value, "pools must not share free lists");

TEST(MemoryPoolTest, SizesMapToClassesOf512Bytes)
{
    MemoryPool pool(512, 262144, 0);
    struct Case { int size; int cls; };
    const Case cases[] = {{503, 0}, {504, 2}, {262135, 512}, {262136, 513}, {262647, 513}, {262648, 0}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        void* p = pool.get(c.size);
        if (c.cls == 0) {
            EXPECT_EQ(p, nullptr) << c.size;
        } else {
            ASSERT_NE(p, nullptr) << c.size;
            EXPECT_EQ(classOfBlock(p), c.cls) << c.size;
            std::memset(p, 0xAB, static_cast<std::size_t>(c.size)); // the whole request is usable
            EXPECT_TRUE(pool.put(p));
        }
    }
    EXPECT_EQ(pool.count(0), 0);
    EXPECT_FALSE(pool.put(nullptr));
}

TEST(MemoryPoolTest, GivenBackBlocksAreReusedFirstInFirstOut)
{
    MemoryPool empty(512, 262144, 0);
    void* a = empty.get(600);
    EXPECT_TRUE(empty.put(a));
    EXPECT_EQ(empty.get(600), a);

    MemoryPool pool; // 16 blocks in advance per class
    EXPECT_EQ(pool.count(600), 16);
    void* first = pool.get(600);
    EXPECT_TRUE(pool.put(first));
    std::vector<void*> taken{pool.get(600)};
    EXPECT_NE(taken[0], first); // the oldest waiting block comes first
    for (int i = 0; i < 16; ++i) taken.push_back(pool.get(600));
    EXPECT_EQ(pool.count(600), 17);
    for (void* p : taken) EXPECT_TRUE(pool.put(p));
    EXPECT_TRUE(empty.put(a));
}

TEST(MemoryPoolTest, RefusesForeignOrDamagedBlocks)
{
    MemoryPool pool(1, 2048, 2);
    void* p = pool.get(100);
    ASSERT_NE(p, nullptr);
    unsigned char saved[4];
    std::memcpy(saved, static_cast<unsigned char*>(p) - 8, 4);
    std::memset(static_cast<unsigned char*>(p) - 8, 0, 4);
    EXPECT_FALSE(pool.put(p));
    std::memcpy(static_cast<unsigned char*>(p) - 8, saved, 4);
    EXPECT_TRUE(pool.put(p));

    MemoryPool small(1, 2048, 1); // classes 1 to 5
    MemoryPool large(1, 32768, 1);
    void* big = large.get(10000);
    EXPECT_FALSE(small.put(big));
    EXPECT_TRUE(large.put(big));
}

TEST(MemoryPoolTest, DefaultPoolDoesNotReserveAGigabyteUpFront)
{
    MemoryPool pool;
    long long made = 0;
    for (int k = 2; k <= 513; ++k) made += static_cast<long long>(pool.count(k * 512 - 520)) * k * 512;
    EXPECT_LE(made, MemoryPool::kAdvanceBudget);
    EXPECT_EQ(pool.count(262000), 0);
    void* p = pool.get(262000); // made on demand
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool.count(262000), 1);
    EXPECT_TRUE(pool.put(p));
}

TEST(MemoryPoolTest, MovedPoolKeepsItsBlocks)
{
    MemoryPool a(1, 2048, 2);
    void* p = a.get(100);
    MemoryPool b(std::move(a));
    EXPECT_TRUE(b.put(p));
    EXPECT_EQ(a.get(100), nullptr);
    MemoryPool c;
    c = std::move(b);
    EXPECT_EQ(c.count(100), 2);
}

TEST(MemoryPoolTest, OneTakerAndOneGiverLoseNoBlock)
{
    MemoryPool pool(1, 2048, 4);
    constexpr int kRounds = 200000;
    constexpr int kSlots = 1024;
    std::vector<std::atomic<void*>> mailbox(kSlots);
    for (auto& m : mailbox) m.store(nullptr);
    std::atomic<bool> failed{false};

    std::thread giver([&] {
        int slot = 0;
        for (int i = 0; i < kRounds; ++i) {
            void* p;
            while (!(p = mailbox[slot].exchange(nullptr))) std::this_thread::yield();
            if (*static_cast<int*>(p) != i) failed = true; // handed out twice and overwritten
            if (!pool.put(p)) failed = true;
            slot = (slot + 1) % kSlots;
        }
    });
    int slot = 0;
    for (int i = 0; i < kRounds; ++i) {
        void* p = pool.get(64);
        *static_cast<int*>(p) = i;
        while (mailbox[slot].load() != nullptr) std::this_thread::yield();
        mailbox[slot].store(p);
        slot = (slot + 1) % kSlots;
    }
    giver.join();
    EXPECT_FALSE(failed.load());
    EXPECT_LE(pool.count(64), kSlots + 8);
}
