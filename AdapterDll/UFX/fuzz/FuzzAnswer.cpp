// The answer reader of a call over arbitrary packed buffers: the first byte picks the answer's
// kind (success or business error), the rest is the packed answer as the kit hands it over.
#include "UfxApi.h"
#include "UfxColumns.h"
#include "UfxQueryRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int kind = data[0] & 1;
    std::vector<uint8_t> packed(data + 1, data + size);
    IF2UnPacker* u = NewUnPacker(packed.empty() ? nullptr : packed.data(), static_cast<unsigned int>(packed.size()));
    if (!u) return 0;
    u->AddRef();
    boost::shared_ptr<RwIF2UnPacker> answer;
    const CErrorInfo r = UfxApi::ReadAnswer(91001, kind, u, answer);
    // A business error never reads as success.
    if (kind == 1 && r.ErrorCode == 0) std::abort();
    if (answer && answer->GetIF2UnPacker()) {
        (void)UnpackRows<_91001_out>(answer->GetIF2UnPacker());
        (void)UnpackRows<_33001_out>(answer->GetIF2UnPacker());
    }
    u->Release();
    return 0;
}
