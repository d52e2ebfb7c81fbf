#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// A process-wide free list of blocks that each hold one kit record of type T, so that the
// kit's thread copies a record without going to the heap. Blocks are reused; beyond a
// bound on idle blocks (a burst that has passed) they go back to the heap. Any thread.
template <typename T>
class LtsBlockPool {
public:
    static LtsBlockPool& instance()
    {
        static LtsBlockPool* pool = new LtsBlockPool; // outlives every adapter's worker threads
        return *pool;
    }

    T* take()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_free.empty()) {
                T* block = m_free.back();
                m_free.pop_back();
                return block;
            }
        }
        return new T;
    }

    void give(T* block)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_free.size() < kMaxIdle) {
                m_free.push_back(block);
                return;
            }
        }
        delete block;
    }

private:
    static constexpr std::size_t kMaxIdle = 65536;
    LtsBlockPool() { m_free.reserve(1024); }
    std::mutex m_mutex;
    std::vector<T*> m_free;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
