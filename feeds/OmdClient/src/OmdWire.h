#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QV {
namespace Feeds {

#pragma pack(push, 1)
// The payload of a raw OMD block (kind 2008) from byte 16: the feed's sequencing fields, then
// the OMD message itself.
struct Message {
    std::uint16_t channelID;
    std::uint32_t seqNum; // 0: reset
    std::uint16_t reserved;
    std::uint8_t lineFlag; // non-zero: realtime line; zero: refresh line
    std::uint64_t sendTime;
    char body[];
};
#pragma pack(pop)
static_assert(sizeof(Message) == 17, "Message header");

// What travels between the OMD feed client and its feed server: every package body is one
// record or block that starts with its kind and its whole length (int32 each, little-endian).
// Only reads the bytes it is given; any thread.
namespace OmdWire {

constexpr std::int32_t kReqSubMarketData = 2802;
constexpr std::int32_t kRawOMD = 2008;
constexpr std::uint32_t kBlockHeader = 16;
// The block header and the sequencing fields up to the line flag, which the client reads.
constexpr std::uint32_t kMinBlock = kBlockHeader + 9;
// The routing key (channel of a block, low half of the exchange of a record) sits here.
constexpr std::uint32_t kKeyOffset = 16;

// Subscription record: kind 2802, length = text + 8, the text without a terminator.
std::string subscription(const std::string& text);

enum class Verdict {
    Record,    // kinds 1003 to 1006, long enough for their record
    Block,     // kind 2008 whose own length lies within the package
    Ignored,   // any other kind
    Malformed, // too short for what its kind needs, or a block longer than the package
};

struct View {
    std::int32_t kind = 0;
    // Record or block bytes: the whole package for a record, the block's own length for a block.
    std::uint32_t length = 0;
    std::uint16_t channel = 0;
    std::uint32_t seqNum = 0;
    std::uint8_t lineFlag = 0;
};

// The routing key of a package, false when it is too short to carry one.
bool routingKey(const void* body, std::size_t length, std::uint16_t& key);
Verdict inspect(const void* body, std::size_t length, View& view);

} // namespace OmdWire
} // namespace Feeds
} // namespace QV
