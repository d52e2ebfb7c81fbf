#pragma once

// A loopback port that refuses every connection while this object lives: a socket bound to
// it without listening. A port freed by a closed server can be taken by another test's
// listener at once; this one stays taken.

#include <QV/Testing/LoopbackPort.h>

namespace QV {
namespace Testing {

class RefusingPort : public LoopbackPort {
public:
    RefusingPort() : LoopbackPort(false) {}
};

} // namespace Testing
} // namespace QV
