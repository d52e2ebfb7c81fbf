#pragma once

// Symbols are hidden by default; what SarvikBLL offers its users carries this mark.
#if defined(_WIN32)
#  if defined(SARVIKBLL_BUILD)
#    define SARVIKBLL_API __declspec(dllexport)
#  else
#    define SARVIKBLL_API __declspec(dllimport)
#  endif
#else
#  define SARVIKBLL_API __attribute__((visibility("default")))
#endif
