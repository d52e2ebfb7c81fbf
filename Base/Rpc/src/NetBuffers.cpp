#include "NetBuffers.h"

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
