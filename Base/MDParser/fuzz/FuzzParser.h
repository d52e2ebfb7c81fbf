#pragma once

// Shared by the parser's fuzz targets: one parser per process whose slots read every byte
// of each raised record (so a record pointing outside its memory shows up), and a working
// directory of the run's own for the files the OMD sub-parser keeps (removed when the run ends).

#include <QV/Base/MDParser/MDParser.h>
#include <FuzzScratchFolder.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzing {

using namespace QV::Base::Adapter;

inline std::uint64_t g_sink = 0;

inline void touch(const void* record, int length)
{
    const unsigned char* p = static_cast<const unsigned char*>(record);
    for (int i = 0; i < length; ++i) g_sink += p[i];
}

inline void attach(QV::Base::MDParser::MDParser& p)
{
    p.sigL1Tick.connect([](L1Tick* t) { touch(t, t->m_length); });
    p.sigL2Tick.connect([](L2Tick* t) { touch(t, t->m_length); });
    p.sigL2Index.connect([](L2Index* t) { touch(t, t->m_length); });
    p.sigL2Order.connect([](L2Order* t) { touch(t, t->m_length); });
    p.sigL2Trade.connect([](L2Trade* t) { touch(t, t->m_length); });
    p.sigInstrumentStatus.connect([](InstrumentStatus* t) { touch(t, t->m_length); });
}

inline void enterScratchDirectory()
{
    if (::chdir(QvFuzz::scratchFolder("mdparser").c_str()) != 0) std::abort();
}

// The block exactly as long as its content, so reads past it are caught.
inline void feed(QV::Base::MDParser::MDParser& p, MsgType type, const std::uint8_t* data, std::size_t size)
{
    std::vector<char> block(16 + size);
    std::int32_t t = static_cast<std::int32_t>(type), length = static_cast<std::int32_t>(block.size());
    std::memcpy(block.data(), &t, 4);
    std::memcpy(block.data() + 4, &length, 4);
    std::memcpy(block.data() + 8, "FUZZ", 4);
    if (size) std::memcpy(block.data() + 16, data, size);
    p.parsePackage(block.data(), static_cast<unsigned>(block.size()));
}

} // namespace fuzzing
