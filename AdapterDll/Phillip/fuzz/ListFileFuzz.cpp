// Instrument list files of any bytes, read by a new adapter: lines of any length and
// content, codes, dates and separators of any kind. The list never holds more entries than
// the file has lines.
#include "Impl.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace QV::Base::Adapter;

namespace {

std::string listPath()
{
    return (std::filesystem::temp_directory_path() / ("phillip-list-fuzz-" + std::to_string(::getpid()) + ".txt"))
        .string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        std::string p = listPath();
        std::atexit([] { std::remove(listPath().c_str()); });
        return p;
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::size_t lines = 1;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == '\n') ++lines;
    AdapterParams params;
    params.m_adapterID = "fuzz";
    params.m_reserved = path;
    Impl adapter(params);
    if (adapter.listSize() > lines) std::abort();
    return 0;
}
