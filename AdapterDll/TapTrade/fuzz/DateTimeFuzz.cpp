// parseTapDateTime over a field of exactly the bytes given: it must never read beyond it.
#include "TapCodes.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of exactly `size` bytes, so a read past the field is caught.
    std::unique_ptr<char[]> field(new char[size ? size : 1]);
    std::memcpy(field.get(), data, size);
    int date = 0, time = 0;
    if (QV::Base::Adapter::parseTapDateTime(field.get(), size, date, time)) {
        if (date < 0 || time < 0 || date > 99991231 || time > 999999) __builtin_trap();
    }
    return 0;
}
