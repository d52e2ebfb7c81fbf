// Field lists of any bytes applied to one tick: identifier and value lengths as a field list
// reports them, values of any characters and lengths.
#include "PhillipFields.h"

#include <cstdint>
#include <cstring>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    L2Tick tick;
    std::memset(static_cast<void*>(&tick), 0, sizeof tick);
    PhillipFields::TradeScratch trade;
    // Each field: one byte identifier length, one byte value length, then both texts.
    while (size >= 2) {
        std::size_t idLength = data[0] % 8;
        std::size_t valueLength = data[1];
        data += 2;
        size -= 2;
        if (idLength > size) idLength = size;
        const char* id = reinterpret_cast<const char*>(data);
        data += idLength;
        size -= idLength;
        if (valueLength > size) valueLength = size;
        const char* value = reinterpret_cast<const char*>(data);
        data += valueLength;
        size -= valueLength;
        PhillipFields::applyField(id, idLength, value, valueLength, tick, trade);
    }
    return 0;
}
