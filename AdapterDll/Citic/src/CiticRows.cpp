#include "CiticRows.h"

#include <QV/Base/Adapter/TextField.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

namespace {

template <std::size_t N>
void put(char (&field)[N], const std::string& value)
{
    setText(field, value);
}

// The credit kind of an order (entrust_type) or a fill (real_type) in hedge flag and direction.
void applyCredit(const ValueSource& row, bool isOrder, OrderInsert& o, bool& cashgroupWarning)
{
    if (row.text("entrust_prop") != "0") return;
    const std::string kind = row.text(isOrder ? "entrust_type" : "real_type");
    const Direction d = o.m_direction;
    auto by = [&](Direction buy, Direction sell) {
        return d == Direction::Buy ? buy : d == Direction::Sell ? sell : Direction::NA;
    };
    if (kind == (isOrder ? "0" : "9")) {
        o.m_hedgeFlag = HedgeFlag::Collateral;
        o.m_direction = by(Direction::CollateralBuy, Direction::CollateralSell);
    } else if (kind == "6") {
        o.m_hedgeFlag = HedgeFlag::Margin;
        o.m_direction = by(Direction::MarginTrade, Direction::RepayMargin);
    } else if (kind == "7") {
        o.m_hedgeFlag = HedgeFlag::NA;
        if (isOrder) {
            const char g = row.first("cashgroup_prop");
            if (g == '1')
                o.m_hedgeFlag = HedgeFlag::Short;
            else if (g == '2')
                o.m_hedgeFlag = HedgeFlag::SpecialShort;
            else
                cashgroupWarning = true;
        }
        o.m_direction = by(Direction::RepayStock, Direction::ShortSell);
    }
}

void applyOption(const ValueSource& row, OrderInsert& o)
{
    if (row.first("entrust_prop") == '0') o.m_orderType = OrderType::Limit;
    const char oc = row.first("entrust_oc");
    if (oc != 'O' && oc != 'C') return;
    o.m_offsetFlag = oc == 'O' ? OffsetFlag::Open : OffsetFlag::Close;
    const char bs = row.first("entrust_bs");
    if (row.first("covered_flag") == '1')
        o.m_direction = Direction::Covered;
    else
        o.m_direction = bs == '1' ? Direction::Buy : bs == '2' ? Direction::Sell : Direction::NA;
}

// Direction, hedge flag, offset and order type of a query row, by mode.
void applyKind(const ValueSource& row, int mode, bool isOrder, const std::string& account, OrderInsert& o,
               bool& cashgroupWarning)
{
    if (mode == OptionMode) {
        applyOption(row, o);
        return;
    }
    o.m_direction = toDirection(row.text("entrust_prop"), row.first("entrust_bs"), row.text("stock_code"));
    if (mode == CreditMode) {
        put(o.m_userID, account);
        put(o.m_accountID, account);
        applyCredit(row, isOrder, o, cashgroupWarning);
    }
}

void readKey(const ValueSource& row, int mode, InstrumentKey& key)
{
    key.m_exchangeID = toExchange(row.text("exchange_type"));
    put(key.m_instrumentID, row.text(mode == OptionMode ? "option_code" : "stock_code"));
}

} // namespace

PushRow readPushRow(const ValueSource& row, int mode, CiticOrderPush& order, std::shared_ptr<CiticTradePush>& trade)
{
    std::memset(&order, 0, sizeof order);
    trade.reset();
    put(order.batchNo, row.text("batch_no"));
    put(order.code, row.text(mode == OptionMode ? "option_code" : "stock_code"));
    order.exchangeID = toExchange(row.text("exchange_type"));
    order.status = toOrderStatus(row.first("entrust_status"));
    const char realType = row.first("real_type");
    if (realType == '0') {
        if (row.first("real_status") == '0') {
            trade = std::make_shared<CiticTradePush>();
            std::memset(trade.get(), 0, sizeof(CiticTradePush));
            std::memcpy(trade->batchNo, order.batchNo, sizeof order.batchNo);
            std::memcpy(trade->code, order.code, sizeof order.code);
            trade->exchangeID = order.exchangeID;
            put(trade->businessNo, row.text("business_no"));
            trade->businessAmount = row.int32("business_amount");
            put(trade->businessPrice, row.text("business_price"));
            put(trade->businessTime, row.text("business_time"));
        }
    } else if (realType == '2') {
        if (row.first("real_status") == '2') return PushRow::Skip;
    }
    return PushRow::Report;
}

