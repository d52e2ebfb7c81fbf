#pragma once

#include <QString>

class StockSearch;

// The notice a chart shows over a stock: the beta notice in beta builds, else the missing
// quote-right notice when the user lacks the right (Shanghai and Shenzhen need none), else
// nothing. GUI thread.
QString quoteRightText(const StockSearch& stock);
// The same for the given application version text.
QString quoteRightText(const StockSearch& stock, const QString& version);
