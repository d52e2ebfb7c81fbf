#include <VESim/SimSetup.h>

#include <VESim/SimExchange.h>
#include <VESim/SimRules.h>

#include <unistd.h>

#include <map>

namespace QV {
namespace AdapterDll {
namespace VESim {

std::string workingFolder()
{
    char path[4096];
    return ::getcwd(path, sizeof(path)) ? std::string(path) : std::string(".");
}

int setUpSimulator(SimExchange& sim, const std::string& rulesText, const std::string& folder, std::string& error)
{
    SimRules rules;
    // A rule that does not read would match nothing and refuse orders it was meant for.
    std::string ruleError;
    rules.parse(rulesText, &ruleError);
    if (!ruleError.empty()) {
        error = "userProductInfo: " + ruleError;
        return -1;
    }
    sim.setRules(rules);
    std::map<std::string, double> table;
    if (loadNumberFile(folder + "/config/multiple.dat", table, error) != 0) return -1;
    sim.setMultiples(table);
    if (loadNumberFile(folder + "/config/prices.dat", table, error) != 0) return -1;
    sim.setReferencePrices(table);
    sim.restore();
    return 0;
}

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
