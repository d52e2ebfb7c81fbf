#pragma once

// Answer rows of the UFX query functions (35011, 34003, 31001, 31003, 32001, 32003, 33001).
// The requests go out as field lists (queryFields*), with the declarations of each function.

#include "UfxRecords.h"

namespace QV {
namespace Base {
namespace Adapter {

struct _35011_out {
    int32_t business_date;
    char account_code[33];
    char asset_no[17];
    char currency_code[4];
    double current_balance, begin_balance, futu_deposit_balance, futu_asset, stock_asset, bond_asset, fund_asset,
        repo_asset, option_asset, other_asset, payable_balance, receivable_balance;
};

struct _34003_out {
    char account_code[33];
    char asset_no[17];
    double occupy_deposit_balance, enable_deposit_balance, futu_deposit_balance, futu_temp_occupy_deposit;
};

struct _31003_out { // also the stock position row (_31001_out): its extra members stay zero there
    char account_code[33];
    char asset_no[17];
    char combi_no[9];
    char market_no[4];
    char stock_code[17];
    char stockholder_id[21];
    char hold_seat[7];
    char position_flag;
    char invest_type;
    double current_amount, today_amount, lastday_amount, enable_amount, today_enable_amount, lastday_enable_amount,
        begin_cost, current_cost, current_cost_price, pre_buy_amount, pre_sell_amount, pre_buy_balance,
        pre_sell_balance, today_buy_amount, today_sell_amount, today_buy_balance, today_sell_balance, today_buy_fee,
        today_sell_fee;
};
using _31001_out = _31003_out;

struct _32003_out { // also the stock order row (_32001_out), whose futures_direction stays 0
    int32_t entrust_date;
    int32_t entrust_time;
    char operator_no[17];
    int32_t batch_no;
    int32_t entrust_no;
    char report_no[65];
    int32_t extsystem_id;
    char third_reff[257];
    char account_code[33];
    char asset_no[17];
    char combi_no[9];
    char stockholder_id[21];
    char report_seat[7];
    char market_no[4];
    char stock_code[17];
    char entrust_direction[4];
    char futures_direction;
    char price_type;
    double entrust_price, entrust_amount, pre_buy_frozen_balance, pre_sell_balance;
    char confirm_no[33];
    char entrust_state;
    int32_t first_deal_time;
    double deal_amount, deal_balance, deal_price;
    int32_t deal_times;
    double withdraw_amount;
    char withdraw_cause[257];
    char position_str[33];
};
using _32001_out = _32003_out;

struct _33001_out {
    int32_t deal_date;
    char deal_no[65];
    int32_t entrust_no;
    int32_t extsystem_id;
    char third_reff[257];
    char account_code[33];
    char asset_no[17];
    char combi_no[9];
    char instance_no[129];
    char stockholder_id[21];
    char market_no[4];
    char stock_code[17];
    char entrust_direction[4];
    double deal_amount, deal_price, deal_balance, total_fee;
    int32_t deal_time;
    char position_str[33];
};

// What a query sends, as the adapter fills it.
struct UfxQuery {
    std::string accountCode, assetNo, combiNo, marketNo, stockCode, entrustStateList, positionStr;
    int entrustNo = 0;
    int requestNum = 0;
};
std::vector<PackField> queryFields(int functionNo, const UfxQuery& q);

// A floating amount as a whole 32-bit number: truncated toward zero; NaN and values out of
// range give 0 rather than undefined behaviour.
int32_t wholeOf(double v);

std::string ToStringOf(const _35011_out& r);
std::string ToStringOf(const _34003_out& r);

} // namespace Adapter
} // namespace Base
} // namespace QV
