#include <QV/Base/MDParser/SZBinaryBuffer.h>

#include "FieldReader.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstring>

namespace QV {
namespace Base {
namespace MDParser {

namespace {
constexpr std::size_t kHead = 8;
constexpr std::size_t kCheckSum = 4;
constexpr std::size_t kFirstSize = 64 * 1024;
} // namespace

SZBinaryBuffer::SZBinaryBuffer()
{
    // The buffer grows with the data that really arrives, up to what one message needs.
    m_buffer.reserve(kFirstSize);
}

int SZBinaryBuffer::appendData(const void* data, int length)
{
    if (!data || length <= 0) return 0;
    if (m_read > 0) {
        std::size_t rest = m_write - m_read;
        if (rest) std::memmove(m_buffer.data(), m_buffer.data() + m_read, rest);
        m_read = 0;
        m_write = rest;
    }
    std::size_t need = m_write + static_cast<std::size_t>(length);
    if (need > m_buffer.size()) m_buffer.resize(std::max(need, std::min<std::size_t>(m_buffer.size() * 2 + kFirstSize, binMsgMaxLen + 2 * kFirstSize)));
    std::memcpy(m_buffer.data() + m_write, data, static_cast<std::size_t>(length));
    m_write = need;
    return 0;
}

std::uint8_t SZBinaryBuffer::checkSum(const char* data, std::size_t length)
{
    unsigned sum = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) sum += p[i];
    return static_cast<std::uint8_t>(sum & 0xff);
}

int SZBinaryBuffer::getNextBinaryMsg(char*& message, int& length)
{
    const std::size_t unreadBytes = m_write - m_read;
    if (unreadBytes < kHead) return -1;
    char* head = m_buffer.data() + m_read;
    const std::uint32_t bodyLength = field::be32(head + 4);
    if (bodyLength > binMsgMaxLen) {
        QV_LOG_WARN("", "msgBodyLength=%u, binMsgMaxLen=%u,", bodyLength, binMsgMaxLen);
        // Waiting for such a message would hold the stream for ever: drop what is buffered
        // and take up framing again with the next chunk.
        m_read = m_write = 0;
        return -3;
    }
    const std::size_t total = bodyLength + kHead + kCheckSum;
    length = static_cast<int>(total);
    if (unreadBytes < total) return -2;
    const std::uint32_t stored = field::be32(head + kHead + bodyLength);
    const std::uint32_t computed = checkSum(head, kHead + bodyLength);
    m_read += total;
    message = head;
    if (stored != computed) {
        QV_LOG_WARN("", "logicalCheckSum=%u, realCheckSum=%u,", stored, computed);
        return 0;
    }
    return 1;
}

} // namespace MDParser
} // namespace Base
} // namespace QV
