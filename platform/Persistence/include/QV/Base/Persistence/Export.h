#pragma once

// Symbols are hidden by default; what QV_Persistence offers its users carries this mark.
#if defined(_WIN32)
#  if defined(QV_PERSISTENCE_BUILD)
#    define QV_PERSISTENCE_API __declspec(dllexport)
#  else
#    define QV_PERSISTENCE_API __declspec(dllimport)
#  endif
#else
#  define QV_PERSISTENCE_API __attribute__((visibility("default")))
#endif
