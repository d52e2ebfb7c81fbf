#pragma once

// Symbols are hidden by default; what QV_MDParser offers its users carries this mark.
#if defined(_WIN32)
#  if defined(QV_MDPARSER_BUILD)
#    define QV_MDPARSER_API __declspec(dllexport)
#  else
#    define QV_MDPARSER_API __declspec(dllimport)
#  endif
#else
#  define QV_MDPARSER_API __attribute__((visibility("default")))
#endif
