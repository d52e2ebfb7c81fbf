#include "UnknownOutcomeNotice.h"

#include <SarvikChartLib/MessageDialog.h>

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
