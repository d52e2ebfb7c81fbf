#include "TargetBOLLWindow.h"

#include <SharedGlobals/LTranslater.h>

#include <QSpinBox>

TargetBOLLWindow::TargetBOLLWindow(QWidget*) : TargetArgsWindow(TargetBOLL, QStringLiteral("BOLL"), 338, 170)
{
    addLabel(LTranslater::getTranstext(354), 0, 0);
    QSpinBox* period = addSpinBox(0, 1);
    addLabel(QStringLiteral("MID"), 0, 2);
    addSwatch(0, 3);
    addLabel(LTranslater::getTranstext(355), 1, 0);
    QSpinBox* width = addSpinBox(1, 1);
    addLabel(QStringLiteral("UPPEER"), 1, 2);
    addSwatch(1, 3);
    addLabel(QStringLiteral("LOWER"), 2, 2);
    lowerSwatch = addSwatch(2, 3);
    bindings.push_back({QStringLiteral("MID"), 5, period});
    bindings.push_back({QStringLiteral("UPPER"), 2, width});
    finish(3, 4);
    for (const TargetArg& arg : cachedArgs(TargetBOLL))
        if (arg.name != QLatin1String("MID") && arg.name != QLatin1String("UPPER")) paint(lowerSwatch, arg.color);
}

int TargetBOLLWindow::boxLine(int boxIndex, const QList<TargetArg>& args) const
{
    const QString name = boxIndex == 0 ? QStringLiteral("MID") : boxIndex == 1 ? QStringLiteral("UPPER") : QString();
    for (int i = 0; !name.isEmpty() && i < args.size(); ++i)
        if (args[i].name == name) return i;
    return -1;
}
