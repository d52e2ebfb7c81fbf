#pragma once

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The result of a step of the market-info source: code 0 with an empty message on success;
// -1 for a table or location failure, 1 or 2 from the HTTP fetch.
struct ApiResult {
    int code = 0;
    std::string message;
    ApiResult() = default;
    ApiResult(int c, std::string m) : code(c), message(std::move(m)) {}
    bool ok() const { return code == 0; }
};

} // namespace Adapter
} // namespace Base
} // namespace QV
