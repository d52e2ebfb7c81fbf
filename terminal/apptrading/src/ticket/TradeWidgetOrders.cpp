// The road of one order through the ticket: checks, the request, the confirmation that shows
// that request, and the hand-over to the order-system channel.
#include "TradeWidget.h"

#include "ButtonLine.h"
#include "MaxBuySellView.h"
#include "MiniStockSellOrBuyWidget.h"
#include "StockNumWidget.h"
#include "TradePrompts.h"
#include "TypeCombox.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/CompleterStock.h>
#include <SarvikChartLib/MyLineEdit.h>
#include <SarvikChartLib/MyListModel.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/Log.h>

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>

#include <cstring>
#include <limits>
#include <QV/Base/Common/WallClock.h>

namespace {

using QV::Base::Common::Log;

const std::string kLogger;

// Own texts of the ticket's refusals.
constexpr int kTextLot = 9650;
constexpr int kTextTooLarge = 9651;
constexpr int kTextZeroPrice = 9652;
constexpr int kTextZeroTrigger = 9653;
constexpr int kTextBelowFilled = 9654;
constexpr int kTextAboveMaxBuy = 9655;
constexpr int kTextWholeShares = 9666;
constexpr int kTextSendFailed = 9656;
constexpr int kTextZeroQuantity = 9658;
constexpr int kTextPositionPending = 9659;
constexpr int kTextNoReason = 9660;
constexpr int kTextUnknownKind = 9661;
constexpr int kTextRepeatUnanswered = 9662;
constexpr int kTextAwaitingAnswer = 9663;
constexpr int kTextOutcomeUnknown = 9664;
constexpr int kTextLinkSilent = 9665;

// What the order system's client returns for a request it answered itself as not connected.
constexpr int kNotConnectedAnswered = -2;

bool orderIsUs(int exchange) { return exchange >= 9 && exchange <= 12; }
bool orderIsMarketKind(int kind) { return kind == 12 || kind == 14; }

bool isDerivative(int kind)
{
    switch (kind) {
    case 0x20000: case 0x40000: case 0x40001: case 0x80000: case 0x80001:
    case 0xf0000: case 0xf0001: case 0x100000: case 0x100001:
        return true;
    default:
        return false;
    }
}

void writeCode(char (&field)[32], const QString& code)
{
    const QByteArray bytes = code.toLocal8Bit();
    std::memset(field, 0, sizeof field);
    std::memcpy(field, bytes.constData(), size_t(qMin(bytes.size(), int(sizeof field) - 1)));
}

// A typed quantity: digits with the group separators of any usual locale. -1 when it is no
// whole number, -2 when it is beyond the order's 32-bit field, -3 when it is a fraction of a
// share ("0.5": the dot with at most two digits after it is no group separator).
qint64 parseQuantity(const QString& text)
{
    static const QRegularExpression fraction(QStringLiteral("^\\s*[0-9,]*\\.[0-9]{0,2}\\s*$"));
    if (fraction.match(text).hasMatch()) return -3;
    QString digits;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) ||
            c == QLatin1Char('\'') || c == QLatin1Char('.') || c == QChar(0x2019))
            continue;
        if (!c.isDigit() || c.unicode() > 0x7f) return -1;
        digits.append(c);
    }
    if (digits.isEmpty()) return 0;
    if (digits.size() > 12) return -2;
    const qint64 v = digits.toLongLong();
    return v > std::numeric_limits<int>::max() ? -2 : v;
}

bool sameOrder(const reqOrderdata& r, const reqOrderdata& l)
{
    return std::strncmp(r.code, l.code, sizeof r.code) == 0 && r.exchange == l.exchange && r.price == l.price &&
           r.volume == l.volume && r.orderType == l.orderType && r.timeInForce == l.timeInForce &&
           r.priceLevel == l.priceLevel && r.orderOption == l.orderOption && r.side == l.side &&
           r.openClose == l.openClose;
}

// Whether a reported order is one this request could have made (the report carries the code,
// side, quantity and price, not the request's own fields).
bool reportMatches(const TradeEntrustNodeData& row, const reqOrderdata& r)
{
    const int side = r.side == 1 ? 1 : (r.side == 2 ? -1 : 0);
    return row.code == QString::fromLocal8Bit(r.code, int(strnlen(r.code, sizeof r.code))) && row.side == side &&
           qint64(row.volume) == qint64(r.volume) && (r.price == 0 || qAbs(row.price - r.price) < 1e-9);
}

