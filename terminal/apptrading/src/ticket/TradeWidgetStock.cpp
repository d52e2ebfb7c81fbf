// The ticket's stock switching, order kinds per market, remembered quantities and maxima.
#include "TradeWidget.h"

#include "ButtonLine.h"
#include "MaxBuySellView.h"
#include "MiniStockSellOrBuyWidget.h"
#include "StockNumWidget.h"
#include "StorageWidget.h"
#include "TotalMoneyWidget.h"
#include "TypeCombox.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/StockNumberBLL.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/CompleterStock.h>
#include <SarvikChartLib/LableButton.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

bool stockIsUs(int exchange) { return exchange >= 9 && exchange <= 12; }
bool stockIsOption(const StockSearch& s) { return s.instrumentType == 0x20000; }
// An index is quoted, never traded: the ticket shows it but offers nothing to buy.
bool stockIsIndex(const StockSearch& s) { return s.instrumentType == 4; }

} // namespace

void TradeWidget::onStockChanged(const StockSearch& stock)
{
    if (m_priceLine->isOkEnabled()) m_priceLine->setLFocus();
    else m_numWidget->setLFocus();
    if (!(stock == m_stock)) {
        StockSearch copy = stock;
        setStock(copy, true);
    }
    refreshLoanSell(enteredPrice());
}

void TradeWidget::changeStock(StockSearch& stock)
{
    m_followPrice = true;
    m_lastPrice = 0;
    m_enteredPrice = -1;
    // Nothing of the previous stock's answer applies to this one.
    m_stockInfo = ServiceStockInfo();
    m_stockInfoCode.clear();
    m_stockInfoExchange = -1;
    m_positionKnown = false;
    m_position = 0;
    m_sellShownFor.clear();
    m_priceLine->resetState();
    m_priceLine->setPrice(0);
    m_typeText = t(137);
    if (m_number <= 16) {
        saveQuantity();
        const QString code = stock.code;
        const int exchange = stock.exchange;
        auto source = savedNumSource;
        m_quantityAtSwitch = m_numWidget->getLText();
        m_savedNumWatcher->setFuture(QtConcurrent::run([source, code, exchange] { return source(code, exchange); }));
    }
    if (m_amountTip->isVisible()) {
        m_amountTip->hide();
        m_downButton->hide();
        m_tipTimer->stop();
    }
    m_lombardRate = 0;
    m_stock = stock;
    requestStockInfo();
    // An option's tick class comes with the service's answer; until then it takes the option
    // rules of its market, so a price set meanwhile (a modify window's order price) is never
    // shown, or sent, at the previous stock's rules or none.
    m_priceLine->m_stockType = stock.exchange;
    m_priceLine->m_market = stock.tickRule;
    m_priceLine->m_optionMode = stockIsOption(stock);
    m_priceLine->m_precision = stock.precision;
    m_priceLine->m_spread = stock.priceTick;
    m_numWidget->m_lotSize = stock.tradingUnit;
    m_storageWidget->m_lotSize = stock.tradingUnit;
    CompleterStock shown;
    shown.id = 0;
    shown.code = stock.code;
    shown.name = stock.name;
    shown.exchange = stock.exchange;
    shown.kind = stock.instrumentType;
    m_stockEdit->setStock(shown);
    m_currencyName = Utility::CurrencyName(Market::Quote::Currency(stock.currency));
}

void TradeWidget::fillHkKinds()
{
    m_typeCombox->addKind(t(71), 9, false);
    m_typeCombox->addKind(t(69), 12, false);
    m_typeCombox->addKind(t(73), 13, false);
}

std::function<QString()> TradeWidget::preMarketSource = [] {
    QString hint;
    StockService::getPretradeData(hint);
    return hint;
};

namespace {
// The one pre-market request of the process. It belongs to no ticket: a ticket closed before
// the answer leaves it running, and the next ticket that offers US kinds takes its answer.
QFuture<QString> s_preMarketFuture;
bool s_preMarketAsked = false;
} // namespace

void TradeWidget::forgetPreMarketText()
{
    s_preMarketFuture.waitForFinished();
    s_preMarketFuture = QFuture<QString>();
    s_preMarketAsked = false;
    s_usPreMarketText.clear();
}

