#pragma once

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <QDateTime>
#include <QMetaType>

#include <map>

// Declares a type as a Qt metatype under a name of our choosing (Q_DECLARE_METATYPE takes the
// type's spelling, namespaces included; queued connections look types up by the short names
// the signals use).
#define SARVIKBLL_DECLARE_METATYPE_NAMED(TYPE, NAME)                                                     \
    template <>                                                                                          \
    struct QMetaTypeId<TYPE> {                                                                           \
        enum { Defined = 1 };                                                                            \
        static int qt_metatype_id()                                                                      \
        {                                                                                                \
            static QBasicAtomicInt metatype_id = Q_BASIC_ATOMIC_INITIALIZER(0);                          \
            if (const int id = metatype_id.loadAcquire()) return id;                                     \
            const int newId = qRegisterMetaType<TYPE>(NAME, reinterpret_cast<TYPE*>(quintptr(-1)));      \
            metatype_id.storeRelease(newId);                                                             \
            return newId;                                                                                \
        }                                                                                                \
    };

SARVIKBLL_DECLARE_METATYPE_NAMED(Market::Quote::InstrumentKey, "InstrumentKey")
SARVIKBLL_DECLARE_METATYPE_NAMED(Market::Quote::Exchange, "Exchange")

// Time points of a K-line range, by time.
using TimePointMap = std::map<QDateTime, int>;
Q_DECLARE_METATYPE(TimePointMap)

// A service status report, carried to the GUI thread by queued connections.
Q_DECLARE_METATYPE(MsgServiceStatus)
