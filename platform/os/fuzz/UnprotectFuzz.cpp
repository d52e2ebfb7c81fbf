// Stored protected values come from a database file: any text must be refused or read
// without reading past it.
#include <PlatformOs/Protect.h>
#include <FuzzScratchFolder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool keyed = [] {
        ::setenv("XDG_CONFIG_HOME", QvFuzz::scratchFolder("unprotect").c_str(), 1);
        std::string unused;
        return PlatformOs::protect("seed", unused);
    }();
    (void)keyed;
    std::string secret;
    PlatformOs::unprotect(std::string(reinterpret_cast<const char*>(data), size), secret);
    return 0;
}
