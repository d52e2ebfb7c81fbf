#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Cuts the US stock feed's byte stream into frames: uint16 little-endian total length (the
// three head bytes included), one type byte, then the body. A frame may arrive in any
// number of pieces. A total length below 3, or a body above the cap, is a broken stream:
// pop() reports it and the connection must be dropped. One thread at a time.
class UsFeedFramer {
public:
    enum class Result { Frame, NeedMore, Broken };

    explicit UsFeedFramer(std::size_t maxBody = 65532) : m_maxBody(maxBody) {}

    void append(const void* data, std::size_t length);
    // The next whole frame's type and body.
    Result pop(uint8_t& type, std::string& body);
    void clear();
    std::size_t stored() const { return m_buffer.size() - m_read; }

private:
    std::vector<char> m_buffer;
    std::size_t m_read = 0;
    std::size_t m_maxBody;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
