// Varint reader over arbitrary bytes: it must stop at the end it is given.
#include <SarvikBLL/Utility.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const unsigned char* p = data;
    const unsigned char* end = data + size;
    uint32_t value = 0;
    while (p && p < end) p = Utility::varint_decode_uint32(p, end, &value);
    return 0;
}
