// The simulated exchange's number files ("config/multiple.dat", "config/prices.dat"): lines of
// "code,number"; any text is read or refused with its reason.
#include <VESim/SimRules.h>
#include <FuzzScratchFolder.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = QvFuzz::scratchFolder("numbers") + "/prices.dat";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    std::map<std::string, double> table;
    std::string error;
    const int rc = QV::AdapterDll::VESim::loadNumberFile(path, table, error);
    if (rc != 0 && (!table.empty() || error.empty())) __builtin_trap();
    // Multipliers and prices enter order and fund sums: each one a finite number.
    for (const auto& entry : table)
        if (!std::isfinite(entry.second)) __builtin_trap();
    return 0;
}
