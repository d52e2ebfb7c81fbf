#include "LoanSearchLineEdit.h"

#include <QKeyEvent>
#include <QTimer>

LoanSearchLineEdit::LoanSearchLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

void LoanSearchLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // After the click that brought the focus has placed the cursor.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void LoanSearchLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit sigLineLeaved();
}

void LoanSearchLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) return;
    if (event->key() == Qt::Key_Down) {
        emit sigSearchtFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
