#include "UsFeedFramer.h"

namespace QV {
namespace Base {
namespace Adapter {

void UsFeedFramer::append(const void* data, std::size_t length)
{
    if (!data || length == 0) return;
    // Consumed bytes are dropped once they are half of the buffer, so it does not grow
    // with the stream.
    if (m_read > 0 && m_read * 2 >= m_buffer.size()) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_read));
        m_read = 0;
    }
    const char* p = static_cast<const char*>(data);
    m_buffer.insert(m_buffer.end(), p, p + length);
}

UsFeedFramer::Result UsFeedFramer::pop(uint8_t& type, std::string& body)
{
    const std::size_t have = stored();
    if (have < 3) return Result::NeedMore;
    const unsigned char* head = reinterpret_cast<const unsigned char*>(m_buffer.data() + m_read);
    const std::size_t total = static_cast<std::size_t>(head[0]) | (static_cast<std::size_t>(head[1]) << 8);
    if (total < 3 || total - 3 > m_maxBody) return Result::Broken;
    if (have < total) return Result::NeedMore;
    type = head[2];
    body.assign(m_buffer.data() + m_read + 3, total - 3);
    m_read += total;
    if (m_read == m_buffer.size()) {
        m_buffer.clear();
        m_read = 0;
    }
    return Result::Frame;
}

void UsFeedFramer::clear()
{
    m_buffer.clear();
    m_read = 0;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
