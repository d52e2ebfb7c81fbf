#include "DealWidgets.h"

#include <SarvikSignalStock/DealTableWidget.h>

#include <SarvikBLL/StockSearch.h>
#include <SarvikChartLib/Border.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool isUsStripMarket(int exchange)
{
    return exchange >= 9 && exchange <= 12;
}

} // namespace

DealWidgets::DealWidgets(QWidget*) : QFrame(nullptr)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    dealTable = new DealTableWidget(2, nullptr);
    titleBar = new Border(nullptr);
    titleBar->setFixedHeight(30);
    titleBar->setObjectName(QStringLiteral("tradeDetail"));
    titleLabel = new QLabel(LTranslater::getTranstext(285));
    titleLabel->setStyleSheet(QStringLiteral("QLabel{color:\t#dbe2e8;font-size:%1px}")
                                  .arg(ScreensDpi::getInstance().getFontsize() + 2));
    titleLabel->adjustSize();
    legendIcon = new QLabel;
    legendIcon->setScaledContents(true);
    legendIcon->setPixmap(QPixmap(QStringLiteral(":/Images/stock/tooltip.png")));
    legendIcon->setFixedSize(16, 16);
    moveButton = new QPushButton;
    moveButton->setStyleSheet(QStringLiteral("QPushButton{border-image:url(:/Images/stock/btnMove.png)}"));
    moveButton->setToolTip(LTranslater::getTranstext(284));
    moveButton->setFixedSize(16, 16);
    connect(moveButton, &QPushButton::clicked, this, &DealWidgets::sigBtnMoveClicked);
    connect(dealTable, &DealTableWidget::doubleClicked, this, &DealWidgets::doubleClicked);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 0, 10, 0);
    bar->addWidget(titleLabel, 0, Qt::AlignHCenter);
    bar->addSpacing(10);
    bar->addWidget(legendIcon, 0, Qt::AlignHCenter);
    bar->addStretch();
    bar->addWidget(moveButton, 0, Qt::AlignHCenter);
    titleBar->setLayout(bar);

    auto* strip = new QVBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addWidget(titleBar);
    strip->addWidget(dealTable);
    strip->addStretch();
    setLayout(strip);
}

QString DealWidgets::legendOf(int exchange)
{
    const auto t = [](int n) { return LTranslater::getTranstext(n); };
    if (exchange == 5 || exchange == 6 || isUsStripMarket(exchange))
        return QStringLiteral("B : %1\nS : %2\nE : %3").arg(t(287), t(288), t(289));
    if (exchange == 7)
        return QStringLiteral("   : %1\nB : %2\nS : %3\nE : %4\nY : %5\nP : %6\nM: %7\nX : %8\nD : %9")
                   .arg(t(286), t(287), t(288), t(289), t(290), t(291), t(292), t(293), t(294)) +
               QStringLiteral("\nU : %1\nC : %2").arg(t(295), t(296));
    return QString();
}

QString DealWidgets::legend() const
{
    return legendIcon->toolTip();
}

void DealWidgets::setStock(bool quoteRight, int exchange, const StockSearch& stock)
{
    int height = 0;
    if (quoteRight) {
        if (isHidden()) show();
        legendIcon->setToolTip(legendOf(exchange));
        dealTable->setTotalItem(true, 50);
        height = 25 * dealTable->getRowHeight();
    } else if (isUsStripMarket(exchange)) {
        if (!isHidden()) hide();
        dealTable->subStock(stock);
        return;
    } else {
        if (isHidden()) show();
        legendIcon->setToolTip(legendOf(exchange));
        if (exchange == 7) {
            dealTable->setTotalItem(false, 4);
            height = 216;
        } else {
            dealTable->setTotalItem(true, 50);
            height = 25 * dealTable->getRowHeight();
        }
    }
    dealTable->setFixedHeight(height);
    setFixedHeight(titleBar->height() + height);
    dealTable->subStock(stock);
}

bool DealWidgets::reCountheight(int extraHeight, int floorHeight)
{
    if (!dealTable->getIsfour()) return false;
    const int height = qMax(floorHeight, dealTable->height() + extraHeight);
    dealTable->setFixedHeight(height);
    dealTable->setTotalItem(true);
    setFixedHeight(titleBar->height() + height);
    return true;
}

void DealWidgets::reLoaddpi()
{
    dealTable->reLoaddpi();
    titleLabel->setStyleSheet(QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize() + 2));
    if (isHidden()) return;
    const double rate = ScreensDpi::getInstance().getNewRate();
    titleBar->setFixedHeight(int(30 * rate));
    dealTable->setFixedHeight(int(dealTable->height() * rate));
    setFixedHeight(int(height() * rate));
}

void DealWidgets::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    titleBar->setFixedWidth(width());
    dealTable->setFixedWidth(width());
}
