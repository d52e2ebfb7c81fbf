#pragma once

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/MarketQuote.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace NetApi {
namespace NetClient {

// The quote server writes numbers as text; they are read by the C library's rules: the
// leading numeric part counts, anything else reads as 0. A number out of its type's range
// saturates, so no server text can make a conversion or a product undefined.
inline std::int32_t clampToInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(v, INT32_MIN), INT32_MAX));
}
inline std::int64_t doubleToInt64(double v)
{
    if (std::isnan(v)) return 0;
    // 2^63 is exact as a double; everything below it converts.
    if (v >= 9223372036854775808.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}
inline std::int32_t doubleToInt32(double v)
{
    return clampToInt32(doubleToInt64(v));
}
inline std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

inline double textToDouble(const std::string& text)
{
    return std::atof(text.c_str());
}
inline std::int64_t textToInt64(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}
inline std::int32_t textToInt32(const std::string& text)
{
    return clampToInt32(textToInt64(text));
}
// A whole number of seconds (HHMMSS) as the quote layer's time of day with milliseconds.
inline std::int32_t textToTimeOfDay(const std::string& text)
{
    return clampToInt32(static_cast<std::int64_t>(textToInt32(text)) * 1000);
}

// yyyyMMddHHmmss into the date yyyyMMdd and the time of day HHMMSSmmm.
inline void splitStamp(const std::string& text, std::int32_t& date, std::int32_t& time)
{
    const std::int64_t stamp = textToInt64(text);
    date = clampToInt32(stamp / 1000000);
    time = static_cast<std::int32_t>((stamp % 1000000) * 1000);
}

// The web services' market words ("SESH" and "SESZ" for Shanghai and Shenzhen, otherwise the
// market's own name) and the terminal's numbers, both ways.
inline int webExchangeToInt(const std::string& text)
{
    return Utility::webExChangeToInt(QString::fromStdString(text));
}

inline std::string webExchangeOf(int exchange)
{
    return Utility::exchangeIntToWebExchange(exchange).toStdString();
}

inline Market::Quote::InstrumentKey instrumentKeyOf(const std::string& exchange, const std::string& code)
{
    Market::Quote::InstrumentKey key;
    key.exchange = webExchangeToInt(exchange);
    key.setCode(code.data(), code.size());
    return key;
}

} // namespace NetClient
} // namespace NetApi
