#pragma once

// What the stand-in of the TAP trade API offers tests besides the kit's interface: every call
// made on an API object with its arguments (records byte for byte, passwords included: the
// journal is memory only and never written out), and the checks of its own contract.

#include <QV/sdk/tap/iTapTradeAPI.h>

#include <string>
#include <vector>

namespace QV {
namespace sdk {
namespace tap {

struct StandInCall {
    const ITapTrade::ITapTradeAPI* api = nullptr;
    std::string operation;              // the operation's name, e.g. "InsertOrder"
    std::string host;                   // SetHostAddress only
    int port = 0;                       // SetHostAddress only
    std::vector<unsigned char> record;  // the record handed over, empty for none
    ITapTrade::TAPIUINT32 sessionID = 0; // the session ID handed back
    ITapTrade::TAPIINT32 result = 0;
};

// Any thread.
TAP_TRADEAPI_EXPORT std::vector<StandInCall> standInCalls();
TAP_TRADEAPI_EXPORT void clearStandInCalls();
// Benchmarks turn the journal off; it is on from the start.
TAP_TRADEAPI_EXPORT void setStandInJournal(bool on);
// API objects created and not yet released.
TAP_TRADEAPI_EXPORT int standInLiveObjects();
// Link threads running now.
TAP_TRADEAPI_EXPORT int standInRunningThreads();
// Calls on a released object, callbacks after FreeITapTradeAPI returned and objects released twice.
TAP_TRADEAPI_EXPORT int standInContractViolations();

} // namespace tap
} // namespace sdk
} // namespace QV
