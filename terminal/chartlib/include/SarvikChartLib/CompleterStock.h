#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QMetaType>
#include <QString>

// The instrument record the stock-code completer lists and reports. The business library's
// search fills it from its own instrument records.
struct SARVIKCHARTLIB_API CompleterStock {
    static constexpr int KindIndex = 4;
    static constexpr int KindOption = 0x20000;

    int id = -1;       // -1: not a known instrument
    QString code;
    QString name;
    QString exchangeText; // display text of the exchange
    int exchange = 0;     // terminal exchange number: 5 SH, 6 SZ, 7 HK, 9 to 12 US; 0 none
    int kind = 0;         // kind bits: 4 an index, 0x20000 an option contract
};

Q_DECLARE_METATYPE(CompleterStock)
