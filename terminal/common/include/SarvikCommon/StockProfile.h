#pragma once

#include <QString>
#include <QtGlobal>

// The profile figures of one instrument, shared with the business library as a plain value.
// Numbers start at 0 and texts at "-", the display text of a figure the answer lacks.
// Volumes are 64-bit.
struct StockProfile {
    double open_px = 0.0;
    double high_px = 0.0;
    double low_px = 0.0;
    double last_px = 0.0;
    double close_px = 0.0;
    double pre_close_px = 0.0;
    double limit_up_price = 0.0;
    double limit_down_price = 0.0;
    double total_value_trade = 0.0;
    double strike = 0.0;
    double volume_ratio = 0.0;
    double tasset = 0.0;
    double tshares = 0.0;
    double masset = 0.0;
    double mshares = 0.0;
    double total_net_asset = 0.0;
    double pe = 0.0;
    double pb_ratio = 0.0;
    double eps = 0.0;
    double cash_dividend_ps = 0.0;
    double year_high_px = 0.0;
    double year_low_px = 0.0;
    qint64 total_volume_trade = 0;
    qint64 sell_vol = 0;
    qint64 buy_vol = 0;
    qint64 bs_value = 0;
    int decline = 0;
    int advance = 0;
    int equal = 0;
    int limit_up_amt = 0;
    int limit_down_amt = 0;
    int trading_unit = 0;
    int open_interest = 0;
    QString cash_dividend_ps_ratio = QStringLiteral("-");
    QString p_str_price = QStringLiteral("-");
    QString bs_ratio = QStringLiteral("-");
    QString swing_rate = QStringLiteral("-");
    QString turnover_rate = QStringLiteral("-");
    QString leverage_ratio = QStringLiteral("-");
    QString effective_gearing = QStringLiteral("-");
    QString conversion_ratio = QStringLiteral("-");
    QString premium = QStringLiteral("-");
    QString break_even_price = QStringLiteral("-");
    QString implied_volatility = QStringLiteral("-");
    QString perc_of_still_out = QStringLiteral("-");
    QString last_trade_day = QStringLiteral("-");
    QString maturity_date = QStringLiteral("-");
    QString delta = QStringLiteral("-");
    QString gamma = QStringLiteral("-");
    QString theta = QStringLiteral("-");
};
