#pragma once

// Formats ten-level books for one order-book panel. A push usually moves a few levels only:
// a level whose price, volume and order count are those of the previous book (with the same
// decimals and exchange) takes the previous texts, shared, instead of formatting them again.
// One thread at a time, the channel's.

#include <SarvikBLL/DishBookData.h>
#include <SarvikBLL/Export.h>
#include <SarvikBLL/TickInner.h>
#include <SarvikBLL/communication/QuoteDef.h>

class SARVIKBLL_API DishBookFormatter {
public:
    DishBookData format(const TickInner& tick, const Market::Quote::InstrumentKey& key, int recordPrecision);

private:
    struct Level {
        bool valid = false;
        TickLevel raw;
        int decimals = 0;
        int exchange = 0;
        QString priceText;
        QString volumeText;
    };
    struct Figure {
        bool valid = false;
        double value = 0;
        std::int64_t quantity = 0;
        int decimals = 0;
        int exchange = 0;
        QString text;
    };
    Level levels[2][10];
    Figure avgBid, avgAsk, totalBid, totalAsk;
};
