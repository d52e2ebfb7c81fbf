// The stand-in helper's decoders of the service's answers and pushes over arbitrary bytes.
#include <QV/sdk/citic/CiticWire.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string why;
    citic_wire::Answer a;
    if (citic_wire::decodeAnswer(data, size, a, why)) {
        for (const auto& c : a.table.cells)
            if (c.size != citic_wire::kAbsent && (c.offset > a.table.text.size() || c.size > a.table.text.size() - c.offset))
                __builtin_trap();
    }
    citic_wire::Push p;
    citic_wire::decodePush(data, size, p, why);
    return 0;
}
