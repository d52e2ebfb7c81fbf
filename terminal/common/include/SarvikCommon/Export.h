#pragma once

#if defined(_WIN32)
#  if defined(SARVIKCOMMON_BUILD)
#    define SARVIKCOMMON_API __declspec(dllexport)
#  else
#    define SARVIKCOMMON_API __declspec(dllimport)
#  endif
#else
#  define SARVIKCOMMON_API __attribute__((visibility("default")))
#endif