void fatal(const char* function, int line, const std::string& text)
{
    if (Log::isFatalEnabled(kLogger)) Log::fatal(kLogger, "TradeWidget", function, line, text);
}

} // namespace

QString TradeWidget::orderSystemErrorText(int errorId)
{
    const QString text = OmsErrorMessage::errorMsg(QString::number(errorId));
    return text.trimmed().isEmpty() ? LTranslater::getTranstext(kTextNoReason).arg(errorId) : text;
}

bool TradeWidget::refuseUnknownPosition()
{
    // Changes keep their order's side; the extra windows and the docked panel place new ones.
    if (m_number > 26 || m_positionKnown) return false;
    notify(t(kTextPositionPending));
    return true;
}

int TradeWidget::duplicateWindowMs() const { return qMax(m_orderTimeWindow, QApplication::doubleClickInterval()); }

void TradeWidget::slotBuy()
{
    // One press is one order: a press while another is being handled is dropped.
    if (m_handlingPress) return;
    m_handlingPress = true;
    fatal(__func__, __LINE__, Log::format("TradeWidget::Buy trade = %d", m_number));
    bool go = checkPriceStep();
    if (go && orderIsUs(m_stock.exchange)) {
        if (s_dayTradeText == t(408) && !t(408).isEmpty()) go = false;
        else if (s_dayTradeText == QLatin1String("0") && notify) notify(t(538));
    }
    if (go && !checkRiskAndEntries()) placeOrder(1);
    m_handlingPress = false;
}

void TradeWidget::slotSell()
{
    if (m_handlingPress) return;
    m_handlingPress = true;
    fatal(__func__, __LINE__, Log::format("TradeWidget::Sell trade = %d", m_number));
    if (checkPriceStep() && !checkRiskAndEntries()) placeOrder(-1);
    m_handlingPress = false;
}

bool TradeWidget::checkPriceStep()
{
    // Without a step (beyond the last band) there is no grid to be off.
    const QString step = spreadText();
    if (showsMarketPrice() || step == QLatin1String("--") || m_priceLine->isPriceOnGrid()) return true;
    // Off the step: the trader is asked, and may still send it.
    const QString text = t(962)
                             .arg(m_stock.name,
                                  QStringLiteral("%1.%2").arg(m_stock.code, Utility::exchangeIntToShortName(m_stock.exchange)),
                                  step, m_priceLine->getLText());
    return askPriceStep && askPriceStep(text);
}

bool TradeWidget::checkRiskAndEntries()
{
    const int kind = m_typeCombox->currentKind();
    QString warning;
    if (kind == 12) warning = QStringLiteral("HK");
    else if (kind == 14) warning = QStringLiteral("US");
    else if (m_typeCombox->findText(t(70)) >= 0) warning = QStringLiteral("AP");
    if (!warning.isEmpty() && !riskCue(warning)) return true;
    return checkEntries();
}

bool TradeWidget::checkEntries()
{
    if (m_typeCombox->currentText().contains(t(460)) || isConditionKind(m_typeCombox->currentKind())) {
        const double trigger = PriceEntryCore::readNumber(m_ladder->conditionTexts().first);
        if (trigger <= 0 && m_typeCombox->currentKind() != 18) {
            m_ladder->focusTrigger();
            return true;
        }
    }
    if (parseQuantity(m_numWidget->getLText()) == 0) {
        m_numWidget->setLFocus();
        return true;
    }
    if (!showsMarketPrice() && PriceEntryCore::readNumber(m_priceLine->getLText()) <= 0) {
        m_priceLine->setLFocus();
        return true;
    }
    return false;
}

