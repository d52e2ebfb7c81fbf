// The record conversions over arbitrary kit records: texts without their zero, any codes and numbers.
#include "CtpCodes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace QV::Base::Adapter;

namespace {
template <typename R>
bool take(const uint8_t*& data, size_t& size, R& record)
{
    if (size < sizeof record) return false;
    std::memcpy(&record, data, sizeof record);
    data += sizeof record;
    size -= sizeof record;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t which = data[0] % 8;
    ++data;
    --size;
    const std::map<std::string, Exchange> codes{{"sc1805", Exchange::INE}};
    switch (which) {
    case 0: {
        CThostFtdcDepthMarketDataField in;
        L1Tick tick{};
        if (take(data, size, in)) CtpCodes::originInfoToL1Tick(in, "CTP", codes, tick);
        break;
    }
    case 1: {
        CThostFtdcInstrumentField in;
        Instrument out{};
        std::string why;
        if (take(data, size, in)) CtpCodes::originInfoToInstrument(in, out, why);
        break;
    }
    case 2: {
        CThostFtdcOrderField in;
        if (take(data, size, in)) CtpCodes::originOrderToOrderRtn(in);
        break;
    }
    case 3: {
        CThostFtdcTradeField in;
        if (take(data, size, in)) CtpCodes::originTradeToTradeRtn(in);
        break;
    }
    case 4: {
        CThostFtdcInputOrderField in;
        CThostFtdcInputOrderActionField action;
        if (take(data, size, in)) CtpCodes::originInputOrderToOrderInsert(in);
        if (take(data, size, action)) CtpCodes::originInputActionToOrderCancel(action);
        break;
    }
    case 5: {
        CThostFtdcTradingAccountField account;
        CThostFtdcInvestorPositionField position;
        if (take(data, size, account)) CtpCodes::originAccountToAccountQryRsp(account);
        if (take(data, size, position)) CtpCodes::originPositionToPositionQryRsp(position);
        break;
    }
    case 6: {
        CThostFtdcForQuoteRspField in;
        CThostFtdcOrderActionField action;
        ForQuote q{};
        if (take(data, size, in)) CtpCodes::originInfoToForQuote(in, "CTP", codes, q);
        if (take(data, size, action)) CtpCodes::originActionToOrderCancel(action);
        break;
    }
    default: {
        char text[16] = {};
        std::memcpy(text, data, size < sizeof text ? size : sizeof text);
        CtpCodes::originTimeToInt(text);
        CtpCodes::originDateToInt(text);
        CtpCodes::toOrderActionRef(text, sizeof text);
        break;
    }
    }
    return 0;
}
