// The exchanges' list files of any bytes: the first byte chooses the Shanghai text reader
// or the Shenzhen XML reader; every key given must be of its exchange and NUL-terminated.
#include "LtsListFiles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const bool xml = data[0] & 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    const Exchange want = xml ? Exchange::SZSE : Exchange::SSE;
    std::size_t seen = 0;
    const auto sink = [&](const InstrumentKey& key) {
        ++seen;
        if (key.m_exchangeID != want || strnlen(key.m_instrumentID, sizeof key.m_instrumentID) >= sizeof key.m_instrumentID)
            std::abort();
    };
    std::size_t count = 0;
    if (xml) {
        std::string error;
        count = LtsListFiles::readXml(text, length, sink, error);
    } else {
        std::istringstream in(std::string(text, length));
        count = LtsListFiles::readText(in, sink);
    }
    if (count != seen) std::abort();
    return 0;
}
