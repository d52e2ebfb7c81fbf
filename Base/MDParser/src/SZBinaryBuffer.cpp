#include <QV/Base/MDParser/SZBinaryBuffer.h>

#include "FieldReader.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QV {
namespace Base {
namespace MDParser {

namespace {
constexpr std::size_t kHead = 8;
constexpr std::size_t kCheckSum = 4;
constexpr std::size_t kFirstSize = 64 * 1024;

// The message starting at `head`, of which `available` bytes are there: -1 its head is not
// complete; -3 its body length is impossible (logged); otherwise `length` is its whole size
// and the answer is -2 while it is not complete, then 1, or 0 when its checksum is wrong
// (logged).
int frameAt(const char* head, std::size_t available, int& length)
{
    if (available < kHead) return -1;
    const std::uint32_t bodyLength = field::be32(head + 4);
    if (bodyLength > SZBinaryBuffer::binMsgMaxLen) {
        QV_LOG_WARN("", "msgBodyLength=%u, binMsgMaxLen=%u,", bodyLength, SZBinaryBuffer::binMsgMaxLen);
        return -3;
    }
    const std::size_t total = bodyLength + kHead + kCheckSum;
    length = static_cast<int>(total);
    if (available < total) return -2;
    const std::uint32_t stored = field::be32(head + kHead + bodyLength);
    const std::uint32_t computed = SZBinaryBuffer::checkSum(head, kHead + bodyLength);
    if (stored != computed) {
        QV_LOG_WARN("", "logicalCheckSum=%u, realCheckSum=%u,", stored, computed);
        return 0;
    }
    return 1;
}
} // namespace

SZBinaryBuffer::SZBinaryBuffer()
{
    // The buffer grows with the data that really arrives, up to what one message needs.
    m_buffer.reserve(kFirstSize);
}

int SZBinaryBuffer::appendData(const void* data, int length)
{
    if (!data || length <= 0) return 0;
    copyChunk();
    append(static_cast<const char*>(data), static_cast<std::size_t>(length));
    return 0;
}

void SZBinaryBuffer::append(const char* data, std::size_t length)
{
    if (m_read > 0) {
        std::size_t rest = m_write - m_read;
        if (rest) std::memmove(m_buffer.data(), m_buffer.data() + m_read, rest);
        m_read = 0;
        m_write = rest;
    }
    std::size_t need = m_write + length;
    if (need > m_buffer.size()) m_buffer.resize(std::max(need, std::min<std::size_t>(m_buffer.size() * 2 + kFirstSize, binMsgMaxLen + 2 * kFirstSize)));
    std::memcpy(m_buffer.data() + m_write, data, length);
    m_write = need;
}

void SZBinaryBuffer::appendInPlace(const void* data, std::size_t length)
{
    if (!data || length == 0) return;
    // A chunk not yet taken up goes into the buffer first, so that the order holds.
    copyChunk();
    m_chunk = static_cast<const char*>(data);
    m_chunkLength = length;
}

void SZBinaryBuffer::takeFromChunk(std::size_t count)
{
    if (count > m_chunkLength) count = m_chunkLength;
    if (count == 0) return;
    const char* from = m_chunk;
    m_chunk += count;
    m_chunkLength -= count;
    if (m_chunkLength == 0) m_chunk = nullptr;
    append(from, count);
}

std::uint8_t SZBinaryBuffer::checkSum(const char* data, std::size_t length)
{
    // The byte sum modulo 256; sixteen bytes at a time where the processor can.
    std::uint64_t sum = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    for (; i + 16 <= length; i += 16)
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
    sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
#endif
    for (; i < length; ++i) sum += p[i];
    return static_cast<std::uint8_t>(sum & 0xff);
}

int SZBinaryBuffer::getNextBinaryMsg(char*& message, int& length)
{
    copyChunk();
    return nextBuffered(message, length);
}

int SZBinaryBuffer::getNextBinaryMsg(const char*& message, int& length)
{
    if (m_write == m_read && m_chunkLength > 0) return nextInChunk(message, length);
    if (m_chunkLength > 0) {
        // A message begun in an earlier chunk is completed with just the bytes it lacks.
        if (m_write - m_read < kHead) takeFromChunk(kHead - (m_write - m_read));
        if (m_write - m_read >= kHead) {
            const std::uint32_t bodyLength = field::be32(m_buffer.data() + m_read + 4);
            const std::size_t total = bodyLength + kHead + kCheckSum;
            if (bodyLength <= binMsgMaxLen && m_write - m_read < total) takeFromChunk(total - (m_write - m_read));
        }
    }
    char* buffered = nullptr;
    const int r = nextBuffered(buffered, length);
    // An impossible length drops the rest of this chunk too, as it would had it been copied.
    if (r == -3) {
        m_chunk = nullptr;
        m_chunkLength = 0;
    }
    message = buffered;
    return r;
}

int SZBinaryBuffer::nextInChunk(const char*& message, int& length)
{
    const char* head = m_chunk;
    const int r = frameAt(head, m_chunkLength, length);
    if (r == -1 || r == -2) {
        copyChunk();
        return r;
    }
    if (r == -3) {
        m_chunk = nullptr;
        m_chunkLength = 0;
        m_read = m_write = 0;
        return r;
    }
    m_chunk += length;
    m_chunkLength -= static_cast<std::size_t>(length);
    if (m_chunkLength == 0) m_chunk = nullptr;
    message = head;
    return r;
}

int SZBinaryBuffer::nextBuffered(char*& message, int& length)
{
    char* head = m_buffer.data() + m_read;
    const int r = frameAt(head, m_write - m_read, length);
    // Waiting for a message of impossible length would hold the stream for ever: drop what
    // is buffered and take up framing again with the next chunk.
    if (r == -3) m_read = m_write = 0;
    if (r >= 0) {
        m_read += static_cast<std::size_t>(length);
        message = head;
    }
    return r;
}

} // namespace MDParser
} // namespace Base
} // namespace QV
