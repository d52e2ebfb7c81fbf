#include <QV/sdk/ctp/CtpWire.h>

#include <QV/sdk/ctp/ThostFtdcMdApi.h>
#include <QV/sdk/ctp/ThostFtdcTraderApi.h>

#include <cstring>

namespace CtpWire {

namespace {

uint32_t readU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void putU32(std::string& out, uint32_t v)
{
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 4);
}

void putHeader(std::string& out, uint32_t length, uint16_t type, uint8_t flags, int32_t requestID)
{
    putU32(out, length);
    out.push_back(static_cast<char>(type));
    out.push_back(static_cast<char>(type >> 8));
    out.push_back(static_cast<char>(flags));
    out.push_back('\0');
    putU32(out, static_cast<uint32_t>(requestID));
}

// Aligned copies of a frame's parts, for a callback that takes pointers.
template <typename R>
struct Parts {
    CThostFtdcRspInfoField rsp;
    R record;
    CThostFtdcRspInfoField* rspPtr = nullptr;
    R* recordPtr = nullptr;
    bool last = false;
    int32_t requestID = 0;

    bool read(const Frame& f)
    {
        const unsigned char* r = nullptr;
        const unsigned char* c = nullptr;
        if (recordSize(f.type) != sizeof(R) || !recordParts(f, r, c)) return false;
        if (r) {
            std::memcpy(&rsp, r, sizeof rsp);
            rspPtr = &rsp;
        }
        if (c) {
            std::memcpy(&record, c, sizeof record);
            recordPtr = &record;
        }
        last = (f.flags & IsLast) != 0;
        requestID = f.requestID;
        return true;
    }
};

// A frame that only carries the response info.
bool rspOnly(const Frame& f, CThostFtdcRspInfoField& rsp, CThostFtdcRspInfoField*& ptr)
{
    if (f.flags & HasRecord) return false;
    const std::size_t want = (f.flags & HasRspInfo) ? sizeof rsp : 0;
    if (f.size != want) return false;
    ptr = nullptr;
    if (want) {
        std::memcpy(&rsp, f.body, sizeof rsp);
        ptr = &rsp;
    }
    return true;
}

} // namespace

Decode decodeFrame(const unsigned char* data, std::size_t size, Frame& frame, std::size_t& consumed)
{
    if (size < kHeaderSize) return Decode::NeedMore;
    const uint32_t length = readU32(data);
    if (length > kMaxBody || data[7] != 0 || (data[6] & ~7u) != 0) return Decode::Error;
    if (size - kHeaderSize < length) return Decode::NeedMore;
    frame.type = static_cast<uint16_t>(data[4] | data[5] << 8);
    frame.flags = data[6];
    frame.requestID = static_cast<int32_t>(readU32(data + 8));
    frame.body = data + kHeaderSize;
    frame.size = length;
    consumed = kHeaderSize + length;
    return Decode::Complete;
}

std::size_t recordSize(uint16_t type)
{
    switch (type) {
    case ReqUserLogin: return sizeof(CThostFtdcReqUserLoginField);
    case ReqUserLogout:
    case RspUserLogout: return sizeof(CThostFtdcUserLogoutField);
    case ReqOrderInsert:
    case RspOrderInsert:
    case ErrRtnOrderInsert: return sizeof(CThostFtdcInputOrderField);
    case ReqOrderAction:
    case RspOrderAction: return sizeof(CThostFtdcInputOrderActionField);
    case ErrRtnOrderAction: return sizeof(CThostFtdcOrderActionField);
    case ReqSettlementInfoConfirm:
    case RspSettlementInfoConfirm: return sizeof(CThostFtdcSettlementInfoConfirmField);
    case ReqQryOrder: return sizeof(CThostFtdcQryOrderField);
    case ReqQryTrade: return sizeof(CThostFtdcQryTradeField);
    case ReqQryInvestorPosition: return sizeof(CThostFtdcQryInvestorPositionField);
    case ReqQryTradingAccount: return sizeof(CThostFtdcQryTradingAccountField);
    case ReqQryInstrument: return sizeof(CThostFtdcQryInstrumentField);
    case RspUserLogin: return sizeof(CThostFtdcRspUserLoginField);
    case RspQryOrder:
    case RtnOrder: return sizeof(CThostFtdcOrderField);
    case RspQryTrade:
    case RtnTrade: return sizeof(CThostFtdcTradeField);
    case RspQryInvestorPosition: return sizeof(CThostFtdcInvestorPositionField);
    case RspQryTradingAccount: return sizeof(CThostFtdcTradingAccountField);
    case RspQryInstrument: return sizeof(CThostFtdcInstrumentField);
    case RtnDepthMarketData: return sizeof(CThostFtdcDepthMarketDataField);
    case RtnForQuoteRsp: return sizeof(CThostFtdcForQuoteRspField);
    case RspSubMarketData:
    case RspUnSubMarketData:
    case RspSubForQuote:
    case RspUnSubForQuote: return sizeof(CThostFtdcSpecificInstrumentField);
    default: return 0;
    }
}