void TradeWidget::fillUsKinds()
{
    if (s_usPreMarketText.isEmpty()) {
        // The pre-market hours come from the web once per process, off the GUI thread.
        if (!s_preMarketAsked) {
            s_preMarketAsked = true;
            auto source = preMarketSource;
            s_preMarketFuture = QtConcurrent::run([source] { return source ? source() : QString(); });
        }
        if (!m_preTradeWatched) {
            m_preTradeWatched = true;
            connect(m_preTradeWatcher, &QFutureWatcherBase::finished, this, [this] {
                const QString text = m_preTradeWatcher->result();
                if (s_usPreMarketText.isEmpty() && !text.isEmpty()) {
                    s_usPreMarketText = text;
                    const QString hours = preMarketTime(s_usPreMarketText, LTranslater::lg == 1);
                    if (!hours.isEmpty()) SystemSingleton::getInstance()->setUspreTime(hours);
                }
                m_typeCombox->setHintText(s_usPreMarketText);
            });
            m_preTradeWatcher->setFuture(s_preMarketFuture);
        }
    }
    m_typeCombox->setHintText(s_usPreMarketText);
    const int state = SystemSingleton::getInstance()->getUstradeState();
    const bool option = stockIsOption(m_stock);
    if (state == 8 || state == 9) {
        if (!option) m_typeCombox->addKind(t(928), 11, true);
        m_typeCombox->addKind(t(68), 10, false);
    } else {
        m_typeCombox->addKind(t(68), 10, false);
        if (!option) m_typeCombox->addKind(t(928), 11, true);
    }
    m_typeCombox->addKind(t(74), 14, false);
}

QString TradeWidget::preMarketTime(const QString& text, bool english)
{
    const QStringList parts = text.split(QLatin1Char('~'));
    // Five characters each side of the first "~" ("hh:mm"); shorter parts are no time.
    if (parts.size() < 2 || parts.at(0).size() < 5 || parts.at(1).size() < 5) return QString();
    return parts.at(0).right(5) + (english ? QStringLiteral(" and ") : QStringLiteral("~")) + parts.at(1).left(5);
}

void TradeWidget::fillCnKinds() { m_typeCombox->addKind(t(68), 10, false); }

void TradeWidget::onBasicDataChanged()
{
    if (!m_stock.greyMarket) return;
    const StockSearch fresh = StockSearchCache::getInstance()->quickGet(m_stock.code, m_stock.exchange);
    if (fresh.greyMarket) return;
    m_stock.greyMarket = false;
    if (m_typeCombox->findText(t(70)) >= 0) {
        m_typeCombox->clearItems();
        fillHkKinds();
        m_typeCombox->addKind(t(460), 15, false);
    }
}

void TradeWidget::applySavedQuantity(const QString& text)
{
    // What the user typed since the switch wins over a late remembered quantity.
    if (m_quantityEdited || m_numWidget->getLText() != m_quantityAtSwitch) return;
    if (text == QLatin1String("-1")) {
        m_numWidget->clearLine();
        return;
    }
    bool ok = false;
    const qint64 n = QString(text).remove(QLatin1Char(',')).toLongLong(&ok);
    if (!ok || n < 0) {
        m_numWidget->clearLine();
        return;
    }
    m_numWidget->setLText(QStringLiteral("%L1").arg(n));
}

void TradeWidget::saveQuantity()
{
    if (m_quantityEdited && !m_stock.code.isEmpty()) {
        StockNumberBLL* bll = LocalMemoryCache::getInstance()->GetStockNumberBLL();
        if (bll) bll->SaveData(m_stock.code, m_stock.exchange, m_numWidget->getLText().remove(QLatin1Char(',')));
    }
    m_quantityEdited = false;
}

void TradeWidget::requestStockInfo()
{
    const QString code = m_stock.code;
    const QString web = Utility::exchangeIntToWebExchange(m_stock.exchange);
    auto source = stockInfoSource;
    m_stockInfoWatcher->setFuture(QtConcurrent::run([source, code, web] { return source(code, web); }));
    m_stockInfoCode = code;
    m_stockInfoExchange = m_stock.exchange;
}

