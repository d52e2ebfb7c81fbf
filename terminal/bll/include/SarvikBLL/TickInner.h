#pragma once

#include <SarvikBLL/MarketTypes.h>

#include <cstdint>

// One side's book level of a snapshot.
struct TickLevel {
    double price = 0;
    std::int64_t volume = 0;
    std::int32_t orders = 0;
};

// The snapshot the centre keeps per instrument: level-1 extras, trading-day extras and the
// framework's level-2 tick (header 1004/825). Other feed values are not carried.
struct TickInner {
    // Level-1 extras.
    std::int32_t level1Time = 0;  // HHMMSSmmm of the last level-1 snapshot

    // Trading-day extras.
    std::int64_t activeSellVolume = 0;
    std::int64_t activeBuyVolume = 0;
    std::int32_t tradingPhase = 0;  // 0 none, 1 pre-market, 2 regular, 3 after-hours, 4 as 2

    // Level-2 tick.
    std::int32_t recordType = 1004;
    std::int32_t recordLength = 825;
    Market::Quote::InstrumentKey key;
    std::int32_t date = 0;
    std::int32_t time = 0;
    std::int32_t date2 = 0;
    std::int32_t time2 = 0;
    char timeInfo[40] = {};
    double open = 0;
    double high = 0;
    double low = 0;
    double last = 0;
    double close = 0;
    double preClose = 0;
    std::int64_t numTrades = 0;
    std::int64_t volume = 0;
    double turnover = 0;
    std::int32_t bookDepth = 0;
    std::int64_t totalBidQty = 0;
    double avgBidPrice = 0;
    double altAvgBidPrice = 0;
    std::int64_t totalAskQty = 0;
    double avgAskPrice = 0;
    double altAvgAskPrice = 0;
    std::int32_t bidLevelCount = 0;
    std::int32_t askLevelCount = 0;
    char timeStatus = 0;
    TickLevel bidLevels[10];
    TickLevel askLevels[10];
    std::int64_t reserved = 0;
    // Filled only from the sorted-list snapshots.
    double turnoverRate = 0;
    double swingRate = 0;
    double totalValue = 0;
    double peRatio = 0;
    double netAssets = 0;
    double floatValue = 0;
    double limitUpPrice = 0;
    double limitDownPrice = 0;
};
