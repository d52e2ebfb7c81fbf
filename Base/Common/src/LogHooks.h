#pragma once

#include <QV/Base/Common/Export.h>

namespace QV {
namespace Base {
namespace Common {

// For tests of the log facade under threads: shows the moments between which a line and an
// applied configuration meet, so that a test can stop a line at the one place where a change
// of configuration would hurt and see what an apply does meanwhile. No hook: nothing is done.
class QV_COMMON_API LogHooks {
public:
    enum Event {
        // On the writing thread, once the line's appenders and files are chosen and before
        // the first byte is written (by the facade or by log4cxx).
        LineChosen,
        // On the applying thread (a configuration, or the shutdown), when a line written
        // meanwhile holds the apply back; it then waits for that line.
        ApplyWaits,
        // On the applying thread, once the apply is done and lines may be written again.
        Applied,
    };
    using Hook = void (*)(Event);

    // Any thread. A hook replaced by another may still be called once more by a thread that
    // had already taken it.
    static void set(Hook hook);
};

} // namespace Common
} // namespace Base
} // namespace QV
