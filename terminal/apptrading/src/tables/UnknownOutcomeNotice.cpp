#include "UnknownOutcomeNotice.h"

#include <SarvikChartLib/MessageDialog.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

UnknownOutcomeNotice::~UnknownOutcomeNotice()
{
    delete m_dialog.data();
}

void UnknownOutcomeNotice::show(const QString& title, const QString& text, int fontSize)
{
    if (m_orders.isEmpty()) return;
    if (m_dialog) return setText(text, fontSize);
    auto* dialog = new MessageDialog(title, true, true, nullptr);
    dialog->SetSizeFont(text, fontSize);
    m_text = text;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    placeClearOfShownNotices(dialog);
    dialog->show();
}

void UnknownOutcomeNotice::setText(const QString& text, int fontSize)
{
    auto* dialog = qobject_cast<MessageDialog*>(m_dialog.data());
    if (!dialog) return;
    dialog->SetSizeFont(text, fontSize);
    dialog->update();
    m_text = text;
}

void UnknownOutcomeNotice::settle(const QString& orderId)
{
    if (!m_orders.remove(orderId) || !m_orders.isEmpty()) return;
    if (m_dialog) m_dialog->close();
}

void UnknownOutcomeNotice::clear()
{
    m_orders.clear();
    if (m_dialog) m_dialog->close();
}

void UnknownOutcomeNotice::placeClearOfShownNotices(QWidget* notice)
{
    if (!notice) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect place(QPoint(0, 0), notice->frameGeometry().size());
    place.moveCenter(area.center());
    // Below each shown notice it would cover, as long as it stays on the screen.
    for (bool moved = true; moved;) {
        moved = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == notice || !w->isVisible() || w->isModal() || !qobject_cast<BaseDialog*>(w)) continue;
            const QRect other = w->frameGeometry();
            if (!other.intersects(place)) continue;
            if (other.bottom() + 8 + place.height() > area.bottom()) break;
            place.moveTop(other.bottom() + 8);
            moved = true;
        }
    }
    notice->move(place.topLeft());
}
