#pragma once

// Test control of the PMP kit stand-in: scripts failures, pushes messages and link loss to
// the open client on its kit thread, and records every call the plug-in made.
#include <memory>
#include <string>
#include <vector>

#define PMP_STANDIN_API __attribute__((visibility("default")))

namespace QV {
namespace sdk {
namespace phillip {

enum class Op { Initialize, Open, Subscribe, Submit };

struct Field {
    std::string id;
    std::string value;
};

struct Item {
    int format = 2; // 2: a field list
    std::string topic;
    std::vector<Field> fields;
};

struct Counts {
    int liveObjects = 0;    // kit objects not yet released
    int runningThreads = 0; // kit threads not yet ended
    int violations = 0;     // calls or events against the kit's contract
    int opens = 0;          // successful Open calls
    int closes = 0;         // Close calls
};

PMP_STANDIN_API void standInReset();
// The next `times` calls of `op` fail (times < 0: all of them).
PMP_STANDIN_API void standInFail(Op op, int times);
// One message to the open client; false when none is open.
PMP_STANDIN_API bool standInPush(const std::vector<Item>& items);
// The same without a copy: the message's objects read the shared items (benchmarks).
PMP_STANDIN_API bool standInPush(std::shared_ptr<const std::vector<Item>> items);
// The open client's link ends: OnClose with that error value.
PMP_STANDIN_API bool standInDropLink(int errorValue);
// Waits until every pushed event was delivered and has returned.
PMP_STANDIN_API bool standInWaitDelivered(int milliseconds);
PMP_STANDIN_API bool standInWaitOpens(int count, int milliseconds);
PMP_STANDIN_API std::vector<std::string> standInCalls();
PMP_STANDIN_API Counts standInCounts();

} // namespace phillip
} // namespace sdk
} // namespace QV
