#pragma once

// Symbols are hidden by default; what SarvikSignalStock offers its users carries this mark.
#if defined(_WIN32)
#  if defined(SARVIKSIGNALSTOCK_BUILD)
#    define SARVIKSIGNALSTOCK_API __declspec(dllexport)
#  else
#    define SARVIKSIGNALSTOCK_API __declspec(dllimport)
#  endif
#else
#  define SARVIKSIGNALSTOCK_API __attribute__((visibility("default")))
#endif
