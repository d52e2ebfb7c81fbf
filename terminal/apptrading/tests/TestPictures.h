#pragma once
// Where the trading library's tests write their pictures: the build folder, each name with the
// prefix the run sets in QV_APPTRADING_PICTURES (the X server rerun writes "xvfb_" ones), so a
// rerun never overwrites the offscreen pictures.

#include <QDir>
#include <QString>
#include <QtGlobal>

namespace apptradingtest {

inline QString picturePath(const QString& fileName)
{
    return QDir::current().filePath(qEnvironmentVariable("QV_APPTRADING_PICTURES") + fileName);
}

} // namespace apptradingtest
