#include "ModifyWidget.h"

#include "ButtonLine.h"
#include "MaxBuySellView.h"
#include "MiniStockSellOrBuyWidget.h"
#include "StockNumWidget.h"
#include "StorageWidget.h"
#include "TotalMoneyWidget.h"
#include "TypeCombox.h"

#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {

int modifyMarketGroup(int exchange)
{
    if (exchange >= 9 && exchange <= 12) return 1;
    if (exchange == 5 || exchange == 6) return 2;
    return 0;
}

} // namespace

ModifyWidget::ModifyWidget(int number, const QString& title, int condKind, QWidget* parent)
    : TradeWidget(number, parent), m_condKind(condKind)
{
    m_conditionModify = title == t(461) || title == t(973);
    m_moveShrMag->setMustmoved();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_buyButton->hide();
    m_sellButton->hide();
    m_loanLabel->hide();
    m_loanButton->hide();
    m_stockEdit->setEnabled(false);
    m_stockEdit->setLockShow(false);
    m_storageWidget->m_canSelect = true;
    resetFont(0);
    m_titleLabel->setText(title);
    m_titleLabel->adjustSize();
    m_typeCombox->setButtonEnabled(false);
    connect(m_submitButton, &QPushButton::clicked, this, &ModifyWidget::onSubmit);
    connect(m_unlockButton, &QPushButton::clicked, this, &TradeWidget::sigLogin);
    connect(this, &TradeWidget::sigModifyShow, this, &ModifyWidget::adjustWidth);
    m_includeModified = true;
    adjustWidth();
}

ModifyWidget::~ModifyWidget() { emit m_ladder->sigSubsnap(false); }

void ModifyWidget::loadStock(const StockSearch& stock)
{
    StockSearch copy = stock;
    setStock(copy, true);
}

void ModifyWidget::setStock(StockSearch& stock, bool)
{
    changeStock(stock);
    m_storageWidget->setMarket(modifyMarketGroup(stock.exchange));
    m_ladder->forceReload = true;
    m_ladder->setStock(stock.code, stock.exchange, &m_stock, true);
    if (m_conditionModify) m_ladder->focusTrigger();
    update();
}

void ModifyWidget::setStockName(const QString& kindText)
{
    m_typeCombox->clearItems();
    if (kindText.contains(QLatin1Char('('))) m_typeCombox->addKind(kindText, 11, true);
    else m_typeCombox->addItem(kindText);
}

void ModifyWidget::showConditionInputs(int kind)
{
    // The trigger and the validity of a condition order can be changed too: the ladder shows
    // its condition inputs, filled with the order's own values by setPriceView, not defaults.
    m_ladder->enterConditionMode(kind, false);
    m_ladder->refreshTicket(true);
}

void ModifyWidget::setPriceView(const QString& date, double value)
{
    m_ladder->loadCondition(date, value, m_condKind);
}

void ModifyWidget::setOrderData(double price, double amount, int direction, int offset, int quantity, int filled,
                                const QString& orderId, int status)
{
    m_status = status;
    m_conditionOrderId = orderId;
    m_modifyDirection = direction;
    m_modifyOffset = offset;
    m_modifyQuantity = quantity;
    m_modifyRemaining = quantity - filled;
    if (direction == -1) {
        m_submitButton->setText(offset == 2 ? t(562) : t(457) + QStringLiteral("(") + t(1012) + QStringLiteral(")"));
        m_submitButton->setObjectName(QStringLiteral("sellButton"));
        m_maxView->showSellSide();
    } else {
        m_submitButton->setText(offset == 1 ? t(563) : t(457) + QStringLiteral("(") + t(1013) + QStringLiteral(")"));
        m_submitButton->setObjectName(QStringLiteral("buyButton"));
        m_maxView->showBuySide();
    }
    m_submitButton->style()->unpolish(m_submitButton);
    m_submitButton->style()->polish(m_submitButton);
    m_submitButton->show();
    const QString title = m_titleLabel->text();
    if (title == t(461)) {
        m_priceLine->setPrice(price);
        m_priceLine->setLockState(false, true);
        m_typeCombox->addKind(t(460), 15, false);
        showConditionInputs(15);
    } else if (title == t(973)) {
        if (direction == -1) m_maxView->showSellSide();
        else m_maxView->showBuySide();
        m_priceLine->setPriceString(t(492));
        if (m_condKind == 1) m_typeCombox->addKind(t(970), 16, false);
        else if (m_condKind == 2) m_typeCombox->addKind(t(971), 17, false);
        else m_typeCombox->addKind(t(972), 18, false);
        // The inputs first: showing them starts on the buy side.
        showConditionInputs(m_condKind == 1 ? 16 : m_condKind == 2 ? 17 : 18);
        m_ladder->setConditionSide(direction == -1 ? -1 : 1);
    } else {
        m_priceLine->setPrice(price);
    }
    m_loanButton->hide();
    m_loanLabel->hide();
    m_numWidget->setLText(QStringLiteral("%L1").arg(quantity));
    m_quantityEdited = false;
    m_modifyAmount = amount;
    refreshQuantities(true);
}

