// Web-service answers and instrument files are inflated straight from the network.
#include <SarvikCore/ZLibCompressor.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string in(reinterpret_cast<const char*>(data), size);
    unsigned char* out = nullptr;
    long length = -1;
    const int rc = ZLibCompressor::DecompressBuf(reinterpret_cast<unsigned char*>(in.data()), &out,
                                                 static_cast<long>(in.size()), &length);
    if (rc == 0) {
        if (length < 0 || length > ZLibCompressor::kMaxInflatedBytes || (length > 0 && !out)) std::abort();
        // What inflated must compress and come back the same.
        std::string plain(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
        std::string packed;
        std::string back;
        if (ZLibCompressor::CompressBuf(plain, packed) != 0 || ZLibCompressor::DecompressBuf(packed, back) != 0 ||
            back != plain) {
            std::abort();
        }
    }
    std::free(out);
    return 0;
}
