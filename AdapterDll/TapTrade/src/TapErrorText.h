#pragma once

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The texts of the TAP trade API's disconnect reasons and error codes; "Unknown_code" for a
// code the tables do not list. Any thread.
std::string disconnect_reason_text(int reasonCode);
std::string tap_error_text(int errorCode);

} // namespace Adapter
} // namespace Base
} // namespace QV
