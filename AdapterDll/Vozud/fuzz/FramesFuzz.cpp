// The frame cutter and inflate over hostile bytes: the first byte sets the size of the
// arrivals the rest is cut into.
#include "VozudDeflate.h"
#include "VozudFrameCutter.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::size_t step = 1 + data[0] % 64;
    QV::Base::Adapter::VozudFrameCutter cutter(1 << 20);
    QV::Base::Adapter::VozudDeflate deflate;
    std::string text;
    for (std::size_t at = 1; at < size; at += step) {
        cutter.append(data + at, std::min(step, size - at));
        const char* body = nullptr;
        int32_t n = 0;
        QV::Base::Adapter::VozudFrameCutter::Next next;
        while ((next = cutter.next(body, n)) == QV::Base::Adapter::VozudFrameCutter::Next::Frame)
            deflate.inflate(body, static_cast<std::size_t>(n), text, 1 << 20);
        if (next == QV::Base::Adapter::VozudFrameCutter::Next::Bad) cutter.clear();
        cutter.compact();
    }
    return 0;
}
