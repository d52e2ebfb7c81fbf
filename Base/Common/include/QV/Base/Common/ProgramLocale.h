#pragma once

#include <QV/Base/Common/Export.h>

namespace QV {
namespace Base {
namespace Common {

// Sets the program's character handling (LC_CTYPE) from the environment, falling back to
// C.UTF-8 when the environment names C/POSIX or a locale that is not installed: log4cxx
// converts texts through it, and under the C locale every Chinese text is logged as "???".
// Numbers keep the C rules (LC_NUMERIC is not touched). Returns the character set in force
// ("UTF-8" after a fallback). commonLibInit calls it; a program calls it first thing in main,
// before any thread starts (setlocale is not thread-safe). Idempotent.
QV_COMMON_API const char* setProgramLocale();

} // namespace Common
} // namespace Base
} // namespace QV
