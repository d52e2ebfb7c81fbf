#include <SarvikChartLib/ICompleterSearch.h>

#include <QStringList>

namespace {
ICompleterSearch* instance = nullptr;
} // namespace

ICompleterSearch::~ICompleterSearch() = default;

ICompleterSearch* ICompleterSearch::getInstance() { return instance; }
void ICompleterSearch::setInstance(ICompleterSearch* search) { instance = search; }

QString ICompleterSearch::exchangeShortName(int exchange)
{
    switch (exchange) {
    case 5: return QStringLiteral("SH");
    case 6: return QStringLiteral("SZ");
    case 7: return QStringLiteral("HK");
    case 9:
    case 10:
    case 11:
    case 12: return QStringLiteral("US");
    default: break;
    }
    // The exchange enumeration's own names for the other numbers.
    static const QStringList names = {"NA",    "CZCE",     "CFFEX",   "DCE",      "SHFE",     "SSE",
                                      "SZSE",  "HKEX",     "SGX",     "NASDAQ",   "NYSE",     "BATS",
                                      "FX",    "INDEX",    "CHX",     "IEX",      "OKEX",     "HuobiPro",
                                      "Binance", "Bitfinex", "GDAX",  "Gemini",   "MAX"};
    return exchange >= 0 && exchange < names.size() ? names.at(exchange) : QString();
}

QString ICompleterSearch::exchangeColor(int exchange)
{
    if (exchange == 5 || exchange == 6) return QStringLiteral("#FF861E");
    if (exchange == 7) return QStringLiteral("#A876FB");
    if (exchange >= 9 && exchange <= 12) return QStringLiteral("#34A6E1");
    return QStringLiteral("#FFFFFF");
}
