#pragma once

// Older include path and namespace of the test certificates, kept for the suites that still
// name them; new code includes <QV/Testing/TestCertificates.h> and uses QV::Testing.
#include <QV/Testing/TestCertificates.h>

namespace qvtesting = QV::Testing;
