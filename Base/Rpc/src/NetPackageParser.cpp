#include <QV/Base/Rpc/NetPackageParser.h>

#include <algorithm>
#include <cstring>

namespace QV {
namespace Base {
namespace Rpc {

NetPackageParser::NetPackageParser()
    : m_dataLen(0)
    , m_readPos(0)
    , m_lengthError(false)
    , m_badLength(0)
{
}

void NetPackageParser::feedData(const void* data, unsigned len)
{
    if (!data || len == 0) return;
    const std::size_t need = std::size_t(m_dataLen) + len;
    // Grows as bytes really arrive; a connection that never splits a package keeps none.
    if (m_buffer.size() < need) m_buffer.resize(std::max<std::size_t>(m_buffer.size() + len, kInitialSize));
    std::memcpy(m_buffer.data() + m_dataLen, data, len);
    m_dataLen = static_cast<std::uint32_t>(need);
}

int NetPackageParser::peek(const unsigned char* data, std::uint32_t avail, std::uint32_t& total)
{
    if (avail < NetPackageHeader::kSize) return 0;
    const std::uint32_t length = (std::uint32_t(data[0]) << 24) | (std::uint32_t(data[1]) << 16) |
                                 (std::uint32_t(data[2]) << 8) | std::uint32_t(data[3]);
    total = length;
    if (length < kMinLength || length > kMaxLength) return -1;
    return avail >= length ? 1 : 0;
}

bool NetPackageParser::nextPackage(NetPackageHeader& header, unsigned char*& body, unsigned& bodyLen)
{
    if (m_lengthError) return false;
    const std::uint32_t avail = m_dataLen - m_readPos;
    std::uint32_t length = 0;
    const int found = peek(m_buffer.data() + m_readPos, avail, length);
    if (found < 0) {
        m_dataLen = 0;
        m_readPos = 0;
        m_lengthError = true;
        m_badLength = length;
        return false;
    }
    if (found > 0) {
        header.decode(m_buffer.data(), m_readPos);
        bodyLen = length - NetPackageHeader::kSize;
        body = bodyLen ? m_buffer.data() + m_readPos + NetPackageHeader::kSize : nullptr;
        m_readPos += length;
        return true;
    }
    if (m_readPos == 0) return false;
    if (avail) std::memmove(m_buffer.data(), m_buffer.data() + m_readPos, avail);
    m_dataLen = avail;
    m_readPos = 0;
    return false;
}

std::uint32_t NetPackageParser::bytesToComplete() const
{
    const std::uint32_t avail = m_dataLen - m_readPos;
    if (avail == 0) return 0;
    if (avail < NetPackageHeader::kSize) return NetPackageHeader::kSize - avail;
    std::uint32_t length = 0;
    if (peek(m_buffer.data() + m_readPos, avail, length) != 0) return 1;
    return length - avail;
}

void NetPackageParser::ajust()
{
    const std::uint32_t avail = m_dataLen - m_readPos;
    if (m_readPos != 0) {
        if (avail) std::memmove(m_buffer.data(), m_buffer.data() + m_readPos, avail);
        m_readPos = 0;
    }
    m_dataLen = avail;
}

void NetPackageParser::reset()
{
    m_dataLen = 0;
    m_readPos = 0;
    m_lengthError = false;
    m_badLength = 0;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
