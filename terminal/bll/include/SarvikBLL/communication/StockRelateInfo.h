#pragma once

#include <QString>

// A stock's web status with its related instrument: relation type (0 none, 1 the A+H pair,
// 2 warrant, 3 CBBC, 4 a code of another form), the related instrument's exchange number and
// code, and the figures the status request returns.
struct StockRelateInfo {
    int relateType = 0;
    int timeStatus = 999;
    int supportOption = 0;
    int isOption = 0;
    int relateExchange = 1;
    QString relateCode;
    QString lombardRate;
    QString impawnRate;
    QString warrantCount;
    QString cbbcCount;
    QString riseFallRate;
    QString relateRiseFallRate;
    double preClose = 0.0;
    double lastPrice = 0.0;
    double riseFallValue = 0.0;
    double relateLastPrice = 0.0;
    double relateRiseFallValue = 0.0;
    double exchangeRate = 1.0;
    bool isMargin = false;
};
