#pragma once

// Symbols are hidden by default; what OmdClient offers its callers carries this mark.
#if defined(_WIN32)
#  if defined(QV_OMDCLIENT_BUILD)
#    define QV_OMDCLIENT_API __declspec(dllexport)
#  else
#    define QV_OMDCLIENT_API __declspec(dllimport)
#  endif
#else
#  define QV_OMDCLIENT_API __attribute__((visibility("default")))
#endif
