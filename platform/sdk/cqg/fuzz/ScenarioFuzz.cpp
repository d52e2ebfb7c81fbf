// The stand-in's scenario reader over arbitrary text.
#include "../src/ScenarioReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQGStandIn::Scenario scenario;
    std::string why;
    CQGStandIn::readScenario(std::string(reinterpret_cast<const char*>(data), size), scenario, why);
    return 0;
}
