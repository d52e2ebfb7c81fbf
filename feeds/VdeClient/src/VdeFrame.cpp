#include "VdeFrame.h"

#include <cstring>

namespace QV {
namespace Feeds {

namespace {
std::int32_t readLE32(const unsigned char* p)
{
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    std::int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}
} // namespace

VdeFrame::Check VdeFrame::check(const void* body, std::size_t size, Info& info)
{
    info = Info();
    if (!body || size < kRawHeader) return Check::Short;
    const auto* bytes = static_cast<const unsigned char*>(body);
    info.type = readLE32(bytes);
    const std::int32_t length = readLE32(bytes + 4);
    if (length < static_cast<std::int32_t>(kRawHeader)) return Check::BadLength;
    if (static_cast<std::size_t>(length) > size) return Check::Cut;
    info.length = static_cast<std::uint32_t>(length);
    if (info.type != kRawVdeSh) return Check::Ok;

    const std::size_t payload = info.length - kRawHeader;
    if (payload < kPacketHeader) return Check::BadPacket;
    const unsigned char* p = bytes + kRawHeader;
    info.packetLength = readLE32(p + 4);
    info.seq = readLE32(p + 8);
    info.category = readLE32(p + 12);
    const std::int32_t bodyLength = readLE32(p + 16);
    if (info.packetLength < static_cast<std::int32_t>(kPacketHeader) ||
        static_cast<std::size_t>(info.packetLength) > payload || bodyLength < 0 ||
        bodyLength > info.packetLength - static_cast<std::int32_t>(kPacketHeader))
        return Check::BadPacket;
    if (info.packetLength > kMaxPacket) return Check::PacketTooLong;
    info.packet = true;
    return Check::Ok;
}

const char* VdeFrame::toText(Check check)
{
    switch (check) {
    case Check::Ok: return "ok";
    case Check::Short: return "shorter than a block header";
    case Check::BadLength: return "block length below its header";
    case Check::Cut: return "block longer than the package";
    case Check::BadPacket: return "packet lengths do not fit the block";
    case Check::PacketTooLong: return "packet above the largest packet";
    }
    return "?";
}

} // namespace Feeds
} // namespace QV
