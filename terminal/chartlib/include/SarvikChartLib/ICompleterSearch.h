#pragma once

#include <SarvikChartLib/CompleterStock.h>
#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QList>

// The process-wide stock index as the completer searches it: appends the records matching a
// typed text (digits against codes, Latin letters against letter texts and names, Chinese
// against names), in the index's own order. Kind 0 searches the instruments without the
// index lists. Called on the GUI thread.
class SARVIKCHARTLIB_API ICompleterSearch {
public:
    virtual ~ICompleterSearch();
    virtual void matchStockData(const QString& text, QList<CompleterStock>& result, int kind) = 0;

    // The index every completer searches: the one set, or else the business library's
    // stock index (StockSearchCache).
    static ICompleterSearch* getInstance();
    static void setInstance(ICompleterSearch* search);
    // Short exchange text and badge colour of a terminal exchange number.
    static QString exchangeShortName(int exchange);
    static QString exchangeColor(int exchange);
};
