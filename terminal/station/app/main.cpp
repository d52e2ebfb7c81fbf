// The terminal program's entry point; the sequence itself lives in the shell library.
#include "app/StationStartup.h"
#include "settings/SpiritWindow.h"
#include "window/SarvikSolution.h"

int main(int argc, char* argv[])
{
    StationStartup::Hooks hooks;
    hooks.createMainWindow = [] {
        auto* window = new SarvikSolution;
        window->setObjectName(QStringLiteral("SarvikSolution"));
        return static_cast<QWidget*>(window);
    };
    hooks.searchPopup.create = [](QWidget* mainWindow) { return static_cast<QWidget*>(new SpiritWindow(mainWindow)); };
    hooks.searchPopup.focusEdit = [](QWidget* popup) { static_cast<SpiritWindow*>(popup)->focusEdit(); };
    return StationStartup::run(argc, argv, hooks);
}
