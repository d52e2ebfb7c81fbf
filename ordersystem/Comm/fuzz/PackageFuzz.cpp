// Feeds arbitrary bodies to the order-system package decoder and walks what it yields the way
// the dispatch does, so a view that reaches past the body shows up under AddressSanitizer.
#include <ordersystem/Comm/Protocol.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Copy so the decoder's views end exactly where the input does.
    std::vector<unsigned char> body(data, data + size);
    try {
        auto pkg = proto::decodePackage(body.data(), static_cast<uint32_t>(body.size()));
        volatile unsigned sum = 0;
        for (const proto::StructData& it : pkg->items) {
            for (uint16_t i = 0; i < it.head->length; ++i) sum += it.data[i];
        }
        proto::RawRecords holder;
        std::vector<const QV::IPOInstrumentQtyField*> rows;
        proto::collectRawStructData(pkg->items, 64, rows, holder);
        for (const auto* r : rows) sum += r->Data[47];
        if (const auto* info = proto::findRawStructData<QV::RspInfoField>(pkg->items, 1, holder)) {
            sum += static_cast<unsigned>(info->ErrorID) + static_cast<unsigned char>(info->ErrorMsg[127]);
        }
        auto detail = proto::findStructData<QV::ConditionOrderDetail>(pkg->items, 102);
        if (detail) sum += static_cast<unsigned>(detail->Extend);
        (void)sum;
    } catch (const std::runtime_error&) {
    }
    return 0;
}
