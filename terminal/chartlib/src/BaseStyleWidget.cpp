#include <SarvikChartLib/BaseStyleWidget.h>

#include "StylePaint.h"

BaseStyleWidget::BaseStyleWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

void BaseStyleWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    StylePaint::background(this);
}
