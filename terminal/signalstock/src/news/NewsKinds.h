#pragma once

// The lower tab area's panel kinds and the exchange its warrants trade on.
namespace NewsKinds {
inline constexpr int News = 1;
inline constexpr int FundFlow = 2;
inline constexpr int Correlated = 3;
inline constexpr int Warrants = 4;
inline constexpr int Options = 5;
inline constexpr int HongKong = 7;
inline constexpr int OptionContract = 0x20000;
} // namespace NewsKinds
