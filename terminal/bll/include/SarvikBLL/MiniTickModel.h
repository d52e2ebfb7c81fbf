#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One summary row of the trading panel.
struct MiniTickModel {
    int color = 0;
    QString label;
    QString value;
};

Q_DECLARE_METATYPE(MiniTickModel)
Q_DECLARE_METATYPE(QList<MiniTickModel>)
