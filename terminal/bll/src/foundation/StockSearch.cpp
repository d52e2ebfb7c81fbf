#include <SarvikBLL/StockSearch.h>

QString StockSearch::getStock() const
{
    return QStringLiteral("%1.%2").arg(code).arg(exchange);
}
