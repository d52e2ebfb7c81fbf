// Level-2 FAST packets through the whole sub-parser, against the test template file. With
// the first byte's top bit clear, the rest is a packet body under a well-formed head (so
// the fuzzer spends its time in the FAST decoding); set, the input is the packet itself.
#include "FuzzParser.h"

#include <QV/Base/Common/Log.h>

namespace {
QV::Base::MDParser::MDParser* g_parser = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QV::Base::MDParser::MDParser* parser = [] {
        // The workers log; they are joined at exit before the logger, made first, goes away.
        // Every level they log at is made here too: a level first made on a worker would be
        // destroyed at exit before the workers are joined.
        QV::Base::Common::Log::info("", __FILE__, __func__, __LINE__, "fuzzing the VDE sub-parser");
        QV::Base::Common::Log::warn("", __FILE__, __func__, __LINE__, "fuzzing the VDE sub-parser");
        QV::Base::Common::Log::error("", __FILE__, __func__, __LINE__, "fuzzing the VDE sub-parser");
        g_parser = new QV::Base::MDParser::MDParser;
        fuzzing::attach(*g_parser);
        if (g_parser->initVDE(QV_VDE_TEMPLATE) != 0) std::abort();
        std::atexit([] { delete g_parser; });
        return g_parser;
    }();
    if (size < 2) return 0;
    if (data[0] & 0x80) {
        fuzzing::feed(*parser, fuzzing::MsgType::RawVDESH, data + 1, size - 1);
        return 0;
    }
    std::vector<std::uint8_t> packet(20 + size - 2);
    std::int32_t head[5] = {0, static_cast<std::int32_t>(packet.size()), data[1], 6 + (data[0] & 1),
                            static_cast<std::int32_t>(size - 2)};
    std::memcpy(packet.data(), head, sizeof head);
    std::memcpy(packet.data() + 20, data + 2, size - 2);
    fuzzing::feed(*parser, fuzzing::MsgType::RawVDESH, packet.data(), packet.size());
    return 0;
}
