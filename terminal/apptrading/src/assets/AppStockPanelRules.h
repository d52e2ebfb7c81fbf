#pragma once

#include <QString>

class StockSearch;

// The quote side panel's choices for a stock: its title, its status mark and whether the
// deal table shows (and with its total row). Any thread.
namespace AppStockPanelRules {

enum class DealTable { Hide, ShowWithTotal, ShowWithoutTotal };
enum class Mark { Unchanged, None, Halted, Delisted };

// quoteRight 0 or 1; kind the security kind (4 never shows deals); exchange the quote
// exchange number (7 HKEX, 9 to 12 the US exchanges).
DealTable dealTable(int quoteRight, int kind, int exchange);
// "name  code.EXCH", or "name  code" for kind 0x20000.
QString title(const StockSearch& stock);
// The mark of a trading status (1 halted, 4 delisted); an instrument the market data centre
// does not know leaves the mark as it is.
Mark mark(bool known, int tradingStatus);
// The image and fixed size of a mark.
QString markImage(Mark mark);
int markWidth(Mark mark);

} // namespace AppStockPanelRules
