// Answer rows of every record, the push reader and the answer's error information over
// arbitrary packed buffers (through the stand-in's unpacker).
#include "UfxApi.h"
#include "UfxColumns.h"
#include "UfxQueryRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    RwIF2UnPacker holder("fuzz");
    holder.LoadIF2UnPackerPackBuf(data, static_cast<int>(size));
    IF2UnPacker* u = holder.GetIF2UnPacker();
    if (!u) return 0;
    (void)UfxApi::ReadErrorInfo(u);
    UfxApi::LogUnPacker(u, "fuzz");
    (void)UnpackRows<_10001_out>(u);
    (void)UnpackRows<_91001_out>(u);
    (void)UnpackRows<_91101_out>(u);
    (void)UnpackRows<_35011_out>(u);
    (void)UnpackRows<_34003_out>(u);
    (void)UnpackRows<_31003_out>(u);
    (void)UnpackRows<_32003_out>(u);
    (void)UnpackRows<_33001_out>(u);
    u->SetCurrentDatasetByIndex(0);
    u->First();
    (void)ReadSubscriber(u);
    return 0;
}
