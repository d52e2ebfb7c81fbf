#pragma once

// The two conversions between a market number and its short name that every terminal
// library shares (files and servers name markets by these words). Any thread.

#include <SarvikBLL/MarketTypes.h>

#include <cstring>

namespace Market {
namespace Quote {

namespace detail {
inline const char* const* exchangeNameTable()
{
    static const char* const names[] = {"NA",     "CZCE", "CFFEX", "DCE",  "SHFE", "SSE",      "SZSE",    "HKEX",
                                        "SGX",    "NASDAQ", "NYSE", "BATS", "FX",   "INDEX",    "CHX",     "IEX",
                                        "OKEX",   "HuobiPro", "Binance", "Bitfinex", "GDAX", "Gemini", "MAX"};
    return names;
}
constexpr int kExchangeNameCount = 23;
} // namespace detail

// The number whose name equals the text exactly (case-sensitive, no trimming); 0 for a null
// pointer and for any text not in the table.
inline int nameToExchange(const char* name)
{
    if (!name) return NA;
    const char* const* names = detail::exchangeNameTable();
    for (int i = 0; i < detail::kExchangeNameCount; ++i) {
        if (std::strcmp(names[i], name) == 0) return i;
    }
    return NA;
}

// The static name of a number 0 to 22; "" for any other value.
inline const char* exchangeToName(Exchange exchange)
{
    const int i = static_cast<int>(exchange);
    if (i < 0 || i >= detail::kExchangeNameCount) return "";
    return detail::exchangeNameTable()[i];
}

} // namespace Quote
} // namespace Market
