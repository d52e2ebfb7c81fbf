#pragma once

// Older include path of the loopback order-management server, kept for the suites that still
// name it; new code includes <QV/Testing/OmsServer.h>.
#include <QV/Testing/OmsServer.h>