bool recordParts(const Frame& f, const unsigned char*& rspInfo, const unsigned char*& record)
{
    const std::size_t recSize = recordSize(f.type);
    if (recSize == 0) return false;
    const std::size_t rspSize = (f.flags & HasRspInfo) ? sizeof(CThostFtdcRspInfoField) : 0;
    const std::size_t want = rspSize + ((f.flags & HasRecord) ? recSize : 0);
    if (f.size != want) return false;
    rspInfo = rspSize ? f.body : nullptr;
    record = (f.flags & HasRecord) ? f.body + rspSize : nullptr;
    return true;
}

bool codeList(const Frame& f, std::vector<std::string>& codes)
{
    codes.clear();
    if (f.type < SubMarketData || f.type > UnSubForQuote || f.size < 4) return false;
    const uint32_t count = readU32(f.body);
    if (count > kMaxCodes || f.size != 4 + count * kCodeSize) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const char* code = reinterpret_cast<const char*>(f.body + 4 + i * kCodeSize);
        codes.emplace_back(code, strnlen(code, kCodeSize - 1));
    }
    return true;
}

void appendRecord(std::string& out, uint16_t type, int32_t requestID, bool isLast, const CThostFtdcRspInfoField* rspInfo,
                  const void* record, std::size_t recordBytes)
{
    const uint8_t flags =
        static_cast<uint8_t>((rspInfo ? HasRspInfo : 0) | (record ? HasRecord : 0) | (isLast ? IsLast : 0));
    const std::size_t length = (rspInfo ? sizeof *rspInfo : 0) + (record ? recordBytes : 0);
    putHeader(out, static_cast<uint32_t>(length), type, flags, requestID);
    if (rspInfo) out.append(reinterpret_cast<const char*>(rspInfo), sizeof *rspInfo);
    if (record) out.append(static_cast<const char*>(record), recordBytes);
}

void appendCodes(std::string& out, uint16_t type, char* codes[], int count)
{
    putHeader(out, static_cast<uint32_t>(4 + count * kCodeSize), type, 0, 0);
    putU32(out, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        char code[kCodeSize] = {};
        if (codes[i]) std::strncpy(code, codes[i], kCodeSize - 1);
        out.append(code, kCodeSize);
    }
}

void appendDisconnect(std::string& out, int reason)
{
    putHeader(out, 4, Disconnect, 0, 0);
    putU32(out, static_cast<uint32_t>(reason));
}

#define QV_CTP_RECORD(R, call)      \
    {                               \
        Parts<R> p;                 \
        if (!p.read(f)) return false; \
        if (spi) call;              \
        return true;                \
    }

