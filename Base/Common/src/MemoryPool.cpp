#include <QV/Base/Common/MemoryPool.h>

#include <boost/pool/pool.hpp>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace QV {
namespace Base {
namespace Common {

namespace {

constexpr std::uint32_t kMagic = 0xFA1289DE;
constexpr int kHeader = 8;
constexpr int kClassBytes = 512;

int classOf(long long size)
{
    return static_cast<int>((size + 520) / kClassBytes);
}

struct Node {
    void* block;
    std::atomic<Node*> next;
};

void* makeBlock(int cls)
{
    auto* raw = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(cls) * kClassBytes));
    if (!raw) return nullptr;
    const std::uint32_t magic = kMagic;
    const std::int32_t index = cls;
    std::memcpy(raw, &magic, 4);
    std::memcpy(raw + 4, &index, 4);
    return raw;
}

} // namespace

// One class: a single-producer, single-consumer list of waiting blocks. The producer (put)
// owns first/last and the node pool; the consumer (get) owns divider.
struct MemoryPool::MemoryData {
    MemoryData() : nodes(sizeof(Node), 32)
    {
        Node* dummy = newNode(nullptr);
        first = dummy;
        divider.store(dummy, std::memory_order_relaxed);
        last.store(dummy, std::memory_order_relaxed);
    }

    ~MemoryData()
    {
        // Waiting blocks go back to the heap; the node pool frees its chunks by itself.
        while (void* block = pop()) std::free(block);
    }

    Node* newNode(void* block)
    {
        void* mem = nodes.malloc();
        if (!mem) throw std::bad_alloc();
        return new (mem) Node{block, {nullptr}};
    }

    void push(void* block)
    {
        Node* node = newNode(block);
        last.load(std::memory_order_relaxed)->next.store(node, std::memory_order_release);
        last.store(node, std::memory_order_release);
        // Recycle the nodes the consumer has passed.
        Node* passed = divider.load(std::memory_order_acquire);
        while (first != passed) {
            Node* gone = first;
            first = first->next.load(std::memory_order_relaxed);
            nodes.free(gone);
        }
    }

    void* pop()
    {
        Node* d = divider.load(std::memory_order_relaxed);
        Node* next = d->next.load(std::memory_order_acquire);
        if (!next) return nullptr;
        void* block = next->block;
        divider.store(next, std::memory_order_release);
        return block;
    }

    boost::pool<> nodes;
    Node* first;
    alignas(64) std::atomic<Node*> divider;
    alignas(64) std::atomic<Node*> last;
    std::atomic<int> made{0};
};

MemoryPool::MemoryPool(int smallest, int largest, int inAdvance)
{
    if (smallest <= 0) smallest = 512;
    if (largest <= 0) largest = 262144;
    m_lowest = classOf(smallest);
    m_highest = classOf(smallest > largest ? smallest : largest);
    m_classes.resize(static_cast<std::size_t>(m_highest) + 1);
    for (auto& c : m_classes) c = std::make_shared<MemoryData>();

    long long budget = kAdvanceBudget;
    for (int k = m_lowest; k <= m_highest && inAdvance > 0; ++k) {
        const long long bytes = static_cast<long long>(k) * kClassBytes * inAdvance;
        if (bytes > budget) break;
        budget -= bytes;
        MemoryData& data = *m_classes[static_cast<std::size_t>(k)];
        for (int i = 0; i < inAdvance; ++i) {
            void* block = makeBlock(k);
            if (!block) break;
            data.push(block);
            data.made.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

MemoryPool::~MemoryPool() = default;

MemoryPool::MemoryPool(MemoryPool&& other) noexcept
    : m_lowest(other.m_lowest), m_highest(other.m_highest), m_classes(std::move(other.m_classes))
{
    other.release();
}

MemoryPool& MemoryPool::operator=(MemoryPool&& other) noexcept
{
    if (this != &other) {
        m_lowest = other.m_lowest;
        m_highest = other.m_highest;
        m_classes = std::move(other.m_classes);
        other.release();
    }
    return *this;
}

void MemoryPool::release()
{
    m_classes.clear();
    m_lowest = 0;
    m_highest = -1;
}

void* MemoryPool::get(int size)
{
    if (size <= 0) return nullptr;
    const int k = classOf(size);
    if (k < m_lowest || k > m_highest) return nullptr;
    MemoryData& data = *m_classes[static_cast<std::size_t>(k)];
    void* block = data.pop();
    if (!block) {
        block = makeBlock(k);
        if (!block) return nullptr;
        data.made.fetch_add(1, std::memory_order_relaxed);
    }
    return static_cast<unsigned char*>(block) + kHeader;
}

bool MemoryPool::put(void* address)
{
    if (!address) return false;
    unsigned char* block = static_cast<unsigned char*>(address) - kHeader;
    std::uint32_t magic;
    std::int32_t k;
    std::memcpy(&magic, block, 4);
    std::memcpy(&k, block + 4, 4);
    if (magic != kMagic || k < m_lowest || k > m_highest) return false;
    try {
        m_classes[static_cast<std::size_t>(k)]->push(block);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int MemoryPool::count(int size) const
{
    if (size <= 0) return 0;
    const int k = classOf(size);
    if (k < m_lowest || k > m_highest) return 0;
    return m_classes[static_cast<std::size_t>(k)]->made.load(std::memory_order_relaxed);
}

} // namespace Common
} // namespace Base
} // namespace QV
