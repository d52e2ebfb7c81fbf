#pragma once

#include <QV/Base/Adapter/MDRecords.h>

#include <cstddef>
#include <cstdint>

namespace QV {
namespace Base {
namespace Adapter {

// How the PMP feeder's field values change an instrument's L2Tick.
namespace PhillipFields {

// What a trade-volume field leaves for the trade raised after the item.
struct TradeScratch {
    bool seen = false;
    int64_t volume = 0;
};

// A feeder number: sign, digits with one '.', and a 'K' (thousand) or 'M' (million) anywhere.
// Other characters are skipped; a value holding any is logged once (warning). Digits beyond what 64 bits
// hold are dropped instead of wrapping.
double parseFeedNumber(const char* text, std::size_t length);

// Levels 2 to 5 of one book side from its level-1 price by the exchange's spread table.
// A level-1 price of 0 empties levels 1 and 2 of that side.
void fillSpreadLadder(L2Tick& tick, bool bidSide);

// One spread step from `price`: upward a boundary price takes the band above, downward the band below.
double spreadStep(double price, bool upward);

// Applies one field (identifier and value, neither terminated) to the tick.
void applyField(const char* id, std::size_t idLength, const char* value, std::size_t valueLength, L2Tick& tick,
                TradeScratch& trade);

} // namespace PhillipFields

} // namespace Adapter
} // namespace Base
} // namespace QV
