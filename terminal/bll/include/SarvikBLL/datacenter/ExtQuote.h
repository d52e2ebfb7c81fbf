#pragma once

// The quote image the centre's quote signals carry: the instrument record, then a copy of the
// instrument's quote snapshot. Receivers take it by value or copy it.

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/datacenter/TickInner.h>

struct ExtQuote {
    Market::QuoteDef::QuoteInstrumentInfo info;
    TickInner tick;
};
