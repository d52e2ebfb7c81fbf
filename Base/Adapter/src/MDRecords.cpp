#include <QV/Base/Adapter/MDRecords.h>

#include <QV/Base/Adapter/TextField.h>

#include "NameTable.h"

#include <algorithm>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

const NameEntry<MsgType> kMsgTypes[] = {
    {MsgType::NA, "NA"},
    {MsgType::InstrumentStatus, "InstrumentStatus"},
    {MsgType::L1Tick, "L1Tick"},
    {MsgType::ForQuote, "ForQuote"},
    {MsgType::L2Index, "L2Index"},
    {MsgType::L2Tick, "L2Tick"},
    {MsgType::L2Order, "L2Order"},
    {MsgType::L2Trade, "L2Trade"},
    {MsgType::SubTickSource, "SubTickSource"},
    {MsgType::Batch, "Batch"},
    {MsgType::RawMKTDT00, "RawMKTDT00"},
    {MsgType::RawVDESH, "RawVDESH"},
    {MsgType::RawVDESZ, "RawVDESZ"},
    {MsgType::RawMKTDT03, "RawMKTDT03"},
    {MsgType::RawSJSHQ, "RawSJSHQ"},
    {MsgType::RawCTP, "RawCTP"},
    {MsgType::RawSZBinary, "RawSZBinary"},
    {MsgType::RawSHDBF, "RawSHDBF"},
    {MsgType::RawOMD, "RawOMD"},
    {MsgType::ReqQryInstrument, "ReqQryInstrument"},
    {MsgType::ReqSubMarketData, "ReqSubMarketData"},
    {MsgType::RspQryInstrument, "RspQryInstrument"},
    {MsgType::RspSubMarketData, "RspSubMarketData"},
    {MsgType::OrderInsert, "OrderInsert"},
    {MsgType::OrderCancel, "OrderCancel"},
    {MsgType::UserLoginReq, "UserLoginReq"},
    {MsgType::OrderQryReq, "OrderQryReq"},
    {MsgType::TradeQryReq, "TradeQryReq"},
    {MsgType::PositionQryReq, "PositionQryReq"},
    {MsgType::PositionDetailsQryReq, "PositionDetailsQryReq"},
    {MsgType::AccountQryReq, "AccountQryReq"},
    {MsgType::RtnOrder, "RtnOrder"},
    {MsgType::RtnTrade, "RtnTrade"},
    {MsgType::UserLoginRsp, "UserLoginRsp"},
    {MsgType::UserLogoutRsp, "UserLogoutRsp"},
    {MsgType::OrderQryRsp, "OrderQryRsp"},
    {MsgType::TradeQryRsp, "TradeQryRsp"},
    {MsgType::PositionQryRsp, "PositionQryRsp"},
    {MsgType::PositionDetailsQryRsp, "PositionDetailsQryRsp"},
    {MsgType::AccountQryRsp, "AccountQryRsp"},
};

const NameEntry<Exchange> kExchanges[] = {
    {Exchange::NA, "NA"},         {Exchange::CZCE, "CZCE"},         {Exchange::CFFEX, "CFFEX"},
    {Exchange::DCE, "DCE"},       {Exchange::SHFE, "SHFE"},         {Exchange::SSE, "SSE"},
    {Exchange::SZSE, "SZSE"},     {Exchange::HKEX, "HKEX"},         {Exchange::SGX, "SGX"},
    {Exchange::NASDAQ, "NASDAQ"}, {Exchange::NYSE, "NYSE"},         {Exchange::BATS, "BATS"},
    {Exchange::FX, "FX"},         {Exchange::INDEX, "INDEX"},       {Exchange::CHX, "CHX"},
    {Exchange::IEX, "IEX"},       {Exchange::OKEX, "OKEX"},         {Exchange::HuobiPro, "HuobiPro"},
    {Exchange::Binance, "Binance"}, {Exchange::Bitfinex, "Bitfinex"}, {Exchange::GDAX, "GDAX"},
    {Exchange::Gemini, "Gemini"}, {Exchange::INE, "INE"},           {Exchange::LME, "LME"},
    {Exchange::CME, "CME"},       {Exchange::CBOT, "CBOT"},         {Exchange::NYMEX, "NYMEX"},
    {Exchange::COMEX, "COMEX"},   {Exchange::ICE, "ICE"},           {Exchange::CBOE, "CBOE"},
    {Exchange::USOTC, "USOTC"},   {Exchange::US, "US"},             {Exchange::MAX, "MAX"},
};

