// The terminal program's entry point; the sequence itself lives in the shell library.
#include "app/StationStartup.h"
#include "window/SarvikSolution.h"

int main(int argc, char* argv[])
{
    StationStartup::Hooks hooks;
    hooks.createMainWindow = [] {
        auto* window = new SarvikSolution;
        window->setObjectName(QStringLiteral("SarvikSolution"));
        return static_cast<QWidget*>(window);
    };
    return StationStartup::run(argc, argv, hooks);
}
