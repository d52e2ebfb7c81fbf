#pragma once

#include <QV/Base/MDParser/Export.h>

#include <cstddef>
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

    // Takes received bytes without copying them: the messages that lie whole inside them
    // are handed out in place by the const getNextBinaryMsg, and only the bytes that
    // complete a buffered message, or that begin one the chunk does not finish, are
    // copied. The bytes must stay valid until getNextBinaryMsg has returned a negative
    // value (it then holds no pointer into them). Nothing else changes: the same messages,
    // results and logs as appendData.
    void appendInPlace(const void* data, std::size_t length);

    // 1: `message` points at a whole message of `length` bytes (valid until the next
    // appendData) whose checksum is right; 0: the same but the checksum is wrong (the
    // message is consumed all the same); -1: fewer than 8 unread bytes; -2: the message is
    // not complete yet (`length` tells its size); -3: its body length was impossible and
    // the unread bytes were dropped.
    int getNextBinaryMsg(char*& message, int& length);
    // The same, for bytes given to appendInPlace too; `message` is valid until the next call.
    int getNextBinaryMsg(const char*& message, int& length);

    static std::uint8_t checkSum(const char* data, std::size_t length);

    // Bytes received and not yet taken out.
    std::size_t unread() const { return m_write - m_read + m_chunkLength; }

private:
    void append(const char* data, std::size_t length);
    int nextBuffered(char*& message, int& length);
    int nextInChunk(const char*& message, int& length);
    // Copies up to `count` bytes of the in-place chunk into the buffer.
    void takeFromChunk(std::size_t count);
    void copyChunk() { takeFromChunk(m_chunkLength); }

    std::vector<char> m_buffer;
    std::size_t m_write = 0;
    std::size_t m_read = 0;
    const char* m_chunk = nullptr;
    std::size_t m_chunkLength = 0;
};

} // namespace MDParser
} // namespace Base
} // namespace QV
