// Feeds arbitrary byte streams, cut into arbitrary reads, to the package parser and checks
// that every package it returns lies inside what was fed and is whole.
#include <QV/Base/Rpc/NetPackageParser.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using QV::Base::Rpc::NetPackageHeader;
using QV::Base::Rpc::NetPackageParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    // First byte: the size of the reads the stream is cut into (1..256).
    const std::size_t chunk = std::size_t(data[0]) + 1;
    data += 1;
    size -= 1;

    NetPackageParser parser;
    std::vector<unsigned char> stream; // what the parser has been given and not yet returned
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t n = size - offset < chunk ? size - offset : chunk;
        parser.feedData(data + offset, static_cast<unsigned>(n));
        stream.insert(stream.end(), data + offset, data + offset + n);
        offset += n;

        NetPackageHeader h;
        unsigned char* body = nullptr;
        unsigned bodyLen = 0;
        while (parser.nextPackage(h, body, bodyLen)) {
            if (h.length < NetPackageParser::kMinLength || h.length > NetPackageParser::kMaxLength) std::abort();
            if (bodyLen != h.length - NetPackageHeader::kSize) std::abort();
            if (stream.size() < h.length) std::abort();
            if ((bodyLen == 0) != (body == nullptr)) std::abort();
            if (bodyLen && std::memcmp(body, stream.data() + NetPackageHeader::kSize, bodyLen) != 0) std::abort();
            stream.erase(stream.begin(), stream.begin() + h.length);
        }
        if (parser.lengthError()) {
            parser.reset();
            stream.clear();
        }
        if (parser.dataLen() - parser.readPos() != stream.size()) std::abort();
        if (parser.bufferSize() > NetPackageParser::kMaxLength + 2 * 65536 + 512) std::abort();
    }
    return 0;
}
