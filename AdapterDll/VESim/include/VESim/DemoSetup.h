#pragma once

#include <iosfwd>
#include <string>

namespace QV {
namespace AdapterDll {
namespace VESim {

// Prepares a folder for the simulated exchanges of a host configuration: for every trade
// adapter whose plug-in is QV_Adapter_VE or QV_Adapter_VE_Asyc it makes "config/AdapterVE.db"
// or "config/AdapterVEAsyc.db" with the simulator's tables, and a demo account (one million
// in cash and the same credit lines) for its investorID when the database has none. Existing
// rows are kept, so it may run before every start. Says what it did on `out`.
// 0, or -1 with the reason in `error` (also when a running program holds a database).
int setUpDemo(const std::string& configPath, const std::string& folder, std::ostream& out, std::string& error);

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
