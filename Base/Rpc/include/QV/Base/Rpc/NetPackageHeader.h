#pragma once

#include <QV/Base/Rpc/Export.h>

#include <cstdint>

namespace QV {
namespace Base {
namespace Rpc {

// The 10-byte header in front of every framework package: big-endian total length and id,
// then the type byte and the flag byte (compression type in bits 2-4, `extra` in bits 5-7).
// A plain value; any thread.
class QV_RPC_API NetPackageHeader {
public:
    static constexpr unsigned kSize = 10;

    // Package types the framework itself acts on.
    enum Type : std::uint8_t { PLAIN = 0, HEARTBEAT = 1, REQUEST = 2, RESPONSE = 3, PUSH = 4 };

    explicit NetPackageHeader(std::uint8_t type = 0, std::uint32_t id = 0, std::uint8_t compress = 0,
                              std::uint8_t extra = 0);

    // Writes the 10 wire bytes at buf + offset; the caller provides offset + 10 bytes.
    // Returns offset + 10.
    unsigned encode(void* buf, unsigned offset) const;
    // Reads the 10 wire bytes at buf + offset; the caller provides offset + 10 bytes.
    // Returns offset + 10.
    unsigned decode(const void* buf, unsigned offset);

    // The compression type of the flag byte (bits 2-4).
    std::uint8_t compressType() const { return static_cast<std::uint8_t>((flags >> 2) & 7); }

    std::uint32_t length;
    std::uint32_t id;
    std::uint8_t type;
    std::uint8_t flags;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
