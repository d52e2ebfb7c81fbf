#include "CorrelationStockWidget.h"

#include <QLabel>

CorrelationStockWidget::CorrelationStockWidget(QWidget*) : QWidget(nullptr)
{
    placeholderLabel = new QLabel(this);
}

CorrelationStockWidget::~CorrelationStockWidget() = default;
