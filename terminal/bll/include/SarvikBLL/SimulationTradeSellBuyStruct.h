#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>

// The trading panel's order book: sell rows, then buy rows; each row a price and a volume cell.
struct SimulationTradeSellBuyStruct {
    struct Cell {
        int color = 0;
        int flag = 0;
        double value = 0;
        QString text;
        std::int64_t first = 0;
        std::int64_t second = -1;
    };
    struct Row {
        Cell price;
        Cell volume;
    };
    QList<Row> sell;
    QList<Row> buy;
};

Q_DECLARE_METATYPE(SimulationTradeSellBuyStruct)
