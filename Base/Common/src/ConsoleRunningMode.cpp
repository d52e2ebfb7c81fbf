#include <QV/Base/Common/ConsoleRunningMode.h>

#include <QV/Base/Common/App.h>
#include <QV/Base/Common/Console.h>
#include <QV/Base/Common/LogMacros.h>

#include <exception>
#include <functional>

namespace QV {
namespace Base {
namespace Common {

namespace {

// The host's start and stop may throw; the run mode still ends in stop and a result.
bool guarded(const char* what, const std::function<bool()>& call)
{
    try {
        return call();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "application %s failed: %s", what, e.what());
    } catch (...) {
        QV_LOG_ERROR("", "application %s failed", what);
    }
    return false;
}

} // namespace

int ConsoleRunningMode::run(const std::string& /*name*/, App& app, Console& console)
{
    if (guarded("start", [&] { return app.start(); })) {
        console.run();
        guarded("stop", [&] { return app.stop(); });
        return 0;
    }
    guarded("stop", [&] { return app.stop(); });
    return -1;
}

} // namespace Common
} // namespace Base
} // namespace QV
