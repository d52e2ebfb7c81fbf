// The stand-in's unpacker over arbitrary bytes: every dataset, row and column is read.
#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    IF2UnPacker* u = NewUnPacker(copy.empty() ? nullptr : copy.data(), static_cast<unsigned int>(copy.size()));
    if (!u) return 0;
    u->AddRef();
    for (int d = 0; d < u->GetDatasetCount(); ++d) {
        u->SetCurrentDatasetByIndex(d);
        for (u->First(); !u->IsEOF(); u->Next())
            for (int c = 0; c < u->GetColCount(); ++c) {
                int len = 0;
                (void)u->GetRawByIndex(c, &len);
                (void)u->GetInt(u->GetColName(c));
                (void)u->GetDouble(u->GetColName(c));
            }
    }
    u->Release();
    return 0;
}
