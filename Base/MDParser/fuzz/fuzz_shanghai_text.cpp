// Shanghai MKTDT00 and MKTDT03 file images; the first byte picks the file kind.
#include "FuzzParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QV::Base::MDParser::MDParser* parser = [] {
        auto* p = new QV::Base::MDParser::MDParser;
        fuzzing::attach(*p);
        std::vector<std::string> codes = {"000001", "000300"};
        p->initQuoteL1(codes);
        return p;
    }();
    if (size == 0) return 0;
    fuzzing::feed(*parser, data[0] & 1 ? fuzzing::MsgType::RawMKTDT03 : fuzzing::MsgType::RawMKTDT00, data + 1, size - 1);
    return 0;
}
