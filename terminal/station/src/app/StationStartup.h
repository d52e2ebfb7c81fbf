#pragma once

#include "app/CustomApplication.h"

#include <functional>

class QWidget;

// The terminal program's whole run on the GUI thread: libraries, application object and skin,
// command line and other instances, crash handling, user agreement, configuration downloads,
// device report, update offer, login, main window, event loop, shut-down and the optional
// restart. The result is the process's exit code.
class StationStartup {
public:
    struct Hooks {
        // Makes the main window after the login (no parent).
        std::function<QWidget*()> createMainWindow;
        CustomApplication::SearchPopup searchPopup;
    };

    static int run(int& argc, char** argv, const Hooks& hooks);

    // The application ini's deployment settings: the configuration server's base address
    // ("Config"/"ConfigIniBaseUrl") and an extra authority file ("Config"/"ExtraCaFile").
    static void applyDeploymentSettings();
    // The installation's copy of the deployment settings ("deployment.ini" beside the program),
    // read for what the application file does not hold.
    static QString installationSettings();
};
