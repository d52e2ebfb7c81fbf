// Any bytes as the US stock feed's stream: framing, then code-list, quote and trade bodies.
#include "MHUSAConverter.h"
#include "UsFeedFramer.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace QV::Base::Adapter;
    static MHUSAConverter converter("FUZZ", [](int32_t& date, int32_t& time) {
        date = 20240102;
        time = 170000000;
    });
    UsFeedFramer framer;
    // Two pieces, so that a frame split anywhere is exercised.
    const std::size_t half = size / 2;
    framer.append(data, half);
    for (int round = 0; round < 2; ++round) {
        uint8_t type = 0;
        std::string body;
        while (framer.pop(type, body) == UsFeedFramer::Result::Frame) {
            InstrumentStatus status;
            L1Tick tick;
            L2Trade trade;
            bool line = false;
            if (type == 10) converter.handleCodeList(body, status, line);
            if (type == 7) converter.parseToL1Tick(body, tick);
            if (type == 8) converter.parseToL2Trade(body, trade);
        }
        framer.append(data + half, size - half);
    }
    return 0;
}
