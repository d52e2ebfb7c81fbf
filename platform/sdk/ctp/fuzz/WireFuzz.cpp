// The stand-ins' frame decoder and dispatchers over arbitrary bytes.
#include <QV/sdk/ctp/CtpWire.h>
#include <QV/sdk/ctp/ThostFtdcMdApi.h>
#include <QV/sdk/ctp/ThostFtdcTraderApi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
class TraderSpi : public CThostFtdcTraderSpi {};
class MdSpi : public CThostFtdcMdSpi {};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TraderSpi trader;
    MdSpi md;
    std::size_t offset = 0;
    while (offset < size) {
        CtpWire::Frame frame;
        std::size_t used = 0;
        if (CtpWire::decodeFrame(data + offset, size - offset, frame, used) != CtpWire::Decode::Complete) break;
        int reason = 0;
        CtpWire::dispatchTrader(frame, &trader, reason);
        CtpWire::dispatchMd(frame, &md, reason);
        std::vector<std::string> codes;
        CtpWire::codeList(frame, codes);
        offset += used;
    }
    return 0;
}
