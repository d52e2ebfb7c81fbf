// The terminal program's entry point; the sequence itself lives in the shell library.
#include "app/StationStartup.h"

#include <SarvikBLL/SystemSingleton.h>

#include <QMainWindow>

int main(int argc, char* argv[])
{
    StationStartup::Hooks hooks;
    hooks.createMainWindow = [] {
        auto* window = new QMainWindow;
        window->setObjectName(QStringLiteral("SarvikSolution"));
        window->setWindowTitle(SystemSingleton::getInstance()->getStationTitle());
        window->resize(1280, 800);
        return static_cast<QWidget*>(window);
    };
    return StationStartup::run(argc, argv, hooks);
}
