#pragma once

namespace QV {
namespace Base {
namespace Adapter {

// The name of a market record's type code ("L1Tick" for 1001, "NA" for 0); the empty text
// for a code outside the table. Never null.
const char* recordTypeName(int type);

} // namespace Adapter
} // namespace Base
} // namespace QV
