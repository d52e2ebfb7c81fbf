#include "VozudFrameCutter.h"

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

void VozudFrameCutter::append(const void* data, std::size_t length)
{
    if (length) m_buffer.append(static_cast<const char*>(data), length);
}

VozudFrameCutter::Next VozudFrameCutter::next(const char*& body, int32_t& length)
{
    if (m_bad) return Next::Bad;
    if (m_buffer.size() - m_pos < 4) return Next::NeedMore;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_buffer.data() + m_pos);
    const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    int32_t n;
    std::memcpy(&n, &word, sizeof n);
    if (n < 1 || n > m_maxBody) {
        m_bad = true;
        m_badLength = n;
        return Next::Bad;
    }
    // n is capped, so the sum cannot overflow.
    if (m_buffer.size() - m_pos - 4 < static_cast<std::size_t>(n)) return Next::NeedMore;
    body = m_buffer.data() + m_pos + 4;
    length = n;
    m_pos += 4 + static_cast<std::size_t>(n);
    return Next::Frame;
}

void VozudFrameCutter::compact()
{
    if (m_pos > m_buffer.size() / 2) {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
}

void VozudFrameCutter::clear()
{
    m_buffer.clear();
    m_pos = 0;
    m_bad = false;
    m_badLength = 0;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
