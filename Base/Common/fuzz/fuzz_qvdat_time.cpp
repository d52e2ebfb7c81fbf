// Arbitrary text to UTC's date-time reader (record times of ".qvdat" files end there), and
// arbitrary values to its printed forms.
#include <QV/Base/Common/UTC.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using QV::Base::Common::UTC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int64_t value = -1;
    const UTC::ParseResult r = UTC::parseText(text, value);
    if ((r != UTC::PARSE_OK && value != 0) || value < 0) std::abort();

    if (size >= 8) {
        int64_t raw = 0;
        std::memcpy(&raw, data, 8);
        const UTC t(raw);
        if (t.toString().size() != 26 || t.toBeiJing().size() != 26 || t.toBeiJing1().size() != 14 ||
            t.toBeiJing3().size() != 22) {
            // Years beyond four digits are cut to the fixed length, never longer.
            if (t.toString().size() > 26 || t.toBeiJing1().size() > 14 || t.toBeiJing3().size() > 22) std::abort();
        }
        (void)t.toBeiJing2();
    }
    return 0;
}
