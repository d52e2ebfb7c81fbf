#include <SarvikChartLib/ChangePriceWidget.h>

#include <SarvikChartLib/ShieldSpritKeyFilter.h>

#include "StepEntryParts.h"

ChangePriceWidget::ChangePriceWidget(QWidget* parent) : BaseStyleWidget(parent)
{
    m_addBtn = StepEntryParts::makeStepButton(QStringLiteral("+"), this);
    m_subBtn = StepEntryParts::makeStepButton(QStringLiteral("-"), this);
    m_keyFilter = new ShieldSpritKeyFilter(this);
    m_lineEdit = StepEntryParts::makeEntry(m_keyFilter, this);

    QHBoxLayout* row = StepEntryParts::makeRow(this);
    row->addWidget(m_subBtn);
    row->addWidget(m_lineEdit);
    row->addWidget(m_addBtn);
}

void ChangePriceWidget::setWidgetState(bool hideButtons, bool hideBox)
{
    const int s = height() - 2;
    m_subBtn->setFixedSize(s, s);
    m_addBtn->setFixedSize(s, s);
    m_lineEdit->setFixedSize(std::max(0, hideButtons && hideBox ? width() - 2 : width() - 3 * s), s);
}

void ChangePriceWidget::resizeEvent(QResizeEvent* event)
{
    setWidgetState(false, false);
    BaseStyleWidget::resizeEvent(event);
}
