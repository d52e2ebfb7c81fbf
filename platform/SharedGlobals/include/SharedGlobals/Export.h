#pragma once

#if defined(_WIN32)
#  if defined(SHAREDGLOBALS_BUILD)
#    define SHAREDGLOBALS_API __declspec(dllexport)
#  else
#    define SHAREDGLOBALS_API __declspec(dllimport)
#  endif
#else
#  define SHAREDGLOBALS_API __attribute__((visibility("default")))
#endif
