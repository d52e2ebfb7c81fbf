#include <QV/Base/Common/ConsoleRunningMode.h>

#include <QV/Base/Common/App.h>
#include <QV/Base/Common/Console.h>

namespace QV {
namespace Base {
namespace Common {

int ConsoleRunningMode::run(const std::string& /*name*/, App& app, Console& console)
{
    if (app.start()) {
        console.run();
        app.stop();
        return 0;
    }
    app.stop();
    return -1;
}

} // namespace Common
} // namespace Base
} // namespace QV
