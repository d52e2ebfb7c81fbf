#include "ShellNotice.h"

#include <SharedGlobals/LTranslater.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStringList>
#include <QStyle>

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
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        // Qt's own button word is not in the interface's language, and its own look not the
        // skin's: the terminal's notices' OK.
        ok->setText(LTranslater::getTranstext(kOkText));
        ok->setObjectName(QStringLiteral("systemBtn"));
        // The box has polished its button already: the skin's rule for the new name applies
        // only to a button polished again.
        ok->style()->unpolish(ok);
        ok->style()->polish(ok);
        const QFontMetrics metrics(ok->font());
        ok->setMinimumSize(metrics.horizontalAdvance(ok->text()) + 40, metrics.height() + 10);
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setModal(false);
    box->show();
    return box;
}
