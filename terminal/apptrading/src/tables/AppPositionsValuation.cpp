#include "AppPositionsValuation.h"

#include "AppTableBaseWidget.h"

#include <SarvikBLL/Utility.h>

#include <ordersystem/Comm/TradeEnums.h>

#include <cmath>

namespace AppPositionsValuation {

Market marketOf(int exchange)
{
    switch (exchange) {
    case 5:
    case 6:
        return Market::CN;
    case 7:
        return Market::HK;
    case 9:
    case 10:
    case 11:
        return Market::US;
    default:
        return Market::None;
    }
}

Market totalsMarketOf(const TradePositionNodeData& p)
{
    const Market byExchange = marketOf(p.exchange);
    if (byExchange != Market::None) return byExchange;
    switch (p.currency) {
    case QV::CURRENCY_HKD: return Market::HK;
    case QV::CURRENCY_USD: return Market::US;
    case QV::CURRENCY_CNY: return Market::CN;
    default: return Market::None;
    }
}

int multiplierOf(const TradePositionNodeData& p)
{
    // The instrument lists mark a call or a put by further bits beside the option bit.
    return marketOf(p.exchange) == Market::US && (p.securityKind & kOptionKind) != 0 ? 100 : 1;
}

double shownPrice(const TradePositionNodeData& p)
{
    if (!std::isfinite(p.lastPrice)) return 0;
    return lastPriceText(p).toDouble();
}

Totals revalue(QList<TradePositionNodeData>& positions)
{
    Totals t;
    for (TradePositionNodeData& p : positions) {
        const double m = multiplierOf(p);
        const double q = p.volume;
        // Valued at the price the row shows, so that price x quantity is the value beside it.
        const double price = shownPrice(p);
        // Without a price (none known yet) the order system's figures stand.
        const bool priced = price > 0;
        const double cost = p.costPrice;
        if (priced) p.marketValue = price * q * m;
        if (!priced) {
            // nothing to value at
        } else if (cost == 0) {
            p.profitRatio = 0;
        } else if (q == 0) {
            // Nothing held: no profit and nothing for a ratio to measure.
            p.profit = 0;
            p.profitRatio = 0;
        } else if (q >= 0) {
            p.profit = (price - cost) * q * m;
            p.profitRatio = (price - cost) / cost;
        } else {
            p.profit = std::abs(q) * (cost - price) * m;
            p.profitRatio = (cost - price) / cost;
        }
        const double rate = p.exchangeRate;
        const double today = priced ? (price - p.costPriceNet) * q : 0;
        switch (totalsMarketOf(p)) {
        case Market::HK:
            t.hk += p.marketValue * rate;
            t.todaypp += today * rate;
            t.hkt += today;
            break;
        case Market::US:
            t.us += p.marketValue * rate;
            t.todaypp += today * rate * m;
            t.ust += today * m;
            break;
        case Market::CN:
            t.cn += p.marketValue * rate;
            t.todaypp += today * rate;
            t.cnt += today;
            break;
        case Market::None:
            continue;
        }
        t.conversion += p.loanRate * p.marketValue * rate;
        t.posip += p.profit * rate;
    }
    const double total = t.hk + t.us + t.cn;
    // Weights are shares of everything held, shorts and other markets included, so that the
    // weights of all rows add up to 100 %.
    double gross = 0;
    for (const TradePositionNodeData& p : positions) gross += std::abs(p.marketValue * p.exchangeRate);
    for (TradePositionNodeData& p : positions) {
        p.totalMarketValue = total;
        p.share = gross == 0 ? 0 : std::abs(p.marketValue * p.exchangeRate) / gross;
    }
    return t;
}

QString positionKey(const QString& code, int exchange)
{
    return QStringLiteral("%1:%2").arg(code).arg(exchange);
}

QString codeText(const QString& code, int exchange, int kind)
{
    return AppTableBaseWidget::getCodeText(code, exchange, kind);
}

QString quantityText(const TradePositionNodeData& p)
{
    return p.specialFlag ? QString::number(p.volume, 'f', 4) : QString::number(p.volumeInt);
}

QString availableText(const TradePositionNodeData& p)
{
    return p.specialFlag ? QString::number(p.sellableVolume, 'f', 4) : QString::number(p.sellable);
}

QString profitText(double profit, bool withSign)
{
    const QString number = QString::number(profit, 'f', 2);
    return withSign && profit > 0 ? QLatin1Char('+') + number : number;
}

QString ratioText(double ratio)
{
    return Utility::getTextPrecision(false, true, ratio * 100, 2);
}

QString costText(const TradePositionNodeData& p)
{
    return QString::number(p.costPrice, 'f', 4);
}

QString lastPriceText(const TradePositionNodeData& p)
{
    bool unused = false;
    const int decimals = Utility::getPrecision(Utility::convertKey(p.code, p.exchange), unused, p.lastPrice);
    return QString::number(p.lastPrice, 'f', decimals);
}

QString marketValueText(const TradePositionNodeData& p)
{
    return QString::number(p.marketValue, 'f', 2);
}

QString weightText(const TradePositionNodeData& p, bool ratesKnown)
{
    if (!ratesKnown || !(p.share > 0)) return QStringLiteral("--");
    return QString::number(p.share * 100, 'f', 2) + QLatin1Char('%');
}

bool allRatesKnown(const QList<TradePositionNodeData>& positions)
{
    for (const TradePositionNodeData& p : positions)
        if (!(p.exchangeRate > 0)) return false;
    return true;
}

} // namespace AppPositionsValuation