void ModifyWidget::setQuantityText(const QString& text) { m_numWidget->setLText(text); }

void ModifyWidget::onSubmit()
{
    if (m_handlingPress) return;
    m_handlingPress = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_handlingPress};
    if (!checkPriceStep() || checkEntries()) return;
    if (m_conditionModify) {
        if (confirmConditionChange(m_modifyDirection)) close();
        return;
    }
    reqOrderdata request;
    if (!buildOrderRequest(m_modifyDirection == -1 ? -1 : 1, request)) return;
    QList<QString> lines = confirmLinesFor(request);
    if (ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::ModifyOrderWindow) &&
        confirm(ReadLocalDataBase::ModifyOrderWindow, t(470), confirmPoint(10), lines) != 1)
        return;
    if (lockedSinceQuestion()) return;
    // The table sends exactly what was confirmed.
    emit sigChangeOrder(request.volume, request.price, m_status, m_conditionOrderId);
}

void ModifyWidget::LastPriceChanged(double price)
{
    if (m_conditionModify) {
        m_lastPrice = price;
        return;
    }
    if (!m_followPrice) return;
    m_lastPrice = price;
    if (showsMarketPrice() || m_priceLine->boxIndex() == 0) return;
    m_priceLine->setPrice(price);
}

void ModifyWidget::priceChanged()
{
    refreshMaxBuy();
    update();
}

void ModifyWidget::startRefresh() { setRefreshing(); }

void ModifyWidget::resetFont(int screen)
{
    const int f = ScreensDpi::getInstance().getFontsize(screen);
    const double r = ScreensDpi::getInstance().getRealRate(screen);
    applyFontSize(QStringLiteral("font-size:%1px;").arg(f), f, r);
    m_amountTip->setFixedSize(m_priceLine->width(), f + 10);
    m_titleLabel->setStyleSheet(QStringLiteral("font-size:%1px").arg(f));
    m_titleBorder->setFixedHeight(r < 1.5 ? 29 : 39);
}

void ModifyWidget::adjustWidth()
{
    const QFontMetrics fm(m_font);
    const QFontMetrics sm(m_smallFont);
    const int ladderWidth = qMax(m_ladder->minimumWidth(), 160);
    const int w = captionColumnWidth(m_font) + m_stockEdit->width() + ladderWidth + 40;
    int h = m_submitButton->height() + qMax(m_maxView->sizeHint().height(), 2 * (QFontMetrics(m_font).height() + 12)) + m_presetButton->height() +
            m_numWidget->height() + m_priceLine->height() + m_typeCombox->height() + m_stockEdit->height() +
            m_titleBorder->height() + 2 * sm.height() + 70;
    if (m_loanButton->isVisible()) h += m_loanButton->height() + 10;
    m_ladder->setFixedHeight(qMax(0, h - m_titleBorder->height() - 20));
    setFixedSize(w, h);
}

void ModifyWidget::moveEvent(QMoveEvent* event)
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
    adjustWidth();
}

void ModifyWidget::resizeEvent(QResizeEvent* event)
{
    TradingBaseWidget::resizeEvent(event);
    const QFontMetrics sm(m_smallFont);
    const int column = captionColumnWidth(m_font) + 20;
    m_titleBorder->setFixedWidth(width() - 2);
    const int top = m_titleBorder->geometry().bottom();
    m_ladder->move(width() - m_ladder->width() - 10, top + 10);
    m_stockEdit->move(column, top + 10);
    m_typeCombox->move(column, m_stockEdit->geometry().bottom() + sm.height() + 10);
    m_priceLine->move(column, m_typeCombox->geometry().bottom() + 10);
    m_amountTip->move(column, m_priceLine->geometry().bottom() + 3);
    m_downButton->move(m_amountTip->geometry().right() - 15, m_amountTip->geometry().bottom() - 3);
    m_numWidget->move(column, m_priceLine->geometry().bottom() + sm.height() + 10);
    m_presetButton->move(m_numWidget->geometry().right() - m_presetButton->width(), m_numWidget->geometry().bottom() + 5);
    const int viewWidth = m_numWidget->geometry().right() - 10;
    m_maxView->setGeometry(10, m_presetButton->geometry().bottom() + 10, viewWidth,
                           qMax(m_maxView->sizeHint().height(), 2 * (QFontMetrics(m_font).height() + 12)));
    int bottom = m_maxView->geometry().bottom();
    if (m_loanButton->isVisible()) {
        m_loanLabel->move(10, bottom + 10);
        m_loanButton->move(10 + viewWidth - m_loanButton->width(), bottom + 10);
    }
    const int buttonTop = m_ladder->geometry().bottom() - m_submitButton->height();
    m_submitButton->setGeometry(10, buttonTop, viewWidth, m_submitButton->height());
    m_unlockButton->setGeometry(10, buttonTop, viewWidth, m_unlockButton->height());
}

void ModifyWidget::paintEvent(QPaintEvent* event)
{
    TradingBaseWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFields(&painter, true);
}
