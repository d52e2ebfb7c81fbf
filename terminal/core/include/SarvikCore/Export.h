#pragma once

#if defined(_WIN32)
#  if defined(SARVIKCORE_BUILD)
#    define SARVIKCORE_API __declspec(dllexport)
#  else
#    define SARVIKCORE_API __declspec(dllimport)
#  endif
#else
#  define SARVIKCORE_API __attribute__((visibility("default")))
#endif
