#include "ShellNotice.h"

#include <SharedGlobals/LTranslater.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QStringList>

namespace {
constexpr int kOkText = 12;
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
    auto* box = new QMessageBox(QMessageBox::Information, LTranslater::getTranstext(kNoticeTitle), text,
                                QMessageBox::Ok, parent);
    box->setObjectName(QLatin1String(objectName));
    // Qt's own button word is not in the interface's language.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->setText(LTranslater::getTranstext(kOkText));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setModal(false);
    box->show();
    return box;
}
