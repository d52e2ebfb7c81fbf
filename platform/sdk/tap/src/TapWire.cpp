#include "TapWire.h"

#include <cstring>

namespace TapWire {

using namespace ITapTrade;

namespace {

uint32_t readU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Reads the packed record that closes a body, when the body says one is there.
template <typename R>
bool optionalRecord(const Frame& f, std::size_t head, R& record, bool& has)
{
    if (f.size == head) {
        has = false;
        return f.body[head - 1] == 0;
    }
    if (f.size != head + sizeof(R) || f.body[head - 1] != 1) return false;
    std::memcpy(&record, f.body + head, sizeof(R));
    has = true;
    return true;
}

// A list answer: session ID, error code, isLast, has-record flag, the record.
template <typename R, typename Call>
bool listAnswer(const Frame& f, Call call)
{
    R record;
    bool has = false;
    if (f.size < 10 || !optionalRecord(f, 10, record, has)) return false;
    call(readU32(f.body), static_cast<TAPIINT32>(readU32(f.body + 4)), static_cast<char>(f.body[8]),
         has ? &record : nullptr);
    return true;
}

// A single answer: session ID, error code, has-record flag, the record.
template <typename R, typename Call>
bool singleAnswer(const Frame& f, Call call)
{
    R record;
    bool has = false;
    if (f.size < 9 || !optionalRecord(f, 9, record, has)) return false;
    call(readU32(f.body), static_cast<TAPIINT32>(readU32(f.body + 4)), has ? &record : nullptr);
    return true;
}

} // namespace

Decode decodeFrame(const unsigned char* data, std::size_t size, Frame& frame, std::size_t& consumed)
{
    if (size < kHeaderSize) return Decode::NeedMore;
    const uint32_t length = readU32(data);
    if (length > kMaxBody) return Decode::Error;
    if (size - kHeaderSize < length) return Decode::NeedMore;
    frame.type = static_cast<uint16_t>(data[4] | data[5] << 8);
    frame.body = data + kHeaderSize;
    frame.size = length;
    consumed = kHeaderSize + length;
    return Decode::Complete;
}

void appendFrame(std::string& out, uint16_t type, const void* a, std::size_t aSize, const void* b, std::size_t bSize)
{
    const uint32_t length = static_cast<uint32_t>(aSize + bSize);
    const unsigned char header[kHeaderSize] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24),
        static_cast<unsigned char>(type), static_cast<unsigned char>(type >> 8)};
    out.append(reinterpret_cast<const char*>(header), kHeaderSize);
    if (aSize) out.append(static_cast<const char*>(a), aSize);
    if (bSize) out.append(static_cast<const char*>(b), bSize);
}

bool dispatch(const Frame& f, ITapTradeAPINotify& n, bool& ready, int& reason)
{
    switch (f.type) {
    case RspLogin: {
        TapAPITradeLoginRspInfo info;
        bool has = false;
        if (f.size < 5 || !optionalRecord(f, 5, info, has)) return false;
        n.OnRspLogin(static_cast<TAPIINT32>(readU32(f.body)), has ? &info : nullptr);
        return true;
    }
    case ApiReady:
        if (f.size != 0) return false;
        ready = true;
        n.OnAPIReady();
        return true;
    case Disconnect:
        if (f.size != 4) return false;
        reason = static_cast<int>(readU32(f.body));
        return true;
    case RspOrderAction: {
        if (f.size < 10) return false;
        TapAPIOrderInfo order;
        bool has = false;
        if (!optionalRecord(f, 10, order, has)) return false;
        TapAPIOrderActionRsp rsp;
        rsp.ActionType = static_cast<char>(f.body[8]);
        rsp.OrderInfo = has ? &order : nullptr;
        n.OnRspOrderAction(readU32(f.body), static_cast<TAPIINT32>(readU32(f.body + 4)), &rsp);
        return true;
    }
    case RtnOrder: {
        TapAPIOrderInfo order;
        bool has = false;
        if (f.size < 9 || !optionalRecord(f, 9, order, has)) return false;
        TapAPIOrderInfoNotice notice;
        notice.SessionID = readU32(f.body);
        notice.ErrorCode = readU32(f.body + 4);
        notice.OrderInfo = has ? &order : nullptr;
        n.OnRtnOrder(&notice);
        return true;
    }
    case RtnFill: {
        if (f.size != sizeof(TapAPIFillInfo)) return false;
        TapAPIFillInfo fill;
        std::memcpy(&fill, f.body, sizeof fill);
        n.OnRtnFill(&fill);
        return true;
    }
    case RspQryFund:
        return listAnswer<TapAPIFundData>(f, [&](auto s, auto e, auto l, auto r) { n.OnRspQryFund(s, e, l, r); });
    case RspQryPosition:
        return listAnswer<TapAPIPositionInfo>(f, [&](auto s, auto e, auto l, auto r) { n.OnRspQryPosition(s, e, l, r); });
    case RspQryOrder:
        return listAnswer<TapAPIOrderInfo>(f, [&](auto s, auto e, auto l, auto r) { n.OnRspQryOrder(s, e, l, r); });
    case RspQryFill:
        return listAnswer<TapAPIFillInfo>(f, [&](auto s, auto e, auto l, auto r) { n.OnRspQryFill(s, e, l, r); });
    case RspQryExchange:
        return listAnswer<TapAPIExchangeInfo>(f, [&](auto s, auto e, auto l, auto r) { n.OnRspQryExchange(s, e, l, r); });
    case RspQryContract:
        return listAnswer<TapAPITradeContractInfo>(f,
                                                   [&](auto s, auto e, auto l, auto r) { n.OnRspQryContract(s, e, l, r); });
    case RspQryCurrency:
        return listAnswer<TapAPICurrencyInfo>(f, [&](auto s, auto e, auto l, auto r) { n.OnRspQryCurrency(s, e, l, r); });
    case RspQryCommodity:
        return listAnswer<TapAPICommodityInfo>(f,
                                               [&](auto s, auto e, auto l, auto r) { n.OnRspQryCommodity(s, e, l, r); });
    case RspOrderLocalRemove:
        return singleAnswer<TapAPIOrderLocalRemoveRsp>(f, [&](auto s, auto e, auto r) { n.OnRspOrderLocalRemove(s, e, r); });
    case RspOrderLocalInput:
        return singleAnswer<TapAPIOrderInfo>(f, [&](auto s, auto e, auto r) { n.OnRspOrderLocalInput(s, e, r); });
    case RspOrderLocalModify:
        return singleAnswer<TapAPIOrderInfo>(f, [&](auto s, auto e, auto r) { n.OnRspOrderLocalModify(s, e, r); });
    default:
        return false;
    }
}

} // namespace TapWire