void TradeWidget::onStockInfoReady()
{
    // The answer belongs to the stock it was asked for; a newer request replaced older ones.
    if (m_stockInfoCode != m_stock.code || m_stockInfoExchange != m_stock.exchange) return;
    m_stockInfo = m_stockInfoWatcher->result();
    s_stockInfo = m_stockInfo;
    m_maxView->setLoanAvailable(m_stockInfo.isMargin);
    const bool showLoan = m_stockInfo.isMargin && m_loanKind != 3;
    const bool loanShown = !m_loanButton->isHidden();
    m_loanLabel->setVisible(showLoan);
    m_loanButton->setVisible(showLoan);
    // The lending row takes a line of its own: the fields are laid out again around it (each
    // ticket lays them out in its resize handling).
    if (showLoan != loanShown) {
        QResizeEvent relayout(size(), size());
        QCoreApplication::sendEvent(this, &relayout);
    }
    if (stockIsOption(m_stock)) {
        m_stock.tickRule = m_stockInfo.tickType;
        m_priceLine->m_stockType = m_stock.exchange;
        m_priceLine->m_market = m_stockInfo.tickType;
        m_priceLine->m_optionMode = true;
        m_priceLine->m_precision = m_stock.precision;
        m_priceLine->m_spread = m_stock.priceTick;
    }
    m_lombardRate = m_stockInfo.impawnRatio;
    if (SystemSingleton::getInstance()->getFristLogin()) {
        refreshMaxBuy();
        refreshMaxSell();
    }
}

void TradeWidget::refreshMaxBuy()
{
    if (m_modifyDirection == -1 || m_titleLabel->text() == t(461) || m_titleLabel->text() == t(973))
        m_includeModified = false;
    const double price = enteredPrice();
    auto result = OMSTradeChannel::getInstance()->getBuy(m_stock.tradingUnit, m_stock.exchange, price,
                                                         m_lombardRate, m_modifyAmount, m_includeModified,
                                                         stockIsOption(m_stock));
    if (stockIsIndex(m_stock)) result.second = qMakePair(qint64(0), qint64(0));
    m_maxView->setMaxBuy(result.second.first);
    if (SystemSingleton::getInstance()->getAccountType() == QLatin1String("1"))
        m_maxView->setMaxFinancedBuy(result.second.second);
    m_storageWidget->setBuyData(result.first, price, m_lombardRate);
    m_storageWidget->updateBuyValues(result);
    refreshLoanSell(price);
}

void TradeWidget::refreshMaxSell()
{
    if (m_stock.code.isEmpty()) return;
    const QString shownFor = m_stock.code + QLatin1Char('@') + QString::number(m_stock.exchange);
    // With the order link down (or before its first answer) the channel holds no positions:
    // the holding is unknown, not nil. The figure last shown for this stock stays, as the
    // positions list keeps its rows; another stock's reads "--".
    if (m_modifyDirection == 0 && !positionReady()) {
        m_positionKnown = false;
        if (m_sellShownFor != shownFor) m_maxView->setMaxSellUnknown();
        return;
    }
    m_sellShownFor = shownFor;
    qint64 position = 0;
    const QPair<qint64, double> pair = positionSource(m_stock.code, m_stock.exchange, position);
    m_position = position;
    m_positionKnown = positionReady();
    qint64 maximum = pair.first;
    if (m_modifyDirection == -1 && m_modifyOffset == 2 && m_titleLabel->text() != t(461) &&
        m_titleLabel->text() != t(973))
        maximum = qAbs(pair.first) + m_modifyQuantity;
    else if (m_modifyDirection == 1)
        maximum = qAbs(pair.first) + m_modifyRemaining;
    m_maxView->setShortPosition(pair.first < 0);
    m_maxView->setMaxSell(maximum);
    m_storageWidget->setSellData(maximum, pair.second);
}

void TradeWidget::refreshQuantities(bool withBuy)
{
    if (!SystemSingleton::getInstance()->getFristLogin()) return;
    if (withBuy) refreshMaxBuy();
    refreshMaxSell();
}

void TradeWidget::refreshLoanSell(double price)
{
    if (!m_stockInfo.isMargin || !m_marginAccount) return;
    const int market = stockIsUs(m_stock.exchange) ? 4 : (m_stock.exchange == 7 ? 3 : 5);
    int n = 0;
    OMSTradeChannel::getInstance()->getLoanSellNum(m_stock.code, m_stock.exchange, price,
                                                   m_stockInfo.marginImpawnRate, n, m_loanKind, StockMarket(market),
                                                   m_modifyQuantity);
    m_maxView->setMaxShortSell(n);
}

