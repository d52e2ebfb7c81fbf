#include "TargetMACDWindow.h"

#include <SharedGlobals/LTranslater.h>

#include <QSpinBox>

TargetMACDWindow::TargetMACDWindow(QWidget*) : TargetArgsWindow(TargetMACD, QStringLiteral("MACD"), 254, 142)
{
    const char* keys[] = {"DIF", "DEA", "MACD"};
    const int defaults[] = {19, 26, 9};
    for (int row = 0; row < 3; ++row) {
        QSpinBox* box = addSpinBox(row, 0);
        addLabel(QString::fromLatin1(keys[row]), row, 1);
        addSwatch(row, 2);
        bindings.push_back({QString::fromLatin1(keys[row]), defaults[row], box});
    }
    finish(3, 3);
}

int TargetMACDWindow::boxLine(int boxIndex, const QList<TargetArg>& args) const
{
    if (boxIndex < 0 || boxIndex >= int(bindings.size())) return -1;
    for (int i = 0; i < args.size(); ++i)
        if (args[i].name.toUpper() == bindings[std::size_t(boxIndex)].lineKey) return i;
    return -1;
}
