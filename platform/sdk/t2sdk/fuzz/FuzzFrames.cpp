// The kit's frame readers over a stream of arbitrary bytes from a peer that then closes: the
// buffered reader (copying or in place) and the plain one. The first byte picks the reader and
// the time limit; the rest is the stream. Every frame handed out must be the stream's next
// frame, byte for byte.
#include "T2Wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace t2_standin;

namespace {
uint32_t le32(const uint8_t* d) { return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024) return 0; // all of it fits the socket pair before it is read
    const uint8_t mode = data[0];
    const uint8_t* stream = data + 1;
    const std::size_t length = size - 1;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    std::size_t sent = 0;
    while (sent < length) { // the socket pair holds far more than an input
        const ssize_t n = ::send(fds[1], stream + sent, length - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    ::shutdown(fds[1], SHUT_WR);
    const int timeoutMs = (mode & 6) == 0 ? -1 : 200;
    std::size_t at = 0; // where the next frame of the stream begins
    FrameReader reader;
    reader.reset();
    for (int frames = 0; frames < 100000; ++frames) {
        bool timedOut = false;
        std::string copy;
        const char* body = nullptr;
        std::size_t bodySize = 0;
        bool ok = false;
        if (mode & 8) {
            ok = recvFrame(fds[0], copy, timeoutMs, timedOut);
            body = copy.data();
            bodySize = copy.size();
        } else if (mode & 1) {
            ok = reader.next(fds[0], copy, timeoutMs, timedOut);
            body = copy.data();
            bodySize = copy.size();
        } else {
            ok = reader.nextView(fds[0], body, bodySize, timeoutMs, timedOut);
        }
        if (!ok) break;
        // A frame handed out is exactly the next one the stream holds.
        if (length - at < 4) std::abort();
        const uint32_t declared = le32(stream + at);
        if (declared > kMaxFrame || declared != bodySize || length - at - 4 < declared) std::abort();
        if (bodySize > 0 && std::memcmp(body, stream + at + 4, bodySize) != 0) std::abort();
        at += 4 + bodySize;
    }
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
}
