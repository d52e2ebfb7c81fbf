#pragma once

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Every code the Vozud server speaks, in one place: the framework's values to the texts the
// requests carry and the texts of answers and reports back. Pure functions; any thread.
class VozudCodes {
public:
    // --- framework to Vozud (requests) ---
    // "SHA", "SZA", "HKEX", "US"; null for an exchange the server does not trade.
    static const char* exchangeCode(Exchange exchange);
    // "M" (US markets only), "L", "A", "I", "E", "S"; null for a type the server does not take.
    static const char* orderTypeCode(OrderType type, bool usMarket);
    // "FAK", "FOK", "GTD", "GTC"; null: no "order_validity" element (a day order).
    static const char* validityCode(OrderAttr attr);
    // "UT", "DT", "SL", "OCO", "TCLS", "TIME", "HOLD"; null: no condition.
    static const char* conditionCode(CondType cond);
    // The name of an OrderStatus value, empty for an unknown one.
    static const char* orderStatusName(int status);
    // A price with up to six decimals, trailing zeros removed: 1234.567 -> "1234.567".
    static std::string priceText(double price);
    // "%f" of a price, as amendments and condition prices carry it.
    static std::string fixedText(double value);
    // yyyymmdd -> "yyyy-mm-dd" (a 0 gives "0000-00-00").
    static std::string dateText(int yyyymmdd);
    // yyyymmdd and hhmmss -> "yyyy-mm-dd hh-mm-ss", the form "time_to_send" takes.
    static std::string timeToSendText(int yyyymmdd, int hhmmss);
    // The calendar day before a yyyymmdd day.
    static int previousDay(int yyyymmdd);

    // --- Vozud to framework (reports and answers of the adapter) ---
    static OrderStatus toAdapterOrderStatus(const std::string& status, const std::string& rejectReason,
                                            const std::string& lastAction);
    // "US" reads back as NASDAQ whatever the US exchange the order went to. Unknown: NA, logged.
    static Exchange toAdapterExchange(const std::string& code);
    static OrderType toAdapterOrderType(const std::string& code);
    static Currency toAdapterCurrency(const std::string& code);
    static Direction toAdapterDir(const std::string& flag);
    // "yyyy-mm-dd hh:mm:ss" (any separators) -> hhmmss / yyyymmdd; -1 below 19 characters.
    static int toAdapterTime(const std::string& text);
    static int toAdapterDate(const std::string& text);

    // --- the rules of the answer readers ---
    // "NA" 0, "HKEX" 7, "SHA" 5, "SZA" 6, "US" 9, anything else 0.
    static int toExchange(const char* code);
    // Order and trade readers: false (and logged) for an unknown code, which leaves the target.
    static bool readerExchange(const std::string& code, int& exchange);
    static bool readerOrderType(const std::string& code, OrderType& type);
    static bool readerDirection(const std::string& flag, Direction& direction);
    // "NEW"/"PRO" 1, "Q" 2, "WA" 12 (13 each when the last action is "Cancel"), "PEX" 4,
    // "FEX" 6, "CAN" 7, "REJ" 8; anything else 0, logged.
    static OrderStatus readerOrderStatus(const std::string& status, const std::string& lastAction);
    // "CNY"/"RMB" 1, "HKD" 2, "USD" 3, "EUR" 4, "JPY" 5, "CAD" 6, "SGD" 7, else 0.
    static Currency readerCurrency(const std::string& code);
    // Hold-release condition codes, read up to the first blank.
    static CondType toCondType(const char* code);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