bool TradeWidget::buildOrderRequest(int direction, reqOrderdata& request)
{
    request = reqOrderdata();
    const int kind = m_typeCombox->currentKind();
    const qint64 quantity = parseQuantity(m_numWidget->getLText());
    if (quantity == -2) {
        notify(t(kTextTooLarge));
        return false;
    }
    if (quantity == -3) {
        notify(t(kTextWholeShares));
        return false;
    }
    if (quantity <= 0) {
        notify(t(kTextZeroQuantity));
        return false;
    }
    const double price = orderIsMarketKind(kind) ? 0 : PriceEntryCore::readNumber(m_priceLine->getLText());
    if (!orderIsMarketKind(kind) && !(price > 0)) {
        notify(t(kTextZeroPrice));
        return false;
    }
    // A new order goes only with a kind the order system knows; anything else would go out
    // with empty kind fields. A change keeps its order's kind and sends none.
    if (m_number <= 26 && (kind < 9 || kind > 14)) {
        notify(t(kTextUnknownKind));
        return false;
    }
    // The sides of the order are decided on this stock's position, never the previous one's.
    refreshMaxSell();
    // A change of an ordinary order is sent by its table, which checks the link itself.
    if (m_number <= 26 && !OMSTradeChannel::getInstance()->isomsConnect()) {
        notify(t(922));
        return false;
    }
    if (refuseUnknownPosition()) return false;
    request.volume = int(quantity);
    request.price = price;
    request.marketFlag = m_stock.greyMarket;
    request.securityKind = m_stock.instrumentType;
    request.exchange = int(Utility::omsInstrumentExchange(m_stock.exchange));
    writeCode(request.code, m_stock.code);
    OrderKindFields fields;
    Utility::getTradeOrderType(RwhfInfoData(kind), fields);
    request.orderType = fields.orderType;
    request.timeInForce = fields.timeInForce;
    request.priceLevel = fields.flag1;
    request.orderOption = fields.flag2;
    if (direction == 1) {
        request.side = 1;
        request.openClose = m_position < 0 ? 2 : 1;
    } else if (direction == -1) {
        request.side = 2;
        request.openClose = m_position > 0 ? 2 : 1;
    }
    // Whole lots only; selling the whole long position may leave an odd lot.
    const int lot = m_stock.tradingUnit > 0 ? m_stock.tradingUnit : 1;
    const bool wholePosition = request.side == 2 && m_position > 0 && quantity == m_position;
    // A change that keeps its order's quantity keeps its lots as well (an odd lot left by a
    // whole-position sale may still have its price changed).
    const bool keptQuantity = m_number > 26 && m_modifyQuantity > 0 && quantity == m_modifyQuantity;
    if (quantity % lot != 0 && !wholePosition && !keptQuantity && m_stock.instrumentType != 0x20000) {
        notify(t(kTextLot).arg(lot));
        return false;
    }
    if (m_modifyQuantity > 0) {
        const int filled = m_modifyQuantity - m_modifyRemaining;
        if (filled > 0 && quantity <= filled) {
            notify(t(kTextBelowFilled).arg(filled));
            return false;
        }
    }
    // A change keeps the order's own side; only new orders are checked against the position.
    if (m_number <= 26 && request.openClose == 2 && quantity > qAbs(m_position)) {
        notify(t(request.side == 1 ? 1027 : 1028));
        return false;
    }
    // More than the funds buy: the trader is told why nothing goes, with the most he can buy
    // (the financed most for a margin account). A maximum of 0 may be one not worked out yet,
    // which the order system judges.
    const qint64 most = qMax(m_maxView->maxBuy(), m_maxView->marginBuy());
    if (m_number <= 26 && request.side == 1 && most > 0 && quantity > most) {
        notify(t(kTextAboveMaxBuy).arg(QStringLiteral("%L1").arg(quantity), QStringLiteral("%L1").arg(most)));
        return false;
    }
    return true;
}

QString TradeWidget::priceText(double price) const
{
    // The price as the entry shows it, when the entry shows this price.
    const QString shown = m_priceLine->getLText();
    if (!showsMarketPrice() && PriceEntryCore::readNumber(shown) == price) return shown;
    return QString::number(price, 'f', qMax(0, m_priceLine->m_precision));
}

QString TradeWidget::orderStockText() const
{
    // The instrument the order goes to, never what the code entry holds typed but not picked.
    CompleterStock shown;
    shown.code = m_stock.code;
    shown.name = m_stock.name;
    shown.exchange = m_stock.exchange;
    shown.kind = m_stock.instrumentType;
    return m_stock.name + QStringLiteral(" (") + MyListModel::displayText(shown) + QStringLiteral(")");
}

