#include <SarvikChartLib/MyLineEdit.h>

MyLineEdit::MyLineEdit(QWidget* parent) : QLineEdit(parent) { setContextMenuPolicy(Qt::NoContextMenu); }

void MyLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit sigLineLeaved();
}
