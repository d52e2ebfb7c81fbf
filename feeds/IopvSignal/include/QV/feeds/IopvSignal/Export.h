#pragma once

// Symbols are hidden by default; what IopvSignal offers its callers carries this mark.
#if defined(_WIN32)
#  if defined(QV_IOPVSIGNAL_BUILD)
#    define QV_IOPVSIGNAL_API __declspec(dllexport)
#  else
#    define QV_IOPVSIGNAL_API __declspec(dllimport)
#  endif
#else
#  define QV_IOPVSIGNAL_API __attribute__((visibility("default")))
#endif
