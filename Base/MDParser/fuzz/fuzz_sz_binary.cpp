// The Shenzhen binary stream cut into chunks: the first byte picks the tick level and the
// chunk size, so messages also arrive split across blocks.
#include "FuzzParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    QV::Base::MDParser::MDParser parser;
    fuzzing::attach(parser);
    parser.setSzBinaryTickLevel(data[0] & 1 ? 2 : 1);
    const std::size_t chunk = 1 + (data[0] >> 1) * 4;
    for (std::size_t pos = 1; pos < size; pos += chunk)
        fuzzing::feed(parser, fuzzing::MsgType::RawSZBinary, data + pos, std::min(chunk, size - pos));
    return 0;
}
