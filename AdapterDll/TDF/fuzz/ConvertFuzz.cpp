// Kit items of any bytes through the four conversions, and any text through the replay reader.
#include "TdfConvert.h"

#include <cstring>
#include <string>

using namespace QV::Base::Adapter;

template <typename T>
static T fill(const uint8_t* data, size_t size)
{
    T item;
    std::memset(&item, 0, sizeof item);
    std::memcpy(&item, data, size < sizeof item ? size : sizeof item);
    return item;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;
    switch (selector % 5) {
    case 0: {
        L2Tick r;
        TdfConvert::marketDataToL2Tick(r, "F", fill<TDF_MARKET_DATA>(data, size));
        break;
    }
    case 1: {
        L2Index r;
        TdfConvert::indexDataToL2Index(r, "F", fill<TDF_INDEX_DATA>(data, size));
        break;
    }
    case 2: {
        L2Trade r;
        TdfConvert::transactionToL2Trade(r, "F", fill<TDF_TRANSACTION>(data, size));
        break;
    }
    case 3: {
        L2Order r;
        TdfConvert::orderToL2Order(r, "F", fill<TDF_ORDER>(data, size));
        break;
    }
    default: {
        TdfConvert::ReplayState state;
        L2Tick r;
        const std::string line(reinterpret_cast<const char*>(data), size);
        TdfConvert::parseTickLine(line, r, state, selector / 16.0 - 4);
        TdfConvert::parseTickLine(line, r, state, 1.0);
        break;
    }
    }
    return 0;
}
