#pragma once

#include <cstdint>
#include <cstring>

namespace Market {
namespace Quote {

// The terminal's market numbers; texts from files and servers name them by these words.
enum Exchange : std::int32_t {
    NA = 0, CZCE = 1, CFFEX = 2, DCE = 3, SHFE = 4, SSE = 5, SZSE = 6, HKEX = 7, SGX = 8, NASDAQ = 9, NYSE = 10,
    BATS = 11, FX = 12, INDEX = 13, CHX = 14, IEX = 15, OKEX = 16, HuobiPro = 17, Binance = 18, Bitfinex = 19,
    GDAX = 20, Gemini = 21, MAX = 22,
};

inline const char* exchangeToName(Exchange exchange)
{
    static const char* const kNames[] = {"NA",     "CZCE",  "CFFEX",   "DCE",   "SHFE",     "SSE",
                                         "SZSE",   "HKEX",  "SGX",     "NASDAQ", "NYSE",    "BATS",
                                         "FX",     "INDEX", "CHX",     "IEX",   "OKEX",     "HuobiPro",
                                         "Binance", "Bitfinex", "GDAX", "Gemini", "MAX"};
    const int v = static_cast<int>(exchange);
    return v >= 0 && v <= MAX ? kNames[v] : "";
}

// Exact, case-sensitive match; 0 for a null pointer and for any text not in the table.
inline int nameToExchange(const char* name)
{
    if (!name) return 0;
    for (int v = 0; v <= MAX; ++v)
        if (std::strcmp(name, exchangeToName(static_cast<Exchange>(v))) == 0) return v;
    return 0;
}

// An instrument: the exchange number and the code, at most 31 bytes and zero-terminated.
// Ordered by exchange, then by the code's bytes.
struct InstrumentKey {
    std::int32_t exchange = 0;
    char code[32] = {0};

    void setCode(const char* text, std::size_t len)
    {
        const std::size_t n = len < sizeof(code) - 1 ? len : sizeof(code) - 1;
        std::memcpy(code, text, n);
        code[n] = '\0';
    }
    bool operator<(const InstrumentKey& other) const
    {
        if (exchange != other.exchange) return exchange < other.exchange;
        return std::strncmp(code, other.code, sizeof(code)) < 0;
    }
    bool operator==(const InstrumentKey& other) const
    {
        return exchange == other.exchange && std::strncmp(code, other.code, sizeof(code)) == 0;
    }
};

// One entry of a subscription list: the instrument and how many subscribers it has.
struct tagSubMsg {
    InstrumentKey key;
    std::int32_t subscriberCount = 0;
};

} // namespace Quote
} // namespace Market
