#include "NetBuffers.h"

#include <cstdlib>

#include <new>

namespace QV {
namespace Base {
namespace Rpc {

// Default-initialised: the pages are only touched as reads fill them.
NetBuffers::NetBuffers()
    : m_recv(new unsigned char[kRecvSize])
{
}

unsigned char* NetBuffers::plain(std::size_t n)
{
    if (n > m_plainSize) {
        m_plain.reset();
        m_plainSize = 0;
        m_plain.reset(new (std::nothrow) unsigned char[n]);
        if (!m_plain) return nullptr;
        m_plainSize = n;
    }
    return m_plain.get();
}

void NetBuffers::releaseLargePlain()
{
    if (m_plainSize <= kKeptPlainSize) return;
    m_plain.reset();
    m_plainSize = 0;
}

void NetBuffers::reset()
{
    m_parser.reset();
    releaseLargePlain();
}

BodyStore::Space BodyStore::take(std::size_t n)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < m_free.size(); ++i) {
            // Not a space far larger than asked, which a larger package will want.
            if (m_free[i].size >= n && m_free[i].size <= 2 * n + 16384) {
                Space found = std::move(m_free[i]);
                if (i + 1 != m_free.size()) m_free[i] = std::move(m_free.back());
                m_free.pop_back();
                return found;
            }
        }
    }
    // Compressed bodies of one stream differ by a few bytes: rounded up, one space fits them.
    const std::size_t size = n <= kMaxKeptSize ? (n + 4095) & ~std::size_t(4095) : n;
    Space space;
    space.data.reset(static_cast<unsigned char*>(std::malloc(size)));
    if (space.data) space.size = size;
    return space;
}

void BodyStore::give(Space space)
{
    if (!space.data || space.size > kMaxKeptSize) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_free.size() < m_kept) m_free.push_back(std::move(space));
}

std::unique_ptr<NetBuffers> NetBufferPool::take()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_free.empty()) {
            std::unique_ptr<NetBuffers> buffers = std::move(m_free.back());
            m_free.pop_back();
            return buffers;
        }
    }
    return std::unique_ptr<NetBuffers>(new NetBuffers());
}

void NetBufferPool::give(std::unique_ptr<NetBuffers> buffers)
{
    if (!buffers) return;
    buffers->reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_free.size() < kMaxKept) m_free.push_back(std::move(buffers));
}

} // namespace Rpc
} // namespace Base
} // namespace QV
