#include "TargetVOLWindow.h"

#include <SharedGlobals/LTranslater.h>

#include <QSpinBox>

TargetVOLWindow::TargetVOLWindow(QWidget*) : TargetArgsWindow(TargetMAVOL, QStringLiteral("VOL"), 254, 142)
{
    namePattern = QStringLiteral("MAVOL%1");
    const char* keys[] = {"MAVOL15", "MAVOL10", "MAVOL20"};
    const int defaults[] = {15, 10, 20};
    for (int row = 0; row < 3; ++row) {
        QSpinBox* box = addSpinBox(row, 0);
        addLabel(LTranslater::getTranstext(359), row, 1);
        addSwatch(row, 2);
        bindings.push_back({QString::fromLatin1(keys[row]), defaults[row], box});
    }
    finish(3, 3);
}

int TargetVOLWindow::boxLine(int boxIndex, const QList<TargetArg>& args) const
{
    // Line 0 is the volume bars themselves.
    return boxIndex + 1 < args.size() ? boxIndex + 1 : -1;
}
