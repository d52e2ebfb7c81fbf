// Request and answer texts are masked before they are logged, whatever their shape.
#include "SecretMask.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string masked = SarvikCoreDetail::maskSecrets(text.data(), text.size());
    (void)masked;
    // A secret value that is a plain string literal never survives.
    if (text.find('"') == std::string::npos && text.find('\\') == std::string::npos) {
        const std::string probe = "{\"password\":\"" + text + "\"}";
        if (SarvikCoreDetail::maskSecrets(probe.data(), probe.size()) != "{\"password\":\"***\"}") std::abort();
    }
    return 0;
}
