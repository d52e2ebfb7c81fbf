#pragma once

namespace QV {
namespace Base {
namespace Adapter {
// Every line of the UFX plug-in goes to the root logger.
constexpr const char* kLog = "";
} // namespace Adapter
} // namespace Base
} // namespace QV