// The frames both APIs receive alike: the front's disconnect, errors, login and logout.
template <class Spi>
static bool dispatchSession(const Frame& f, Spi* spi, int& reason)
{
    switch (f.type) {
    case Disconnect:
        if (f.size != 4 || f.flags != 0) return false;
        reason = static_cast<int>(readU32(f.body));
        return true;
    case RspError: {
        CThostFtdcRspInfoField rsp;
        CThostFtdcRspInfoField* ptr = nullptr;
        if (!rspOnly(f, rsp, ptr)) return false;
        if (spi) spi->OnRspError(ptr, f.requestID, (f.flags & IsLast) != 0);
        return true;
    }
    case RspUserLogin:
        QV_CTP_RECORD(CThostFtdcRspUserLoginField, spi->OnRspUserLogin(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspUserLogout:
        QV_CTP_RECORD(CThostFtdcUserLogoutField, spi->OnRspUserLogout(p.recordPtr, p.rspPtr, p.requestID, p.last))
    default:
        return false;
    }
}

bool dispatchTrader(const Frame& f, CThostFtdcTraderSpi* spi, int& reason)
{
    switch (f.type) {
    case Disconnect:
    case RspError:
    case RspUserLogin:
    case RspUserLogout:
        return dispatchSession(f, spi, reason);
    case RspOrderInsert:
        QV_CTP_RECORD(CThostFtdcInputOrderField, spi->OnRspOrderInsert(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case ErrRtnOrderInsert:
        QV_CTP_RECORD(CThostFtdcInputOrderField, spi->OnErrRtnOrderInsert(p.recordPtr, p.rspPtr))
    case RspOrderAction:
        QV_CTP_RECORD(CThostFtdcInputOrderActionField, spi->OnRspOrderAction(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case ErrRtnOrderAction:
        QV_CTP_RECORD(CThostFtdcOrderActionField, spi->OnErrRtnOrderAction(p.recordPtr, p.rspPtr))
    case RspSettlementInfoConfirm:
        QV_CTP_RECORD(CThostFtdcSettlementInfoConfirmField,
                      spi->OnRspSettlementInfoConfirm(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspQryOrder:
        QV_CTP_RECORD(CThostFtdcOrderField, spi->OnRspQryOrder(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspQryTrade:
        QV_CTP_RECORD(CThostFtdcTradeField, spi->OnRspQryTrade(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspQryInvestorPosition:
        QV_CTP_RECORD(CThostFtdcInvestorPositionField,
                      spi->OnRspQryInvestorPosition(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspQryTradingAccount:
        QV_CTP_RECORD(CThostFtdcTradingAccountField, spi->OnRspQryTradingAccount(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspQryInstrument:
        QV_CTP_RECORD(CThostFtdcInstrumentField, spi->OnRspQryInstrument(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RtnOrder:
        QV_CTP_RECORD(CThostFtdcOrderField, spi->OnRtnOrder(p.recordPtr))
    case RtnTrade:
        QV_CTP_RECORD(CThostFtdcTradeField, spi->OnRtnTrade(p.recordPtr))
    default:
        return false;
    }
}

bool dispatchMd(const Frame& f, CThostFtdcMdSpi* spi, int& reason)
{
    switch (f.type) {
    case Disconnect:
    case RspError:
    case RspUserLogin:
    case RspUserLogout:
        return dispatchSession(f, spi, reason);
    case RspSubMarketData:
        QV_CTP_RECORD(CThostFtdcSpecificInstrumentField,
                      spi->OnRspSubMarketData(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspUnSubMarketData:
        QV_CTP_RECORD(CThostFtdcSpecificInstrumentField,
                      spi->OnRspUnSubMarketData(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspSubForQuote:
        QV_CTP_RECORD(CThostFtdcSpecificInstrumentField,
                      spi->OnRspSubForQuoteRsp(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RspUnSubForQuote:
        QV_CTP_RECORD(CThostFtdcSpecificInstrumentField,
                      spi->OnRspUnSubForQuoteRsp(p.recordPtr, p.rspPtr, p.requestID, p.last))
    case RtnDepthMarketData:
        QV_CTP_RECORD(CThostFtdcDepthMarketDataField, spi->OnRtnDepthMarketData(p.recordPtr))
    case RtnForQuoteRsp:
        QV_CTP_RECORD(CThostFtdcForQuoteRspField, spi->OnRtnForQuoteRsp(p.recordPtr))
    default:
        return false;
    }
}

#undef QV_CTP_RECORD

} // namespace CtpWire