void readOrderRow(const ValueSource& row, int mode, const std::string& account, OrderQryRsp& out, bool& cashgroupWarning)
{
    std::memset(&out, 0, sizeof out);
    put(out.m_posiStr, row.text("position_str"));
    OrderRtn& r = out.m_orderRtn;
    OrderInsert& o = r.m_orderInsert;
    put(o.m_orderSysRef, row.text("entrust_no"));
    readKey(row, mode, o.m_instrumentKey);
    o.m_price = row.decimal("entrust_price");
    o.m_volume = row.int32("entrust_amount");
    r.m_tradeVolume = row.int32("business_amount");
    r.m_remainVolume = clampInt(static_cast<long long>(o.m_volume) - row.int32("withdraw_amount") - r.m_tradeVolume);
    o.m_insertTime = row.int32("entrust_time");
    o.m_tradingDay = row.int32("entrust_date");
    r.m_status = toOrderStatus(row.first("entrust_status"));
    applyKind(row, mode, true, account, o, cashgroupWarning);
}

void readTradeRow(const ValueSource& row, int mode, bool history, const std::string& account, TradeQryRsp& out)
{
    std::memset(&out, 0, sizeof out);
    put(out.m_posiStr, row.text("position_str"));
    TradeRtn& t = out.m_tradeRtn;
    OrderInsert& o = t.m_orderInsert;
    put(o.m_orderSysRef, row.text("entrust_no"));
    readKey(row, mode, o.m_instrumentKey);
    t.m_tradePrice = row.decimal("business_price");
    t.m_tradeVolume = row.int32("business_amount");
    t.m_tradeTime = row.int32("business_time");
    const bool initDate = mode == OptionMode || (mode == StockMode && history);
    t.m_tradeDay = row.int32(initDate ? "init_date" : "date");
    put(t.m_tradeID, row.text(mode == OptionMode ? "business_no" : "serial_no"));
    bool unused = false;
    applyKind(row, mode, false, account, o, unused);
}

void readPositionRow(const ValueSource& row, int mode, const std::string& account, PositionQryRsp& out)
{
    std::memset(&out, 0, sizeof out);
    put(out.m_posiStr, row.text("position_str"));
    PositionStatics& p = out.m_positionStatics;
    readKey(row, mode, p.m_instrumentKey);
    p.m_position = row.int32(mode == OptionMode ? "hold_amount" : "current_amount");
    p.m_canCloseVol = row.int32("enable_amount");
    p.m_onRoadVol = row.int32("uncome_buy_amount");
    p.m_positionProfit = row.decimal("income_balance");
    p.m_currency = Currency::CNY;
    if (mode == CreditMode) {
        put(p.m_userID, account);
        put(p.m_accountID, account);
        p.m_oldPosition = clampInt(static_cast<long long>(p.m_position) - row.int32("real_buy_amount"));
        p.m_frozenVol = clampInt(static_cast<long long>(row.int32("entrust_sell_amount")) - row.int32("real_sell_amount"));
        p.m_direction = PositionDirection::Long;
        p.m_hedgeFlag = HedgeFlag::Collateral;
        p.m_instrumentType = InstrumentType::Security;
    } else {
        p.m_frozenVol = clampInt(static_cast<long long>(p.m_position) - p.m_canCloseVol);
        if (mode == OptionMode) {
            p.m_openPrice = row.decimal("opt_cost_price");
            p.m_openCost = row.decimal("cost_balance");
            const std::string hold = row.text("opthold_type");
            p.m_direction = hold == "0"   ? PositionDirection::Long
                            : hold == "1" ? PositionDirection::Short
                            : hold == "2" ? PositionDirection::Covered
                                          : PositionDirection::NA;
            const char type = row.first("option_type");
            p.m_instrumentType = type == 'C'   ? InstrumentType::StockOptionsCall
                                 : type == 'P' ? InstrumentType::StockOptionsPut
                                               : InstrumentType::NA;
        } else {
            p.m_instrumentType = InstrumentType::Security;
        }
    }
}

