#pragma once

// The quote image of one instrument: the time of the latest level-1 snapshot, the level-2
// snapshot fields, the number of book levels kept and the extras of the latest simple
// snapshot. Always held by boost::shared_ptr and never changed once published.

#include <SarvikBLL/communication/QuoteDef.h>

#include <cstdint>

struct TickInner {
    std::int32_t tickTime = 0;
    std::int64_t sellVolume = 0;
    std::int64_t buyVolume = 0;
    std::int32_t tradingPhase = 0;
    Market::QuoteDef::TickHeader tickHeader;
    Market::Quote::InstrumentKey key;
    std::int32_t tradingDate = 0;
    std::int32_t tradingTime = 0;
    std::int32_t updateDate = 0;
    std::int32_t updateTime = 0;
    char timeText[40] = {0};
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double last = 0.0;
    double close = 0.0;
    double preClose = 0.0;
    std::int64_t numTrades = 0;
    std::int64_t volume = 0;
    double amount = 0.0;
    std::int32_t depth = 0;
    std::int32_t bidLevelCount = 0;
    std::int32_t askLevelCount = 0;
    char timeStatus = 0;
    Market::QuoteDef::QuoteLevel bid[10];
    Market::QuoteDef::QuoteLevel ask[10];
    // turnoverRate, swingRate, tasset, pe, totalNetAsset, masset, limitUpPrice, limitDownPrice
    double listExtras[8] = {0};
};
