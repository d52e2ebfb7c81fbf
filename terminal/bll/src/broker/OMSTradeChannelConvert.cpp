// The order system's records turned into the trading pages' display records.
#include <SarvikBLL/OMSTradeChannel.h>

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/OmsConvertClock.h>
#include <SarvikBLL/OmsTypeChange.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>

#include "OmsText.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int kOptionKind = 0x20000;

int terminalExchange(int omsExchange)
{
    switch (omsExchange) {
    case QV::EXCHANGE_HKEX: return Market::Quote::HKEX;
    case QV::EXCHANGE_US: return Market::Quote::NASDAQ;
    case QV::EXCHANGE_SSE: return Market::Quote::SSE;
    case QV::EXCHANGE_SZSE: return Market::Quote::SZSE;
    // Singapore's rows are looked up, named and quoted under their own market, not as "NA".
    case QV::EXCHANGE_SGX: return Market::Quote::SGX;
    default: return Market::Quote::NA;
    }
}

int sideOf(int direction)
{
    return direction == QV::DIRECTION_BUY ? 1 : direction == QV::DIRECTION_SELL ? -1 : 0;
}

// The instrument of a record as the stock search knows it.
struct Resolved {
    StockSearch search;
    bool found = false;
    bool completedOption = false; // a US code completed as an option
};

Resolved resolve(const QString& code, int omsExchange, bool completeOption, bool ask, const QString& nameHint = QString())
{
    Resolved r;
    StockSearchCache* cache = StockSearchCache::getInstance();
    if (!cache) return r;
    const int exchange = terminalExchange(omsExchange);
    r.search = omsExchange == QV::EXCHANGE_US ? cache->usGet(code) : cache->quickGet(code, exchange);
    r.found = r.search.kind != StockSearch::KindNone;
    if (!r.found && completeOption && omsExchange == QV::EXCHANGE_US && !code.isEmpty()) {
        if (!nameHint.isNull()) r.search.name = nameHint;
        cache->processOptionStock(code, r.search, ask);
        r.found = r.search.kind != StockSearch::KindNone;
        r.completedOption = r.found;
    }
    return r;
}

template <class Row>
void fillCommon(Row& out, const Resolved& r, int omsExchange)
{
    out.exchange = terminalExchange(omsExchange);
    if (r.found) {
        out.name = r.search.name;
        out.exchange = r.search.exchange;
    }
    out.securityKind = r.found ? r.search.instrumentType : 0;
}

// Times of US orders are shown in US Eastern time, marked; others as they come.
struct UsShift {
    qint64 seconds = 0;
    QString mark;
};

UsShift shiftOf(int omsExchange)
{
    UsShift s;
    if (omsExchange != QV::EXCHANGE_US) return s;
    s.seconds = -3600LL * SystemSingleton::getInstance()->UsDateTime();
    s.mark = QStringLiteral("(%1)").arg(LTranslater::getTranstext(67));
    return s;
}

QString timeText(const QDateTime& t, const UsShift& s, const QString& format)
{
    // A time the record lacks has no text (and no pattern to fill, which Qt would warn of).
    if (!t.isValid()) return QString();
    return OmsConvertClock::shiftedText(t, s.seconds, format).arg(s.mark);
}

} // namespace

