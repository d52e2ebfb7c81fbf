#pragma once

#include "OmdWire.h"

#include <cstdint>
#include <memory>

namespace QV {
namespace Feeds {

// One received package body, copied once and then shared read-only between the network
// thread that received it and the strand that handles it. Bodies of usual OMD size live in
// the Packet itself, so a package costs one allocation.
struct Packet {
    explicit Packet(std::int32_t size)
        : length(size > 0 ? size : 0)
    {
        if (length > static_cast<std::int32_t>(sizeof m_inline)) {
            m_heap.reset(new char[static_cast<std::size_t>(length)]);
            data = m_heap.get();
        } else {
            data = m_inline;
        }
    }
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    std::int32_t length;
    char* data;
    // Which connection of its client brought it (1 for the first), so that the sequence check
    // knows a block of a new connection even while older ones still wait on their strand.
    unsigned connection = 0;

private:
    std::unique_ptr<char[]> m_heap;
    char m_inline[256];
};

// A queued package as its strand handles it: the bytes in the drain's buffer, which
// connection brought it, what inspecting it found and, for a block, what the sequence
// check decided.
struct PacketView {
    char* data;
    std::uint32_t length;
    unsigned connection;
    OmdWire::Verdict verdict = OmdWire::Verdict::Ignored;
    OmdWire::View view{};
    // The sequence check's decision for a block.
    bool deliver = false;
    bool logGap = false;
    bool restarted = false;
    std::uint32_t expected = 0;
};

} // namespace Feeds
} // namespace QV
