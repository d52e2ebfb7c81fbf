#pragma once

// Symbols are hidden by default; what QV_Adapter offers hosts and plug-ins carries this mark.
#if defined(_WIN32)
#  if defined(QV_ADAPTER_BUILD)
#    define QV_ADAPTER_API __declspec(dllexport)
#  else
#    define QV_ADAPTER_API __declspec(dllimport)
#  endif
#else
#  define QV_ADAPTER_API __attribute__((visibility("default")))
#endif
