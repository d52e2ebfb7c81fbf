#pragma once

// The stock a trading table's row names, as a pick of that row hands it to the ticket (command 4):
// a US row's exchange is the search index's own. GUI thread.
#include <SarvikBLL/StockSearchCache.h>

#include <QString>

inline void pickRowStock(StockSearch& stock, const QString& code, const QString& name, int exchange)
{
    if (exchange == 9) {
        const StockSearch us = StockSearchCache::getInstance()->usGet(code);
        if (us.kind != -1) exchange = us.exchange;
    }
    stock.kind = 1;
    stock.target = 0;
    stock.command = 4;
    stock.exchange = exchange;
    stock.code = code;
    stock.name = name;
}
