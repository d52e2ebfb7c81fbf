#pragma once

// Older include path and namespace of the loopback web server, kept for the suites that still
// name them; new code includes <QV/Testing/WebServer.h> and uses QV::Testing.
#include <QV/Testing/WebServer.h>

namespace qvtesting = QV::Testing;