void readPositionDetailRow(const ValueSource& row, const std::string& account, PositionDetailsQryRsp& out)
{
    std::memset(&out, 0, sizeof out);
    put(out.m_posiStr, row.text("position_str"));
    PositionDetail& d = out.m_positionDetail;
    put(d.m_userID, account);
    put(d.m_accountID, account);
    put(d.m_instrumentKey.m_instrumentID, row.text("stock_code"));
    d.m_instrumentKey.m_exchangeID = toExchange(row.text("exchange_type"));
    d.m_openDate = d.m_tradingDay = row.int32("open_date");
    put(d.m_tradeID, row.text("entrust_no"));
    const std::string type = row.text("compact_type");
    if (type == "0") {
        d.m_direction = PositionDirection::Long;
        d.m_hedgeFlag = HedgeFlag::Margin;
    } else if (type == "1") {
        d.m_direction = PositionDirection::Short;
        const std::string source = row.text("compact_source");
        d.m_hedgeFlag = source == "0" ? HedgeFlag::Short : source == "1" ? HedgeFlag::SpecialShort : HedgeFlag::NA;
    }
    d.m_position = row.int32("real_compact_amount");
    d.m_openPrice = row.decimal("business_price");
    d.m_openCost = row.decimal("business_balance");
    const std::string money = row.text("money_type");
    d.m_currency = money == "0" ? Currency::CNY : money == "1" ? Currency::USD : money == "2" ? Currency::HKD : Currency::NA;
    d.m_instrumentType = InstrumentType::Security;
}

void readAccount(const ValueSource& row, int mode, const std::string& account, AccountQryRsp& out)
{
    std::memset(&out, 0, sizeof out);
    AccountInfo& a = out.m_accountInfo;
    a.m_currency = Currency::CNY;
    a.m_fetch = row.decimal("fetch_balance");
    if (mode == StockMode) {
        a.m_available = row.decimal("enable_balance");
        a.m_frozenMoney = row.decimal("frozen_balance");
        a.m_totalMV = row.decimal("market_value");
    } else if (mode == CreditMode) {
        put(a.m_userID, account);
        put(a.m_accountID, account);
        a.m_available = row.decimal("enable_bail_balance");
        a.m_totalMV = row.decimal("market_value");
        a.m_dynamicRights = row.decimal("net_asset");
        a.m_debt = row.decimal("total_debit");
        a.m_marginTradeEnableQuota = row.decimal("fin_enable_quota");
        a.m_shortSellEnableQuota = row.decimal("slo_enable_quota");
        a.m_marginTradeInterest = row.decimal("fin_compact_interest");
        a.m_shortSellInterest = row.decimal("slo_compact_interest");
        a.m_shortSellBalance = row.decimal("slo_sell_balance");
    } else {
        a.m_available = row.decimal("enable_bail_balance");
        a.m_balance = row.decimal("fund_asset");
        a.m_frozenMoney = a.m_balance - a.m_available;
        a.m_totalMV = row.decimal("dyna_market_value");
        a.m_dynamicRights = row.decimal("total_asset");
        a.m_margin = row.decimal("used_bail_balance");
    }
}

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
