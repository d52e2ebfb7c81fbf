// The OMD tick-ladder order book: level n of a side is the price n - 1 price steps away
// from its best price, whether or not orders rest there. Steps come from the spread tables.
#include "OMDParser.h"

#include "FieldReader.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace QV {
namespace Base {
namespace MDParser {

using namespace QV::Base::Adapter;
namespace f = field;

namespace {
constexpr int kLevels = 10;
using Side = std::map<std::int32_t, std::shared_ptr<OMDParser::Order>>;
} // namespace

std::string OMDParser::Order::toString() const
{
    std::ostringstream s;
    s << "m_price:" << m_price << ", m_quantity:" << m_quantity << ", m_numberOfOrders:" << m_numberOfOrders;
    return s.str();
}

std::string OMDParser::AggregateOrder::toString() const
{
    std::ostringstream s;
    s << "m_aggregateQuantity:" << m_aggregateQuantity << ",m_price:" << m_price << ",m_numberOfOrders:" << m_numberOfOrders
      << ", m_side:" << m_side << ", m_priceLevel:" << static_cast<unsigned>(m_priceLevel)
      << ",m_updateAction:" << static_cast<unsigned>(m_updateAction);
    return s.str();
}

const OMDParser::Tick* OMDParser::getTick(std::uint32_t securityCode, std::int32_t price)
{
    char spread[3] = {'0', '1', '\0'};
    {
        std::lock_guard<std::mutex> lock(m_spreadCodeMutex);
        auto it = m_spreadTableCodes.find(securityCode);
        if (it != m_spreadTableCodes.end()) {
            spread[0] = it->second.size() > 0 ? it->second[0] : '\0';
            spread[1] = it->second.size() > 1 ? it->second[1] : '\0';
        } else {
            QV_LOG_WARN("", "OMDParser getTick not find the spreadTableCode of the code %d", securityCode);
        }
    }
    if (std::strcmp(spread, "01") == 0) {
        std::lock_guard<std::mutex> lock(m_tickTableMutex);
        if (m_tickTable.empty()) {
            QV_LOG_INFO("", "tick table error");
            return nullptr;
        }
        // Bands below the first whose upper bound reaches the price cannot hold it.
        for (auto it = m_tickTable.lower_bound(price); it != m_tickTable.end(); ++it)
            if (it->second->m_low < price && price <= it->second->m_high) return it->second.get();
        const Tick* lowest = nullptr;
        for (auto& band : m_tickTable)
            if (!lowest || band.second->m_low < lowest->m_low) lowest = band.second.get();
        QV_LOG_INFO("", "getTick not find this price %d tick ", price);
        return lowest;
    }
    if (std::strcmp(spread, "03") == 0) {
        static const Tick kTable03{50, 500, 9999950};
        return &kTable03;
    }
    QV_LOG_WARN("", "unknown spreadTableCode %s", spread);
    return nullptr;
}

int OMDParser::tickDistance(const Tick& tB, const Tick& tW, std::int32_t better, std::int32_t worse, bool bid)
{
    const std::int64_t b = better, w = worse;
    if (tB.m_tickSize == tW.m_tickSize) return static_cast<int>(std::llabs(b - w) / tB.m_tickSize);
    // One band crossing: to the band edge in the better price's step, then on in the other's.
    const std::int64_t x = bid ? tB.m_low : tB.m_high;
    return static_cast<int>(std::llabs(b - x) / tB.m_tickSize + std::llabs(x - w) / tW.m_tickSize);
}

int OMDParser::getTickLevel(std::uint32_t securityCode, const AggregateOrder& entry)
{
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end() || entry.m_side > 1) return -1;
    const Side& side = entry.m_side == 0 ? bookIt->second->m_bids : bookIt->second->m_asks;
    if (side.empty()) return -1;
    const std::int32_t best = side.begin()->second->m_price;
    if (best == 0) return -1;
    const bool bid = entry.m_side == 0;
    if ((bid && entry.m_price > best) || (!bid && entry.m_price < best)) return 1;
    const Tick* tE = getTick(securityCode, entry.m_price);
    const Tick* tB = getTick(securityCode, best);
    if (!tE || !tB) {
        QV_LOG_INFO("", "Tick is null,price:%d,bestPrice:%d", entry.m_price, best);
        return -1;
    }
    int distance = tickDistance(*tB, *tE, best, entry.m_price, bid);
    if (distance < 0) return -1;
    // Far-away prices are not placed; the cap keeps the level arithmetic in range.
    return distance >= std::numeric_limits<int>::max() - 1 ? std::numeric_limits<int>::max() : distance + 1;
}

int OMDParser::applyAggregateOrder(std::uint32_t securityCode, const AggregateOrder& entry)
{
    switch (entry.m_updateAction) {
    case 0: return addOrder(securityCode, entry);
    case 1: return updateOrder(securityCode, entry);
    case 2: return deleteOrder(securityCode, entry);
    case 74: return clearOrderBook(securityCode);
    default: return 0;
    }
}

int OMDParser::addOrder(std::uint32_t securityCode, const AggregateOrder& entry)
{
    if (entry.m_side > 1) return 0;
    auto order = std::make_shared<Order>(Order{entry.m_price, entry.m_aggregateQuantity, entry.m_numberOfOrders});
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end()) {
        auto book = std::make_shared<OrderBook>();
        (entry.m_side == 0 ? book->m_bids : book->m_asks)[1] = order;
        m_orderBooks[securityCode] = book;
        return 0;
    }
    Side& side = entry.m_side == 0 ? bookIt->second->m_bids : bookIt->second->m_asks;
    const int level = getTickLevel(securityCode, entry);
    if (level == 1) {
        updateAddTickLevel(securityCode, side, order->m_price, entry.m_side);
        side[1] = order;
    } else if (level == -1) {
        side[1] = order;
    } else if (level >= 2 && level <= kLevels) {
        side[level] = order;
    }
    return 0;
}

