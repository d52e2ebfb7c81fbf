#pragma once

// Symbols are hidden by default; what QV_Rpc offers its users carries this mark.
#if defined(_WIN32)
#  if defined(QV_RPC_BUILD)
#    define QV_RPC_API __declspec(dllexport)
#  else
#    define QV_RPC_API __declspec(dllimport)
#  endif
#else
#  define QV_RPC_API __attribute__((visibility("default")))
#endif
