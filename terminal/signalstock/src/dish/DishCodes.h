#pragma once

// Exchange numbers and instrument categories the order-book panels branch on.
namespace DishCodes {

constexpr int kSse = 5, kSzse = 6, kHkex = 7, kNasdaq = 9, kNyse = 10, kBats = 11, kFx = 12;
constexpr int kSecurity = 1, kIndex = 4, kOptions = 0x20000;

inline bool isMainland(int exchange)
{
    return exchange == kSse || exchange == kSzse;
}

inline bool isUs(int exchange)
{
    return exchange == kNasdaq || exchange == kNyse || exchange == kBats;
}

inline bool isUsOrFx(int exchange)
{
    return isUs(exchange) || exchange == kFx;
}

} // namespace DishCodes