void OMSTradeChannel::omsEntrustToTradeData(const QV::OrderField& in, TradeEntrustNodeData& out)
{
    out.code = OmsText::read(in.Code);
    const bool ask = in.Status == QV::ORDER_STATUS_PENDING || in.Status == QV::ORDER_STATUS_NEW
        || in.Status == QV::ORDER_STATUS_PARTIALLY_FILLED;
    const Resolved r = resolve(out.code, in.Exch, true, ask);
    fillCommon(out, r, in.Exch);
    out.tradedVolume = in.TrdVol;
    out.volume = in.Vol;
    out.price = in.Price;
    out.tradedAmount = in.TradeAmount;
    out.statusText = OmsTypeChange::omsEntrushStateToString(in.Status);
    out.status = in.Status;
    out.orderId = OmsText::read(in.OrdID);
    out.side = sideOf(in.Side);
    out.openClose = in.OpenClose;
    out.statusInfo = OmsText::read(in.OrdStatusInfo);
    const int colon = out.statusInfo.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // The error table's text for the number; a number the table lacks keeps the order
        // system's own words, so that a refusal is never left without its reason.
        const QString known = OmsErrorMessage::errorMsg(out.statusInfo.left(colon));
        out.statusInfo = known.trimmed().isEmpty()
                             ? QStringLiteral("%1 (%2)").arg(out.statusInfo.mid(colon + 1).trimmed(), out.statusInfo.left(colon))
                             : known;
    }
    out.orderType = in.OrdType;
    out.timeInForce = in.TIF;
    out.priceLevel = in.PriceLevel;
    if (in.Extra == 1) {
        out.orderTypeText = LTranslater::getTranstext(928);
    } else if (in.Exch == QV::EXCHANGE_US) {
        out.orderTypeText = LTranslater::getTranstext(in.OrdType == QV::ORDER_TYPE_LIMIT ? 68 : 74);
    } else {
        out.orderTypeText = OmsTypeChange::orderTypeToString(in.OrdType, in.TIF, in.PriceLevel);
    }
    out.averagePrice = out.tradedVolume > 0 ? out.tradedAmount / out.tradedVolume : 0;
    const UsShift shift = shiftOf(in.Exch);
    out.insertTime = OmsConvertClock::localDateTime(in.InsertDate, in.InsertTime);
    out.insertTimeText = timeText(out.insertTime, shift, QStringLiteral("MM-dd hh:mm:ss%1"));
    int date = 0;
    int time = 0;
    std::memcpy(&date, reinterpret_cast<const char*>(&in) + 348, sizeof date);
    std::memcpy(&time, reinterpret_cast<const char*>(&in) + 352, sizeof time);
    // A report that leaves the fill stamp blank has no fill time; read as "today" it would
    // show midnight.
    const bool stamped = date != 0 || time != 0;
    if (stamped && (in.Status == QV::ORDER_STATUS_PARTIALLY_FILLED || in.Status == QV::ORDER_STATUS_FILLED)) {
        out.updateTime = OmsConvertClock::localDateTime(date, time);
        out.updateTimeText = timeText(out.updateTime, shift, QStringLiteral("MM-dd hh:mm:ss%1"));
    } else {
        static const QDateTime never(QDate(1800, 1, 1), QTime(0, 0, 0));
        out.updateTime = never;
        out.updateTimeText = QStringLiteral("--");
    }
    out.fee = in.AmountA + in.AmountB;
    out.execType = in.ExecType;
    out.fractional = in.Vol < 1;
    if (r.found) {
        out.instrumentInfo1 = r.search.precision;
        out.instrumentInfo2 = r.search.currency;
        out.instrumentInfo3 = r.search.tickClass;
        out.instrumentInfo4 = r.search.priceTick;
    }
    out.clientOrderId = OmsText::read(in.UserClOrdID);
}

void OMSTradeChannel::omsTradeOverToTradeData(const QV::TradeField& in, TradeOverInfoData& out)
{
    out.code = OmsText::read(in.Code);
    const Resolved r = resolve(out.code, in.Exch, true, false);
    fillCommon(out, r, in.Exch);
    out.tradeId = OmsText::read(in.TrdID);
    out.orderId = OmsText::read(in.OrdID);
    out.side = sideOf(in.Side);
    out.dealAttribute = in.DealFlag;
    out.volume = in.Vol;
    out.price = in.Price;
    const int multiplier = (out.securityKind == kOptionKind || r.completedOption) ? 100 : 1;
    out.amount = out.price * out.volume * multiplier;
    out.tradeTime = OmsConvertClock::localDateTime(in.TradeDate, in.TradeTime);
    out.tradeTimeText = timeText(out.tradeTime, shiftOf(in.Exch), QStringLiteral("yyyy-MM-dd hh:mm:ss%1"));
    out.fractional = in.Vol < 1;
}

