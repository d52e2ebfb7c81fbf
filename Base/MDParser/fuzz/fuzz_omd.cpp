// OMD-C blocks: the input is a run of blocks, each a two-byte length then its bytes, fed
// to one sub-parser so that state (books, indices, statuses) builds up between them.
#include "FuzzParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QV::Base::MDParser::MDParser* parser = [] {
        fuzzing::enterScratchDirectory();
        auto* p = new QV::Base::MDParser::MDParser;
        fuzzing::attach(*p);
        p->initOMD("0.01-0.25,0.001;0.25-0.5,0.005;0.5-10,0.01;10-20,0.02;20-100,0.05", "./indexTable.dat");
        return p;
    }();
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        std::size_t n = std::min<std::size_t>(data[pos] | (data[pos + 1] << 8), size - pos - 2);
        fuzzing::feed(*parser, fuzzing::MsgType::RawOMD, data + pos + 2, n);
        pos += 2 + n;
    }
    return 0;
}
