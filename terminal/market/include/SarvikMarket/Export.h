#pragma once

// Symbols are hidden by default; what SarvikMarket offers its users carries this mark.
#if defined(_WIN32)
#  if defined(SARVIKMARKET_BUILD)
#    define SARVIKMARKET_API __declspec(dllexport)
#  else
#    define SARVIKMARKET_API __declspec(dllimport)
#  endif
#else
#  define SARVIKMARKET_API __attribute__((visibility("default")))
#endif
