#include "KLineTitleStockRightWidget.h"

#include <SharedGlobals/LTranslater.h>

#include <QComboBox>

#include <algorithm>

KLineTitleStockRightWidget::KLineTitleStockRightWidget(QWidget*) : TargetTitle(nullptr)
{
    combo = new QComboBox(this);
    combo->addItem(LTranslater::getTranstext(341), -1);
    combo->addItem(LTranslater::getTranstext(340), 0);
    combo->addItem(LTranslater::getTranstext(342), 1);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // At least the design width, and wide enough that no mode's name is cut.
    combo->setFixedSize(std::max(60, combo->sizeHint().width()), height());
    combo->setCurrentIndex(-1);
    combo->setObjectName(QStringLiteral("stockRightCb"));
    combo->setCursor(Qt::PointingHandCursor);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { emit sigStockRightChanged(combo->currentData(Qt::UserRole).toInt()); });
}

KLineTitleStockRightWidget::~KLineTitleStockRightWidget() = default;

void KLineTitleStockRightWidget::slotStockRightChanged(int stockRight)
{
    switch (stockRight) {
    case -1: combo->setCurrentIndex(0); break;
    case 0: combo->setCurrentIndex(1); break;
    case 1: combo->setCurrentIndex(2); break;
    default: break;
    }
}

void KLineTitleStockRightWidget::resizeEvent(QResizeEvent* event)
{
    TargetTitle::resizeEvent(event);
    combo->move(width() - buttonsWidth() - combo->width(), 0);
}
