#include "OmdWire.h"

#include <QV/Base/Adapter/MDRecords.h>

#include <cstring>

namespace QV {
namespace Feeds {
namespace OmdWire {

namespace {
template <typename T>
T readLE(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

std::uint32_t recordSize(std::int32_t kind)
{
    using namespace Base::Adapter;
    switch (kind) {
    case 1003: return sizeof(L2Index);
    case 1004: return sizeof(L2Tick);
    case 1005: return sizeof(L2Order);
    case 1006: return sizeof(L2Trade);
    default: return 0;
    }
}
} // namespace

std::string subscription(const std::string& text)
{
    std::string out(8 + text.size(), '\0');
    const std::int32_t kind = kReqSubMarketData;
    const std::int32_t length = static_cast<std::int32_t>(out.size());
    std::memcpy(&out[0], &kind, 4);
    std::memcpy(&out[4], &length, 4);
    if (!text.empty()) std::memcpy(&out[8], text.data(), text.size());
    return out;
}

bool routingKey(const void* body, std::size_t length, std::uint16_t& key)
{
    if (!body || length < kKeyOffset + 2) return false;
    key = readLE<std::uint16_t>(static_cast<const unsigned char*>(body) + kKeyOffset);
    return true;
}

Verdict inspect(const void* body, std::size_t length, View& view)
{
    view = View();
    if (!body || length < 4) return Verdict::Malformed;
    const auto* p = static_cast<const unsigned char*>(body);
    view.kind = readLE<std::int32_t>(p);
    if (const std::uint32_t need = recordSize(view.kind)) {
        if (length < need) return Verdict::Malformed;
        view.length = static_cast<std::uint32_t>(length);
        return Verdict::Record;
    }
    if (view.kind != kRawOMD) return Verdict::Ignored;
    if (length < kMinBlock) return Verdict::Malformed;
    const std::int32_t declared = readLE<std::int32_t>(p + 4);
    // The block is believed only as far as the package reaches.
    if (declared < static_cast<std::int32_t>(kMinBlock) || static_cast<std::uint64_t>(declared) > length)
        return Verdict::Malformed;
    view.length = static_cast<std::uint32_t>(declared);
    view.channel = readLE<std::uint16_t>(p + kBlockHeader + offsetof(Message, channelID));
    view.seqNum = readLE<std::uint32_t>(p + kBlockHeader + offsetof(Message, seqNum));
    view.lineFlag = p[kBlockHeader + offsetof(Message, lineFlag)];
    return Verdict::Block;
}

} // namespace OmdWire
} // namespace Feeds
} // namespace QV