bool TradeWidget::lockedSinceQuestion() const
{
    // A question left open while the trade account was locked must send nothing.
    if (LocalMemoryCache::getInstance()->getAccountLoginStatus()) return false;
    fatal(__func__, __LINE__, Log::format("TradeWidget trade = %d locked during its question: nothing sent", m_number));
    return true;
}

QList<QString> TradeWidget::confirmLinesFor(const reqOrderdata& request) const
{
    QList<QString> lines;
    lines << orderStockText();
    lines << m_typeCombox->currentText();
    if (request.side == 1) lines << (request.openClose == 2 ? t(1013) : t(166));
    else lines << (request.openClose == 1 ? t(1012) : t(167));
    lines << QStringLiteral("%L1").arg(request.volume);
    if (request.price == 0 && (orderIsMarketKind(m_typeCombox->currentKind()) || showsMarketPrice())) lines << t(492);
    else lines << priceText(request.price);
    lines << t(269);
    return lines;
}

void TradeWidget::buildConfirmLines(double& price, QList<QString>& lines, int direction, int& op, bool conditional)
{
    if (!conditional) {
        reqOrderdata request;
        if (!buildOrderRequest(direction, request)) return;
        price = request.price;
        lines = confirmLinesFor(request);
        return;
    }
    reqCondOrderdata request;
    bool met = false;
    if (!buildConditionRequest(direction, request, op, met)) return;
    price = request.price;
    lines = conditionLinesFor(request, met);
}

QPoint TradeWidget::confirmPoint(int dx) const
{
    return mapToGlobal(QPoint(m_priceLine->geometry().left() + dx, m_stockEdit->geometry().bottom() - 10));
}

bool TradeWidget::confirmAndSend(int direction, int x, int y, bool usePosition)
{
    reqOrderdata request;
    if (!buildOrderRequest(direction, request)) return false;
    QList<QString> lines = confirmLinesFor(request);
    if (ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::TradingOrderWindow)) {
        const QPoint at = usePosition ? QPoint(x, y) : confirmPoint(10);
        if (confirm(ReadLocalDataBase::TradingOrderWindow, t(495), at, lines) != 1) return false;
    }
    if (lockedSinceQuestion()) return false;
    return BuySell(request);
}

bool TradeWidget::confirmChange(int direction)
{
    reqOrderdata request;
    if (!buildOrderRequest(direction, request)) return false;
    QList<QString> lines = confirmLinesFor(request);
    if (ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::ModifyOrderWindow) &&
        confirm(ReadLocalDataBase::ModifyOrderWindow, t(470), confirmPoint(10), lines) != 1)
        return false;
    return !lockedSinceQuestion();
}

bool TradeWidget::isSameAsLastOrder(const reqOrderdata& r) const { return sameOrder(r, m_lastOrder); }

bool TradeWidget::isUnanswered(const reqOrderdata& request) const
{
    for (const UnansweredOrder& u : m_unanswered)
        if (sameOrder(request, u.request)) return true;
    return false;
}

void TradeWidget::onOrderReport(const TradeEntrustNodeData& row)
{
    for (int i = 0; i < m_unanswered.size(); ++i) {
        const UnansweredOrder& u = m_unanswered.at(i);
        // A report alike may be another ticket's order: a named order waits for its own answer.
        if (u.requestId == 0 && !u.earlierIds.contains(row.orderId) && reportMatches(row, u.request)) {
            m_unanswered.removeAt(i);
            return;
        }
    }
}

void TradeWidget::onOrderAwaiting(int requestId, const QString& description)
{
    // Only this ticket's own order, named by the request it has just handed over.
    if (requestId <= 0 || (!m_sending && !m_sendingCondition)) return;
    AwaitedOrder awaited;
    awaited.requestId = requestId;
    awaited.description = description;
    if (m_sending) awaited.request = *m_sending;
    if (m_sendingCondition) {
        awaited.isCondition = true;
        awaited.condition = *m_sendingCondition;
    }
    m_awaited.append(awaited);
    // The channel keeps a bounded number; so does the ticket.
    while (m_awaited.size() > 64) m_awaited.removeFirst();
    updateOrderStateLine();
}

void TradeWidget::onOrderOutcomeUnknown(int requestId)
{
    for (AwaitedOrder& a : m_awaited)
        if (a.requestId == requestId) a.unknown = true;
    updateOrderStateLine();
}

