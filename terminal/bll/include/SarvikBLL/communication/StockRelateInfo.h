#pragma once

#include <QString>

// The instrument related to another: relation type (0 none, 1 the A+H pair, 2 warrant, 3 CBBC,
// 4 a code of another form), its exchange number and its code.
struct StockRelateInfo {
    int relateType = 0;
    int exchange = 0;
    QString code;
};
