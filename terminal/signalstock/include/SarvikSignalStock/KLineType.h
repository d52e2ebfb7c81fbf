#pragma once

#include <SarvikSignalStock/Export.h>

#include <QMetaType>
#include <QString>

// A chart period: its display name, the web period code ("tk", "dk", "wk", "mk", "1k" ...),
// the navigator's period kind and the period the K-line channel is asked for.
struct SARVIKSIGNALSTOCK_API KLineType {
    QString name;
    QString code;
    int stockType = 6;
    int sendType = 1;
};

Q_DECLARE_METATYPE(KLineType)
