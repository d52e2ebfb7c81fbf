#include "TargetRSIWindow.h"

#include <SharedGlobals/LTranslater.h>

#include <QSpinBox>

TargetRSIWindow::TargetRSIWindow(QWidget*) : TargetArgsWindow(TargetRSI, QStringLiteral("RSI"), 254, 142)
{
    namePattern = QStringLiteral("RSI%1");
    const char* keys[] = {"RSI1", "RSI2", "RSI3"};
    const int defaults[] = {6, 12, 24};
    for (int row = 0; row < 3; ++row) {
        QSpinBox* box = addSpinBox(row, 0);
        addLabel(QString::fromLatin1(keys[row]), row, 1);
        addSwatch(row, 2);
        bindings.push_back({QString::fromLatin1(keys[row]), defaults[row], box});
    }
    finish(3, 3);
}

int TargetRSIWindow::boxLine(int boxIndex, const QList<TargetArg>& args) const
{
    return boxIndex < args.size() ? boxIndex : -1;
}
