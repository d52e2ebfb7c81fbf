// The OMD tick-ladder order book: level n of a side is the price n - 1 price steps away
// from its best price, whether or not orders rest there. Steps come from the spread tables.
#include "OMDParser.h"

#include "FieldReader.h"

#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace QV {
namespace Base {
namespace MDParser {

using namespace QV::Base::Adapter;
namespace f = field;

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

namespace {
// Spread table "03": one step at any price.
const OMDParser::Tick kTable03{50, 500, 9999950};
} // namespace

const OMDParser::Tick* OMDParser::band01(std::int32_t price) const
{
    if (m_bands01.empty()) {
        QV_LOG_INFO("", "tick table error");
        return nullptr;
    }
    // Bands below the first whose upper bound reaches the price cannot hold it.
    auto it = std::lower_bound(m_bands01.begin(), m_bands01.end(), price,
                               [](const Tick& band, std::int32_t p) { return band.m_high < p; });
    for (; it != m_bands01.end(); ++it)
        if (it->m_low < price && price <= it->m_high) return &*it;
    QV_LOG_INFO("", "getTick not find this price %d tick ", price);
    return &m_bands01[m_lowestBand01];
}

const OMDParser::Tick* OMDParser::getTick(std::uint32_t securityCode, OrderBook& book, std::int32_t price)
{
    // A security's spread table code never changes once known, so its book keeps it.
    switch (book.m_bands) {
    case Bands::Table01: return band01(price);
    case Bands::Table03: return &kTable03;
    case Bands::Unresolved: break;
    }
    char spread[3] = {'0', '1', '\0'};
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_spreadCodeMutex);
        auto it = m_spreadTableCodes.find(securityCode);
        if (it != m_spreadTableCodes.end()) {
            spread[0] = it->second.size() > 0 ? it->second[0] : '\0';
            spread[1] = it->second.size() > 1 ? it->second[1] : '\0';
            known = true;
        } else {
            QV_LOG_WARN("", "OMDParser getTick not find the spreadTableCode of the code %d", securityCode);
        }
    }
    if (std::strcmp(spread, "01") == 0) {
        if (known) book.m_bands = Bands::Table01;
        return band01(price);
    }
    if (std::strcmp(spread, "03") == 0) {
        book.m_bands = Bands::Table03;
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

int OMDParser::getTickLevel(std::uint32_t securityCode, OrderBook& book, const AggregateOrder& entry)
{
    if (entry.m_side > 1) return -1;
    const Side& side = entry.m_side == 0 ? book.m_bids : book.m_asks;
    if (side.empty()) return -1;
    const std::int32_t best = side.at(side.lowest()).m_price;
    if (best == 0) return -1;
    const bool bid = entry.m_side == 0;
    if ((bid && entry.m_price > best) || (!bid && entry.m_price < best)) return 1;
    const Tick* tE = getTick(securityCode, book, entry.m_price);
    const Tick* tB = getTick(securityCode, book, best);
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
    const Order order{entry.m_price, entry.m_aggregateQuantity, entry.m_numberOfOrders};
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end()) {
        std::unique_ptr<OrderBook> book(new OrderBook);
        (entry.m_side == 0 ? book->m_bids : book->m_asks).put(1, order);
        m_orderBooks.emplace(securityCode, std::move(book));
        return 0;
    }
    OrderBook& book = *bookIt->second;
    Side& side = entry.m_side == 0 ? book.m_bids : book.m_asks;
    const int level = getTickLevel(securityCode, book, entry);
    if (level == 1) {
        updateAddTickLevel(securityCode, book, side, order.m_price, entry.m_side);
        side.put(1, order);
    } else if (level == -1) {
        side.put(1, order);
    } else if (level >= 2 && level <= Side::kLevels) {
        side.put(level, order);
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
    OrderBook& book = *bookIt->second;
    const int level = getTickLevel(securityCode, book, entry);
    if (level == -1 || level > Side::kLevels) {
        QV_LOG_INFO("", "updateOrder security:%d,priceLevel:%d,not find in orderbook", securityCode, level);
        return 0;
    }
    Side& side = entry.m_side == 0 ? book.m_bids : book.m_asks;
    side.put(level, Order{entry.m_price, entry.m_aggregateQuantity, entry.m_numberOfOrders});
    return 0;
}

int OMDParser::deleteOrder(std::uint32_t securityCode, const AggregateOrder& entry)
{
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end()) {
        QV_LOG_INFO("", "deleteOrder security:%d not find in orderbook", securityCode);
        return -1;
    }
    OrderBook& book = *bookIt->second;
    const int level = getTickLevel(securityCode, book, entry);
    if (level == -1) {
        QV_LOG_INFO("", "deleteOrder not get security:%d tick level,Order:%s", securityCode, entry.toString().c_str());
        return -1;
    }
    Side& side = entry.m_side == 0 ? book.m_bids : book.m_asks;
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
    m_orderBooks.erase(bookIt);
    return 0;
}

int OMDParser::updateAddTickLevel(std::uint32_t securityCode, OrderBook& book, Side& side, std::int32_t newBest,
                                  int sideCode)
{
    if (side.empty()) return -1;
    const std::int32_t oldBest = side.at(side.lowest()).m_price;
    const Tick* tO = getTick(securityCode, book, oldBest);
    const Tick* tN = getTick(securityCode, book, newBest);
    if (!tO || !tN) {
        QV_LOG_INFO("", "tick is null,price:%d,bestPrice:%d", oldBest, newBest);
        return -1;
    }
    const int shift = tickDistance(*tN, *tO, newBest, oldBest, sideCode == 0);
    if (shift < 0) return -1;
    if (shift == 0) return 0;
    Side moved;
    for (int k = 1; k <= Side::kLevels; ++k) {
        if (!side.has(k)) continue;
        const std::int64_t level = static_cast<std::int64_t>(k) + shift;
        if (level > Side::kLevels) {
            QV_LOG_INFO("", "securityCode:%d updateAddTickLevel tick level > 10 order:%s", securityCode,
                        side.at(k).toString().c_str());
            continue;
        }
        moved.put(static_cast<int>(level), side.at(k));
    }
    side = moved;
    return 0;
}

void OMDParser::rebaseLevels(Side& side)
{
    if (side.empty()) return;
    const int lowest = side.lowest();
    if (lowest == 1) return;
    Side moved;
    for (int k = lowest; k <= Side::kLevels; ++k)
        if (side.has(k)) moved.put(k - (lowest - 1), side.at(k));
    side = moved;
}

void OMDParser::sidePrices(std::uint32_t securityCode, OrderBook& book, const Side& side, int direction,
                           std::int32_t (&prices)[Side::kLevels])
{
    if (side.empty()) {
        std::fill(std::begin(prices), std::end(prices), 0);
        return;
    }
    const std::int32_t best = side.at(side.lowest()).m_price;
    // The band of the best price is found once; a level's own band only when its price
    // leaves the best's band (with one band per price, a price inside it is in no other).
    const Tick* tB = nullptr;
    bool bestLooked = false;
    const bool oneBandPerPrice = book.m_bands == Bands::Table03 || m_disjoint01;
    for (int n = 1; n <= Side::kLevels; ++n) {
        std::int32_t& out = prices[n - 1];
        if (side.has(n)) {
            out = side.at(n).m_price;
            continue;
        }
        out = 0;
        if (!bestLooked) {
            tB = getTick(securityCode, book, best);
            bestLooked = true;
        }
        if (!tB) {
            QV_LOG_INFO("", "getPriceByLevel bsetPrice:%d get tick failed", best);
            continue;
        }
        std::int64_t price = best + static_cast<std::int64_t>(direction) * (n - 1) * tB->m_tickSize;
        if (price < std::numeric_limits<std::int32_t>::min() || price > std::numeric_limits<std::int32_t>::max()) continue;
        const Tick* tP = oneBandPerPrice && tB->m_low < price && price <= tB->m_high
                             ? tB
                             : getTick(securityCode, book, static_cast<std::int32_t>(price));
        if (!tP) {
            QV_LOG_INFO("", "getPriceByLevel levelPrice:%d get tick failed", static_cast<std::int32_t>(price));
            continue;
        }
        if (tP->m_tickSize != tB->m_tickSize) {
            const std::int64_t x = direction > 0 ? tB->m_high : tB->m_low;
            price = x + direction * (n - std::llabs(best - x) / tB->m_tickSize - 1) * tP->m_tickSize;
            if (price < std::numeric_limits<std::int32_t>::min() || price > std::numeric_limits<std::int32_t>::max())
                continue;
        }
        out = static_cast<std::int32_t>(price);
    }
}

void OMDParser::fillL2TickLevels(L2Tick& tick, std::uint32_t securityCode, OrderBook& book)
{
    tick.m_bidTotalLevel = book.m_bids.size();
    tick.m_askTotalLevel = book.m_asks.size();
    for (int s = 0; s < 2; ++s) {
        const Side& side = s == 0 ? book.m_bids : book.m_asks;
        PriceLevel* levels = s == 0 ? tick.m_bidLevels : tick.m_askLevels;
        std::int32_t prices[Side::kLevels];
        sidePrices(securityCode, book, side, s == 0 ? -1 : 1, prices);
        for (int n = 1; n <= Side::kLevels; ++n) {
            PriceLevel& level = levels[n - 1];
            level.m_price = prices[n - 1] / 1000.0;
            if (side.has(n)) {
                const Order& order = side.at(n);
                level.m_volume = order.m_quantity > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                     ? std::numeric_limits<std::int64_t>::max()
                                     : static_cast<std::int64_t>(order.m_quantity);
                level.m_count = static_cast<std::int32_t>(order.m_numberOfOrders);
            } else {
                level.m_volume = 0;
                level.m_count = 0;
            }
        }
    }
}

void OMDParser::clearOrderBookMap()
{
    m_orderBooks.clear();
}

namespace {
OMDParser::AggregateOrder readEntry(const char* msg, unsigned i)
{
    const char* e = msg + 12 + 24 * i;
    OMDParser::AggregateOrder entry;
    entry.m_aggregateQuantity = f::le<std::uint64_t>(e);
    entry.m_price = f::le<std::int32_t>(e + 8);
    entry.m_numberOfOrders = f::le<std::uint32_t>(e + 12);
    entry.m_side = f::le<std::uint16_t>(e + 16);
    entry.m_priceLevel = static_cast<std::uint8_t>(e[18]);
    entry.m_updateAction = static_cast<std::uint8_t>(e[19]);
    return entry;
}
} // namespace

int OMDParser::processAggregateOrderBook(const char* msg, const SendTime& t)
{
    const std::uint32_t securityCode = f::le<std::uint32_t>(msg + 4);
    const unsigned count = static_cast<std::uint8_t>(msg[11]);
    // The whole message is applied under one lock; its order records are raised after,
    // without a lock, and built only when a slot listens.
    {
        std::lock_guard<std::mutex> lock(m_tickMutex);
        for (unsigned i = 0; i < count; ++i) applyAggregateOrder(securityCode, readEntry(msg, i));
    }
    if (count > 0 && !m_outL2Order->empty()) {
        char code[16];
        codeText(securityCode, code);
        L2Order base;
        f::blank(base, MsgType::L2Order);
        base.m_instrumentKey.m_exchangeID = Exchange::HKEX;
        f::copyCode(base.m_instrumentKey.m_instrumentID, code, sizeof code);
        base.m_tradingDay = t.day;
        base.m_updateTime = t.time;
        base.m_adapterDate = t.adapterDate;
        base.m_adapterTime = t.adapterTime;
        for (unsigned i = 0; i < count; ++i) {
            const AggregateOrder entry = readEntry(msg, i);
            L2Order order = base;
            order.m_price = entry.m_price / 1000.0;
            if (entry.m_aggregateQuantity > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                QV_LOG_WARN("", "processAggregateOrderBook %s quantity %llu saturated", code,
                            static_cast<unsigned long long>(entry.m_aggregateQuantity));
                order.m_volume = std::numeric_limits<std::int32_t>::max();
            } else {
                order.m_volume = static_cast<std::int32_t>(entry.m_aggregateQuantity);
            }
            order.m_functionCode[0] = entry.m_side == 0 ? '1' : '2';
            (*m_outL2Order)(&order);
        }
    }
    std::lock_guard<std::mutex> lock(m_tickMutex);
    auto bookIt = m_orderBooks.find(securityCode);
    if (bookIt == m_orderBooks.end()) return 0;
    L2Tick& tick = getL2Tick(securityCode, t).tick;
    fillL2TickLevels(tick, securityCode, *bookIt->second);
    (*m_outL2Tick)(&tick);
    return 0;
}

} // namespace MDParser
} // namespace Base
} // namespace QV
