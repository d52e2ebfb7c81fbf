#pragma once

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/TickInner.h>

#include <QMetaType>

// An instrument's record with its latest snapshot: the payload of the centre's quote
// signals. A value: it owns everything and points into nothing.
struct ExtQuote {
    Market::QuoteDef::QuoteInstrumentInfo info;
    TickInner tick;
};

Q_DECLARE_METATYPE(ExtQuote)
