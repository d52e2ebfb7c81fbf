// Level-2 kit records of any bytes through the four conversions: the first byte chooses the
// kind, the rest fills the record (zero-padded when short), so texts without their NUL,
// any doubles (NaN, infinities, the invalid marker) and any integers reach the conversion.
#include "LtsL2Convert.h"

#include <cstdint>
#include <cstring>

using namespace QV::Base::Adapter;
using namespace _LTS_;

namespace {

template <typename Source, typename Target, typename F>
void run(const uint8_t* data, size_t size, F convert)
{
    Source source;
    std::memset(&source, 0, sizeof source);
    std::memcpy(&source, data, size < sizeof source ? size : sizeof source);
    Target target;
    std::memset(static_cast<void*>(&target), 0, sizeof target);
    convert(source, target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LtsL2Convert* convert = [] {
        auto* c = new LtsL2Convert("fuzz", "LTSL2", {Exchange::NA, Exchange::SSE, Exchange::SZSE});
        c->setLocalClock([](int32_t& date, int32_t& time) {
            date = 20261217;
            time = 93000000;
        });
        return c;
    }();
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 4;
    ++data;
    --size;
    switch (kind) {
    case 0:
        run<CSecurityFtdcL2MarketDataField, L2Tick>(data, size, [](auto& s, auto& t) { convert->OriginInfoToL2Tick(s, t); });
        break;
    case 1:
        run<CSecurityFtdcL2IndexField, L2Index>(data, size, [](auto& s, auto& t) { convert->OriginInfoToL2Index(s, t); });
        break;
    case 2:
        run<CSecurityFtdcL2OrderField, L2Order>(data, size, [](auto& s, auto& t) { convert->OriginInfoToL2Order(s, t); });
        break;
    default:
        run<CSecurityFtdcL2TradeField, L2Trade>(data, size, [](auto& s, auto& t) { convert->OriginInfoToL2Trade(s, t); });
        break;
    }
    LtsL2Convert::timeFromText(reinterpret_cast<const char*>(data), size);
    LtsL2Convert::dayFromText(reinterpret_cast<const char*>(data), size);
    return 0;
}
