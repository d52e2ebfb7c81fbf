#pragma once

// One news item of a bar time, as the news strip lists it. Value type.

#include <KLineViewKit/KLineViewKitExport.h>

#include <QList>
#include <QMetaType>
#include <QString>

struct KLINEVIEWKIT_API InformationNewsData {
    QString text;
    QString link;
};

Q_DECLARE_METATYPE(InformationNewsData)
Q_DECLARE_METATYPE(QList<InformationNewsData>)
