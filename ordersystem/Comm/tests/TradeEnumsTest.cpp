#include <ordersystem/Comm/TradeEnumTexts.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(TradeEnumsTest, TextsOfKnownAndUnknownCodes)
{
    struct Case {
        std::function<std::string(int32_t)> text;
        int32_t code;
        const char* expected;
    };
    const Case cases[] = {
        {QV::exchangeText, 0, "UNKNOWN(0)"},
        {QV::exchangeText, 1, "HKEX(1)"},
        {QV::exchangeText, 6, "USOTC(6)"},
        {QV::currencyText, 3, "USD(3)"},
        {QV::orderStatusText, 0, "UNKNOWN(0)"},
        {QV::orderStatusText, 8, "PENDING-REPLACE(8)"},
        {QV::execTypeText, 15, "TRADE_CORRECT(15)"},
        {QV::directionText, 0, "UNKNOWN(0)"},
        {QV::offsetFlagText, 0, "NA(0)"},
        {QV::orderTypeText, 4, "ODD_LIMIT(4)"},
        {QV::condOrderTypeText, 3, "TRAILING_STOP_ABS(3)"},
        {QV::condOrderStatusText, 50, "FILLED(50)"},
        {QV::condOrderStatusText, 54, "UNKNOWN(54)"},
        {QV::inputWayText, 0, "NA"},
        {QV::inputWayText, 3, "UNKNOWN(3)"},
        {QV::destIdText, 1, "NYSE"},
        {QV::timeInForceText, 4, "AT_CROSSING"},
        {QV::timeInForceText, -2, "UNKNOWN(-2)"},
        {QV::condPriceText, 48, "LAST"},
        {QV::condPriceText, 57, "UNKNOWN(9)"},
        {QV::compareOperatorText, 51, "<="},
        {QV::compareOperatorText, 54, "UNKNOWN(6)"},
        {QV::compareOperatorText, 0, "UNKNOWN()"}, // a zero-filled record
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text(c.code), c.expected) << c.code;
    }
}

} // namespace
