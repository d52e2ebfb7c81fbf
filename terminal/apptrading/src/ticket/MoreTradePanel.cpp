#include "MoreTradePanel.h"

#include "ButtonLine.h"
#include "MaxBuySellView.h"
#include "MiniStockSellOrBuyWidget.h"
#include "StockNumWidget.h"
#include "StorageWidget.h"
#include "TotalMoneyWidget.h"
#include "TypeCombox.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace {

int windowMarketGroup(int exchange)
{
    if (exchange == 7) return 0;
    if (exchange >= 9 && exchange <= 12) return 1;
    return 2;
}

bool loggedIn() { return LocalMemoryCache::getInstance()->getAccountLoginStatus(); }

} // namespace

MoreTradePanel::MoreTradePanel(int number, const QString& title, const QString& form, QWidget* parent)
    : TradeWidget(number, parent)
{
    m_conditionWindow = title == t(519);
    m_moveShrMag->setMustmoved();
    setAttribute(Qt::WA_DeleteOnClose);
    // The data centre may report on its own thread; the reload runs on the GUI thread.
    QPointer<MoreTradePanel> self(this);
    m_powerConnection = StockDataCenter::getInstance()->sigPowerChange.connect([self](int kind) {
        if (kind != 2 && kind != 4) return;
        QMetaObject::invokeMethod(qApp, [self] {
            if (self && !self->m_stock.code.isEmpty()) {
                StockSearch copy = self->m_stock;
                self->setStock(copy, true);
            }
        }, Qt::QueuedConnection);
    });

    m_topButton = new QPushButton;
    m_topButton->setObjectName(QStringLiteral("topBtn"));
    m_topButton->setFixedSize(14, 14);
    m_topButton->setCursor(Qt::PointingHandCursor);
    m_simpleButton = new QPushButton;
    m_simpleButton->setObjectName(QStringLiteral("simallBtn"));
    m_simpleButton->setCursor(Qt::PointingHandCursor);
    m_titleRightLayout->addWidget(m_topButton);
    m_titleRightLayout->addWidget(m_simpleButton);
    m_titleRightLayout->addSpacing(8);
    if (!form.isEmpty()) {
        m_simpleMode = 1;
        m_simpleButton->setToolTip(t(869));
        m_simpleButton->setProperty("swProperty", QStringLiteral("whole"));
    } else {
        m_simpleButton->setToolTip(t(868));
        m_simpleButton->setProperty("swProperty", QStringLiteral("simple"));
    }
    if (parent) {
        m_unpinned = true;
        m_topButton->setProperty("topProperty", QStringLiteral("notop"));
        m_topButton->setToolTip(t(872));
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    } else {
        m_topButton->setProperty("topProperty", QStringLiteral("top"));
        m_topButton->setToolTip(t(873));
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    m_storageWidget->m_canSelect = true;
    if (loggedIn()) {
        m_unlockButton->hide();
    } else {
        m_buyButton->hide();
        m_sellButton->hide();
        m_unlockButton->show();
    }
    resetFont(0);
    m_titleLabel->setText(title);
    m_titleLabel->adjustSize();
    computeLayout();

    connect(m_simpleButton, &QPushButton::clicked, this, &MoreTradePanel::SlotSimple);
    connect(m_unlockButton, &QPushButton::clicked, this, &TradeWidget::sigLogin);
    connect(m_topButton, &QPushButton::clicked, this, &MoreTradePanel::SlotTopBtn);
    connect(m_ladder, &MiniStockSellOrBuyWidget::sigForcePrice, this, [this](double price, bool apply) {
        m_lastPrice = price;
        m_followCount = 2;
        if (apply) m_priceLine->setPrice(price);
    });
    if (m_conditionWindow) {
        connect(m_ladder, &MiniStockSellOrBuyWidget::sigBuy, this, &MoreTradePanel::arrangeBuyOnly);
        connect(m_ladder, &MiniStockSellOrBuyWidget::sigSell, this, &MoreTradePanel::arrangeSellOnly);
    }
    if (m_simpleMode == 1) SlotShowSimple();
}

MoreTradePanel::~MoreTradePanel()
{
    m_powerConnection.disconnect();
    emit m_ladder->sigSubsnap(false);
}

void MoreTradePanel::loadStock(const StockSearch& stock)
{
    StockSearch copy = stock;
    setStock(copy, true);
}

void MoreTradePanel::setTypeText(const QString& text) { m_typeCombox->setCurrentText(text); }
void MoreTradePanel::setQuantityText(const QString& text) { m_numWidget->setLText(text); }
void MoreTradePanel::setKindIndex(int index) { m_typeCombox->selectIndex(index); }
int MoreTradePanel::kindIndex() const { return m_typeCombox->currentIndex(); }
QString MoreTradePanel::formText() const { return m_simpleMode == 1 ? QStringLiteral("SIMPLE") : QString(); }

void MoreTradePanel::refreshStyle(QPushButton* button)
{
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

void MoreTradePanel::SlotTopBtn()
{
    if (!m_unpinned) {
        m_unpinned = true;
        emit SigParent(m_number);
        m_topButton->setProperty("topProperty", QStringLiteral("notop"));
        m_topButton->setToolTip(t(872));
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    } else {
        m_unpinned = false;
        const QPoint at = mapToGlobal(QPoint(0, 0));
        setParent(nullptr);
        m_topButton->setProperty("topProperty", QStringLiteral("top"));
        m_topButton->setToolTip(t(873));
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        move(at);
    }
    refreshStyle(m_topButton);
    show();
}

void MoreTradePanel::SlotSimple()
{
    if (m_simpleMode == 1) {
        m_simpleMode = 0;
        m_simpleButton->setToolTip(t(868));
        m_simpleButton->setProperty("swProperty", QStringLiteral("simple"));
        SlotShowAll();
    } else {
        m_simpleMode = 1;
        m_simpleButton->setToolTip(t(869));
        m_simpleButton->setProperty("swProperty", QStringLiteral("whole"));
        SlotShowSimple();
    }
    refreshStyle(m_simpleButton);
}

void MoreTradePanel::SlotShowSimple()
{
    hideAmountTip();
    m_ladder->hide();
    m_presetButton->hide();
    setFixedSize(m_simpleWidth, m_simpleHeight);
    update();
    setFocus(Qt::OtherFocusReason);
}

void MoreTradePanel::SlotShowAll()
{
    m_ladder->show();
    m_presetButton->show();
    setFixedSize(m_wholeWidth, m_wholeHeight);
    m_stockEdit->SetViewHeight(-1);
    update();
    setFocus(Qt::OtherFocusReason);
}

void MoreTradePanel::restorePrice()
{
    if (showsMarketPrice()) m_priceLine->setPrice(m_enteredPrice > 0 ? m_enteredPrice : m_lastPrice);
}

void MoreTradePanel::setStock(StockSearch& stock, bool)
{
    m_typeCombox->clearItems();
    changeStock(stock);
    int group = windowMarketGroup(stock.exchange);
    if (m_conditionWindow) {
        m_topButton->hide();
        m_simpleButton->hide();
        m_typeCombox->clearItems();
        if (stock.exchange >= 9 && stock.exchange <= 12) {
            group = 1;
            m_typeCombox->addKind(t(970), 16, false);
            m_typeCombox->addKind(t(971), 17, false);
            m_typeCombox->addKind(t(972), 18, false);
            m_typeCombox->addKind(t(460), 15, false);
            m_priceLine->setPriceString(t(492));
            m_ladder->setConditionMarket(2);
            m_ladder->enterConditionMode(m_typeCombox->currentKind(), true);
            arrangeBuyOnly();
        } else {
            group = (stock.exchange == 5 || stock.exchange == 6) ? 2 : 0;
            m_typeCombox->addKind(t(460), 15, false);
            m_priceLine->setLockState(false, true);
            m_ladder->setConditionMarket(group == 2 ? 0 : 1);
            m_ladder->enterConditionMode(m_typeCombox->currentKind(), true);
            restorePrice();
            arrangeBothButtons();
        }
    } else if (stock.exchange == 7) {
        if (stock.greyMarket) m_typeCombox->addKind(t(70), 9, false);
        else fillHkKinds();
    } else if (stock.exchange >= 9 && stock.exchange <= 12) {
        fillUsKinds();
    } else {
        fillCnKinds();
    }
    m_storageWidget->setMarket(group);
    refreshQuantities(true);
    m_ladder->setStock(stock.code, stock.exchange, &m_stock, true);
    m_followCount = 0;
    update();
}

void MoreTradePanel::typeChanged(QString)
{
    m_ladder->setFollowType(-1);
    const int kind = m_typeCombox->currentKind();
    if (m_conditionWindow) {
        if (kind == 16 || kind == 18) {
            m_priceLine->setPriceString(t(492));
            m_ladder->enterConditionMode(kind, true);
            arrangeBuyOnly();
        } else if (kind == 17 || kind == 15) {
            m_priceLine->setLockState(false, true);
            m_ladder->enterConditionMode(kind, true);
            restorePrice();
            if (kind == 17) arrangeBuyOnly();
            else arrangeBothButtons();
        }
    } else if (kind == 12 || kind == 14) {
        m_priceLine->setPriceString(t(492));
    } else {
        m_priceLine->setLockState(false, false);
        if (showsMarketPrice()) m_priceLine->setPrice(m_lastPrice);
        else if (m_enteredPrice > 0) m_priceLine->setPrice(m_enteredPrice);
    }
    if (m_typeText != t(137)) {
        m_typeText = t(137);
        update();
    }
}

void MoreTradePanel::arrangeBothButtons()
{
    m_maxView->showBothSides();
    const double r = ScreensDpi::getInstance().getRealRate();
    m_buyButton->setFixedSize(int(87 * r), int(24 * r));
    m_sellButton->setFixedSize(int(87 * r), int(24 * r));
    if (loggedIn()) {
        m_buyButton->show();
        m_sellButton->show();
    }
}

void MoreTradePanel::arrangeBuyOnly()
{
    m_maxView->showBuySide();
    m_sellButton->hide();
    m_buyButton->setFixedSize(m_unlockButton->size());
    if (loggedIn()) m_buyButton->show();
}

void MoreTradePanel::arrangeSellOnly()
{
    m_maxView->showSellSide();
    m_buyButton->hide();
    m_sellButton->setFixedSize(m_unlockButton->size());
    m_sellButton->move(m_unlockButton->pos());
    if (loggedIn()) m_sellButton->show();
}

void MoreTradePanel::placeOrder(int direction)
{
    if (isConditionKind(m_typeCombox->currentKind())) {
        if (confirmConditionOrder(direction)) emit sigHided();
        return;
    }
    if (m_simpleMode == 1) {
        const QPoint at = mapToGlobal(QPoint(0, 0));
        confirmAndSend(direction, at.x(), at.y(), true);
    } else {
        confirmAndSend(direction);
    }
}

void MoreTradePanel::LastPriceChanged(double price)
{
    if (!m_followPrice) return;
    m_lastPrice = price;
    if (showsMarketPrice()) return;
    if (m_priceLine->boxIndex() == 0) {
        if (m_followCount == 3) return;
        ++m_followCount;
    }
    m_priceLine->setPrice(price);
}

void MoreTradePanel::priceChanged()
{
    if (loggedIn()) refreshMaxBuy();
    update();
}

void MoreTradePanel::startRefresh()
{
    if (m_simpleMode == 0) setRefreshing();
}

void MoreTradePanel::resetFont(int screen)
{
    m_fontSize = ScreensDpi::getInstance().getFontsize(screen);
    m_rate = ScreensDpi::getInstance().getRealRate(screen);
    const QString style = QStringLiteral("font-size:%1px").arg(m_fontSize);
    m_titleLabel->setStyleSheet(style);
    applyFontSize(style, m_fontSize, m_rate);
}

void MoreTradePanel::computeLayout()
{
    computeSize(m_rate, m_fontSize + 18, &m_wholeWidth, &m_wholeHeight);
    const int small = QFontMetrics(m_smallFont).height();
    m_simpleHeight = m_sellButton->height() + qMax(m_maxView->sizeHint().height(), 2 * (QFontMetrics(m_font).height() + 12)) + m_numWidget->height() +
                     m_priceLine->height() + 2 * m_stockEdit->height() + m_titleBorder->height() + small + 70;
    const int ladderWidth = qMax(m_ladder->minimumWidth(), int(160 * m_rate));
    m_simpleWidth = m_wholeWidth - ladderWidth - int(10 * m_rate);
    m_ladder->setFixedHeight(qMax(0, m_wholeHeight - m_fontSize - 28));
    if (m_simpleMode == 1) setFixedSize(m_simpleWidth, m_simpleHeight);
    else setFixedSize(m_wholeWidth, m_wholeHeight);
}

void MoreTradePanel::moveEvent(QMoveEvent* event)
{
    TradeWidget::moveEvent(event);
    const int screen = QApplication::desktop()->screenNumber(this);
    if (screen < 0 || screen == m_screen) return;
    m_screen = screen;
    resetFont(screen);
    m_stockEdit->reLoaddpi(screen);
    m_priceLine->resetFont(screen);
    m_numWidget->resetFont(screen);
    m_maxView->setFontIndex(screen);
    m_ladder->setFontIndex(screen);
    computeLayout();
}

void MoreTradePanel::resizeEvent(QResizeEvent* event)
{
    TradingBaseWidget::resizeEvent(event);
    if (m_simpleMode == 0) {
        layoutFields(m_fontSize + 18, m_rate);
    } else {
        const int x = captionColumnWidth(m_font) + int(20 * m_rate);
        const int small = QFontMetrics(m_smallFont).height();
        m_stockEdit->move(x, m_fontSize + 18 + int(10 * m_rate));
        m_typeCombox->move(x, m_stockEdit->y() + m_stockEdit->height() + small + 10);
        m_priceLine->move(x, m_typeCombox->y() + m_stockEdit->height() + 10);
        m_numWidget->move(x, m_priceLine->y() + m_priceLine->height() + 10);
        const int viewWidth = m_numWidget->geometry().right() - 10;
        m_maxView->setGeometry(10, m_numWidget->geometry().bottom() + 10, viewWidth,
                               qMax(m_maxView->sizeHint().height(), 2 * (QFontMetrics(m_font).height() + 12)));
        const int y = m_maxView->geometry().bottom() + 10;
        m_buyButton->move(10, y);
        m_sellButton->move(width() - 10 - m_sellButton->width(), y);
        m_unlockButton->setGeometry(10, y, viewWidth, m_unlockButton->height());
    }
    if (m_conditionWindow && m_typeCombox->currentText() != t(460)) m_buyButton->setFixedSize(m_unlockButton->size());
}

void MoreTradePanel::paintEvent(QPaintEvent* event)
{
    TradingBaseWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFields(&painter, m_simpleMode == 0);
}
