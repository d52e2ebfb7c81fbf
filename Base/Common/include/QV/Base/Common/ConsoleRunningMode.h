#pragma once

#include <QV/Base/Common/Export.h>

#include <string>

namespace QV {
namespace Base {
namespace Common {

class App;
class Console;

class QV_COMMON_API ConsoleRunningMode {
public:
    // Starts the application, serves the console until the operator quits, stops the
    // application (also after a failed start). 0, or -1 when start failed.
    static int run(const std::string& name, App& app, Console& console);
};

} // namespace Common
} // namespace Base
} // namespace QV
