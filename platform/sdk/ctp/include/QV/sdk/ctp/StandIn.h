#pragma once

// What the stand-ins of the CTP APIs offer tests besides the kit's interface: every call made
// on an API object (the record byte for byte, except that a login's password is blanked
// before it is kept: the journal never holds a secret), the checks of their own contract, and
// the reconnection interval. Each stand-in library keeps its own journal. Any thread.

#include <QV/sdk/ctp/ThostFtdcMdApi.h>
#include <QV/sdk/ctp/ThostFtdcTraderApi.h>

#include <string>
#include <vector>

namespace QV {
namespace sdk {
namespace ctp {

struct StandInCall {
    const void* api = nullptr;
    std::string operation;              // e.g. "ReqOrderInsert"
    std::string text;                   // a front address, a flow path or a code list
    std::vector<unsigned char> record;  // the record handed over, empty for none
    int requestID = 0;
    int result = 0;
};

struct StandInCounts {
    int liveObjects = 0;        // created and not yet released
    int runningThreads = 0;     // link threads running now
    int contractViolations = 0; // calls on a released object, callbacks after Release, double releases
};

} // namespace ctp
} // namespace sdk
} // namespace QV

TRADER_API_EXPORT std::vector<QV::sdk::ctp::StandInCall> ctpTraderStandInCalls();
TRADER_API_EXPORT void ctpTraderStandInClear();
TRADER_API_EXPORT QV::sdk::ctp::StandInCounts ctpTraderStandInCounts();
// Benchmarks turn the journal off; it is on from the start.
TRADER_API_EXPORT void ctpTraderStandInJournal(bool on);
// The pause before connecting again after a front is lost or cannot be reached (1 s unless set).
TRADER_API_EXPORT void ctpTraderStandInReconnectMs(int ms);

MD_API_EXPORT std::vector<QV::sdk::ctp::StandInCall> ctpMdStandInCalls();
MD_API_EXPORT void ctpMdStandInClear();
MD_API_EXPORT QV::sdk::ctp::StandInCounts ctpMdStandInCounts();
MD_API_EXPORT void ctpMdStandInJournal(bool on);
MD_API_EXPORT void ctpMdStandInReconnectMs(int ms);
