#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NetApi {
namespace NetClient {

// Cuts quote-server frames (a varint32 body length, then the body) out of the received byte
// stream. Bytes are appended as they arrive; next() hands out each whole frame, prefix
// included, in arrival order. A zero length is an empty frame and is skipped on its own, so
// the boundaries behind it stay intact. A malformed prefix or a frame over the cap means the
// stream is out of step: the cutter reports Broken and the link must be closed, since no byte
// of it can be trusted as a boundary any more. One thread at a time.
class FrameCutter {
public:
    static constexpr std::size_t kMaxFrame = 204800;
    enum class Result { NeedMore, Frame, Broken };

    explicit FrameCutter(std::size_t maxFrame = kMaxFrame);

    // Room for at least `want` more bytes; commit() says how many were written there.
    char* prepare(std::size_t want);
    void commit(std::size_t written);
    void append(const void* data, std::size_t len);

    // The next whole frame: data and size stay valid until the next call of any operation.
    Result next(const char*& data, std::size_t& size);

    std::size_t buffered() const { return m_end - m_begin; }
    void clear();

private:
    std::vector<char> m_buf;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_maxFrame;
};

// The varint32 prefix at p (at most avail bytes): 1 to 5 bytes read, 0 when more bytes are
// needed, -1 when it is malformed (a fifth byte with its top bit set).
int readFramePrefix(const unsigned char* p, std::size_t avail, std::uint32_t& value);
// Writes value as a varint32 into out (at least 5 bytes); returns the bytes written.
int writeFramePrefix(std::uint32_t value, unsigned char* out);

} // namespace NetClient
} // namespace NetApi
