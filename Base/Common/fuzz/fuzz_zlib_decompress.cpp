// Blocks of method COMPRESS_ZLIB from the network.
#include "FuzzDecompress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return qvfuzz::decompressOne(QV::Base::Common::COMPRESS_ZLIB, data, size);
}
