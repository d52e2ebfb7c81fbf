#include "LowerTabArea.h"

#include "UsOptionWidget.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>

LowerNewsArea::LowerNewsArea() : QStackedWidget(nullptr), optionChain(new UsOptionWidget())
{
    setObjectName(QStringLiteral("NewsWidget"));
    addWidget(optionChain);
}

LowerNewsArea::~LowerNewsArea() = default;

void LowerNewsArea::setStock(const StockSearch& s)
{
    if (s == stock) return;
    stock = s;
    optionChain->setStock(s);
}

void LowerNewsArea::setCheck(int kind)
{
    optionChain->setCheck(kind);
}

void LowerNewsArea::reLoaddpi()
{
    optionChain->reLoaddpi();
}

LowerNewsTabs::LowerNewsTabs(KLineWidget*) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("NewTitleWidget"));
    tabs = new QListView(this);
    tabs->setObjectName(QStringLiteral("newsTitleLsv"));
    tabs->setFlow(QListView::LeftToRight);
    tabs->setFixedHeight(24);
    f10Btn = new QPushButton(this);
    f10Btn->setObjectName(QStringLiteral("f10Btn"));
    shrinkBtn = new QPushButton(this);
    shrinkBtn->setObjectName(QStringLiteral("klineBottomShrinkBtn"));
    shrinkBtn->setCheckable(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tabs, 1);
    row->addWidget(f10Btn);
    row->addWidget(shrinkBtn);
    setFixedHeight(24);
    connect(f10Btn, &QPushButton::clicked, this, &LowerNewsTabs::sigF10);
    connect(shrinkBtn, &QPushButton::clicked, this, &LowerNewsTabs::sendShowOrHide);
}

LowerTabArea createLowerTabArea(KLineWidget* owner)
{
    LowerTabArea parts;
    parts.tabs = new NewsTabs(owner);
    parts.area = new NewsArea();
    return parts;
}
