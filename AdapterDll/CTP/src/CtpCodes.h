#pragma once

// The CTP plug-in's code tables and record conversions in one place: plain functions of the
// kit's records (which may hold texts that fill their arrays without a terminating zero).
// Any thread.

#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Adapter/TradeRecords.h>
#include <QV/sdk/ctp/ThostFtdcUserApiStruct.h>

#include <map>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {
namespace CtpCodes {

// "CZCE" 1, "CFFEX" 2, "DCE" 3, "SHFE" 4; anything else 0. Exact and case-sensitive.
Exchange originExchangeToExchange(const char* exchange, std::size_t width);
template <std::size_t N>
Exchange originExchangeToExchange(const char (&exchange)[N])
{
    return originExchangeToExchange(exchange, N);
}

// The machine's wall clock: yyyymmdd and hhmmssmmm.
void getLocalDateTime(int& date, int& time);

// ErrorID and ErrorMsg (cut to 127 characters); without a record -1 and
// "receive a null pRspInfo from CTP". The request id is 0.
RspInfo originInfoToRspInfo(const CThostFtdcRspInfoField* info);

// "hh:mm:ss" (at least eight characters, ':' at 2 and 5, digits elsewhere) as hhmmss; else 0.
int originTimeToInt(const char* text, std::size_t width);
template <std::size_t N>
int originTimeToInt(const char (&text)[N])
{
    return originTimeToInt(text, N);
}
// A text of digits (at most 9) as a number; 0 for anything else.
int originDateToInt(const char* text, std::size_t width);
template <std::size_t N>
int originDateToInt(const char (&text)[N])
{
    return originDateToInt(text, N);
}

// Order entry: the kit's codes of the framework's values; 0 for a value CTP has no code for.
char toOrderPriceType(OrderType type);
char toDirection(Direction direction);
char toOffsetFlag(OffsetFlag flag);
char toHedgeFlag(HedgeFlag flag);
// The cancel's action reference: a decimal number that fits an int, else 0.
int toOrderActionRef(const char* text, std::size_t width);

// Answers and reports.
OffsetFlag originOffsetToOffsetFlag(char code);
HedgeFlag originHedgeToHedgeFlag(char code);
Direction originDirectionToDirection(char code);
OrderStatus originStatusToOrderStatus(char code);
// "CNY" and "RMB" 1, the other currency names by their number, unknown 0.
Currency originCurrencyToCurrency(const char* text, std::size_t width);

OrderInsert originInputOrderToOrderInsert(const CThostFtdcInputOrderField& in);
OrderInsert originOrderToOrderInsert(const CThostFtdcOrderField& in);
OrderInsert originTradeToOrderInsert(const CThostFtdcTradeField& in);
OrderRtn originOrderToOrderRtn(const CThostFtdcOrderField& in);
TradeRtn originTradeToTradeRtn(const CThostFtdcTradeField& in);
OrderCancel originInputActionToOrderCancel(const CThostFtdcInputOrderActionField& in);
OrderCancel originActionToOrderCancel(const CThostFtdcOrderActionField& in);
AccountQryRsp originAccountToAccountQryRsp(const CThostFtdcTradingAccountField& in);
PositionQryRsp originPositionToPositionQryRsp(const CThostFtdcInvestorPositionField& in);

// Quotes. A code whose exchange name is not one of the four is looked up in codeExchange.
// False when the exchange cannot be resolved (the tick is then not raised).
bool originInfoToL1Tick(const CThostFtdcDepthMarketDataField& in, const std::string& source,
                        const std::map<std::string, Exchange>& codeExchange, L1Tick& tick);
bool originInfoToForQuote(const CThostFtdcForQuoteRspField& in, const std::string& source,
                          const std::map<std::string, Exchange>& codeExchange, ForQuote& forQuote);

// Instruments.
InstrumentType originTypeToInstrumentType(char productClass, char optionsType);
// False when the exchange or the type is not one the framework knows; why names the reason.
bool originInfoToInstrument(const CThostFtdcInstrumentField& in, Instrument& instrument, std::string& why);

// The flow path "<prefix>_CTP_<user>_<yyyymmdd>" with the user id made a safe path component.
std::string flowPath(const char* prefix, const std::string& userID, const std::string& date);

} // namespace CtpCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
