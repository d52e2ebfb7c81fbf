#include "TargetMAWindow.h"

#include <SharedGlobals/LTranslater.h>

#include <QSpinBox>

TargetMAWindow::TargetMAWindow(QWidget*) : TargetArgsWindow(TargetMA, QStringLiteral("MA"), 276, 196)
{
    namePattern = QStringLiteral("MA%1");
    const char* keys[] = {"MA5", "MA10", "MA20", "MA60"};
    const int defaults[] = {5, 10, 20, 60};
    for (int row = 0; row < 4; ++row) {
        QSpinBox* box = addSpinBox(row, 0);
        addLabel(LTranslater::getTranstext(353), row, 1, row != 3);
        addSwatch(row, 2);
        bindings.push_back({QString::fromLatin1(keys[row]), defaults[row], box});
    }
    finish(4, 3);
}

int TargetMAWindow::boxLine(int boxIndex, const QList<TargetArg>& args) const
{
    return boxIndex < args.size() ? boxIndex : -1;
}
