#pragma once

#include <SarvikBLL/Export.h>

#include <QMetaType>
#include <QString>

// One borrowed position, for display.
struct SARVIKBLL_API LoanStockPosition {
    int exchange = 0;   // Market::Quote::Exchange
    QString code;
    QString name;       // empty when the stock search does not know the instrument
    QString extraText;
    int securityKind = 0;
    int volume = 0;
    int usedVolume = 0;
    int frozenVolume = 0;
    int availableVolume = 0;
};

Q_DECLARE_METATYPE(LoanStockPosition)
