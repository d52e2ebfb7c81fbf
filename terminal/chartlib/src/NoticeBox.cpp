#include <SarvikChartLib/NoticeBox.h>

#include <SharedGlobals/LTranslater.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>

QMessageBox* NoticeBox::show(QWidget* parent, const QString& objectName, const QString& title, const QString& text)
{
    constexpr int kOkText = 12;
    // The same notice asked again while it is open (a key held or pressed twice) is the one
    // notice brought forward with the newer text, not a second one over it.
    if (parent && !objectName.isEmpty()) {
        for (QMessageBox* open : parent->findChildren<QMessageBox*>(objectName, Qt::FindDirectChildrenOnly)) {
            if (!open->isVisible()) continue;
            open->setWindowTitle(title);
            open->setText(text);
            if (QAbstractButton* ok = open->button(QMessageBox::Ok)) ok->setText(LTranslater::getTranstext(kOkText));
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box->setObjectName(objectName);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        // Qt's own button word is not in the interface's language, and its own look not the
        // skin's: the terminal's notices' OK.
        ok->setText(LTranslater::getTranstext(kOkText));
        // Nor a picture, which a desktop style gives dialog buttons: the skin's button is its word.
        ok->setIcon(QIcon());
        ok->setObjectName(QStringLiteral("systemBtn"));
        // The box has polished its button already: the skin's rule for the new name applies
        // only to a button polished again.
        ok->style()->unpolish(ok);
        ok->style()->polish(ok);
        const QFontMetrics metrics(ok->font());
        ok->setMinimumSize(metrics.horizontalAdvance(ok->text()) + 40, metrics.height() + 10);
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The address can be selected and copied with the mouse or the keyboard; Enter and Escape
    // close the notice as they close every dialog.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setModal(false);
    box->show();
    box->activateWindow();
    return box;
}
