#pragma once

// Symbols are hidden by default; what the login library offers the shell carries this mark.
#if defined(SARVIKLOGLINDILOG_BUILD)
#  define SARVIKLOGLINDILOG_API __attribute__((visibility("default")))
#else
#  define SARVIKLOGLINDILOG_API __attribute__((visibility("default")))
#endif
