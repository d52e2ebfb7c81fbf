#pragma once

// Symbols are hidden by default; what VdeClient offers its callers carries this mark.
#if defined(_WIN32)
#  if defined(QV_VDECLIENT_BUILD)
#    define QV_VDECLIENT_API __declspec(dllexport)
#  else
#    define QV_VDECLIENT_API __declspec(dllimport)
#  endif
#else
#  define QV_VDECLIENT_API __attribute__((visibility("default")))
#endif
