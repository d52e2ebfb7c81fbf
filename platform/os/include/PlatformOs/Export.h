#pragma once

// Symbols are hidden by default; what PlatformOs offers its users carries this mark.
#if defined(_WIN32)
#  if defined(PLATFORMOS_BUILD)
#    define PLATFORMOS_API __declspec(dllexport)
#  else
#    define PLATFORMOS_API __declspec(dllimport)
#  endif
#else
#  define PLATFORMOS_API __attribute__((visibility("default")))
#endif
