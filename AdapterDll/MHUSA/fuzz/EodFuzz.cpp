// Any text as lines of the end-of-day file.
#include "MHEOD_Quote.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace QV::Base::Adapter;
    static boost::asio::io_context io;
    static MHEOD_Quote eod(io, "FUZZ");
    std::stringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(in, line);) {
        L1Tick tick;
        std::string original;
        eod.parseLineToTick(line, tick, original);
        eod.parseToPreClosingPrice(line);
    }
    MHEOD_Quote::secondsOf(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
