#pragma once

// Symbols are hidden by default; what QV_Common offers its users carries this mark.
#if defined(_WIN32)
#  if defined(QV_COMMON_BUILD)
#    define QV_COMMON_API __declspec(dllexport)
#  else
#    define QV_COMMON_API __declspec(dllimport)
#  endif
#else
#  define QV_COMMON_API __attribute__((visibility("default")))
#endif
