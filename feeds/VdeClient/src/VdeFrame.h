#pragma once

#include <cstddef>
#include <cstdint>

namespace QV {
namespace Feeds {

// The checks a received package body passes before anyone reads it as a block: a raw
// block (16-byte header: type, whole length, source) that lies within the package, and
// for a level-2 packet (type 2001) a packet header (length, sequence number, category,
// body length) whose lengths fit the block and the parser's largest packet. Stateless.
class VdeFrame {
public:
    static constexpr std::size_t kRawHeader = 16;
    static constexpr std::size_t kPacketHeader = 20;
    // The parser copies a packet into a pool block of at most this size.
    static constexpr std::int32_t kMaxPacket = 32768;
    static constexpr std::int32_t kRawVdeSh = 2001;

    enum class Check {
        Ok,
        Short,         // fewer bytes than a raw header
        BadLength,     // a block length below its own header
        Cut,           // the block claims more bytes than the package brought
        BadPacket,     // a level-2 packet header that does not fit its block
        PacketTooLong, // a level-2 packet above the parser's largest packet
    };

    struct Info {
        std::int32_t type = 0;
        std::uint32_t length = 0; // the block's own length; trailing package bytes are not part of it
        bool packet = false;      // a level-2 packet: the three fields below are read
        std::int32_t seq = 0;
        std::int32_t category = 0;
        std::int32_t packetLength = 0;
    };

    static Check check(const void* body, std::size_t size, Info& info);
    static const char* toText(Check check);
};

} // namespace Feeds
} // namespace QV
