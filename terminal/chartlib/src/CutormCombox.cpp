#include <SarvikChartLib/CutormCombox.h>

#include <QAbstractItemView>
#include <QKeyEvent>

CutormCombox::CutormCombox(QWidget* parent) : QComboBox(parent) { view()->installEventFilter(this); }

void CutormCombox::showPopup()
{
    m_popupShown = true;
    QComboBox::showPopup();
}

void CutormCombox::hidePopup()
{
    m_popupShown = false;
    QComboBox::hidePopup();
}

void CutormCombox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) emit sigEnter();
    QComboBox::keyPressEvent(event);
}

bool CutormCombox::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) emit SigViewEnter();
    }
    return QComboBox::eventFilter(obj, event);
}
