#pragma once

// The scenario file the stand-in plays for the host (named by QV_CQG_SCENARIO), one statement
// a line, words separated by blanks, "#" starts a comment:
//   account <id> <name> [<currency> <balance> <previous balance>]...
//   position <account id> <full name> <side 1|2> <quantity> <average price> [<ote> <upl>]
//   autofill on|off
// Names and full names hold no blanks. Lines are at most 1024 characters, at most 1000 accounts
// and 10000 positions.

#include <QV/sdk/cqg/CQGStandIn.h>

#include <string>
#include <utility>
#include <vector>

namespace CQGStandIn {

struct ScenarioAccount {
    int id = 0;
    std::string name;
    std::vector<Summary> summaries;
};

struct Scenario {
    std::vector<ScenarioAccount> accounts;
    std::vector<std::pair<int, Position>> positions;
    bool autoFill = false;
};

// False on the first bad line, with its number and reason in why.
bool readScenario(const std::string& text, Scenario& scenario, std::string& why);

} // namespace CQGStandIn
