#include <SarvikChartLib/LineBtnWidget.h>

#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>

#include "StepEntryParts.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>

LineBtnWidget::LineBtnWidget(QWidget* parent) : BaseStyleWidget(parent)
{
    const StepEntryParts::Parts parts = StepEntryParts::build(this);
    m_addBtn = parts.add;
    m_subBtn = parts.sub;
    m_keyFilter = parts.filter;
    m_lineEdit = parts.entry;
    m_unitBox = new QComboBox(this);
    m_unitBox->setObjectName(QStringLiteral("tradeCom1"));
    auto* boxEdit = new QLineEdit(m_unitBox);
    boxEdit->hide();
    m_unitBox->setLineEdit(boxEdit);
    m_unitBox->setFixedWidth(0);
    parts.row->addWidget(m_unitBox);
}

void LineBtnWidget::setWidgetState(bool hideButtons, bool hideBox)
{
    m_hideBtn = hideButtons;
    m_hideBox = hideBox;
    // Before the first layout the entry has no height: its parts are then empty, never negative.
    const int a = std::max(0, height() - 2);
    const int W = width();
    for (QPushButton* b : {m_subBtn, m_addBtn}) {
        if (hideButtons) {
            if (b->width() != 0) b->setFixedWidth(0);
        } else {
            b->setFixedSize(a, a);
        }
    }
    if (hideBox) {
        if (m_unitBox->width() != 0) m_unitBox->setFixedWidth(0);
    } else {
        m_unitBox->setFixedSize(a, a);
        m_unitBox->view()->setFixedWidth(LTranslater::lg != LTranslater::Chinese ? 5 * a : 3 * a);
    }
    int entry = W - 3 * a;
    if (hideButtons && hideBox)
        entry = W - 2;
    else if (hideButtons)
        entry = W - a;
    else if (hideBox)
        entry = W - 2 * a;
    m_lineEdit->setFixedSize(std::max(0, entry), a);
}

void LineBtnWidget::resizeEvent(QResizeEvent* event)
{
    setWidgetState(m_hideBtn, m_hideBox);
    BaseStyleWidget::resizeEvent(event);
}
