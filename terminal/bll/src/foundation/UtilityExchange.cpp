// Exchanges, currencies, order-system values, keys and ini groups of Utility.

#include <SarvikBLL/Utility.h>

#include <SharedGlobals/LTranslater.h>

#include <QSettings>

#include <cstring>

using Market::Quote::Exchange;

namespace {

const char* const exchangeNames[] = {"NA",  "CZCE", "CFFEX", "DCE",      "SHFE",    "SSE",      "SZSE",    "HKEX",
                                     "SGX", "NASDAQ", "NYSE", "BATS",    "FX",      "INDEX",    "CHX",     "IEX",
                                     "OKEX", "HuobiPro", "Binance", "Bitfinex", "GDAX", "Gemini", "MAX"};
constexpr int exchangeCount = sizeof(exchangeNames) / sizeof(exchangeNames[0]);

QString tr(int number)
{
    return LTranslater::getTranstext(number);
}

} // namespace

QString Utility::exchangeName(int exchange)
{
    if (exchange < 0 || exchange >= exchangeCount) return QString();
    return QString::fromLatin1(exchangeNames[exchange]);
}

QString Utility::exchangeIntToWebExchange(int exchange)
{
    if (exchange == Market::Quote::SSE) return QStringLiteral("SESH");
    if (exchange == Market::Quote::SZSE) return QStringLiteral("SESZ");
    return exchangeName(exchange);
}

int Utility::webExChangeToInt(const QString& webCode)
{
    const QByteArray code = webCode.toUtf8();
    if (code == "SESH") return Market::Quote::SSE;
    if (code == "SESZ") return Market::Quote::SZSE;
    for (int i = 0; i < exchangeCount; ++i)
        if (code == exchangeNames[i]) return i;
    return 0;
}

Exchange Utility::webExChangeToEx(const QString& webCode)
{
    return static_cast<Exchange>(webExChangeToInt(webCode));
}

QString Utility::Exchangename(Exchange exchange)
{
    switch (exchange) {
    case Market::Quote::SSE: return QStringLiteral("SH");
    case Market::Quote::SZSE: return QStringLiteral("SZ");
    case Market::Quote::HKEX: return QStringLiteral("HK");
    case Market::Quote::NASDAQ:
    case Market::Quote::NYSE:
    case Market::Quote::BATS:
    case Market::Quote::FX: return QStringLiteral("US");
    default: return exchangeName(exchange);
    }
}

QString Utility::exchangeIntToShortName(int exchange)
{
    return Exchangename(static_cast<Exchange>(exchange));
}

QString Utility::exchangeIntToShortName(Exchange exchange)
{
    return Exchangename(exchange);
}

QString Utility::convertExchangeToDislayStr(Exchange exchange)
{
    static const int numbers[] = {181, 182, 183, 184, 163, 164, 159, 185, 186, 187, 710, 189, 190};
    if (exchange >= 1 && exchange <= 13) return tr(numbers[exchange - 1]);
    return exchangeName(exchange);
}

QString Utility::dataExchangedToQstring(Exchange exchange)
{
    switch (exchange) {
    case Market::Quote::SSE: return tr(163);
    case Market::Quote::SZSE: return tr(164);
    case Market::Quote::HKEX: return tr(159);
    case Market::Quote::NASDAQ:
    case Market::Quote::NYSE:
    case Market::Quote::BATS: return tr(165);
    default: return tr(83);
    }
}

QColor Utility::exchangeIntToColor(int exchange)
{
    if (exchange == Market::Quote::SSE || exchange == Market::Quote::SZSE) return QColor("#FF861E");
    if (exchange == Market::Quote::HKEX) return QColor("#A876FB");
    if (exchange >= Market::Quote::NASDAQ && exchange <= Market::Quote::FX) return QColor("#34A6E1");
    return QColor("#FFFFFF");
}

bool Utility::isCNSecurity(Exchange exchange)
{
    return exchange == Market::Quote::SSE || exchange == Market::Quote::SZSE;
}

bool Utility::isHKSecurity(Exchange exchange)
{
    return exchange == Market::Quote::HKEX;
}

bool Utility::isUSSecurity(Exchange exchange)
{
    return exchange >= Market::Quote::NASDAQ && exchange <= Market::Quote::FX;
}

QV::ExchangeIDType Utility::omsInstrumentExchange(int exchange)
{
    switch (exchange) {
    case Market::Quote::SSE: return QV::EXCHANGE_SSE;
    case Market::Quote::SZSE: return QV::EXCHANGE_SZSE;
    case Market::Quote::HKEX: return QV::EXCHANGE_HKEX;
    case Market::Quote::NASDAQ:
    case Market::Quote::NYSE:
    case Market::Quote::BATS: return QV::EXCHANGE_US;
    default: return static_cast<QV::ExchangeIDType>(0);
    }
}

Exchange Utility::omsExchangeToClient(QV::ExchangeIDType exchange)
{
    switch (exchange) {
    case QV::EXCHANGE_HKEX: return Market::Quote::HKEX;
    case QV::EXCHANGE_US: return Market::Quote::NASDAQ;
    case QV::EXCHANGE_SSE: return Market::Quote::SSE;
    case QV::EXCHANGE_SZSE: return Market::Quote::SZSE;
    default: return Market::Quote::NA;
    }
}

QString Utility::omsExchangedToQstring(QV::ExchangeIDType exchange)
{
    switch (exchange) {
    case QV::EXCHANGE_HKEX: return tr(159);
    case QV::EXCHANGE_US: return tr(162);
    case QV::EXCHANGE_SSE: return tr(163);
    case QV::EXCHANGE_SZSE: return tr(164);
    default: return tr(83);
    }
}

