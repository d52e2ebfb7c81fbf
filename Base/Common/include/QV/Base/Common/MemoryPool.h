#pragma once

#include <QV/Base/Common/Export.h>

#include <memory>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

// Recycles heap blocks in size classes of 512 bytes. Per class, one thread may take blocks
// (get) while one other thread gives them back (put), without locks. Blocks carry an 8-byte
// header (magic number, class) in front of the caller's bytes.
//
// A pool is move-only: two pools sharing a class would be two producers or two consumers
// on one single-producer, single-consumer free list.
class QV_COMMON_API MemoryPool {
public:
    // Blocks made in advance are capped in total (see kAdvanceBudget) so a default pool
    // does not reserve a gigabyte up front; classes beyond the budget make blocks on demand.
    static constexpr long long kAdvanceBudget = 64LL * 1024 * 1024;

    explicit MemoryPool(int smallest = 512, int largest = 262144, int inAdvance = 16);
    ~MemoryPool();
    MemoryPool(MemoryPool&& other) noexcept;
    MemoryPool& operator=(MemoryPool&& other) noexcept;
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // At least size bytes, or null for a size outside the pool's classes. Taking thread.
    void* get(int size);
    // True when the block was taken back; false for null or a foreign/damaged block. Giving thread.
    bool put(void* address);
    // Blocks made so far for the class of size (0 outside the classes).
    int count(int size) const;

    struct MemoryData;

private:
    void release();

    int m_lowest = 0;
    int m_highest = -1;
    std::vector<std::shared_ptr<MemoryData>> m_classes;
};

} // namespace Common
} // namespace Base
} // namespace QV
