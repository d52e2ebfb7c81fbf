#pragma once

#if defined(_WIN32)
#  if defined(SARVIKCHARTLIB_BUILD)
#    define SARVIKCHARTLIB_API __declspec(dllexport)
#  else
#    define SARVIKCHARTLIB_API __declspec(dllimport)
#  endif
#else
#  define SARVIKCHARTLIB_API __attribute__((visibility("default")))
#endif
