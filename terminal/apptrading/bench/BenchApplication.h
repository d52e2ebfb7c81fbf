#pragma once

#include <QApplication>

// The one application object of the benchmark program: the figures of several panels run in
// one program, and whichever asks first makes it.
inline QApplication* sharedBenchApplication(int& argc, char** argv)
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    return new QApplication(argc, argv);
}
