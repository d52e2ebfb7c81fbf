#pragma once

// The stand-in APIs' wire to their loopback fronts (our own, not the kit's): frames of a
// 12-byte header (body length u32, message type u16, flags u8, zero u8, request id i32, all
// little-endian) and a body that holds the kit's records byte for byte: the response info
// when the flags say so, then the record when the flags say so. Code lists (subscriptions)
// carry a u32 count and that many 31-byte codes; a front's disconnect notice a u32 reason.
// Every body has an exact size for its type and flags.

#include <QV/sdk/ctp/ThostFtdcUserApiStruct.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CThostFtdcTraderSpi;
class CThostFtdcMdSpi;

namespace CtpWire {

enum MsgType : uint16_t {
    // to a front
    ReqUserLogin = 1,
    ReqUserLogout = 2,
    ReqOrderInsert = 3,
    ReqOrderAction = 4,
    ReqSettlementInfoConfirm = 5,
    ReqQryOrder = 6,
    ReqQryTrade = 7,
    ReqQryInvestorPosition = 8,
    ReqQryTradingAccount = 9,
    ReqQryInstrument = 10,
    SubMarketData = 11,
    UnSubMarketData = 12,
    SubForQuote = 13,
    UnSubForQuote = 14,
    // from a front
    RspUserLogin = 101,
    RspUserLogout = 102,
    RspOrderInsert = 103,
    RspOrderAction = 104,
    RspSettlementInfoConfirm = 105,
    RspQryOrder = 106,
    RspQryTrade = 107,
    RspQryInvestorPosition = 108,
    RspQryTradingAccount = 109,
    RspQryInstrument = 110,
    RspError = 111,
    RtnOrder = 112,
    RtnTrade = 113,
    ErrRtnOrderInsert = 114,
    ErrRtnOrderAction = 115,
    RtnDepthMarketData = 116,
    RtnForQuoteRsp = 117,
    RspSubMarketData = 118,
    RspUnSubMarketData = 119,
    RspSubForQuote = 120,
    RspUnSubForQuote = 121,
    Disconnect = 122,
};

enum Flags : uint8_t { HasRspInfo = 1, HasRecord = 2, IsLast = 4 };

constexpr std::size_t kHeaderSize = 12;
// Larger than every body; a peer that declares more is broken.
constexpr uint32_t kMaxBody = 32 * 1024;
constexpr std::size_t kCodeSize = sizeof(TThostFtdcInstrumentIDType);
// Codes in one subscription frame.
constexpr uint32_t kMaxCodes = 1000;

struct Frame {
    uint16_t type = 0;
    uint8_t flags = 0;
    int32_t requestID = 0;
    const unsigned char* body = nullptr;
    uint32_t size = 0;
};

enum class Decode { NeedMore, Complete, Error };

// Takes the first frame of data. Complete: frame set, consumed its length. Error: a length
// beyond kMaxBody.
Decode decodeFrame(const unsigned char* data, std::size_t size, Frame& frame, std::size_t& consumed);

// The record size a message type carries; 0 for types without a record or unknown types.
std::size_t recordSize(uint16_t type);

// The parts of a record frame, checked against its type and flags: false when the body does
// not hold exactly what the flags announce. The pointers point into the frame.
bool recordParts(const Frame& frame, const unsigned char*& rspInfo, const unsigned char*& record);
// The codes of a code-list frame; false when the count does not match the body.
bool codeList(const Frame& frame, std::vector<std::string>& codes);

void appendRecord(std::string& out, uint16_t type, int32_t requestID, bool isLast, const CThostFtdcRspInfoField* rspInfo,
                  const void* record, std::size_t recordBytes);
void appendCodes(std::string& out, uint16_t type, char* codes[], int count);
void appendDisconnect(std::string& out, int reason);

// Hands one frame from a front to the receiver (which may be null: the frame is then only
// checked). False for an unknown type or a body that does not fit its type. A Disconnect
// frame sets reason and calls nothing.
bool dispatchTrader(const Frame& frame, CThostFtdcTraderSpi* spi, int& reason);
bool dispatchMd(const Frame& frame, CThostFtdcMdSpi* spi, int& reason);

} // namespace CtpWire
