#include "QuoteRightText.h"

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/SystemSingleton.h>

#include <SharedGlobals/LTranslater.h>

QString quoteRightText(const StockSearch& stock)
{
    return quoteRightText(stock, SettingSingleton::getInstance()->getVersions());
}

QString quoteRightText(const StockSearch& stock, const QString& version)
{
    if (version.contains(QLatin1String("Beta"), Qt::CaseSensitive))
        return LTranslater::getTranstext(257);
    if (stock.exchange == 5 || stock.exchange == 6) return QString();
    const bool option = stock.code.contains(QLatin1Char('@'), Qt::CaseSensitive);
    if (!SystemSingleton::getInstance()->getStockPower(stock.exchange, option)) return LTranslater::getTranstext(258);
    return QString();
}
