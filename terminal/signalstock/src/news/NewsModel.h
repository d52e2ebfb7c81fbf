#pragma once

#include <SarvikSignalStock/Export.h>

#include <QMetaType>
#include <QString>

// One tab of the lower tab area: its title, news channel ("50", "51", "53" news, "54"
// warrants, "55" options) and the kind of panel it shows (1 news, 2 fund flow, 3 correlated
// stocks, 4 related warrants, 5 option chain).
struct SARVIKSIGNALSTOCK_API NewsModel {
    QString title;
    QString channel;
    int kind = 0;
};

Q_DECLARE_METATYPE(NewsModel)
