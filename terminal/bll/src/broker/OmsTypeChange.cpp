#include <SarvikBLL/OmsTypeChange.h>

#include <SharedGlobals/LTranslater.h>

namespace {

QString text(int number) { return LTranslater::getTranstext(number); }

} // namespace

QString OmsTypeChange::omsExchangeToWeb(QV::ExchangeIDType exchange)
{
    switch (exchange) {
    case QV::EXCHANGE_HKEX: return QStringLiteral("HKEX");
    case QV::EXCHANGE_US: return QStringLiteral("NASDAQ");
    case QV::EXCHANGE_SSE: return QStringLiteral("SESH");
    case QV::EXCHANGE_SZSE: return QStringLiteral("SESZ");
    default: return QString();
    }
}

QV::ExchangeIDType OmsTypeChange::webExchangeToOms(const QString& exchange)
{
    if (exchange == QLatin1String("SESH")) return QV::EXCHANGE_SSE;
    if (exchange == QLatin1String("SESZ")) return QV::EXCHANGE_SZSE;
    if (exchange == QLatin1String("HKEX")) return QV::EXCHANGE_HKEX;
    if (exchange == QLatin1String("NASDAQ") || exchange == QLatin1String("NYSE") || exchange == QLatin1String("BATS")
        || exchange == QLatin1String("FX")) {
        return QV::EXCHANGE_US;
    }
    return static_cast<QV::ExchangeIDType>(0);
}

QString OmsTypeChange::omsEntrushStateToString(QV::OrderStatusType status)
{
    switch (status) {
    case QV::ORDER_STATUS_PENDING: return text(75);
    case QV::ORDER_STATUS_NEW: return text(76);
    case QV::ORDER_STATUS_PARTIALLY_FILLED: return text(77);
    case QV::ORDER_STATUS_FILLED: return text(78);
    case QV::ORDER_STATUS_CANCELED: return text(79);
    case QV::ORDER_STATUS_REJECTED:
    case QV::ORDER_STATUS_EXPIRED: return text(80);
    case QV::ORDER_STATUS_PENDING_REPLACE: return text(81);
    case QV::ORDER_STATUS_PENDING_CANCEL: return text(82);
    default: return text(83);
    }
}

QString OmsTypeChange::omsLoanStateToString(QV::OrderStatusType status)
{
    switch (status) {
    case QV::ORDER_STATUS_PENDING:
    case QV::ORDER_STATUS_NEW: return text(1014);
    case QV::ORDER_STATUS_PARTIALLY_FILLED: return text(1015);
    case QV::ORDER_STATUS_FILLED: return text(1016);
    case QV::ORDER_STATUS_CANCELED: return text(79);
    case QV::ORDER_STATUS_REJECTED:
    case QV::ORDER_STATUS_EXPIRED: return text(1017);
    case QV::ORDER_STATUS_PENDING_CANCEL: return text(82);
    default: return text(83);
    }
}

QString OmsTypeChange::omsLoanStateToOptString(QV::OrderStatusType status)
{
    switch (status) {
    case QV::ORDER_STATUS_PENDING:
    case QV::ORDER_STATUS_NEW: return text(458);
    case QV::ORDER_STATUS_PARTIALLY_FILLED:
    case QV::ORDER_STATUS_FILLED: return text(1018);
    default: return QStringLiteral("--");
    }
}

int OmsTypeChange::omsDirectionToWeb(QV::DirectionType direction)
{
    switch (direction) {
    case QV::DIRECTION_BUY: return 1;
    case QV::DIRECTION_SELL: return -1;
    default: return 0;
    }
}

QV::DirectionType OmsTypeChange::webDirectionToOms(int direction)
{
    if (direction == -1) return QV::DIRECTION_SELL;
    if (direction == 1) return QV::DIRECTION_BUY;
    return static_cast<QV::DirectionType>(0);
}

QString OmsTypeChange::orderTypeToString(QV::OrderTypeType type, QV::TimeInForceType timeInForce,
                                         QV::PriceLevelType priceLevel)
{
    switch (type) {
    case QV::ORDER_TYPE_MARKET: return timeInForce == QV::TIF_AT_CROSSING ? text(69) : text(83);
    case QV::ORDER_TYPE_LIMIT:
        switch (timeInForce) {
        case QV::TIF_AT_CROSSING: return text(73);
        case QV::TIF_DAY: return static_cast<int>(priceLevel) == 1 ? text(68) : text(71);
        case QV::TIF_IOC: return text(72);
        default: return text(83);
        }
    case QV::ORDER_TYPE_E_LIMIT: return text(71);
    default: return text(83);
    }
}