void OMSTradeChannel::omsPositionToTradeData(const QV::PositionField& in, TradePositionNodeData& out)
{
    out.code = OmsText::read(in.Code);
    const Resolved r = resolve(out.code, in.Exch, true, false, OmsText::read(in.InstrumentName));
    fillCommon(out, r, in.Exch);
    // An instrument the stock search does not know (another market's) keeps the order system's name.
    if (out.name.isEmpty()) out.name = OmsText::read(in.InstrumentName);
    const double thirdVol = in.ThirdVol;
    out.specialFlag = out.securityKind == 5 || thirdVol > 0;
    int multiplier = r.completedOption ? 100 : 1;
    // The instrument lists mark a call or a put by further bits beside the option bit.
    if (r.found && in.Exch == QV::EXCHANGE_US && (out.securityKind & kOptionKind) != 0 && !out.specialFlag)
        multiplier = 100;
    out.lastPrice = in.LastPrice;
    out.costPrice = in.OpenPrice;
    out.sellable = static_cast<int>(in.CanCloseVol);
    out.volume = in.Vol;
    out.volumeInt = static_cast<int>(in.Vol);
    out.sellableVolume = in.CanCloseVol;
    out.exchangeRate = in.AmountA;
    out.currency = static_cast<int>(in.Currency);
    out.loanRate = in.LoanRate;
    out.costPriceNet = in.OpenPriceNet;
    out.marketValue = in.Vol * in.LastPrice * multiplier;
    if (in.OpenPrice == 0) {
        // No cost known: the ratio has nothing to divide by, long or short.
        out.profitRatio = 0;
        out.profit = in.Vol >= 0 ? in.ProfitAmount : std::abs(in.Vol) * (in.OpenPrice - in.LastPrice) * multiplier;
    } else if (in.Vol >= 0) {
        out.profitRatio = (in.LastPrice - in.OpenPrice) / in.OpenPrice;
        out.profit = (in.LastPrice - in.OpenPrice) * in.Vol * multiplier;
    } else {
        out.profitRatio = (in.OpenPrice - in.LastPrice) / in.OpenPrice;
        out.profit = std::abs(in.Vol) * (in.OpenPrice - in.LastPrice) * multiplier;
    }
    out.share = 0;
    // The order ticket's instrument: report its sellable quantity when it changes.
    if (!m_code.isEmpty() && out.code == m_code && out.exchange == m_exchange) {
        const qint64 sellable = out.sellable;
        if (sellable != m_posinum) {
            m_posinum = sellable;
            emit sigSendPositiondata(out.sellable, out.lastPrice);
        }
    }
}

void OMSTradeChannel::omsConditionToTradeData(const QV::ConditionOrderDetail& in, TradeConditionNodeData& out)
{
    out.code = OmsText::read(in.Code);
    const Resolved r = resolve(out.code, in.Exch, true, false);
    fillCommon(out, r, in.Exch);
    auto at = [](int date, int time) { return OmsConvertClock::localDateTime(date, time * 1000); };
    out.startTime = at(in.BeginDate, in.BeginTime);
    out.endTime = at(in.EndDate, in.EndTime);
    out.firstStamp = at(in.StampDate1, in.StampTime1);
    out.secondStamp = at(in.StampDate2, in.StampTime2);
    out.triggerTime = at(in.TriggerDate, in.TriggerTime);
    const UsShift shift = shiftOf(in.Exch);
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss%1");
    out.firstStampText = timeText(out.firstStamp, shift, format);
    out.endTimeText = timeText(out.endTime, shift, format);
    out.secondStampText = timeText(out.secondStamp, shift, format);
    out.priceReference = in.PriceType;
    out.compareOperator = in.CompareOp;
    out.triggerPrice = in.TargetPrice;
    out.status = in.Status;
    out.conditionOrderId = OmsText::read(in.OrdID);
    out.volume = in.Vol;
    out.price = in.Price;
    out.realOrderId = OmsText::read(in.RealOrdID);
    out.side = sideOf(in.Dir);
    out.openClose = in.OpenClose;
    out.cancelInfo = OmsText::read(in.CancelInfo);
    out.orderType = in.OrdType;
    out.conditionType = in.CondOrdType;
    out.trailing = in.Trailing;
    out.offsetType = in.OffsetType;
    out.offsetValue = in.OffsetVal;
}

void OMSTradeChannel::omsLoanOrderToTradeData(const QV::StockLoanOrder& in, LoanStockOrder& out)
{
    const QString code = OmsText::read(in.Code);
    const Resolved r = resolve(code, in.Exch, false, false);
    // A row of an instrument the stock search does not know is filled from the record itself,
    // so that its key is never empty and unrelated rows never merge.
    out.code = r.found ? r.search.code : code;
    out.name = r.found ? r.search.name : QString();
    out.exchange = r.found ? r.search.exchange : terminalExchange(in.Exch);
    out.orderId = OmsText::read(in.OrdID);
    out.volume = in.Vol;
    out.tradedVolume = in.TrdVol;
    out.orderDate = in.StampDate;
    out.orderClock = in.StampTime;
    out.orderTime = OmsConvertClock::localDateTime(in.StampDate, in.StampTime * 1000);
    out.status = in.Status;
}

void OMSTradeChannel::omsLoanPositionToTradeData(const QV::StockLoanPosition& in, LoanStockPosition& out)
{
    const QString code = OmsText::read(in.Code);
    const Resolved r = resolve(code, in.Exch, false, false);
    out.code = r.found ? r.search.code : code;
    out.name = r.found ? r.search.name : QString();
    out.exchange = r.found ? r.search.exchange : terminalExchange(in.Exch);
    out.volume = in.Vol;
    out.usedVolume = in.UsedVol;
    out.frozenVolume = in.FrozenVol;
    out.availableVolume = in.AvailVol;
}
