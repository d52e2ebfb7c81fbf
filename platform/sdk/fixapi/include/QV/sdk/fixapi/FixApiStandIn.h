#pragma once

// What the stand-in FixApi kit offers tests and benchmarks besides the kit's interface: its
// intervals, and counts of what it holds, to check that callers give back what they take.

#include <QV/sdk/fixapi/FixApi.h>

// The answer time-out of Fix_Run (default 10000 ms) and the delay before a lost link is
// restored (default 1000 ms). Any thread; applies to waits and losses that begin afterwards.
FIXAPI_API void FixStandIn_SetTimeouts(long runTimeoutMs, long reconnectDelayMs);
// Connections open now (made by Fix_Connect and not closed).
FIXAPI_API int FixStandIn_OpenConnections();
// Request handles allocated and not released, over all connections.
FIXAPI_API int FixStandIn_HeldSessions();
// Connection threads running now.
FIXAPI_API int FixStandIn_RunningThreads();
// Links restored by the kit so far.
FIXAPI_API int FixStandIn_Reconnects();
