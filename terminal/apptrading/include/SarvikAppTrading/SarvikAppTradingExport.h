#pragma once

// Symbols are hidden by default; what SarvikAppTrading offers its users carries this mark.
#if defined(_WIN32)
#  if defined(SARVIKAPPTRADING_BUILD)
#    define SARVIKAPPTRADING_API __declspec(dllexport)
#  else
#    define SARVIKAPPTRADING_API __declspec(dllimport)
#  endif
#else
#  define SARVIKAPPTRADING_API __attribute__((visibility("default")))
#endif
