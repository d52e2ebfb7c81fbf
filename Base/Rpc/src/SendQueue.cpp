#include "SendQueue.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace QV {
namespace Base {
namespace Rpc {

namespace {
constexpr std::int64_t kGrowthUnit = 65536;
constexpr std::int64_t kLargestCapacity = 0x7FFFFFFF;
} // namespace

SendQueue::~SendQueue()
{
    std::free(m_waitingBuf);
    std::free(m_sendingBuf);
}

SendQueue::Appended SendQueue::append(const void* head, int headLen, const void* body, int bodyLen, std::int64_t limit)
{
    Appended r;
    r.capacity = m_waitingCapacity;
    r.length = m_waitingLen;
    r.wasSending = m_isSending;
    r.need = std::int64_t(m_waitingLen) + headLen + (bodyLen > 0 ? bodyLen : 0);
    if (r.need > limit) {
        m_waitingLen = 0;
        r.status = OVER_LIMIT;
        return r;
    }
    if (r.need > m_waitingCapacity) {
        r.grew = true;
        r.newCapacity = kGrowthUnit;
        while (r.newCapacity < r.need) r.newCapacity *= 2;
        void* grown =
            r.newCapacity <= kLargestCapacity ? std::realloc(m_waitingBuf, static_cast<std::size_t>(r.newCapacity)) : nullptr;
        if (!grown) {
            r.status = NO_MEMORY;
            return r;
        }
        m_waitingBuf = static_cast<unsigned char*>(grown);
        m_waitingCapacity = static_cast<int>(r.newCapacity);
    }
    std::memcpy(m_waitingBuf + m_waitingLen, head, static_cast<std::size_t>(headLen));
    if (bodyLen > 0) std::memcpy(m_waitingBuf + m_waitingLen + headLen, body, static_cast<std::size_t>(bodyLen));
    m_waitingLen = static_cast<int>(r.need);
    if (!m_isSending) {
        m_isSending = true;
        r.startWrite = true;
    }
    return r;
}

bool SendQueue::adopt(unsigned char*& buffer, int& capacity, int len, std::int64_t limit, Appended& r)
{
    // Never for a smaller buffer than the waiting one: the queue would only grow it again.
    if (m_waitingLen != 0 || !buffer || len <= 0 || len > capacity || capacity < m_waitingCapacity) return false;
    r = Appended();
    r.capacity = m_waitingCapacity;
    r.wasSending = m_isSending;
    r.need = len;
    if (r.need > limit) {
        r.status = OVER_LIMIT;
        return true;
    }
    std::swap(m_waitingBuf, buffer);
    std::swap(m_waitingCapacity, capacity);
    m_waitingLen = len;
    if (!m_isSending) {
        m_isSending = true;
        r.startWrite = true;
    }
    return true;
}

bool SendQueue::takeBatch()
{
    if (m_waitingLen == 0) {
        m_isSending = false;
        m_sendingSize = 0;
        return false;
    }
    m_sendingSize = m_waitingLen;
    std::swap(m_waitingBuf, m_sendingBuf);
    std::swap(m_waitingCapacity, m_sendingCapacity);
    m_waitingLen = 0;
    m_isSending = true;
    return true;
}

int SendQueue::shrinkIfOversized()
{
    const std::int64_t n = m_sendingSize;
    m_avgSendSize = m_avgSendSize <= 0 ? n : static_cast<std::int64_t>(0.02 * double(n) + 0.98 * double(m_avgSendSize));
    if (m_avgSendSize > 65536 && m_waitingCapacity > 131072 && m_avgSendSize < m_waitingCapacity / 4) {
        const int cap = m_waitingCapacity / 2;
        void* smaller = std::realloc(m_waitingBuf, static_cast<std::size_t>(cap));
        if (smaller) {
            m_waitingBuf = static_cast<unsigned char*>(smaller);
            m_waitingCapacity = cap;
            return cap;
        }
    }
    return 0;
}

void SendQueue::clear()
{
    m_waitingLen = 0;
    m_isSending = false;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
