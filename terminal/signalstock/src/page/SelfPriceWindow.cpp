#include "SelfPriceWindow.h"

#include <SarvikChartLib/ShieldSpritKeyFilter.h>

#include <SharedGlobals/LTranslater.h>

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

SelfPriceWindow::SelfPriceWindow(QWidget*) : BaseWindow(nullptr)
{
    setFixedSize(348, 180);
    setTitle(LTranslater::getTranstext(363));
    hideMinAndMax();
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    auto* priceLabel = new QLabel(LTranslater::getTranstext(364), content);
    priceLabel->setObjectName(QStringLiteral("lightBuleLabel"));
    price = new QDoubleSpinBox(content);
    price->setMaximum(100000.0);
    price->setDecimals(3);
    price->setMinimum(0);
    auto* quantityLabel = new QLabel(LTranslater::getTranstext(365), content);
    quantityLabel->setObjectName(QStringLiteral("lightBuleLabel"));
    quantity = new QSpinBox(content);
    quantity->setMaximum(100000);
    quantity->setMinimum(0);
    resetBtn = new QPushButton(LTranslater::getTranstext(356), content);
    resetBtn->setObjectName(QStringLiteral("lightBuleBtn"));
    confirmBtn = new QPushButton(LTranslater::getTranstext(357), content);
    confirmBtn->setObjectName(QStringLiteral("lightBuleBtn"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(resetBtn);
    buttons->addWidget(confirmBtn);
    grid->addWidget(priceLabel, 0, 0);
    grid->addWidget(price, 0, 1);
    grid->addWidget(quantityLabel, 1, 0);
    grid->addWidget(quantity, 1, 1);
    grid->addLayout(buttons, 3, 0, 1, 4, Qt::AlignHCenter | Qt::AlignVCenter);
    auto* filter = new ShieldSpritKeyFilter(this);
    price->installEventFilter(filter);
    quantity->installEventFilter(filter);
    setContentWidget(content);
    connect(confirmBtn, &QPushButton::clicked, this, &SelfPriceWindow::applySelfPrice);
    connect(resetBtn, &QPushButton::clicked, this, &SelfPriceWindow::clearSelfPrice);
}

void SelfPriceWindow::setSelfPrice(double p, int number)
{
    price->setValue(p);
    quantity->setValue(number);
}

void SelfPriceWindow::applySelfPrice()
{
    emit sendSelfPriceChanged(price->value(), quantity->value());
    close();
}

void SelfPriceWindow::clearSelfPrice()
{
    emit sendSelfPriceChanged(0.0, 0);
    close();
}
