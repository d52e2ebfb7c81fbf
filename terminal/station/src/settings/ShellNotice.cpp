#include "ShellNotice.h"

#include <SarvikChartLib/NoticeBox.h>
#include <SharedGlobals/LTranslater.h>

#include <QMessageBox>
#include <QStringList>

namespace {
constexpr int kNoticeTitle = 394;
} // namespace

QString ShellNotice::fill(const QString& text, const QStringList& values)
{
    QString out = text;
    QStringList rest;
    for (int i = 0; i < values.size(); ++i) {
        const QString place = QStringLiteral("%") + QString::number(i + 1);
        if (out.contains(place)) out.replace(place, values[i]);
        else rest << values[i];
    }
    if (!rest.isEmpty()) out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + rest.join(QLatin1Char(' '));
    return out;
}

QMessageBox* ShellNotice::show(QWidget* parent, const QString& text, const char* objectName)
{
    return NoticeBox::show(parent, QLatin1String(objectName), LTranslater::getTranstext(kNoticeTitle), text);
}
