#include "ShellNotice.h"

#include <SharedGlobals/LTranslater.h>

#include <QAbstractButton>
#include <QMessageBox>

namespace {
constexpr int kOkText = 12;
constexpr int kNoticeTitle = 394;
} // namespace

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
