// The stand-in kit's decoder of the Apex system's messages, fed arbitrary bodies; every cell
// it reports must lie inside the decoded text.
#include "FixWire.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fixapi_standin::ServerMessage m;
    std::string error;
    if (!fixapi_standin::decodeServerMessage(data, size, m, error)) return 0;
    if (m.cells.size() != std::size_t(m.rows) * m.tags.size()) std::abort();
    for (const auto& c : m.cells)
        if (c.size != fixapi_standin::kAbsent && (std::size_t(c.offset) + c.size > m.text.size())) std::abort();
    for (uint32_t r = 0; r <= m.rows; ++r)
        for (uint32_t t : m.tags) {
            const char* d = nullptr;
            std::size_t n = 0;
            if (m.cell(r, t, d, n)) (void)fixapi_standin::utf8Cut(d, n, 7);
        }
    return 0;
}
