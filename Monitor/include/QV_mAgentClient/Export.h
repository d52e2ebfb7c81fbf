#pragma once

// Symbols are hidden by default; what QV_mAgentClient offers its users carries this mark.
#if defined(_WIN32)
#  if defined(QV_MAGENT_BUILD)
#    define QV_MAGENT_API __declspec(dllexport)
#  else
#    define QV_MAGENT_API __declspec(dllimport)
#  endif
#else
#  define QV_MAGENT_API __attribute__((visibility("default")))
#endif
