#pragma once

#include <SarvikBLL/TradePositionNodeData.h>

#include <QList>
#include <QString>

#include <array>

// The positions page's arithmetic and cell texts, kept apart from the widget so that the
// quote thread's data and the GUI thread's table share one definition of every number.
// Pure functions; any thread (the caller holds the page's lock over the list).
namespace AppPositionsValuation {

constexpr int kOptionKind = 0x20000;

// The nine portfolio totals, in the order the assets panel takes them.
struct Totals {
    double hk = 0;          // HK market value, base currency
    double us = 0;          // US market value, base currency
    double cn = 0;          // CN market value, base currency
    double conversion = 0;  // lending value, base currency
    double todaypp = 0;     // today's profit, base currency
    double posip = 0;       // floating profit, base currency
    double hkt = 0;         // HK today's profit, own currency
    double ust = 0;         // US today's profit, own currency
    double cnt = 0;         // CN today's profit, own currency
    std::array<double, 9> asArray() const { return {hk, us, cn, conversion, todaypp, posip, hkt, ust, cnt}; }
};

enum class Market { None, HK, US, CN };
Market marketOf(int exchange);
// The market whose totals a position joins: its exchange's, and for a row of another market
// (Singapore's) that of the currency it was bought with, so that every row the account holds
// counts in the totals of its cash; None when neither is known.
Market totalsMarketOf(const TradePositionNodeData& p);
// 100 for a US option (contracts of 100 shares), else 1.
int multiplierOf(const TradePositionNodeData& p);
// The last price at the decimals the table shows it with.
double shownPrice(const TradePositionNodeData& p);

// Values every position at its last price (market value, profit, ratio, weight) and
// returns the totals, each position in those of totalsMarketOf.
Totals revalue(QList<TradePositionNodeData>& positions);

// "%1:%2" of code and exchange number: the page's key of a position.
QString positionKey(const QString& code, int exchange);
// The code and, unless an option, "." and the short exchange name.
QString codeText(const QString& code, int exchange, int kind);

QString quantityText(const TradePositionNodeData& p);
QString availableText(const TradePositionNodeData& p);
QString profitText(double profit, bool withSign);
QString ratioText(double ratio);
QString costText(const TradePositionNodeData& p);
QString lastPriceText(const TradePositionNodeData& p);
QString marketValueText(const TradePositionNodeData& p);
QString weightText(const TradePositionNodeData& p, bool allRatesKnown);
bool allRatesKnown(const QList<TradePositionNodeData>& positions);

} // namespace AppPositionsValuation
