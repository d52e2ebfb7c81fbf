#pragma once

// The stand-in's wire to the gateway: frames of a 4-byte little-endian length and a body of
// at most kMaxFrame bytes. Bodies (texts and packed buffers as length and bytes):
//   'R' handle:u32 function:i32 packed          a request            (request link)
//   'A' handle:u32 kind:i32 payload              its answer: kind 0/1 packed, 2 a text
//   'S' packed                                   subscribe            (push link)
//   's' index:i32 packed                         its answer (index <= 0: refused)
//   'C' index:i32                                cancel a subscription
//   'P' index:i32 packed                         a pushed message

#include <cstdint>
#include <string>

namespace t2_standin {

constexpr uint32_t kMaxFrame = 64u * 1024u * 1024u + 64u;

// Blocking helpers over a socket; false when the link failed or the time ran out.
bool sendFrame(int fd, const std::string& body);
// timeoutMs < 0: wait without limit. `timedOut` tells a time-out from a failure.
bool recvFrame(int fd, std::string& body, int timeoutMs, bool& timedOut);
int connectTo(const std::string& hostPort, int timeoutMs);

} // namespace t2_standin
