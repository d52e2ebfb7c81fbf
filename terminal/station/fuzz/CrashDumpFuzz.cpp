// The reporter's reading of a dump and a memory map left by a dying process: damaged or cut
// files must not crash it.
#include "app/CrashDump.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto frames = CrashDump::readFrames(data, size);
    const auto modules = CrashDump::readMaps(std::string_view(reinterpret_cast<const char*>(data), size));
    CrashDump::describe(frames, modules);
    return 0;
}