const NameEntry<TradingStatus> kTradingStatuses[] = {
    {TradingStatus::NA, "NA"},
    {TradingStatus::Bidding, "Bidding"},
    {TradingStatus::Continuous, "Continuous"},
    {TradingStatus::Suspension, "Suspension"},
    {TradingStatus::Fuse, "Fuse"},
};

const NameEntry<InstrumentType> kInstrumentTypes[] = {
    {InstrumentType::NA, "NA"},
    {InstrumentType::Security, "Security"},
    {InstrumentType::Commodity, "Commodity"},
    {InstrumentType::Index, "Index"},
    {InstrumentType::Futures, "Futures"},
    {InstrumentType::Options, "Options"},
    {InstrumentType::BullBear, "BullBear"},
    {InstrumentType::Put, "Put"},
    {InstrumentType::SecurityFutures, "SecurityFutures"},
    {InstrumentType::CommodityFutures, "CommodityFutures"},
    {InstrumentType::IndexFutures, "IndexFutures"},
    {InstrumentType::StockOptionsCall, "StockOptionsCall"},
    {InstrumentType::StockOptionsPut, "StockOptionsPut"},
    {InstrumentType::FutureOptionsCall, "FutureOptionsCall"},
    {InstrumentType::FutureOptionsPut, "FutureOptionsPut"},
    {InstrumentType::BullBearCall, "BullBearCall"},
    {InstrumentType::BullBearPut, "BullBearPut"},
};

const NameEntry<SubDataType> kSubDataTypes[] = {
    {SubDataType::NA, "NA"},           {SubDataType::StockL1, "StockL1"},
    {SubDataType::StkOpL1, "StkOpL1"}, {SubDataType::OrdersL2, "OrdersL2"},
    {SubDataType::TradesL2, "TradesL2"}, {SubDataType::StockL2, "StockL2"},
    {SubDataType::IndexL2, "IndexL2"}, {SubDataType::ForQuote, "ForQuote"},
    {SubDataType::InsStatus, "InsStatus"},
};

const NameEntry<SubFlowType> kSubFlowTypes[] = {
    {SubFlowType::NA, "NA"},
    {SubFlowType::QVSTUCTS, "QVSTUCTS"},
    {SubFlowType::RAW, "RAW"},
    {SubFlowType::BATCH, "BATCH"},
};

} // namespace

const char* toName(MsgType value) { return nameOf(kMsgTypes, value); }
const char* toName(Exchange value) { return nameOf(kExchanges, value); }
const char* toName(TradingStatus value) { return nameOf(kTradingStatuses, value); }
const char* toName(InstrumentType value) { return nameOf(kInstrumentTypes, value); }
const char* toName(SubDataType value) { return nameOf(kSubDataTypes, value); }
const char* toName(SubFlowType value) { return nameOf(kSubFlowTypes, value); }

MsgType toMsgType(const char* name) { return valueOf(kMsgTypes, name); }
Exchange toExchange(const char* name) { return valueOf(kExchanges, name); }
TradingStatus toTradingStatus(const char* name) { return valueOf(kTradingStatuses, name); }
InstrumentType toInstrumentType(const char* name) { return valueOf(kInstrumentTypes, name); }
SubDataType toSubDataType(const char* name) { return valueOf(kSubDataTypes, name); }
SubFlowType toSubFlowType(const char* name) { return valueOf(kSubFlowTypes, name); }

std::string InstrumentKey::toString() const
{
    return "m_exchangeID:" + std::to_string(static_cast<int32_t>(m_exchangeID)) + ", m_instrumentID:" +
           textOf(m_instrumentID);
}

bool operator<(const InstrumentKey& a, const InstrumentKey& b)
{
    if (a.m_exchangeID != b.m_exchangeID) return a.m_exchangeID < b.m_exchangeID;
    // strncmp compares as unsigned char and stops at the first NUL, within the array.
    return std::strncmp(a.m_instrumentID, b.m_instrumentID, sizeof(a.m_instrumentID)) < 0;
}

bool operator==(const InstrumentKey& a, const InstrumentKey& b)
{
    return a.m_exchangeID == b.m_exchangeID &&
           std::strncmp(a.m_instrumentID, b.m_instrumentID, sizeof(a.m_instrumentID)) == 0;
}

void setSource(char (&target)[8], const std::string& source)
{
    std::memset(target, 0, sizeof(target));
    std::memcpy(target, source.data(), std::min(source.size(), sizeof(target)));
}

} // namespace Adapter
} // namespace Base
} // namespace QV
