#pragma once

#include <SarvikBLL/MarketTypes.h>

#include <cstdint>

namespace Market {
namespace Quote {

// One entry of a subscription list: the instrument and how many subscribers it has.
struct tagSubMsg {
    InstrumentKey key;
    std::int32_t subscriberCount = 0;
};

} // namespace Quote
} // namespace Market
