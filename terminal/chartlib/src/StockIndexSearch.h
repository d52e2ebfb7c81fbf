#pragma once

#include <SarvikChartLib/ICompleterSearch.h>

class StockSearch;

// The completer's search over the business library's process-wide stock index.
class StockIndexSearch : public ICompleterSearch {
public:
    void matchStockData(const QString& text, QList<CompleterStock>& result, int kind) override;
    static CompleterStock toCompleter(const StockSearch& stock);
};