int OMDParser::updateOrder(std::uint32_t securityCode, const AggregateOrder& entry)
{
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end()) {
        QV_LOG_INFO("", "updateOrder security:%d not find in orderbook", securityCode);
        return 0;
    }
    const int level = getTickLevel(securityCode, entry);
    if (level == -1 || level > kLevels) {
        QV_LOG_INFO("", "updateOrder security:%d,priceLevel:%d,not find in orderbook", securityCode, level);
        return 0;
    }
    Side& side = entry.m_side == 0 ? bookIt->second->m_bids : bookIt->second->m_asks;
    side[level] = std::make_shared<Order>(Order{entry.m_price, entry.m_aggregateQuantity, entry.m_numberOfOrders});
    return 0;
}

int OMDParser::deleteOrder(std::uint32_t securityCode, const AggregateOrder& entry)
{
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end()) {
        QV_LOG_INFO("", "deleteOrder security:%d not find in orderbook", securityCode);
        return -1;
    }
    const int level = getTickLevel(securityCode, entry);
    if (level == -1) {
        QV_LOG_INFO("", "deleteOrder not get security:%d tick level,Order:%s", securityCode, entry.toString().c_str());
        return -1;
    }
    Side& side = entry.m_side == 0 ? bookIt->second->m_bids : bookIt->second->m_asks;
    side.erase(level);
    if (level == 1) rebaseLevels(side);
    return 0;
}

int OMDParser::clearOrderBook(std::uint32_t securityCode)
{
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end()) {
        QV_LOG_INFO("", "clearOrderBook security:%d not find in orderbook", securityCode);
        return 0;
    }
    bookIt->second->m_bids.clear();
    bookIt->second->m_asks.clear();
    m_orderBooks.erase(bookIt);
    return 0;
}

int OMDParser::updateAddTickLevel(std::uint32_t securityCode, Side& side, std::int32_t newBest, int sideCode)
{
    if (side.empty()) return -1;
    const std::int32_t oldBest = side.begin()->second->m_price;
    const Tick* tO = getTick(securityCode, oldBest);
    const Tick* tN = getTick(securityCode, newBest);
    if (!tO || !tN) {
        QV_LOG_INFO("", "tick is null,price:%d,bestPrice:%d", oldBest, newBest);
        return -1;
    }
    const int shift = tickDistance(*tN, *tO, newBest, oldBest, sideCode == 0);
    if (shift < 0) return -1;
    Side moved;
    for (auto& entry : side) {
        const std::int64_t level = static_cast<std::int64_t>(entry.first) + shift;
        if (level > kLevels) {
            QV_LOG_INFO("", "securityCode:%d updateAddTickLevel tick level > 10 order:%s", securityCode,
                        entry.second->toString().c_str());
            continue;
        }
        moved[static_cast<std::int32_t>(level)] = entry.second;
    }
    side.swap(moved);
    return 0;
}

void OMDParser::rebaseLevels(Side& side)
{
    if (side.empty()) return;
    const std::int32_t lowest = side.begin()->first;
    if (lowest == 1) return;
    Side moved;
    for (auto& entry : side) moved[entry.first - (lowest - 1)] = entry.second;
    side.swap(moved);
}