void TradeWidget::onOrderAnswered(int requestId)
{
    // The answer to this request, a refusal or its first report, ends its repeat question.
    for (int i = 0; i < m_unanswered.size(); ++i) {
        if (m_unanswered.at(i).requestId != requestId) continue;
        m_unanswered.removeAt(i);
        break;
    }
    for (int i = 0; i < m_awaited.size(); ++i) {
        if (m_awaited.at(i).requestId != requestId) continue;
        m_awaited.removeAt(i);
        updateOrderStateLine();
        return;
    }
}

void TradeWidget::onOrderListAnswered()
{
    // The channel stops awaiting an unknown order its whole order list shows never arrived,
    // without an answer to tell: the ticket follows what the channel still awaits.
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    const int before = m_awaited.size();
    for (int i = m_awaited.size() - 1; i >= 0; --i) {
        if (channel->awaitsRequest(m_awaited.at(i).requestId)) continue;
        // Never reached the order system: nothing identical is outstanding any more.
        const int gone = m_awaited.at(i).requestId;
        for (int k = m_unanswered.size() - 1; k >= 0; --k)
            if (m_unanswered.at(k).requestId == gone) m_unanswered.removeAt(k);
        m_awaited.removeAt(i);
    }
    if (m_awaited.size() != before) updateOrderStateLine();
}

void TradeWidget::onTradeLinkSilent(bool silent)
{
    m_linkSilent = silent;
    updateOrderStateLine();
}

QString TradeWidget::orderStateText() const
{
    // The ticket's own orders come first: the latest of unknown outcome, else the latest sent.
    QStringList parts;
    const AwaitedOrder* shown = nullptr;
    for (const AwaitedOrder& a : m_awaited)
        if (a.unknown) shown = &a;
    if (!shown && !m_awaited.isEmpty()) shown = &m_awaited.last();
    if (shown) parts << t(shown->unknown ? kTextOutcomeUnknown : kTextAwaitingAnswer).arg(shown->description);
    for (const AwaitedOrder& a : m_awaited)
        if (&a != shown) parts << t(a.unknown ? kTextOutcomeUnknown : kTextAwaitingAnswer).arg(a.description);
    if (m_linkSilent) parts.insert(shown ? 1 : 0, t(kTextLinkSilent));
    return parts.join(QLatin1Char('\n'));
}

void TradeWidget::updateOrderStateLine()
{
    // The docked panel and the full extra windows lay the line out; the others have no room.
    const QString text = m_simpleMode == 0 && m_number <= 26 ? orderStateText() : QString();
    if (text.isEmpty()) {
        m_orderStateLine->clear();
        m_orderStateLine->setToolTip(QString());
        m_orderStateLine->hide();
        return;
    }
    // The ticket's order, then the link, each broken where its text allows (between words,
    // between CJK characters) to the line's width, as many lines as the ticket has room for
    // under the buttons; only a last line with more to come is cut. The tool tip holds it all.
    const QFontMetrics metrics(m_smallFont);
    const int room = qMax(1, (height() - m_orderStateLine->y()) / qMax(1, metrics.height()));
    const int width = qMax(1, m_orderStateLine->width());
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size() && i < 2; ++i) {
        QStringList wrapped;
        QTextLayout layout(parts.at(i), m_smallFont);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            wrapped << parts.at(i).mid(l.textStart(), l.textLength()).trimmed();
        }
        layout.endLayout();
        // The link's line keeps its place under the order's: the order gives up its last lines.
        const int left = room - lines.size() - (i == 0 && parts.size() > 1 ? 1 : 0);
        if (left <= 0) break;
        if (wrapped.size() > left) {
            const QString rest = QStringList(wrapped.mid(left - 1)).join(QLatin1Char(' '));
            wrapped = wrapped.mid(0, left - 1);
            wrapped << metrics.elidedText(rest, Qt::ElideRight, width);
        }
        lines << wrapped;
    }
    m_orderStateLine->setFixedHeight(lines.size() * metrics.height());
    m_orderStateLine->setText(lines.join(QLatin1Char('\n')));
    m_orderStateLine->setToolTip(text);
    m_orderStateLine->show();
}

