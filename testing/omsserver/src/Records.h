#pragma once

#include <ordersystem/Comm/Protocol.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// Small helpers the fake's handlers share to read and write the order system's fixed records.
namespace QV {
namespace Testing {

template <size_t N>
void setText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <size_t N>
std::string text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

inline RspInfoField status(int id, const char* msg)
{
    RspInfoField s;
    std::memset(&s, 0, sizeof s);
    s.ErrorID = id;
    setText(s.ErrorMsg, msg);
    return s;
}

inline std::shared_ptr<Encoder> replyOf(int32_t msgId, int32_t requestId, bool last = true)
{
    auto enc = Encoder::create(msgId, requestId);
    enc->setChain(proto::CHAIN_REPLY);
    enc->setLast(last);
    return enc;
}

inline std::shared_ptr<Encoder> pushOf(int32_t msgId)
{
    auto enc = std::make_shared<Encoder>(msgId, 0);
    enc->setChain(proto::CHAIN_NONE);
    return enc;
}

// The first item with this struct id, zero-filled to the record's size; null when absent.
template <class T>
const T* itemOf(const proto::Package& pkg, uint16_t structId, T& storage)
{
    for (const auto& it : pkg.items) {
        if (it.head->structId == structId) {
            std::memset(static_cast<void*>(&storage), 0, sizeof storage);
            std::memcpy(static_cast<void*>(&storage), it.data, std::min<size_t>(it.head->length, sizeof storage));
            return &storage;
        }
    }
    return nullptr;
}

inline void putBe32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline uint32_t getBe32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The date (yyyymmdd) and time (hhmmssmmm) of an order's last fill, which the terminal reads
// from the eight bytes after ExecType and shows as the order's fill time.
inline void setFillStamp(OrderField& o, int32_t date, int32_t timeMs)
{
    static_assert(offsetof(OrderField, Reserved5) == 348 && sizeof o.Reserved5 >= 8, "fill stamp at 348 and 352");
    std::memcpy(o.Reserved5, &date, sizeof date);
    std::memcpy(o.Reserved5 + sizeof date, &timeMs, sizeof timeMs);
}

// The deal record of a fill of `o`: `volume` at `price`, traded on `date` (yyyymmdd) at `timeMs`
// (hhmmssmmm).
inline TradeField dealOf(const OrderField& o, const std::string& id, long long volume, double price, int32_t date,
                         int32_t timeMs)
{
    TradeField t;
    std::memset(&t, 0, sizeof t);
    setText(t.TrdID, id);
    std::memcpy(t.OrdID, o.OrdID, sizeof t.OrdID - 1);
    std::memcpy(t.Acct, o.Acct, sizeof o.Acct);
    std::memcpy(t.User, o.User, sizeof t.User);
    t.Exch = o.Exch;
    std::memcpy(t.Code, o.Code, sizeof t.Code);
    t.Side = o.Side;
    t.DealFlag = o.OpenClose; // the terminal's deal row reads its open/close flag here
    t.Price = price;
    t.TradeVolume = static_cast<int32_t>(volume);
    t.Vol = static_cast<double>(volume);
    t.TradingDay = o.TradingDay;
    t.TradeDate = date;
    t.TradeTime = timeMs;
    t.ExchTrdDay = o.TradingDay;
    return t;
}

} // namespace Testing
} // namespace QV
