#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Cuts the received byte stream into frames: int32 little-endian length N, then N body
// bytes. N below 1 or above the cap is not a frame: the stream is out of step and the
// connection must be dropped. Bodies are handed out in place. One thread at a time.
class VozudFrameCutter {
public:
    static constexpr int32_t kMaxBody = 10 * 1024 * 1024;

    enum class Next { Frame, NeedMore, Bad };

    explicit VozudFrameCutter(int32_t maxBody = kMaxBody) : m_maxBody(maxBody) {}

    void append(const void* data, std::size_t length);
    // Frame: body and length are set, valid until the next append or clear. Bad: `badLength`
    // is the length word read; the cutter stays bad until clear.
    Next next(const char*& body, int32_t& length);
    int32_t badLength() const { return m_badLength; }
    // Drops consumed bytes once they are more than half of the buffer.
    void compact();
    void clear();
    std::size_t buffered() const { return m_buffer.size() - m_pos; }

private:
    std::string m_buffer;
    std::size_t m_pos = 0;
    int32_t m_maxBody;
    int32_t m_badLength = 0;
    bool m_bad = false;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
