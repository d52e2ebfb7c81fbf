#include "AppStockPanelRules.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/Utility.h>

namespace AppStockPanelRules {

DealTable dealTable(int quoteRight, int kind, int exchange)
{
    if (kind == 4) return DealTable::Hide;
    if (quoteRight == 1) return DealTable::ShowWithTotal;
    if (exchange == 7) return DealTable::ShowWithoutTotal;
    if (exchange >= 9 && exchange <= 12) return DealTable::Hide;
    return DealTable::ShowWithTotal;
}

QString title(const StockSearch& stock)
{
    if (stock.instrumentType == 0x20000) return QStringLiteral("%1  %2").arg(stock.name, stock.code);
    return QStringLiteral("%1  %2.%3").arg(stock.name, stock.code, Utility::exchangeIntToShortName(stock.exchange));
}

Mark mark(bool known, int tradingStatus)
{
    if (!known) return Mark::Unchanged;
    if (tradingStatus == 1) return Mark::Halted;
    if (tradingStatus == 4) return Mark::Delisted;
    return Mark::None;
}

QString markImage(Mark mark)
{
    if (mark == Mark::Halted) return QStringLiteral(":/Images/trade/tradehalt.png");
    if (mark == Mark::Delisted) return QStringLiteral(":/Images/trade/delist.png");
    return QString();
}

int markWidth(Mark mark)
{
    return mark == Mark::Delisted ? 40 : 30;
}

} // namespace AppStockPanelRules
