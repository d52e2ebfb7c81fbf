#include "iAsiaReaders.h"

#include "iAsiaCodes.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

namespace QV {
namespace Base {
namespace Adapter {
namespace iAsiaReaders {

using namespace iAsiaCodes;

namespace {

Direction sideOf(const std::string& text)
{
    return text == "Buy" ? Direction::Buy : Direction::Sell;
}

void accountFrom(const std::string& account, AccountQryRsp& out)
{
    setText(out.m_accountInfo.m_userID, account);
    setText(out.m_accountInfo.m_accountID, account);
}

void finishFunds(AccountInfo& a, const Rates& rates)
{
    a.m_balance = a.m_available + a.m_frozenMoney;
    const double value = rates.stockValue < 0 ? 0 : rates.stockValue;
    a.m_totalMV = value;
    a.m_stockMV = value;
    a.m_dynamicRights = value + a.m_balance;
    a.m_exchangeRate = rates.inverseRate;
}

// The order part of a push's reports, from the book entry and the push.
void pushOrderPart(const Fields& f, const iAsiaOrder& entry, OrderInsert& o)
{
    o.m_instrumentKey = entry.order.m_instrumentKey;
    o.m_tradingDay = entry.order.m_tradingDay;
    o.m_insertTime = entry.order.m_insertTime;
    setText(o.m_orderLocalRef, textOf(entry.order.m_orderLocalRef));
    o.m_direction = entry.order.m_direction;
    o.m_price = entry.order.m_price;
    o.m_volume = entry.order.m_volume;
    setText(o.m_orderSysRef, f[3]);
    setText(o.m_userID, f[3]);
    setText(o.m_accountID, f[3]);
    o.m_orderType = OrderType::Limit;
}
} // namespace

bool positionFrom_iAsia(const Fields& f, PositionQryRsp& out, Rates& rates)
{
    zero(out);
    if (f.size() < 20) {
        QV_LOG_ERROR(kIAsiaLog, "positionFrom_iAsia receive a error size %d ", static_cast<int>(f.size()));
        return false;
    }
    PositionStatics& p = out.m_positionStatics;
    const int onRoad = integer(f[8]);
    const int held = integer(f[6]);
    const int today = integer(f[12]);
    if (rates.rate > 0) rates.stockValue += (static_cast<double>(onRoad) + held) * number(f[11]) * rates.rate;
    setText(p.m_userID, f[4]);
    setText(p.m_accountID, f[4]);
    p.m_instrumentKey = toAdapterInstrumentKey(f[5]);
    p.m_position = clampInt(static_cast<long long>(onRoad) + held);
    p.m_onRoadVol = onRoad;
    p.m_frozenVol = integer(f[9]);
    p.m_oldPosition = clampInt(static_cast<long long>(held) - today);
    p.m_canCloseVol = clampInt(static_cast<long long>(held) - p.m_frozenVol - today);
    p.m_openCost = p.m_openPrice = number(f[10]);
    p.m_positionProfit = number(f[13]);
    p.m_currency = currencyFromText(f[15]);
    p.m_instrumentType = static_cast<InstrumentType>(1);
    return true;
}

bool orderFrom_iAsia(const Fields& f, OrderQryRsp& out)
{
    zero(out);
    if (f.size() < 28) {
        QV_LOG_ERROR(kIAsiaLog, "orderFrom_iAsia receive a error size %d", static_cast<int>(f.size()));
        return false;
    }
    OrderRtn& r = out.m_orderRtn;
    OrderInsert& o = r.m_orderInsert;
    setText(o.m_userID, f[3]);
    setText(o.m_accountID, f[3]);
    setText(o.m_orderSysRef, f[4]);
    int day = 0, time = 0;
    dayAndTime(f[6], day, time);
    o.m_tradingDay = day;
    o.m_insertTime = time;
    r.m_updateTime = time;
    o.m_instrumentKey = toAdapterInstrumentKey(f[7]);
    o.m_direction = sideOf(f[8]);
    o.m_price = number(f[9]);
    o.m_volume = integer(f[10]);
    o.m_orderType = OrderType::Limit;
    setText(o.m_orderLocalRef, f[21]);
    const int traded = integer(f[11]);
    r.m_remainVolume = clampInt(static_cast<long long>(o.m_volume) - traded);
    r.m_tradeVolume = traded;
    r.m_status = statusFromText(f[13]);
    if (r.m_status == OrderStatus::Canceled && traded > 0 && o.m_volume > traded)
        r.m_status = OrderStatus::PartTradedCanceled;
    return true;
}

bool tradeFrom_iAsia(const Fields& f, TradeQryRsp& out)
{
    zero(out);
    if (f.size() < 16) {
        QV_LOG_ERROR(kIAsiaLog, "tradeFrom_iAsia receive a error size %d", static_cast<int>(f.size()));
        return false;
    }
    if (f[13] != "Filled" && f[13] != "Partially Filled") return false;
    TradeRtn& t = out.m_tradeRtn;
    OrderInsert& o = t.m_orderInsert;
    setText(o.m_orderSysRef, f[3]);
    setText(o.m_userID, f[5]);
    setText(o.m_accountID, f[5]);
    int day = 0, time = 0;
    dayAndTime(f[6], day, time);
    o.m_tradingDay = day;
    o.m_insertTime = time;
    o.m_instrumentKey = toAdapterInstrumentKey(f[7]);
    o.m_direction = sideOf(f[8]);
    o.m_price = number(f[9]);
    o.m_volume = integer(f[10]);
    o.m_orderType = OrderType::Limit;
    setText(o.m_orderLocalRef, f[14]);
    t.m_tradePrice = o.m_price;
    t.m_tradeVolume = integer(f[11]);
    setText(t.m_tradeID, f[4]);
    t.m_tradeDay = day;
    t.m_tradeTime = time;
    return true;
}

bool newCurrFrom_iAsia(const Fields& f, std::vector<AccountQryRsp>& out, Rates& rates)
{
    out.clear();
    if (f.size() < 7) return false;
    for (std::size_t i = 4; i < f.size(); ++i) {
        std::vector<std::string> pieces;
        splitString(f[i], "~", pieces);
        if (pieces.size() < 11) {
            QV_LOG_ERROR(kIAsiaLog, "can't find exchange rate in NewCurr");
            continue;
        }
        const double rate = number(pieces[9]);
        if (rate > 0) {
            rates.rate = rate;
            rates.inverseRate = 1 / rate;
        }
        AccountQryRsp rsp;
        zero(rsp);
        AccountInfo& a = rsp.m_accountInfo;
        a.m_currency = currencyFromText(pieces[10]);
        accountFrom(f[3], rsp);
        a.m_preBalance = number(pieces[0]);
        a.m_available = number(pieces[2]);
        a.m_frozenMoney = number(pieces[5]);
        finishFunds(a, rates);
        out.push_back(rsp);
    }
    return true;
}

bool moneyFrom_iAsia(const Fields& f, AccountQryRsp& out, const Rates& rates)
{
    zero(out);
    if (f.size() < 22) {
        QV_LOG_ERROR(kIAsiaLog, "accountInfoFrom_iAsia receive a error size %d", static_cast<int>(f.size()));
        return false;
    }
    AccountInfo& a = out.m_accountInfo;
    a.m_currency = currencyFromText(f[15]);
    accountFrom(f[3], out);
    a.m_preBalance = number(f[5]);
    a.m_available = number(f[16]) - number(f[13]);
    a.m_frozenMoney = number(f[6]);
    finishFunds(a, rates);
    return true;
}

bool orderRtnFrom_iAsia(const Fields& f, const iAsiaOrder& entry, const std::string& oldStatus, OrderRtn& out)
{
    zero(out);
    if (f.size() < 28) {
        QV_LOG_ERROR(kIAsiaLog, "orderRtnFrom_iAsia receive a error size %d", static_cast<int>(f.size()));
        return false;
    }
    const std::string& now = f[13];
    const int volume = integer(f[10]);
    const int open = integer(f[12]);
    out.m_remainVolume = open;
    out.m_tradeVolume = clampInt(static_cast<long long>(volume) - open);
    if (oldStatus == "Submitting" && (now == "Waiting" || now == "Approval Required")) {
        out.m_status = OrderStatus::NoTradeQueueing;
    } else if (now == "Cancel" || now == "Market Close Cancel" || now == "Reject") {
        out.m_tradeVolume = entry.tradedTotal;
        out.m_remainVolume = clampInt(static_cast<long long>(volume) - entry.tradedTotal);
        out.m_status = entry.tradedTotal > 0 || oldStatus == "Partially Filled" ? OrderStatus::PartTradedCanceled
                                                                                 : OrderStatus::Canceled;
    } else if (now == "Partially Filled") {
        out.m_status = OrderStatus::PartTradedQueueing;
    } else if (now == "Filled") {
        out.m_status = OrderStatus::AllTraded;
    } else {
        return false;
    }
    pushOrderPart(f, entry, out.m_orderInsert);
    int day = 0, time = 0;
    dayAndTime(f[6], day, time);
    out.m_updateTime = time;
    return true;
}

bool tradeRtnFrom_iAsia(const Fields& f, const iAsiaOrder& entry, TradeRtn& out)
{
    zero(out);
    if (f.size() < 28) {
        QV_LOG_ERROR(kIAsiaLog, "tradeRtnFrom_iAsia receive a error size %d", static_cast<int>(f.size()));
        return false;
    }
    if (f[13] != "Partially Filled" && f[13] != "Filled") return false;
    pushOrderPart(f, entry, out.m_orderInsert);
    int day = 0, time = 0;
    dayAndTime(f[6], day, time);
    out.m_tradeDay = day;
    out.m_tradeTime = time;
    out.m_tradeVolume = integer(f[11]);
    out.m_tradePrice = number(f[9]);
    setText(out.m_tradeID, f[4]);
    return true;
}

bool orderRtnFrom_iAsiaAPI(const Fields& f, OrderRtn& out)
{
    zero(out);
    if (f.size() < 19) {
        QV_LOG_ERROR(kIAsiaLog, "orderRtnFrom_iAsiaAPI receive a error size %d", static_cast<int>(f.size()));
        return false;
    }
    OrderInsert& o = out.m_orderInsert;
    setText(o.m_orderLocalRef, f[1]);
    setText(o.m_orderSysRef, f[3]);
    setText(o.m_userID, f[4]);
    setText(o.m_accountID, f[4]);
    o.m_instrumentKey = toAdapterInstrumentKey(f[6]);
    o.m_direction = sideOf(f[7]);
    o.m_price = number(f[8]);
    o.m_volume = integer(f[9]);
    out.m_remainVolume = o.m_volume;
    o.m_orderType = OrderType::Limit;
    out.m_status = f[2] == "New" ? OrderStatus::Submitting : OrderStatus::Canceled;
    return true;
}

} // namespace iAsiaReaders
} // namespace Adapter
} // namespace Base
} // namespace QV
