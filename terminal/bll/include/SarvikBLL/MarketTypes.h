#pragma once

#include <SarvikBLL/Export.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Market {
namespace Quote {

// The terminal's market numbers, shared by every terminal file and peer conversion.
enum Exchange : int32_t {
    NA = 0,
    CZCE = 1,
    CFFEX = 2,
    DCE = 3,
    SHFE = 4,
    SSE = 5,
    SZSE = 6,
    HKEX = 7,
    SGX = 8,
    NASDAQ = 9,
    NYSE = 10,
    BATS = 11,
    FX = 12,
    INDEX = 13,
    CHX = 14,
    IEX = 15,
    OKEX = 16,
    HuobiPro = 17,
    Binance = 18,
    Bitfinex = 19,
    GDAX = 20,
    Gemini = 21,
    MAX = 22,
};

// Trading currencies; 1 to 7 have display names (Utility::CurrencyName).
enum Currency : int32_t {
    CURRENCY_NA = 0,
};

// One instrument: its market and its code as zero-terminated UTF-8 (at most 31 bytes).
// Equality and order look at the code only up to its zero byte.
struct SARVIKBLL_API InstrumentKey {
    std::int32_t exchange = NA;  // an Exchange number
    char code[32] = {};

    // Copies at most 31 bytes and ends them with a zero byte.
    void setCode(const char* text, std::size_t len)
    {
        const std::size_t n = len < sizeof(code) - 1 ? len : sizeof(code) - 1;
        std::memcpy(code, text, n);
        code[n] = '\0';
    }

    bool operator==(const InstrumentKey& other) const
    {
        return exchange == other.exchange && std::strncmp(code, other.code, sizeof(code)) == 0;
    }
    bool operator!=(const InstrumentKey& other) const { return !(*this == other); }
    // By exchange number, then by the code's unsigned bytes (a prefix sorts first).
    bool operator<(const InstrumentKey& other) const
    {
        if (exchange != other.exchange) return exchange < other.exchange;
        return std::strncmp(code, other.code, sizeof(code)) < 0;
    }
};

} // namespace Quote
} // namespace Market
