// Database URLs come from configuration: any text gives a path or nothing.
#include <QV/Base/Persistence/SqlDB.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = QV::Base::Persistence::SqlDB::pathFromUrl(std::string(reinterpret_cast<const char*>(data), size));
    if (!path.empty() && path.find("//") != std::string::npos) __builtin_trap();
    return 0;
}
