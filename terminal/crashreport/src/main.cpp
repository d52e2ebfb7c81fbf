#include "CrashReporter.h"

#include <QApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QFile style(QStringLiteral(":/CrashReporter/Resources/CrashReporter_black.qss"));
    if (style.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(style.readAll()));
    CrashReporter window;
    window.show();
    // Its keys work at once: the window takes the keyboard when it opens.
    window.raise();
    window.activateWindow();
    return app.exec();
}