void TradeWidget::onLoanPositionChanged(const QString& code, int exchange)
{
    if (!LocalMemoryCache::getInstance()->getAccountLoginStatus()) return;
    // Only the answer for the stock this ticket shows.
    if (code != m_stock.code || exchange != m_stock.exchange) return;
    refreshLoanSell(enteredPrice());
}

void TradeWidget::clearAccountData()
{
    m_maxView->setAllTexts(QStringLiteral("--"));
    m_position = 0;
    m_positionKnown = false;
    m_sellShownFor.clear();
    m_modifyAmount = 0;
    m_lastOrder = reqOrderdata();
    m_lastOrderTime = 0;
    m_unanswered.clear();
    m_awaited.clear();
    updateOrderStateLine();
    m_stockInfo.isMargin = false;
    m_loanLabel->hide();
    m_loanButton->hide();
    m_maxView->setLoanAvailable(false);
    hideAmountTip();
}

void TradeWidget::updateAmountTip(bool edited)
{
    if (edited) m_quantityEdited = true;
    if (!m_typeCombox->currentText().contains(t(68)) || m_simpleMode != 0) return;
    const qint64 quantity = StockNumWidget::readQuantity(m_numWidget->getLText());
    const double price = showsMarketPrice() ? 0 : PriceEntryCore::readNumber(m_priceLine->getLText());
    double amount = double(quantity) * price;
    if (stockIsOption(m_stock)) amount *= 100;
    if (amount <= 0) {
        hideAmountTip();
        return;
    }
    m_amountTip->setText(t(689) + QStringLiteral(": ") + QStringLiteral("%L1").arg(amount, 0, 'f', 2));
    if (!m_amountTip->isVisible()) {
        m_amountTip->show();
        m_downButton->show();
    } else {
        m_tipTimer->stop();
    }
    m_tipTimer->start(6000);
}

void TradeWidget::onPresetChosen(const QString& text)
{
    m_numWidget->setLText(text);
    m_numWidget->setLFocus();
    updateAmountTip(true);
}

QString TradeWidget::spreadText() const
{
    const double entered = showsMarketPrice() ? 0.0 : PriceEntryCore::readNumber(m_priceLine->getLText());
    // The last price the ladder shows, else the last one followed.
    const double shown = PriceEntryCore::readNumber(m_ladder->lastPriceText());
    const double at = entered > 0 ? entered : shown > 0 ? shown : m_lastPrice;
    if (!(at > 0)) return QStringLiteral("--");
    const double step = m_priceLine->rule().step(at, 1, m_priceLine->m_spread);
    if (!(step > 0)) return QStringLiteral("--");
    // The decimals of a price there, or more where the step is finer.
    int decimals = qMax(0, m_priceLine->rule().precision(at, m_priceLine->m_precision, step));
    const std::int64_t units = PriceTickRule::toUnits(step);
    int needed = PriceTickRule::kScaleDecimals;
    for (std::int64_t u = units; needed > 0 && u % 10 == 0; u /= 10) --needed;
    decimals = qMax(decimals, needed);
    return QString::number(step, 'f', decimals);
}

void TradeWidget::onPriceDataChanged(double value, int)
{
    if (!showsMarketPrice()) m_enteredPrice = value;
    if (m_priceLine->hasLFocus()) updateAmountTip(false);
    priceChanged();
}

void TradeWidget::onPriceKindChanged(int kind)
{
    if (!m_acceptPriceKind) {
        m_acceptPriceKind = true;
        return;
    }
    m_followPrice = true;
    if (kind == -1) {
        m_priceLine->setLockState(false, false);
        m_typeText = t(137);
    } else if (kind == 0) {
        m_typeText = t(492);
    } else if (kind == 1) {
        m_typeText = t(572);
    } else if (kind == 6) {
        m_typeText = t(573);
    }
    m_ladder->setPriceKind(kind);
    update();
}

void TradeWidget::resetPriceKind()
{
    m_followPrice = false;
    if (m_typeText == t(137)) return;
    m_typeText = t(137);
    m_acceptPriceKind = false;
    m_priceLine->resetBox();
    update();
}
