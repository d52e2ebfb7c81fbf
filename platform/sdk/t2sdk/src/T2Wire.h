#pragma once

// The stand-in's wire to the gateway: frames of a 4-byte little-endian length and a body of
// at most kMaxFrame bytes. Bodies (texts and packed buffers as length and bytes):
//   'R' handle:u32 function:i32 packed          a request            (request link)
//   'A' handle:u32 kind:i32 payload              its answer: kind 0/1 packed, 2 a text
//   'S' packed                                   subscribe            (push link)
//   's' index:i32 packed                         its answer (index <= 0: refused)
//   'C' index:i32                                cancel a subscription
//   'P' index:i32 packed                         a pushed message

#include <cstddef>
#include <cstdint>
#include <string>

namespace t2_standin {

constexpr uint32_t kMaxFrame = 64u * 1024u * 1024u + 64u;

// Blocking helpers over a socket; false when the link failed or the time ran out.
bool sendFrame(int fd, const std::string& body);
// timeoutMs < 0: wait without limit. `timedOut` tells a time-out before a frame began from a
// failure (a frame that began and did not end in time is a failure: the link is out of step).
bool recvFrame(int fd, std::string& body, int timeoutMs, bool& timedOut);
int connectTo(const std::string& hostPort, int timeoutMs);

// recvFrame over a buffer: one read takes whatever has arrived, so a stream of pushes costs
// a read per burst instead of two per frame. One reader per link, used by one thread at a time.
class FrameReader {
public:
    void reset()
    {
        m_at = 0;
        m_end = 0;
        m_taken = 0;
        m_broken = false;
    }
    // The next whole frame. With a limit (timeoutMs >= 0) nothing waits past it: when it
    // passes before a frame began, timedOut is set; when it passes inside a frame, the link is
    // out of step for good and this and every later call fail (the peer lied about a length
    // or stalled), so a caller is never held by a frame that does not come.
    bool next(int fd, std::string& body, int timeoutMs, bool& timedOut);
    // The same without a copy: the frame's body stays where it was read, valid until the
    // next call.
    bool nextView(int fd, const char*& body, std::size_t& size, int timeoutMs, bool& timedOut);

private:
    std::string m_buffer;    // read bytes up to m_end, then room for the next read
    std::size_t m_end = 0;   // the end of the bytes read
    std::size_t m_at = 0;    // the first byte not yet taken
    std::size_t m_taken = 0; // the frame handed out by nextView, passed at the next call
    bool m_broken = false;
};

} // namespace t2_standin
