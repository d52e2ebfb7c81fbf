// The simulated exchange's rule text comes from the configuration: parse anything, then match.
#include <VESim/SimRules.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    QV::AdapterDll::VESim::SimRules rules;
    rules.parse(text);
    for (const char* id : {"", "6", "IF1801", "600000", "*"}) rules.match(id);
    rules.match(text);
    return 0;
}
