#include "FundFlowWidget.h"

#include <QGridLayout>

FundFlowWidget::FundFlowWidget(QWidget*) : QWidget(nullptr)
{
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
}
