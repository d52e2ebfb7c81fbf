#pragma once

#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/NetPackageHeader.h>

#include <cstdint>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

// Cuts whole framework packages out of a received byte stream. One per connection, used
// on that connection's strand only.
class QV_RPC_API NetPackageParser {
public:
    // Accepted total package length, header included.
    static constexpr std::uint32_t kMinLength = NetPackageHeader::kSize;
    static constexpr std::uint32_t kMaxLength = 0x400000;
    // The buffer's first size, taken when the first bytes are buffered.
    static constexpr std::size_t kInitialSize = 4096;

    NetPackageParser();

    // Appends len bytes; null or 0 does nothing.
    void feedData(const void* data, unsigned len);

    // The next whole package, or false. body points into the parser's buffer (null for an
    // empty body) and stays valid until the next feedData, ajust, reset or a false return.
    // A length field outside [kMinLength, kMaxLength] drops every buffered byte, sets
    // lengthError() and returns false: the stream is out of step and the owner must not
    // read on (the framed connection closes).
    bool nextPackage(NetPackageHeader& header, unsigned char*& body, unsigned& bodyLen);

    // Moves the unread bytes to the front.
    void ajust();
    // Forgets every buffered byte and a length error.
    void reset();

    // Looks at the package that starts at data without copying: 1 when it is whole (total
    // receives its length), 0 when more bytes are needed, -1 when its length field is out
    // of range (total receives that field).
    static int peek(const unsigned char* data, std::uint32_t avail, std::uint32_t& total);
    // True when no byte is buffered, so a reader may cut whole packages out of its own
    // buffer with peek and feed only the rest.
    bool empty() const { return m_dataLen == m_readPos && !m_lengthError; }

    // Bytes still missing from the package (or header) that the buffer starts; at least 1
    // while anything is buffered, 0 when empty. A reader feeding exactly that much gets the
    // package without copying the bytes that follow it.
    std::uint32_t bytesToComplete() const;

    bool lengthError() const { return m_lengthError; }
    // The offending length field of the last length error.
    std::uint32_t badLength() const { return m_badLength; }

    std::uint32_t dataLen() const { return m_dataLen; }
    std::uint32_t readPos() const { return m_readPos; }
    std::size_t bufferSize() const { return m_buffer.size(); }

private:
    std::vector<unsigned char> m_buffer;
    std::uint32_t m_dataLen;
    std::uint32_t m_readPos;
    bool m_lengthError;
    std::uint32_t m_badLength;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
