#pragma once

#include <SarvikBLL/Export.h>

#include <ordersystem/Comm/TradeEnums.h>

#include <QString>

// Order-system enumerations turned into display texts and web-API values, and back. Texts come
// from the numbered user-interface texts of the chosen language. Any thread.
class SARVIKBLL_API OmsTypeChange {
public:
    OmsTypeChange() = delete;

    static QString omsExchangeToWeb(QV::ExchangeIDType exchange);
    static QV::ExchangeIDType webExchangeToOms(const QString& exchange);
    static QString omsEntrushStateToString(QV::OrderStatusType status);
    static QString omsLoanStateToString(QV::OrderStatusType status);
    static QString omsLoanStateToOptString(QV::OrderStatusType status);
    static int omsDirectionToWeb(QV::DirectionType direction);
    static QV::DirectionType webDirectionToOms(int direction);
    static QString orderTypeToString(QV::OrderTypeType type, QV::TimeInForceType timeInForce,
                                     QV::PriceLevelType priceLevel);
};
