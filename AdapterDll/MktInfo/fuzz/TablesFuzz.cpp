// Any text as both market-info tables.
#include "MarketInfoTables.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace QV::Base::Adapter;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t day = 0;
    MarketInfoTables::parseTradingDate(text, day);
    std::vector<std::shared_ptr<InstrumentInfo>> list;
    MarketInfoTables::parseInstrumentInfo(text, list);
    return 0;
}
