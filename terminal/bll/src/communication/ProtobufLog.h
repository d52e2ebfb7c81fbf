#pragma once

namespace NetApi {
namespace NetClient {

// Sends libprotobuf's own log lines (for example one per string field with invalid UTF-8 in
// a received message) to the project's log, at most a few per second, instead of standard
// error. Once per process; any thread.
void routeProtobufLog();

} // namespace NetClient
} // namespace NetApi
