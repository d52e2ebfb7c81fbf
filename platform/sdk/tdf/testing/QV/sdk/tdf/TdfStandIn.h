#pragma once

// What the TDF kit's stand-in offers tests besides the kit's interface: scripted opens (fail
// with an error number, hang until released, refuse a login), records pushed to every open
// connection on its own thread, a dropped link, and the journal of every call made on the kit
// with its arguments (the password included, so a test can check what was sent; the stand-in
// never logs it). Any thread.

#include <QV/sdk/tdf/TDFAPI.h>

#include <string>
#include <vector>

#define TDF_STANDIN_API __attribute__((visibility("default")))

namespace QV {
namespace sdk {
namespace tdf {

struct StandInCounts {
    int openHandles = 0;        // opened and not yet closed
    int runningThreads = 0;     // connection threads still running
    int contractViolations = 0; // closes of unknown or closed handles
};

// Forgets the journal and every scripted answer (not the open handles).
TDF_STANDIN_API void standInReset();
// The next `count` opens fail with `error`.
TDF_STANDIN_API void standInFailOpens(int count, int error);
// While held, TDF_Open blocks until the hold is lifted.
TDF_STANDIN_API void standInHoldOpens(bool hold);
// Opens block inside TDF_Open now (tests wait for a hung open).
TDF_STANDIN_API int standInOpensWaiting();
// The credentials the login result checks; an empty user accepts any.
TDF_STANDIN_API void standInSetLogin(const std::string& user, const std::string& password);
// Every call in order: "TDF_Open ip=.. port=.. user=.. pwd=.. markets=.. flags=.. id=..", "TDF_Close".
TDF_STANDIN_API std::vector<std::string> standInCalls();
// Queues a message with `count` items of `itemSize` bytes to every open connection; returns
// how many connections took it.
TDF_STANDIN_API int standInPush(int kind, const void* items, int count, int itemSize);
// Every open connection reports a lost link, then connects and logs in again.
TDF_STANDIN_API void standInDropLink();
// Waits (at most `timeoutMs`) until every open connection delivered what was queued.
TDF_STANDIN_API bool standInWaitDelivered(int timeoutMs);
TDF_STANDIN_API StandInCounts standInCounts();

} // namespace tdf
} // namespace sdk
} // namespace QV
