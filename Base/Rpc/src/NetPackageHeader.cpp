#include <QV/Base/Rpc/NetPackageHeader.h>

namespace QV {
namespace Base {
namespace Rpc {

namespace {
void putBE32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

std::uint32_t getBE32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
} // namespace

NetPackageHeader::NetPackageHeader(std::uint8_t type_, std::uint32_t id_, std::uint8_t compress, std::uint8_t extra)
    : length(kSize)
    , id(id_)
    , type(type_)
    , flags(static_cast<std::uint8_t>(((compress & 7u) << 2) | (unsigned(extra) << 5)))
{
}

unsigned NetPackageHeader::encode(void* buf, unsigned offset) const
{
    unsigned char* p = static_cast<unsigned char*>(buf) + offset;
    putBE32(p, length);
    putBE32(p + 4, id);
    p[8] = type;
    p[9] = flags;
    return offset + kSize;
}

unsigned NetPackageHeader::decode(const void* buf, unsigned offset)
{
    const unsigned char* p = static_cast<const unsigned char*>(buf) + offset;
    length = getBE32(p);
    id = getBE32(p + 4);
    type = p[8];
    flags = p[9];
    return offset + kSize;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
