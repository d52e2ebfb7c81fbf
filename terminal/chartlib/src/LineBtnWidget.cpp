#include <SarvikChartLib/LineBtnWidget.h>

#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SharedGlobals/LTranslater.h>

#include "StepEntryParts.h"

#include <QAbstractItemView>
#include <QComboBox>

LineBtnWidget::LineBtnWidget(QWidget* parent) : BaseStyleWidget(parent)
{
    m_addBtn = StepEntryParts::makeStepButton(QStringLiteral("+"), this);
    m_subBtn = StepEntryParts::makeStepButton(QStringLiteral("-"), this);
    m_unitBox = new QComboBox(this);
    m_unitBox->setObjectName(QStringLiteral("tradeCom1"));
    auto* boxEdit = new QLineEdit(m_unitBox);
    boxEdit->hide();
    m_unitBox->setLineEdit(boxEdit);
    m_unitBox->setFixedWidth(0);
    m_keyFilter = new ShieldSpritKeyFilter(this);
    m_lineEdit = StepEntryParts::makeEntry(m_keyFilter, this);

    QHBoxLayout* row = StepEntryParts::makeRow(this);
    row->addWidget(m_subBtn);
    row->addWidget(m_lineEdit);
    row->addWidget(m_addBtn);
    row->addWidget(m_unitBox);
}

void LineBtnWidget::setWidgetState(bool hideButtons, bool hideBox)
{
    m_hideBtn = hideButtons;
    m_hideBox = hideBox;
    const int a = height() - 2;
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
