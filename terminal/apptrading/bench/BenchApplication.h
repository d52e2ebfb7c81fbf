#pragma once

#include <QApplication>

// The one application object of the benchmark program (offscreen unless another platform is
// asked for): the figures of several panels run in one program, and whichever asks first makes it.
inline QApplication* benchApplication()
{
    static int argc = 1;
    static char name[] = "SarvikAppTrading_bench";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
}
