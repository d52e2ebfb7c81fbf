// SHOW2003 and SJSHQ tables; the first byte picks the table.
#include "FuzzParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QV::Base::MDParser::MDParser* parser = [] {
        auto* p = new QV::Base::MDParser::MDParser;
        fuzzing::attach(*p);
        return p;
    }();
    if (size == 0) return 0;
    fuzzing::feed(*parser, data[0] & 1 ? fuzzing::MsgType::RawSJSHQ : fuzzing::MsgType::RawSHDBF, data + 1, size - 1);
    return 0;
}