bool TradeWidget::BuySell(const reqOrderdata& request)
{
    const qint64 previous = m_lastOrderTime;
    const qint64 now = steadyMs();
    m_lastOrderTime = now;
    if (previous != 0 && now - previous < qint64(duplicateWindowMs()) && isSameAsLastOrder(request)) {
        fatal(__func__, __LINE__, Log::format("TradeWidget::BuySell doubleError %lld", static_cast<long long>(now - previous)));
        return false;
    }
    // A trader who saw nothing of an order may place it again, in this ticket or another: while
    // it is unanswered, an identical one goes out only when he says so.
    bool unanswered = false;
    for (const TradeWidget* w : s_tradeWidgets) unanswered = unanswered || (w && w->isUnanswered(request));
    if (unanswered && !(askRepeatOrder && askRepeatOrder(t(kTextRepeatUnanswered)))) return false;
    if (lockedSinceQuestion()) {
        m_lastOrderTime = previous;
        return false;
    }
    QSet<QString> earlierIds;
    for (const TradeEntrustNodeData& row : OMSTradeChannel::getInstance()->getEntrustList())
        if (reportMatches(row, request)) earlierIds.insert(row.orderId);
    const int awaitedBefore = m_awaited.size();
    int sent = 0;
    const int result = OMSTradeChannel::getInstance()->reqOrderBuySell(request, isDerivative(request.securityKind), &sent);
    m_sending = &request;
    onOrderAwaiting(sent, OMSTradeChannel::describeOrder(request));
    m_sending = nullptr;
    const int requestId = m_awaited.size() > awaitedBefore ? m_awaited.last().requestId : 0;
    if (result != 0) {
        // Not handed over: nothing to await (the channel forgot it as well), and the user's
        // retry is a new order, not a duplicate of this one.
        while (m_awaited.size() > awaitedBefore) m_awaited.removeLast();
        updateOrderStateLine();
        m_lastOrderTime = previous;
        // A link lost since the checks: the order system's client has answered the request
        // itself, and that answer is the one box the trader gets.
        const bool connected = OMSTradeChannel::getInstance()->isomsConnect();
        if (result == kNotConnectedAnswered && !connected) return false;
        notify(connected ? t(kTextSendFailed).arg(orderSystemErrorText(result)) : t(922));
        return false;
    }
    m_lastOrder = request;
    m_unanswered.append(UnansweredOrder{request, earlierIds, requestId});
    return true;
}

QPair<int, int> TradeWidget::conditionStart(const QDateTime& now, int hourOffset)
{
    // Date arithmetic, so an offset that crosses midnight either way moves the date.
    const QDateTime shifted = now.addSecs(qint64(hourOffset) * 3600);
    return {shifted.date().toString(QStringLiteral("yyyyMMdd")).toInt(),
            shifted.time().toString(QStringLiteral("hhmmss")).toInt()};
}

