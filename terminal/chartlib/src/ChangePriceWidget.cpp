#include <SarvikChartLib/ChangePriceWidget.h>

#include <SarvikChartLib/ShieldSpritKeyFilter.h>

#include "StepEntryParts.h"

#include <algorithm>

ChangePriceWidget::ChangePriceWidget(QWidget* parent) : BaseStyleWidget(parent)
{
    const StepEntryParts::Parts parts = StepEntryParts::build(this);
    m_addBtn = parts.add;
    m_subBtn = parts.sub;
    m_keyFilter = parts.filter;
    m_lineEdit = parts.entry;
}

void ChangePriceWidget::setWidgetState(bool hideButtons, bool hideBox)
{
    // Before the first layout the entry has no height: its parts are then empty, never negative.
    const int s = std::max(0, height() - 2);
    m_subBtn->setFixedSize(s, s);
    m_addBtn->setFixedSize(s, s);
    m_lineEdit->setFixedSize(std::max(0, hideButtons && hideBox ? width() - 2 : width() - 3 * s), s);
}

void ChangePriceWidget::resizeEvent(QResizeEvent* event)
{
    setWidgetState(false, false);
    BaseStyleWidget::resizeEvent(event);
}
