#include "TargetKDJWindow.h"

#include <SharedGlobals/LTranslater.h>

#include <QSpinBox>

TargetKDJWindow::TargetKDJWindow(QWidget*) : TargetArgsWindow(TargetKDJ, QStringLiteral("KDJ"), 254, 142)
{
    const char* keys[] = {"K", "D", "J"};
    const int defaults[] = {9, 3, 3};
    for (int row = 0; row < 3; ++row) {
        QSpinBox* box = addSpinBox(row, 0);
        addLabel(QString::fromLatin1(keys[row]), row, 1);
        addSwatch(row, 2);
        bindings.push_back({QString::fromLatin1(keys[row]), defaults[row], box});
    }
    finish(3, 3);
}

int TargetKDJWindow::boxLine(int boxIndex, const QList<TargetArg>& args) const
{
    if (boxIndex < 0 || boxIndex >= int(bindings.size())) return -1;
    for (int i = 0; i < args.size(); ++i)
        if (args[i].name.toUpper() == bindings[std::size_t(boxIndex)].lineKey) return i;
    return -1;
}
