#pragma once

#include <SarvikBLL/Export.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace Market {
namespace QuoteDef {

// The 893-byte instrument record of the instrument files, kept as the file's bytes and read
// through accessors at the record's fixed offsets (the fields are not aligned, so no
// struct overlays it). Texts are zero-terminated UTF-8 within their fields.
class SARVIKBLL_API QuoteInstrumentInfo {
public:
    static constexpr size_t size = 893;

    enum Offset : size_t {
        ExchangeAt = 0,
        CodeAt = 4,
        UnderlyingCodeAt = 40,
        NameAt = 72,
        InstrumentTypeAt = 168,
        TradingUnitAt = 204,
        PriceTickAt = 208,
        CurrencyAt = 268,
        TradeStateAt = 314,
        PreCloseAt = 330,
        TickRuleAt = 408,
        PrecisionAt = 412,
        ShortNameAt = 417,
    };
    // Room of each text field (up to the next known field or the end of the record).
    static constexpr size_t codeRoom = 32;
    static constexpr size_t underlyingCodeRoom = 32;
    static constexpr size_t nameRoom = InstrumentTypeAt - NameAt;
    static constexpr size_t shortNameRoom = 64;

    // Every byte zero except the price decimals, which are 3.
    QuoteInstrumentInfo() { setInt(PrecisionAt, 3); }

    int32_t getInt(size_t at) const
    {
        int32_t v;
        std::memcpy(&v, m_bytes + at, sizeof v);
        return v;
    }
    double getDouble(size_t at) const
    {
        double v;
        std::memcpy(&v, m_bytes + at, sizeof v);
        return v;
    }
    // The text of a field up to its zero byte or the end of its room.
    std::string getText(size_t at, size_t room) const
    {
        const char* p = reinterpret_cast<const char*>(m_bytes + at);
        return std::string(p, strnlen(p, room));
    }
    void setInt(size_t at, int32_t v) { std::memcpy(m_bytes + at, &v, sizeof v); }
    void setDouble(size_t at, double v) { std::memcpy(m_bytes + at, &v, sizeof v); }
    // Cut to room - 1 bytes so the field always ends in a zero byte.
    void setText(size_t at, size_t room, const std::string& text)
    {
        const size_t n = text.size() < room ? text.size() : room - 1;
        std::memset(m_bytes + at, 0, room);
        std::memcpy(m_bytes + at, text.data(), n);
    }

    int32_t exchange() const { return getInt(ExchangeAt); }
    std::string code() const { return getText(CodeAt, codeRoom); }
    std::string underlyingCode() const { return getText(UnderlyingCodeAt, underlyingCodeRoom); }
    std::string name() const { return getText(NameAt, nameRoom); }
    int32_t instrumentType() const { return getInt(InstrumentTypeAt); }
    int32_t tradingUnit() const { return getInt(TradingUnitAt); }
    double priceTick() const { return getDouble(PriceTickAt); }
    int32_t currency() const { return getInt(CurrencyAt); }
    int32_t tradeState() const { return getInt(TradeStateAt); }
    double preClose() const { return getDouble(PreCloseAt); }
    int32_t tickRule() const { return getInt(TickRuleAt); }
    int32_t precision() const { return getInt(PrecisionAt); }
    std::string shortName() const { return getText(ShortNameAt, shortNameRoom); }

    const unsigned char* data() const { return m_bytes; }
    unsigned char* data() { return m_bytes; }

private:
    unsigned char m_bytes[size] = {};
};

} // namespace QuoteDef
} // namespace Market
