#pragma once

#include <string>

namespace QV {
namespace AdapterDll {
namespace VESim {

class SimExchange;

// The current working folder (the simulated exchanges keep their files under it).
std::string workingFolder();

// Gives the simulator its rules (from the rule text) and, from `folder`, the multipliers
// ("config/multiple.dat") and reference prices ("config/prices.dat"); then restores its state.
// 0, or -1 with the reason in `error` when a file holds a line that is not a number.
int setUpSimulator(SimExchange& sim, const std::string& rules, const std::string& folder, std::string& error);

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
