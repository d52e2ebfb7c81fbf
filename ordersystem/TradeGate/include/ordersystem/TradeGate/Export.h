#pragma once

// Symbols are hidden by default; what TradeGate offers its users carries this mark.
#if defined(_WIN32)
#  if defined(TRADEGATE_BUILD)
#    define TRADEGATE_API __declspec(dllexport)
#  else
#    define TRADEGATE_API __declspec(dllimport)
#  endif
#else
#  define TRADEGATE_API __attribute__((visibility("default")))
#endif
