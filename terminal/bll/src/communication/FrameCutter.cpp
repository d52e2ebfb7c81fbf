#include "FrameCutter.h"

#include <cstring>

namespace NetApi {
namespace NetClient {

int readFramePrefix(const unsigned char* p, std::size_t avail, std::uint32_t& value)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        if (static_cast<std::size_t>(i) >= avail) return 0;
        v |= static_cast<std::uint32_t>(p[i] & 0x7f) << (7 * i);
        if (!(p[i] & 0x80)) {
            value = v;
            return i + 1;
        }
    }
    return -1;
}

int writeFramePrefix(std::uint32_t value, unsigned char* out)
{
    int n = 0;
    while (value >= 0x80) {
        out[n++] = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<unsigned char>(value);
    return n;
}

FrameCutter::FrameCutter(std::size_t maxFrame) : m_maxFrame(maxFrame)
{
}

char* FrameCutter::prepare(std::size_t want)
{
    if (m_buf.size() - m_end < want) {
        // Move what is held to the front before growing.
        if (m_begin > 0) {
            std::memmove(m_buf.data(), m_buf.data() + m_begin, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
        }
        if (m_buf.size() - m_end < want) m_buf.resize(m_end + want);
    }
    return m_buf.data() + m_end;
}

void FrameCutter::commit(std::size_t written)
{
    m_end += written;
}

void FrameCutter::append(const void* data, std::size_t len)
{
    std::memcpy(prepare(len), data, len);
    commit(len);
}

void FrameCutter::clear()
{
    m_begin = m_end = 0;
}

FrameCutter::Result FrameCutter::next(const char*& data, std::size_t& size)
{
    for (;;) {
        const auto* p = reinterpret_cast<const unsigned char*>(m_buf.data() + m_begin);
        const std::size_t avail = m_end - m_begin;
        std::uint32_t length = 0;
        const int head = readFramePrefix(p, avail, length);
        if (head == 0) return Result::NeedMore;
        if (head < 0) return Result::Broken;
        if (length == 0) {
            m_begin += static_cast<std::size_t>(head);
            continue;
        }
        const std::size_t total = static_cast<std::size_t>(head) + length;
        if (length > m_maxFrame || total > m_maxFrame) return Result::Broken;
        if (avail < total) return Result::NeedMore;
        data = m_buf.data() + m_begin;
        size = total;
        m_begin += total;
        if (m_begin == m_end) m_begin = m_end = 0;
        return Result::Frame;
    }
}

} // namespace NetClient
} // namespace NetApi