QString Utility::omsDirectionToQstring(QV::DirectionType direction)
{
    switch (direction) {
    case QV::DIRECTION_BUY: return tr(166);
    case QV::DIRECTION_SELL: return tr(167);
    default: return tr(83);
    }
}

QString Utility::omsOrderStatusTypeToQstring(QV::OrderStatusType status)
{
    switch (status) {
    case QV::ORDER_STATUS_PENDING: return tr(168);
    case QV::ORDER_STATUS_NEW: return tr(476);
    case QV::ORDER_STATUS_PARTIALLY_FILLED: return tr(77);
    case QV::ORDER_STATUS_FILLED: return tr(169);
    case QV::ORDER_STATUS_CANCELED: return tr(79);
    case QV::ORDER_STATUS_REJECTED: return tr(80);
    // An expired order is not "unknown": it has a text of its own.
    case QV::ORDER_STATUS_EXPIRED: return tr(textOrderExpired);
    case QV::ORDER_STATUS_PENDING_REPLACE: return tr(171);
    case QV::ORDER_STATUS_PENDING_CANCEL: return tr(172);
    default: return tr(83);
    }
}

void Utility::getTradeOrderType(RwhfInfoData kind, OrderKindFields& fields)
{
    switch (static_cast<int>(kind)) {
    case 9: fields.orderType = 2; fields.timeInForce = 1; break;
    case 10: fields.orderType = 2; fields.timeInForce = 1; fields.flag1 = 1; break;
    case 11: fields.orderType = 2; fields.timeInForce = 1; fields.flag1 = 1; fields.flag2 = 1; break;
    case 12: fields.orderType = 1; fields.timeInForce = 4; break;
    case 13: fields.orderType = 2; fields.timeInForce = 4; break;
    case 14: fields.orderType = 1; fields.timeInForce = 1; break;
    default: break;
    }
}

QString Utility::CurrencyName(Market::Quote::Currency currency)
{
    const int value = static_cast<int>(currency);
    if (value >= 1 && value <= 7) return tr(172 + value);
    // Not the name of a real currency: an unknown one says so.
    return tr(textCurrencyUnknown);
}

QString Utility::GetSortName(int column)
{
    static const char* const names[] = {"CLOSEPX",        "RISEANDFALLVALUE", "RISEANDFALLRATE", "BUYPRICE", "SELLPRICE",
                                        "BUYORDERQTY",    "SELLORDERQTY",     "TOTALVOLUMETRADE", "TOTALVALUETRADE",
                                        "OPENPX",         "HIGHPX",           "LOWPX",           "PRECLOSEPX"};
    if (column >= 2 && column <= 14) return QString::fromLatin1(names[column - 2]);
    return QString();
}

QString Utility::InstrumentFileTypeToQString(int kind)
{
    const char* name = nullptr;
    switch (kind) {
    case 1: case 11: name = "CN_Security"; break;
    case 2: name = "CN_Future"; break;
    case 3: name = "HK_Security"; break;
    case 4: name = "US_Security"; break;
    case 5: name = "TradeTimeRule"; break;
    case 6: name = "TradingCalendar"; break;
    case 7: name = "MarketBlock"; break;
    case 8: name = "CZCE"; break;
    case 9: name = "CFFEX"; break;
    case 10: name = "SHFE"; break;
    case 12: case 32: name = "SSE"; break;
    case 13: case 33: name = "SZSE"; break;
    case 14: case 34: name = "HKEX"; break;
    case 15: name = "SGX"; break;
    case 16: case 36: name = "NASDAQ"; break;
    case 17: case 37: name = "NYSE"; break;
    case 18: name = "BATS"; break;
    case 19: name = "FX"; break;
    case 20: name = "INDEX"; break;
    default: return tr(180);
    }
    return QString::fromLatin1(name) + tr(692);
}

QString Utility::getErrorMassage(int number, const QString& message)
{
    return message.isEmpty() ? LTranslater::errorMsg(number) : message;
}

Market::Quote::InstrumentKey Utility::convertKey(const QString& code, int exchange)
{
    Market::Quote::InstrumentKey key;
    key.exchange = exchange;
    const QByteArray bytes = code.toUtf8();
    key.setCode(bytes.constData(), static_cast<size_t>(bytes.size()));
    return key;
}

bool Utility::compareInstrumentKey(const Market::Quote::InstrumentKey& a, const Market::Quote::InstrumentKey& b)
{
    return a == b;
}

void Utility::saveOptionGroup(const QString& iniPath, QString& key, int group)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("OptionStockGroup"));
    settings.setValue(key, group);
    settings.endGroup();
}

int Utility::getOptionGroup(const QString& iniPath, QString& key)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("OptionStockGroup"));
    int group = 0;
    if (settings.contains(key)) {
        group = settings.value(key).toInt();
        if (group < 0) {
            group = 0;
            settings.setValue(key, 0);
        }
    } else {
        settings.setValue(key, 0);
    }
    settings.endGroup();
    return group;
}

bool Utility::checkAnPanData(const QMap<QString, int>& greyMarket, QString& code, int exchange)
{
    if (exchange != Market::Quote::HKEX || greyMarket.isEmpty()) return false;
    auto it = greyMarket.constFind(code);
    return it != greyMarket.constEnd() && it.value() == Market::Quote::HKEX;
}
