#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// What a deal list shows: 0 the time-share trades, 1 the tick-by-tick transactions.
enum DEAL_TYPE : int { DEAL_TIMER = 0, DEAL_TRANSACTION = 1 };

// One deal row.
struct ShowData {
    bool valid = false;
    bool pushed = false;
    QString extraText;
    QString priceText;
    int color = 0;
    int align = 4;
    int direction = 0;  // 1 buy, 2 sell, 3 neutral, 0 other
    QString volumeText;
    QString directionText;
    QString timeText;
};

Q_DECLARE_METATYPE(DEAL_TYPE)
Q_DECLARE_METATYPE(ShowData)
Q_DECLARE_METATYPE(QVector<ShowData>)
