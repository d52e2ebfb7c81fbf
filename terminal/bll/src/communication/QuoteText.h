#pragma once

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/MarketQuote.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace NetApi {
namespace NetClient {

// The quote server writes numbers as text; they are read by the C library's rules: the
// leading numeric part counts, anything else reads as 0.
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
    return std::atoi(text.c_str());
}

// yyyyMMddHHmmss into the date yyyyMMdd and the time of day HHMMSSmmm.
inline void splitStamp(const std::string& text, std::int32_t& date, std::int32_t& time)
{
    const std::int64_t stamp = textToInt64(text);
    date = static_cast<std::int32_t>(stamp / 1000000);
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
