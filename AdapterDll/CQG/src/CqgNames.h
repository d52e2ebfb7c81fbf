#pragma once

// The control's full names of futures contracts (F.US.CNZ18) and the framework's codes (CN1812),
// for the four products the adapter knows. Any thread.

#include <string>

namespace QV {
namespace Base {
namespace Adapter {
namespace CqgNames {

// Month letter <-> two-digit month; a value not in the table passes through unchanged.
std::string monthCodeToNumber(const std::string& code);
std::string monthNumberToCode(const std::string& number);

// F.US.CNZ18 -> CN1812; an unknown product or a name shorter than 3 characters gives "".
std::string toLocalSymbol(const std::string& fullName);
// CN1812 -> F.US.CNZ18; a code shorter than 5 characters or of an unknown product gives "F.US.".
std::string toCQGSymbol(const std::string& code);
// True when the code names a known product and a month of the table (so toCQGSymbol gives a
// name the control can trade).
bool isTradableCode(const std::string& code);

} // namespace CqgNames
} // namespace Adapter
} // namespace Base
} // namespace QV