std::int32_t OMDParser::getPriceByLevel(std::uint32_t securityCode, const Side& side, int level, int direction)
{
    if (side.empty()) return 0;
    const std::int32_t best = side.begin()->second->m_price;
    const Tick* tB = getTick(securityCode, best);
    if (!tB) {
        QV_LOG_INFO("", "getPriceByLevel bsetPrice:%d get tick failed", best);
        return 0;
    }
    std::int64_t price = best + static_cast<std::int64_t>(direction) * (level - 1) * tB->m_tickSize;
    if (price < std::numeric_limits<std::int32_t>::min() || price > std::numeric_limits<std::int32_t>::max()) return 0;
    const Tick* tP = getTick(securityCode, static_cast<std::int32_t>(price));
    if (!tP) {
        QV_LOG_INFO("", "getPriceByLevel levelPrice:%d get tick failed", static_cast<std::int32_t>(price));
        return 0;
    }
    if (tP->m_tickSize != tB->m_tickSize) {
        const std::int64_t x = direction > 0 ? tB->m_high : tB->m_low;
        price = x + direction * (level - std::llabs(best - x) / tB->m_tickSize - 1) * tP->m_tickSize;
        if (price < std::numeric_limits<std::int32_t>::min() || price > std::numeric_limits<std::int32_t>::max()) return 0;
    }
    return static_cast<std::int32_t>(price);
}

void OMDParser::fillL2TickLevels(L2Tick& tick, std::uint32_t securityCode, const OrderBook& book)
{
    tick.m_bidTotalLevel = static_cast<std::int32_t>(book.m_bids.size());
    tick.m_askTotalLevel = static_cast<std::int32_t>(book.m_asks.size());
    for (int n = 1; n <= kLevels; ++n) {
        for (int s = 0; s < 2; ++s) {
            const Side& side = s == 0 ? book.m_bids : book.m_asks;
            PriceLevel& level = s == 0 ? tick.m_bidLevels[n - 1] : tick.m_askLevels[n - 1];
            auto it = side.find(n);
            if (it != side.end()) {
                level.m_price = it->second->m_price / 1000.0;
                level.m_volume = it->second->m_quantity > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                     ? std::numeric_limits<std::int64_t>::max()
                                     : static_cast<std::int64_t>(it->second->m_quantity);
                level.m_count = static_cast<std::int32_t>(it->second->m_numberOfOrders);
            } else {
                level.m_price = getPriceByLevel(securityCode, side, n, s == 0 ? -1 : 1) / 1000.0;
                level.m_volume = 0;
                level.m_count = 0;
            }
        }
    }
}

void OMDParser::clearOrderBookMap()
{
    for (auto& book : m_orderBooks) {
        book.second->m_bids.clear();
        book.second->m_asks.clear();
    }
    m_orderBooks.clear();
}

int OMDParser::processAggregateOrderBook(const char* msg, const SendTime& t)
{
    const std::uint32_t securityCode = f::le<std::uint32_t>(msg + 4);
    const unsigned count = static_cast<std::uint8_t>(msg[11]);
    char code[16];
    codeText(securityCode, code);
    for (unsigned i = 0; i < count; ++i) {
        const char* e = msg + 12 + 24 * i;
        AggregateOrder entry;
        entry.m_aggregateQuantity = f::le<std::uint64_t>(e);
        entry.m_price = f::le<std::int32_t>(e + 8);
        entry.m_numberOfOrders = f::le<std::uint32_t>(e + 12);
        entry.m_side = f::le<std::uint16_t>(e + 16);
        entry.m_priceLevel = static_cast<std::uint8_t>(e[18]);
        entry.m_updateAction = static_cast<std::uint8_t>(e[19]);
        {
            std::lock_guard<std::mutex> lock(m_bookMutex);
            applyAggregateOrder(securityCode, entry);
        }
        L2Order order;
        f::blank(order, MsgType::L2Order);
        order.m_instrumentKey.m_exchangeID = Exchange::HKEX;
        f::copyCode(order.m_instrumentKey.m_instrumentID, code, std::strlen(code));
        order.m_tradingDay = t.day;
        order.m_updateTime = t.time;
        f::BeijingNow now = f::beijingNow();
        order.m_adapterDate = now.date;
        order.m_adapterTime = now.hhmmssmmm;
        order.m_price = entry.m_price / 1000.0;
        if (entry.m_aggregateQuantity > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            QV_LOG_WARN("", "processAggregateOrderBook %s quantity %llu saturated", code,
                        static_cast<unsigned long long>(entry.m_aggregateQuantity));
            order.m_volume = std::numeric_limits<std::int32_t>::max();
        } else {
            order.m_volume = static_cast<std::int32_t>(entry.m_aggregateQuantity);
        }
        order.m_functionCode[0] = entry.m_side == 0 ? '1' : '2';
        sigL2Order(&order);
    }
    std::lock_guard<std::mutex> tickLock(m_tickMutex);
    std::lock_guard<std::mutex> bookLock(m_bookMutex);
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end()) return 0;
    std::shared_ptr<L2Tick> tick = getL2Tick(securityCode, t);
    fillL2TickLevels(*tick, securityCode, *bookIt->second);
    sigL2Tick(tick.get());
    return 0;
}

} // namespace MDParser
} // namespace Base
} // namespace QV
