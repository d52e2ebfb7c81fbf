// The name conversions and text conversions over arbitrary text.
#include "CqgCodes.h"
#include "CqgNames.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CqgNames::toLocalSymbol(text);
    CqgNames::toCQGSymbol(text);
    CqgNames::isTradableCode(text);
    const std::u16string wide = CqgCodes::toUtf16(text);
    CqgCodes::toUtf8(wide);
    std::u16string raw;
    for (std::size_t i = 0; i + 1 < size; i += 2) raw.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    CqgCodes::toUtf8(raw);
    return 0;
}
