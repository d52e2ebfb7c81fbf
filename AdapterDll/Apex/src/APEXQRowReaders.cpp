#include "APEXQRowReaders.h"

#include <QV/Base/Adapter/TextField.h>

#include <climits>

namespace QV {
namespace Base {
namespace Adapter {
namespace APEXQRowReaders {

using namespace APEXQCodes;

std::string dumpRow(const Titles& titles, const APEXQRow& row)
{
    std::string out;
    for (const auto& t : titles) out += t.first + ":" + row.text(t.second) + ".";
    return out;
}

void readOrderPart(const APEXQRow& row, const std::string& investor, OrderInsert& o)
{
    setText(o.m_userID, investor);
    setText(o.m_accountID, investor);
    o.m_instrumentKey.m_exchangeID = exchangeFromCode(row.text(599));
    setText(o.m_instrumentKey.m_instrumentID, row.text(719));
    o.m_tradingDay = 0;
    o.m_insertTime = timeFromText(row.text(750));
    setText(o.m_orderSysRef, std::to_string(row.number(681)));
    o.m_direction = directionFromCategory(row.number(683));
    o.m_price = row.real(682);
    o.m_volume = o.m_minVolume = toInt(row.number(684));
    o.m_stopPrice = 0.0;
    o.m_orderType = orderTypeFromCode(row.number(1013));
}

AccountQryRsp readFunds(const APEXQRow& row)
{
    auto r = zeroed<AccountQryRsp>();
    AccountInfo& a = r.m_accountInfo;
    a.m_available = row.real(619);
    a.m_fetch = row.real(2086) - row.real(2085);
    a.m_balance = row.real(709);
    a.m_dynamicRights = row.real(1255);
    a.m_frozenMoney = row.real(826);
    a.m_totalMV = row.real(869);
    a.m_stockMV = row.real(869);
    a.m_currency = currencyFromCode(row.text(511));
    return r;
}

namespace {
void paging(const APEXQRow& row, char (&posiStr)[100], std::string& next)
{
    const std::string at = row.text(763);
    setText(posiStr, at);
    const long n = leadingNumber(at);
    next = std::to_string(n < 0 || n == LONG_MAX ? 1 : n + 1);
}
} // namespace

PositionQryRsp readPosition(const APEXQRow& row, const std::string& investor, std::string& next)
{
    auto r = zeroed<PositionQryRsp>();
    paging(row, r.m_posiStr, next);
    PositionStatics& p = r.m_positionStatics;
    p.m_instrumentKey.m_exchangeID = exchangeFromCode(row.text(599));
    setText(p.m_instrumentKey.m_instrumentID, row.text(719));
    setText(p.m_userID, investor);
    setText(p.m_accountID, investor);
    p.m_tradingDay = toInt(row.number(603));
    p.m_direction = PositionDirection::Long;
    p.m_oldPosition = toInt(row.number(724));
    p.m_position = toInt(row.number(757));
    p.m_canCloseVol = toInt(row.number(615));
    p.m_frozenVol = toInt(row.number(1235));
    p.m_onRoadVol = toInt(row.number(758));
    p.m_openCost = row.real(1209);
    p.m_openPrice = row.real(636);
    p.m_currency = currencyFromCode(row.text(511));
    p.m_positionProfit = row.real(761);
    p.m_instrumentType = InstrumentType::Security;
    return r;
}

OrderQryRsp readOrder(const APEXQRow& row, const std::string& investor, std::string& next)
{
    auto r = zeroed<OrderQryRsp>();
    paging(row, r.m_posiStr, next);
    OrderRtn& o = r.m_orderRtn;
    readOrderPart(row, investor, o.m_orderInsert);
    o.m_orderInsert.m_tradingDay = toInt(leadingNumber(row.text(1216)));
    o.m_remainVolume = toInt(subtract(subtract(row.number(684), row.number(886)), row.number(528)));
    o.m_tradeVolume = toInt(row.number(528));
    o.m_status = orderStatusFromResult(row.number(753));
    o.m_updateTime = o.m_orderInsert.m_insertTime;
    return r;
}

TradeQryRsp readTrade(const APEXQRow& row, const std::string& investor, std::string& next)
{
    auto r = zeroed<TradeQryRsp>();
    paging(row, r.m_posiStr, next);
    TradeRtn& t = r.m_tradeRtn;
    readOrderPart(row, investor, t.m_orderInsert);
    t.m_tradePrice = row.real(525);
    t.m_tradeVolume = toInt(row.number(528));
    setText(t.m_tradeID, std::to_string(row.number(522)));
    t.m_tradeDay = 0;
    t.m_tradeTime = timeFromText(row.text(527));
    return r;
}

std::shared_ptr<OrderRtn> readOrderReport(const APEXQRow& msg, const std::string& investor, bool* repo)
{
    const OrderStatus status = orderStatusFromResult(msg.number(753));
    if (status != OrderStatus::Error && status != OrderStatus::NoTradeQueueing) return nullptr;
    auto r = std::make_shared<OrderRtn>(zeroed<OrderRtn>());
    r->m_status = status;
    r->m_remainVolume = toInt(subtract(msg.number(684), msg.number(886)));
    r->m_tradeVolume = 0;
    r->m_updateTime = timeFromText(msg.text(4082));
    readOrderPart(msg, investor, r->m_orderInsert);
    const bool factor = isShReverseRepo(textOf(r->m_orderInsert.m_instrumentKey.m_instrumentID));
    if (factor) {
        r->m_orderInsert.m_volume = times10(r->m_orderInsert.m_volume);
        r->m_remainVolume = times10(r->m_remainVolume);
    }
    if (repo) *repo = factor;
    return r;
}

Fill readFillReport(const APEXQRow& msg, const std::string& investor, bool* repo)
{
    Fill f;
    f.trade = std::make_shared<TradeRtn>(zeroed<TradeRtn>());
    TradeRtn& t = *f.trade;
    t.m_tradePrice = msg.real(525);
    t.m_tradeVolume = toInt(msg.number(528));
    setText(t.m_tradeID, std::to_string(msg.number(522)));
    t.m_tradeTime = timeFromText(msg.text(527));
    t.m_tradeDay = 0;
    readOrderPart(msg, investor, t.m_orderInsert);
    t.m_orderInsert.m_insertTime = t.m_tradeTime;
    const bool factor = isShReverseRepo(textOf(t.m_orderInsert.m_instrumentKey.m_instrumentID));
    if (factor) {
        t.m_orderInsert.m_volume = times10(t.m_orderInsert.m_volume);
        t.m_tradeVolume = times10(t.m_tradeVolume);
    }
    if (repo) *repo = factor;

    f.order = std::make_shared<OrderRtn>(zeroed<OrderRtn>());
    OrderRtn& o = *f.order;
    const long quantity = msg.number(684), filled = msg.number(2083);
    o.m_remainVolume = toInt(subtract(subtract(quantity, filled), msg.number(886)));
    o.m_tradeVolume = toInt(filled);
    if (factor) {
        o.m_remainVolume = times10(o.m_remainVolume);
        o.m_tradeVolume = times10(o.m_tradeVolume);
    }
    o.m_tradeVolumeOne = t.m_tradeVolume;
    o.m_tradePrice = t.m_tradePrice;
    o.m_updateTime = t.m_tradeTime;
    OrderInsert& oi = o.m_orderInsert;
    setText(oi.m_userID, investor);
    setText(oi.m_accountID, investor);
    oi.m_instrumentKey = t.m_orderInsert.m_instrumentKey;
    oi.m_direction = t.m_orderInsert.m_direction;
    oi.m_price = t.m_orderInsert.m_price;
    oi.m_volume = t.m_orderInsert.m_volume;
    oi.m_minVolume = t.m_orderInsert.m_minVolume;
    oi.m_orderType = t.m_orderInsert.m_orderType;
    oi.m_insertTime = timeFromText(msg.text(750));
    setText(oi.m_orderSysRef, std::to_string(msg.number(681)));
    o.m_status = filled >= quantity ? OrderStatus::AllTraded : OrderStatus::PartTradedQueueing;
    if (filled > 0) o.m_averageFilledPrice = msg.real(1053) / static_cast<double>(filled);
    return f;
}

std::shared_ptr<OrderRtn> readCancelReport(const APEXQRow& msg, const std::string& investor, bool* unexpected,
                                           bool* repo)
{
    auto r = std::make_shared<OrderRtn>(zeroed<OrderRtn>());
    const long quantity = msg.number(684), cancelled = msg.number(886), traded = msg.number(528);
    r->m_remainVolume = toInt(subtract(subtract(quantity, cancelled), traded));
    r->m_tradeVolume = toInt(traded);
    r->m_status = traded > 0 ? OrderStatus::PartTradedCanceled : OrderStatus::Canceled;
    if (unexpected) *unexpected = traded <= 0 && cancelled != quantity;
    r->m_updateTime = timeFromText(msg.text(4082));
    readOrderPart(msg, investor, r->m_orderInsert);
    const bool factor = isShReverseRepo(textOf(r->m_orderInsert.m_instrumentKey.m_instrumentID));
    if (factor) {
        r->m_orderInsert.m_volume = times10(r->m_orderInsert.m_volume);
        r->m_remainVolume = times10(r->m_remainVolume);
        r->m_tradeVolume = times10(r->m_tradeVolume);
    }
    if (repo) *repo = factor;
    return r;
}

} // namespace APEXQRowReaders
} // namespace Adapter
} // namespace Base
} // namespace QV
