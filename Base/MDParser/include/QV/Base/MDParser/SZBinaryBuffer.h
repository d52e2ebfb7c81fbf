#pragma once

#include <QV/Base/MDParser/Export.h>

#include <cstdint>
#include <vector>

namespace QV {
namespace Base {
namespace MDParser {

// Reassembles the Shenzhen binary market-data stream into whole messages. Each message is
// an 8-byte big-endian head (type, body length L), the body and a 4-byte checksum (the sum
// of the L + 8 bytes before it, modulo 256), so it occupies L + 12 bytes.
//
// Chunks may split messages anywhere. A body length above binMsgMaxLen can never be met
// honestly: the buffer then drops what it holds and starts again with the next chunk, so a
// corrupt length costs the bytes received so far instead of stalling the stream.
//
// One thread at a time.
class QV_MDPARSER_API SZBinaryBuffer {
public:
    static constexpr unsigned binMsgMaxLen = 4194304;

    SZBinaryBuffer();

    // Appends received bytes; compacts consumed bytes first. Always 0.
    int appendData(const void* data, int length);

    // 1: `message` points at a whole message of `length` bytes (valid until the next
    // appendData) whose checksum is right; 0: the same but the checksum is wrong (the
    // message is consumed all the same); -1: fewer than 8 unread bytes; -2: the message is
    // not complete yet (`length` tells its size); -3: its body length was impossible and
    // the unread bytes were dropped.
    int getNextBinaryMsg(char*& message, int& length);

    static std::uint8_t checkSum(const char* data, std::size_t length);

    // Bytes received and not yet taken out.
    std::size_t unread() const { return m_write - m_read; }

private:
    std::vector<char> m_buffer;
    std::size_t m_write = 0;
    std::size_t m_read = 0;
};

} // namespace MDParser
} // namespace Base
} // namespace QV
