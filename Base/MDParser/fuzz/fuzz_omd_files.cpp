// The OMD sub-parser's own inputs besides the feed: the spread table text of the
// configuration and the files it reads back from the working folder at start (the day's open
// and previous-close prices, the spread-table codes and the index-name table). The input is
// their texts separated by zero bytes, then OMD blocks as in fuzz_omd (a two-byte length and
// its bytes), which meet the bands and prices just loaded.
#include "FuzzParser.h"
#include "OMDParser.h"

#include <QV/Base/Common/UTC.h>

#include <fstream>

namespace {

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string today = [] {
        fuzzing::enterScratchDirectory();
        return QV::Base::Common::UTC().toBeiJing1().substr(0, 8);
    }();
    std::string parts[5];
    std::size_t pos = 0;
    for (std::string& part : parts) {
        while (pos < size && data[pos] != 0) part.push_back(static_cast<char>(data[pos++]));
        if (pos < size) ++pos;
    }
    writeFile(today + "_OpenPrice.dat", parts[1]);
    writeFile(today + "_preClosingPrice.dat", parts[2]);
    writeFile("spreadTableCode.dat", parts[3]);
    writeFile("indexTable.dat", parts[4]);

    // The sub-parser itself, as MDParser::initOMD makes it (a whole MDParser costs far more).
    QV::Base::MDParser::OMDParser parser("./indexTable.dat");
    parser.sigL2Index.connect([](QV::Base::Adapter::L2Index* t) { fuzzing::touch(t, t->m_length); });
    parser.sigL2Tick.connect([](QV::Base::Adapter::L2Tick* t) { fuzzing::touch(t, t->m_length); });
    parser.sigL2Order.connect([](QV::Base::Adapter::L2Order* t) { fuzzing::touch(t, t->m_length); });
    parser.sigL2Trade.connect([](QV::Base::Adapter::L2Trade* t) { fuzzing::touch(t, t->m_length); });
    parser.init(parts[0]);
    while (pos + 2 <= size) {
        const std::size_t n = std::min<std::size_t>(data[pos] | (data[pos + 1] << 8), size - pos - 2);
        // The block exactly as long as its content, so reads past it are caught.
        std::vector<char> block(16 + n);
        const std::int32_t type = static_cast<std::int32_t>(fuzzing::MsgType::RawOMD);
        const std::int32_t length = static_cast<std::int32_t>(block.size());
        std::memcpy(block.data(), &type, 4);
        std::memcpy(block.data() + 4, &length, 4);
        if (n) std::memcpy(block.data() + 16, data + pos + 2, n);
        parser.parsePackage(block.data(), static_cast<unsigned>(block.size()));
        pos += 2 + n;
    }
    return 0;
}