bool TradeWidget::buildConditionRequest(int direction, reqCondOrderdata& request, int& op, bool& met)
{
    request = reqCondOrderdata();
    met = false;
    const int kind = m_typeCombox->currentKind();
    const auto texts = m_ladder->conditionTexts();
    const qint64 quantity = parseQuantity(m_numWidget->getLText());
    if (quantity == -2) {
        notify(t(kTextTooLarge));
        return false;
    }
    if (quantity == -3) {
        notify(t(kTextWholeShares));
        return false;
    }
    if (quantity <= 0) {
        notify(t(kTextZeroQuantity));
        return false;
    }
    const double trigger = PriceEntryCore::readNumber(texts.first);
    if (kind != 18 && !(trigger > 0)) {
        notify(t(kTextZeroTrigger));
        return false;
    }
    if (kind == 18 && !(PriceEntryCore::readNumber(QString(texts.first).remove(QLatin1Char('%'))) > 0)) {
        notify(t(kTextZeroTrigger));
        return false;
    }
    const double price = showsMarketPrice() ? 0 : PriceEntryCore::readNumber(m_priceLine->getLText());
    if (!showsMarketPrice() && !(price > 0)) {
        notify(t(kTextZeroPrice));
        return false;
    }
    if (m_modifyQuantity > 0 && m_modifyRemaining >= 0) {
        const int filled = m_modifyQuantity - m_modifyRemaining;
        if (filled > 0 && quantity <= filled) {
            notify(t(kTextBelowFilled).arg(filled));
            return false;
        }
    }
    refreshMaxSell();
    // Disconnected is said when the order is sent; the position is only unknown while connected.
    if (OMSTradeChannel::getInstance()->isomsConnect() && refuseUnknownPosition()) return false;
    QString valid = texts.second;
    valid.remove(QLatin1Char(':')).remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(t(264));
    request.volume = int(quantity);
    request.price = price;
    request.exchange = int(Utility::omsInstrumentExchange(m_stock.exchange));
    writeCode(request.code, m_stock.code);
    request.marketFlag = m_stock.greyMarket;
    request.securityKind = m_stock.instrumentType;
    OrderKindFields fields;
    Utility::getTradeOrderType(RwhfInfoData(m_stock.exchange == 7 ? 9 : 10), fields);
    request.orderType = fields.orderType;
    request.timeInForce = fields.timeInForce;
    request.priceLevel = fields.flag1;
    request.orderOption = fields.flag2;
    if (direction == 1) {
        request.side = 1;
        request.openClose = m_position < 0 ? 2 : 1;
    } else {
        request.side = 2;
        request.openClose = m_position > 0 ? 2 : 1;
    }
    // The ladder's clock reads the trader's zone; the order system's times are Beijing time.
    const QDateTime now = m_ladder->now ? m_ladder->now() : QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs());
    const int offset = LTranslater::tz == 1 ? SystemSingleton::getInstance()->UsDateTime() : 0;
    const auto start = conditionStart(now, offset);
    request.startDate = start.first;
    request.startTime = start.second;
    request.endDate = valid.left(8).toInt();
    request.endTime = (valid.right(4) + QStringLiteral("00")).toInt();
    request.priceReference = '0';
    request.triggerPrice = trigger;
    const double last = PriceEntryCore::readNumber(m_ladder->lastPriceText());
    switch (kind) {
    case 15:
        request.conditionType = 5;
        if (last > trigger) op = 3;
        else if (last < trigger) op = 5;
        else {
            op = 0;
            met = true;
        }
        break;
    case 16:
    case 17:
        request.conditionType = kind == 16 ? 1 : 2;
        request.orderType = kind == 16 ? 1 : 2;
        op = direction == 1 ? 5 : 3;
        met = direction == 1 ? trigger <= last : last <= trigger;
        break;
    case 18: {
        request.trailing = 1;
        request.triggerPrice = 0;
        request.orderType = 1;
        QString trail = texts.first;
        if (m_ladder->trailKindIndex() != 0) {
            request.offsetType = 1;
            request.conditionType = 4;
            request.offsetValue = PriceEntryCore::readNumber(trail.remove(QLatin1Char('%'))) / 100.0;
        } else {
            request.conditionType = 3;
            request.offsetValue = PriceEntryCore::readNumber(trail);
        }
        op = direction == 1 ? 5 : 3;
        break;
    }
    default:
        break;
    }
    request.compareOperator = op == 0 ? '0' : (op == 3 ? '3' : (op == 5 ? '5' : 0));
    const QByteArray stamp = now.toString(QStringLiteral("yyyyMMddhhmmsszzz")).toLatin1();
    std::memcpy(request.remark, stamp.constData(), size_t(qMin(stamp.size(), 31)));
    return true;
}

