#include "UfxQueryRecords.h"

#include "UfxColumns.h"

#include <cmath>
#include <cstdio>

namespace QV {
namespace Base {
namespace Adapter {

int32_t wholeOf(double v)
{
    if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return 0;
    return static_cast<int32_t>(v);
}

std::vector<PackField> queryFields(int f, const UfxQuery& q)
{
    std::vector<PackField> out; // user_token is added by the call
    auto text = [&out](const char* name, int width, const std::string& v, bool always = false) {
        if (always || !v.empty()) out.push_back(PackField{name, 'S', width, 0, v});
    };
    auto integer = [&out](const char* name, int v) {
        if (v > 0) out.push_back(PackField{name, 'I', 8, 0, std::to_string(v)});
    };
    switch (f) {
    case 35011:
        text("account_code", 32, q.accountCode);
        text("asset_no", 16, q.assetNo);
        text("combi_no", 8, q.combiNo, true); // declared even when empty
        break;
    case 34003:
        text("account_code", 32, q.accountCode);
        text("asset_no", 16, q.assetNo);
        text("combi_no", 8, q.combiNo);
        break;
    case 31001:
    case 31003:
        text("account_code", 32, q.accountCode);
        text("asset_no", 16, q.assetNo);
        text("combi_no", 8, q.combiNo);
        text("market_no", 3, q.marketNo);
        text("stock_code", 16, q.stockCode);
        break;
    case 32001:
    case 32003:
        integer("entrust_no", q.entrustNo);
        text("account_code", 32, q.accountCode);
        text("asset_no", 16, q.assetNo);
        text("combi_no", 8, q.combiNo);
        text("market_no", 3, q.marketNo);
        text("stock_code", 16, q.stockCode);
        text("entrust_state_list", 256, q.entrustStateList);
        text("position_str", 32, q.positionStr);
        integer("request_num", q.requestNum);
        break;
    case 33001:
        text("account_code", 32, q.accountCode);
        text("asset_no", 16, q.assetNo);
        text("combi_no", 8, q.combiNo);
        integer("entrust_no", q.entrustNo);
        text("market_no", 3, q.marketNo);
        text("stock_code", 16, q.stockCode);
        text("position_str", 32, q.positionStr);
        integer("request_num", q.requestNum);
        break;
    default: break;
    }
    return out;
}

#define QV_UFX_TEXT(T, m) ColumnSpec{#m, ColumnKind::Text, offsetof(T, m), sizeof(T::m)}
#define QV_UFX_INT(T, m) ColumnSpec{#m, ColumnKind::Int, offsetof(T, m), sizeof(int32_t)}
#define QV_UFX_DBL(T, m) ColumnSpec{#m, ColumnKind::Double, offsetof(T, m), sizeof(double)}
#define QV_UFX_CHR(T, m) ColumnSpec{#m, ColumnKind::Char, offsetof(T, m), 1}

template <>
const std::vector<ColumnSpec>& ColumnsOf<_35011_out>::get()
{
    using T = _35011_out;
    static const std::vector<ColumnSpec> c{
        QV_UFX_INT(T, business_date), QV_UFX_TEXT(T, account_code), QV_UFX_TEXT(T, asset_no),
        QV_UFX_TEXT(T, currency_code), QV_UFX_DBL(T, current_balance), QV_UFX_DBL(T, begin_balance),
        QV_UFX_DBL(T, futu_deposit_balance), QV_UFX_DBL(T, futu_asset), QV_UFX_DBL(T, stock_asset),
        QV_UFX_DBL(T, bond_asset), QV_UFX_DBL(T, fund_asset), QV_UFX_DBL(T, repo_asset), QV_UFX_DBL(T, option_asset),
        QV_UFX_DBL(T, other_asset), QV_UFX_DBL(T, payable_balance), QV_UFX_DBL(T, receivable_balance)};
    return c;
}

template <>
const std::vector<ColumnSpec>& ColumnsOf<_34003_out>::get()
{
    using T = _34003_out;
    static const std::vector<ColumnSpec> c{QV_UFX_TEXT(T, account_code), QV_UFX_TEXT(T, asset_no),
                                           QV_UFX_DBL(T, occupy_deposit_balance), QV_UFX_DBL(T, enable_deposit_balance),
                                           QV_UFX_DBL(T, futu_deposit_balance), QV_UFX_DBL(T, futu_temp_occupy_deposit)};
    return c;
}

template <>
const std::vector<ColumnSpec>& ColumnsOf<_31003_out>::get()
{
    using T = _31003_out;
    static const std::vector<ColumnSpec> c{
        QV_UFX_TEXT(T, account_code), QV_UFX_TEXT(T, asset_no), QV_UFX_TEXT(T, combi_no), QV_UFX_TEXT(T, market_no),
        QV_UFX_TEXT(T, stock_code), QV_UFX_TEXT(T, stockholder_id), QV_UFX_TEXT(T, hold_seat),
        QV_UFX_CHR(T, position_flag), QV_UFX_CHR(T, invest_type), QV_UFX_DBL(T, current_amount),
        QV_UFX_DBL(T, today_amount), QV_UFX_DBL(T, lastday_amount), QV_UFX_DBL(T, enable_amount),
        QV_UFX_DBL(T, today_enable_amount), QV_UFX_DBL(T, lastday_enable_amount), QV_UFX_DBL(T, begin_cost),
        QV_UFX_DBL(T, current_cost), QV_UFX_DBL(T, current_cost_price), QV_UFX_DBL(T, pre_buy_amount),
        QV_UFX_DBL(T, pre_sell_amount), QV_UFX_DBL(T, pre_buy_balance), QV_UFX_DBL(T, pre_sell_balance),
        QV_UFX_DBL(T, today_buy_amount), QV_UFX_DBL(T, today_sell_amount), QV_UFX_DBL(T, today_buy_balance),
        QV_UFX_DBL(T, today_sell_balance), QV_UFX_DBL(T, today_buy_fee), QV_UFX_DBL(T, today_sell_fee)};
    return c;
}

template <>
const std::vector<ColumnSpec>& ColumnsOf<_32003_out>::get()
{
    using T = _32003_out;
    static const std::vector<ColumnSpec> c{
        QV_UFX_INT(T, entrust_date), QV_UFX_INT(T, entrust_time), QV_UFX_TEXT(T, operator_no), QV_UFX_INT(T, batch_no),
        QV_UFX_INT(T, entrust_no), QV_UFX_TEXT(T, report_no), QV_UFX_INT(T, extsystem_id), QV_UFX_TEXT(T, third_reff),
        QV_UFX_TEXT(T, account_code), QV_UFX_TEXT(T, asset_no), QV_UFX_TEXT(T, combi_no), QV_UFX_TEXT(T, stockholder_id),
        QV_UFX_TEXT(T, report_seat), QV_UFX_TEXT(T, market_no), QV_UFX_TEXT(T, stock_code),
        QV_UFX_TEXT(T, entrust_direction), QV_UFX_CHR(T, futures_direction), QV_UFX_CHR(T, price_type),
        QV_UFX_DBL(T, entrust_price), QV_UFX_DBL(T, entrust_amount), QV_UFX_DBL(T, pre_buy_frozen_balance),
        QV_UFX_DBL(T, pre_sell_balance), QV_UFX_TEXT(T, confirm_no), QV_UFX_CHR(T, entrust_state),
        QV_UFX_INT(T, first_deal_time), QV_UFX_DBL(T, deal_amount), QV_UFX_DBL(T, deal_balance),
        QV_UFX_DBL(T, deal_price), QV_UFX_INT(T, deal_times), QV_UFX_DBL(T, withdraw_amount),
        QV_UFX_TEXT(T, withdraw_cause), QV_UFX_TEXT(T, position_str)};
    return c;
}

template <>
const std::vector<ColumnSpec>& ColumnsOf<_33001_out>::get()
{
    using T = _33001_out;
    static const std::vector<ColumnSpec> c{
        QV_UFX_INT(T, deal_date), QV_UFX_TEXT(T, deal_no), QV_UFX_INT(T, entrust_no), QV_UFX_INT(T, extsystem_id),
        QV_UFX_TEXT(T, third_reff), QV_UFX_TEXT(T, account_code), QV_UFX_TEXT(T, asset_no), QV_UFX_TEXT(T, combi_no),
        QV_UFX_TEXT(T, instance_no), QV_UFX_TEXT(T, stockholder_id), QV_UFX_TEXT(T, market_no),
        QV_UFX_TEXT(T, stock_code), QV_UFX_TEXT(T, entrust_direction), QV_UFX_DBL(T, deal_amount),
        QV_UFX_DBL(T, deal_price), QV_UFX_DBL(T, deal_balance), QV_UFX_DBL(T, total_fee), QV_UFX_INT(T, deal_time),
        QV_UFX_TEXT(T, position_str)};
    return c;
}

template std::vector<boost::shared_ptr<_35011_out>> UnpackRows<_35011_out>(IF2UnPacker*);
template std::vector<boost::shared_ptr<_34003_out>> UnpackRows<_34003_out>(IF2UnPacker*);
template std::vector<boost::shared_ptr<_31003_out>> UnpackRows<_31003_out>(IF2UnPacker*);
template std::vector<boost::shared_ptr<_32003_out>> UnpackRows<_32003_out>(IF2UnPacker*);
template std::vector<boost::shared_ptr<_33001_out>> UnpackRows<_33001_out>(IF2UnPacker*);

namespace {
std::string g17(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.*g", 17, v);
    return b;
}
} // namespace

std::string ToStringOf(const _35011_out& r)
{
    std::string s = "[_35011_out],business_date=" + std::to_string(r.business_date) + ",account_code=" + r.account_code +
                    ",asset_no=" + r.asset_no + ",currency_code=" + r.currency_code;
    const std::pair<const char*, double> v[] = {
        {"current_balance", r.current_balance}, {"begin_balance", r.begin_balance},
        {"futu_deposit_balance", r.futu_deposit_balance}, {"futu_asset", r.futu_asset}, {"stock_asset", r.stock_asset},
        {"bond_asset", r.bond_asset}, {"fund_asset", r.fund_asset}, {"repo_asset", r.repo_asset},
        {"option_asset", r.option_asset}, {"other_asset", r.other_asset}, {"payable_balance", r.payable_balance},
        {"receivable_balance", r.receivable_balance}};
    for (const auto& p : v) s += std::string(",") + p.first + "=" + g17(p.second);
    return s + ",";
}

std::string ToStringOf(const _34003_out& r)
{
    return "[_34003_out],account_code=" + std::string(r.account_code) + ",asset_no=" + r.asset_no +
           ",occupy_deposit_balance=" + g17(r.occupy_deposit_balance) + ",enable_deposit_balance=" +
           g17(r.enable_deposit_balance) + ",futu_deposit_balance=" + g17(r.futu_deposit_balance) +
           ",futu_temp_occupy_deposit=" + g17(r.futu_temp_occupy_deposit) + ",";
}

} // namespace Adapter
} // namespace Base
} // namespace QV
