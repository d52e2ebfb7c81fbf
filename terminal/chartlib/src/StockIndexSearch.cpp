#include "StockIndexSearch.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockSearchCache.h>

void StockIndexSearch::matchStockData(const QString& text, QList<CompleterStock>& result, int kind)
{
    QList<StockSearch> found;
    StockSearchCache::getInstance()->matchStockData(text, found, kind);
    for (const StockSearch& s : qAsConst(found)) result << toCompleter(s);
}

CompleterStock StockIndexSearch::toCompleter(const StockSearch& s)
{
    CompleterStock c;
    c.id = s.kind == StockSearch::KindNone ? -1 : 1;
    c.code = s.code;
    c.name = s.name;
    c.exchangeText = s.exchangeName;
    c.exchange = s.exchange;
    c.kind = s.instrumentType;
    return c;
}