QList<QString> TradeWidget::conditionLinesFor(const reqCondOrderdata& request, bool met) const
{
    const int kind = m_typeCombox->currentKind();
    QList<QString> lines;
    lines << orderStockText();
    lines << m_typeCombox->currentText();
    if (request.side == 1) lines << (request.openClose == 2 ? t(1013) : t(166));
    else lines << (request.openClose == 1 ? t(1012) : t(167));
    lines << QStringLiteral("%L1").arg(request.volume);
    lines << (request.price == 0 ? t(492) : priceText(request.price));
    const QString sign = request.compareOperator == '5' ? QStringLiteral(">=")
                         : request.compareOperator == '3' ? QStringLiteral("<=")
                         : request.compareOperator == '0' ? QStringLiteral("=")
                                                          : QString();
    QString condition;
    if (kind == 18) {
        condition = (request.offsetType == 1 ? t(976) : t(975)) + QStringLiteral(">=") +
                    (request.offsetType == 1 ? QString::number(request.offsetValue * 100) + QStringLiteral("%")
                                             : QString::number(request.offsetValue));
    } else {
        condition = t(373) + sign + QString::number(request.triggerPrice, 'f', qMax(0, m_priceLine->m_precision));
    }
    lines << condition;
    // The good-till date and time exactly as they will be encoded, in the order system's zone
    // (Beijing time), which it names: a US ticket reads its close in US Eastern time.
    const QDate endDate = QDate::fromString(QString::number(request.endDate), QStringLiteral("yyyyMMdd"));
    const QTime endTime = QTime::fromString(QStringLiteral("%1").arg(request.endTime, 6, 10, QLatin1Char('0')),
                                            QStringLiteral("hhmmss"));
    lines << endDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + endTime.toString(QStringLiteral("hh:mm")) +
                 QStringLiteral(" (") + t(438) + QLatin1Char(')');
    lines << (kind == 15 ? QStringLiteral("1") : QStringLiteral("0"));
    lines << (met ? QStringLiteral("1") : QStringLiteral("0"));
    return lines;
}

bool TradeWidget::confirmConditionOrder(int direction)
{
    reqCondOrderdata request;
    int op = 0;
    bool met = false;
    if (!buildConditionRequest(direction, request, op, met)) return false;
    QList<QString> lines = conditionLinesFor(request, met);
    if (confirm(ReadLocalDataBase::DataName(5), t(583), confirmPoint(0), lines) != 1 || lockedSinceQuestion())
        return false;
    return sendConditionOrder(request);
}

bool TradeWidget::confirmConditionChange(int direction)
{
    reqCondOrderdata request;
    int op = 0;
    bool met = false;
    if (!buildConditionRequest(direction, request, op, met)) return false;
    writeCode(request.conditionOrderId, m_conditionOrderId);
    QList<QString> lines = conditionLinesFor(request, met);
    if (confirm(ReadLocalDataBase::DataName(5), t(583), confirmPoint(0), lines) != 1 || lockedSinceQuestion())
        return false;
    return sendConditionChange(request);
}

bool TradeWidget::isConditionUnanswered(const reqCondOrderdata& r) const
{
    for (const AwaitedOrder& a : m_awaited) {
        const reqCondOrderdata& l = a.condition;
        if (a.isCondition && std::strncmp(r.code, l.code, sizeof r.code) == 0 && r.exchange == l.exchange &&
            r.side == l.side && r.volume == l.volume && r.price == l.price && r.triggerPrice == l.triggerPrice &&
            r.conditionType == l.conditionType && r.offsetValue == l.offsetValue &&
            std::strncmp(r.conditionOrderId, l.conditionOrderId, sizeof r.conditionOrderId) == 0)
            return true;
    }
    return false;
}

bool TradeWidget::sendCondition(const reqCondOrderdata& request, bool change)
{
    if (!OMSTradeChannel::getInstance()->isomsConnect()) {
        notify(t(922));
        return false;
    }
    // As for plain orders: while one alike awaits its answer, the same goes again only when
    // the trader says so.
    bool unanswered = false;
    for (const TradeWidget* w : s_tradeWidgets) unanswered = unanswered || (w && w->isConditionUnanswered(request));
    if (unanswered && !(askRepeatOrder && askRepeatOrder(t(kTextRepeatUnanswered)))) return false;
    const int awaitedBefore = m_awaited.size();
    // The channel awaits it (pending, unknown past its limit, followed) and names it here.
    int sent = 0;
    const int result = change ? OMSTradeChannel::getInstance()->reqConditionUpdate(request, &sent)
                              : OMSTradeChannel::getInstance()->reqConditionOrder(0, request, &sent);
    m_sendingCondition = &request;
    onOrderAwaiting(sent, OMSTradeChannel::describeCondition(request, change));
    m_sendingCondition = nullptr;
    if (result != 0) {
        while (m_awaited.size() > awaitedBefore) m_awaited.removeLast();
        updateOrderStateLine();
        notify(t(kTextSendFailed).arg(orderSystemErrorText(result)));
        return false;
    }
    return true;
}

bool TradeWidget::sendConditionOrder(const reqCondOrderdata& request) { return sendCondition(request, false); }

bool TradeWidget::sendConditionChange(const reqCondOrderdata& request) { return sendCondition(request, true); }
