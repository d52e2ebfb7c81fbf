#include <QV/Testing/AgentBook.h>

#include <QV/Base/Adapter/TextField.h>

#include <cstdio>
#include <cstring>

namespace QV::Testing {

using namespace Base::Adapter;

namespace {
std::string numbered(const char* prefix, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%06d", prefix, n);
    return text;
}
} // namespace

AgentBook::AgentBook() : m_user("demo"), m_account("A0001") {}

void AgentBook::setAccount(const std::string& user, const std::string& account)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_user = user;
    m_account = account;
}

void AgentBook::setAvailable(double available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_available = available;
}

void AgentBook::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_orders.clear();
    m_trades.clear();
    m_positions.clear();
    m_details.clear();
}

AgentBook::Outcome AgentBook::insert(const OrderInsert& order)
{
    Outcome out;
    if (order.m_volume <= 0 || order.m_price < 0) {
        out.errorId = 1;
        out.errorMsg = "invalid volume or price";
        return out;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    OrderRtn rtn{};
    rtn.m_orderInsert = order;
    setText(rtn.m_orderInsert.m_orderSysRef, numbered("A", m_nextOrder++));
    const bool queue = order.m_instrumentKey.m_instrumentID[0] == 'Q';
    rtn.m_remainVolume = order.m_volume;
    rtn.m_status = OrderStatus::NoTradeQueueing;
    rtn.m_updateTime = order.m_insertTime;
    setText(rtn.m_statusInfo, "queued");
    out.orders.push_back(rtn);
    if (!queue) {
        rtn.m_tradeVolume = order.m_volume;
        rtn.m_remainVolume = 0;
        rtn.m_status = OrderStatus::AllTraded;
        rtn.m_averageFilledPrice = order.m_price;
        setText(rtn.m_statusInfo, "filled");
        out.orders.push_back(rtn);
        TradeRtn trade{};
        trade.m_orderInsert = rtn.m_orderInsert;
        trade.m_tradePrice = order.m_price;
        trade.m_tradeVolume = order.m_volume;
        setText(trade.m_tradeID, numbered("T", m_nextTrade++));
        trade.m_tradeDay = order.m_tradingDay;
        trade.m_tradeTime = order.m_insertTime;
        out.trades.push_back(trade);
        m_trades.push_back(trade);
        const bool buy = order.m_direction == Direction::Buy;
        m_available -= (buy ? 1 : -1) * order.m_price * order.m_volume;
        PositionStatics* held = nullptr;
        for (auto& p : m_positions)
            if (p.m_instrumentKey == order.m_instrumentKey) held = &p;
        if (!held) {
            PositionStatics p{};
            p.m_instrumentKey = order.m_instrumentKey;
            p.m_direction = PositionDirection::Long;
            setText(p.m_userID, m_user);
            setText(p.m_accountID, m_account);
            m_positions.push_back(p);
            held = &m_positions.back();
        }
        held->m_position += buy ? order.m_volume : -order.m_volume;
        held->m_canCloseVol = held->m_position;
        held->m_openCost += (buy ? 1 : -1) * order.m_price * order.m_volume;
        held->m_openPrice = held->m_position ? held->m_openCost / held->m_position : 0;
        PositionDetail d{};
        d.m_instrumentKey = order.m_instrumentKey;
        setText(d.m_userID, m_user);
        setText(d.m_accountID, m_account);
        setText(d.m_tradeID, textOf(trade.m_tradeID));
        d.m_direction = buy ? PositionDirection::Long : PositionDirection::Short;
        d.m_position = order.m_volume;
        d.m_openPrice = order.m_price;
        d.m_openCost = order.m_price * order.m_volume;
        m_details.push_back(d);
    }
    m_orders.push_back(rtn);
    return out;
}

AgentBook::Outcome AgentBook::cancel(const OrderCancel& cancel)
{
    Outcome out;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& o : m_orders) {
        const bool match = (cancel.m_orderSysID[0] && std::strcmp(o.m_orderInsert.m_orderSysRef, cancel.m_orderSysID) == 0) ||
                           (cancel.m_orderLocalRef[0] &&
                            std::strcmp(o.m_orderInsert.m_orderLocalRef, cancel.m_orderLocalRef) == 0);
        if (!match) continue;
        if (o.m_status != OrderStatus::NoTradeQueueing) {
            out.errorId = 2;
            out.errorMsg = "order is no longer open";
            return out;
        }
        o.m_status = OrderStatus::Canceled;
        o.m_remainVolume = 0;
        setText(o.m_statusInfo, "cancelled");
        out.orders.push_back(o);
        return out;
    }
    out.errorId = 3;
    out.errorMsg = "no such order";
    return out;
}

std::vector<OrderQryRsp> AgentBook::orders()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<OrderQryRsp> rows;
    for (const auto& o : m_orders) {
        OrderQryRsp r{};
        r.m_orderRtn = o;
        setText(r.m_posiStr, textOf(o.m_orderInsert.m_orderSysRef));
        rows.push_back(r);
    }
    return rows;
}

std::vector<TradeQryRsp> AgentBook::trades()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<TradeQryRsp> rows;
    for (const auto& t : m_trades) {
        TradeQryRsp r{};
        r.m_tradeRtn = t;
        setText(r.m_posiStr, textOf(t.m_tradeID));
        rows.push_back(r);
    }
    return rows;
}

std::vector<PositionQryRsp> AgentBook::positions()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<PositionQryRsp> rows;
    for (const auto& p : m_positions) {
        PositionQryRsp r{};
        r.m_positionStatics = p;
        rows.push_back(r);
    }
    return rows;
}

std::vector<PositionDetailsQryRsp> AgentBook::details()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<PositionDetailsQryRsp> rows;
    for (const auto& d : m_details) {
        PositionDetailsQryRsp r{};
        r.m_positionDetail = d;
        rows.push_back(r);
    }
    return rows;
}

AccountQryRsp AgentBook::account()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AccountQryRsp r{};
    setText(r.m_accountInfo.m_userID, m_user);
    setText(r.m_accountInfo.m_accountID, m_account);
    r.m_accountInfo.m_available = m_available;
    r.m_accountInfo.m_balance = m_available;
    r.m_accountInfo.m_currency = Currency::CNY;
    return r;
}

} // namespace QV::Testing
