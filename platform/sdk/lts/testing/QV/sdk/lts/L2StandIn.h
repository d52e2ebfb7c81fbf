#pragma once

// What the level-2 kit's stand-in (libL2mduserapi.so) offers tests besides the kit's
// interface: scripted login answers, records pushed to every logged-in interface object on
// its own thread (only what that object subscribed, unless forced), paced at a set rate,
// callbacks held at their start, a dropped link after which the object connects again by
// itself, the subscriptions each object holds, and the journal of every call made on the
// kit with its arguments (the password included, so a test can check what was sent; the
// stand-in never logs it). Objects the plug-in released stay known to the stand-in, so a
// call on one afterwards is counted as a violation rather than touching freed memory.
// Any thread.

#include <QV/sdk/lts/SecurityFtdcL2MDUserApi.h>

#include <string>
#include <vector>

#define LTS_L2_STANDIN_API __attribute__((visibility("default")))

namespace QV {
namespace sdk {
namespace ltsl2 {

enum class Kind { MarketData, Index, Order, Trade };
enum class LoginAnswer { Accept, Refuse, Never };

struct Counts {
    int liveApis = 0;       // created and not yet released
    int runningThreads = 0; // kit threads not yet ended
    int violations = 0;     // calls after Release, Release twice, Init twice
    int logins = 0;         // login requests received
    long long delivered = 0; // data records handed to a callback object
    long long filtered = 0;  // data records not delivered: not subscribed, or nobody attached
};

// Forgets the journal, the scripts and the counters (not the live objects); frees released objects.
LTS_L2_STANDIN_API void standInReset();
// The credentials the login checks (a mismatch is refused); an empty user accepts any.
LTS_L2_STANDIN_API void standInSetLogin(const std::string& user, const std::string& password);
LTS_L2_STANDIN_API void standInSetLoginAnswer(LoginAnswer answer);
// While held, every callback stops just before it calls into the plug-in (it has already
// taken the callback object) until the hold is lifted, it is let pass, or its object is
// released. Holding anew starts the count of arrivals from 0.
LTS_L2_STANDIN_API void standInHoldCallbacks(bool hold);
// Lets `count` held callbacks (now or later) go on while the hold stays.
LTS_L2_STANDIN_API void standInPassHeld(int count);
// Waits until `count` callbacks reached the hold since it began and one waits there now.
LTS_L2_STANDIN_API bool standInWaitHeld(int count, int timeoutMs);
// Data records a second per object (0: as fast as they come).
LTS_L2_STANDIN_API void standInSetRate(int perSecond);
// Queues `count` records of `kind` (an array of the kind's struct) to every logged-in object;
// at delivery a record goes only to an object that subscribed its code and exchange (its
// kind's stream for orders and trades) unless `force`. Returns how many objects took them.
LTS_L2_STANDIN_API int standInPush(Kind kind, const void* records, int count, bool force = false);
// Every started object reports a lost link (its subscriptions and login end), then connects again.
LTS_L2_STANDIN_API void standInDropLink();
// Waits until every object delivered what was queued and its callbacks returned.
LTS_L2_STANDIN_API bool standInWaitDelivered(int timeoutMs);
LTS_L2_STANDIN_API bool standInWaitLogins(int count, int timeoutMs);
// Every call in order: "Create", "Init", "RegisterFront tcp://..", "RegisterSpi set|null",
// "SubscribeL2MarketData SSE 600000", "SubscribeL2OrderAndTrade", "ReqUserLogin broker=..
// user=.. password=.. id=0", "Release", ...
LTS_L2_STANDIN_API std::vector<std::string> standInCalls();
// The subscriptions of the live objects: "md SSE.600000", "index SZE.399001", "orderAndTrade".
LTS_L2_STANDIN_API std::vector<std::string> standInSubscriptions();
LTS_L2_STANDIN_API Counts standInCounts();

} // namespace ltsl2
} // namespace sdk
} // namespace QV
