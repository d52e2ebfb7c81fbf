#pragma once

#if defined(_WIN32)
#  if defined(KLINEVIEWKIT_BUILD)
#    define KLINEVIEWKIT_API __declspec(dllexport)
#  else
#    define KLINEVIEWKIT_API __declspec(dllimport)
#  endif
#else
#  define KLINEVIEWKIT_API __attribute__((visibility("default")))
#endif
