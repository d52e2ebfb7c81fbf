// The exchange the user's orders meet: what a broker and an exchange refuse (free cash and
// quantity, the day's limits, the price grid, whole lots), and the matching of the user's
// orders against the books the quote server shows, each fill with its trade and order reports.
#include "Handlers.h"
#include "OmsServerImpl.h"
#include "OmsSession.h"
#include "Records.h"

#include <QV/Testing/Universe.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace QV {
namespace Testing {

// A named namespace: a unity batch joins this file with the other handlers.
namespace exchange {

constexpr double kEpsilon = 1e-6;

// The listed instrument of an order and its key "EXCHANGE:code" (the web's word); null when
// the instrument list lacks it (a US code may be listed on either US exchange).
const Universe::Instrument* listedOf(int32_t exch, const std::string& code, std::string& key)
{
    std::vector<const char*> words;
    switch (exch) {
    case EXCHANGE_HKEX: words = {"HKEX"}; break;
    case EXCHANGE_SSE: words = {"SESH"}; break;
    case EXCHANGE_SZSE: words = {"SESZ"}; break;
    case EXCHANGE_SGX: words = {"SGX"}; break;
    case EXCHANGE_US:
    case EXCHANGE_USOTC: words = {"NASDAQ", "NYSE"}; break;
    default: break;
    }
    for (const char* word : words)
        if (const Universe::Instrument* i = Universe::instance().find(word, code)) {
            key = std::string(word) + ":" + code;
            return i;
        }
    return nullptr;
}

// The price step at a price: Hong Kong's spread table, a cent on the mainland and in the US
// from a dollar on (a hundredth of a cent below); 0 where no grid is checked.
double stepOf(int32_t exch, double price)
{
    if (exch == EXCHANGE_HKEX) {
        static const struct {
            double below;
            double step;
        } table[] = {{0.25, 0.001}, {0.5, 0.005}, {10, 0.01}, {20, 0.02}, {100, 0.05}, {200, 0.1}, {500, 0.2},
            {1000, 0.5}, {2000, 1}, {5000, 2}};
        for (const auto& band : table)
            if (price < band.below - kEpsilon) return band.step;
        return 5;
    }
    if (exch == EXCHANGE_SSE || exch == EXCHANGE_SZSE) return 0.01;
    if (exch == EXCHANGE_US || exch == EXCHANGE_USOTC) return price < 1 ? 0.0001 : 0.01;
    return 0;
}

bool onGrid(double price, double step)
{
    const double steps = price / step;
    return std::fabs(steps - std::round(steps)) < 1e-6;
}

std::string priceText(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

bool openOrder(const OrderField& o)
{
    return (o.Status == ORDER_STATUS_NEW || o.Status == ORDER_STATUS_PARTIALLY_FILLED) && o.Volume > o.TradeVolume;
}

bool sameBook(const OmsServer::Book& a, const OmsServer::Book& b)
{
    auto same = [](const std::vector<OmsServer::Book::Level>& x, const std::vector<OmsServer::Book::Level>& y) {
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i].price - y[i].price) > kEpsilon || x[i].quantity != y[i].quantity) return false;
        return true;
    };
    return a.trading == b.trading && same(a.bids, b.bids) && same(a.asks, b.asks);
}

long long milsOf(double price)
{
    return std::llround(price * 1000.0);
}

// The price a market buy of this quantity pays at most: the level of the book it reaches (the
// deepest there is when the book is thinner than the order).
double reachedPrice(const std::vector<OmsServer::Book::Level>& asks, long long volume)
{
    double price = 0;
    for (const auto& level : asks) {
        price = level.price;
        volume -= level.quantity;
        if (volume <= 0) break;
    }
    return price;
}

TradeField tradeOf(const OrderField& o, const std::string& id, long long volume, double price, int date, int timeMs)
{
    TradeField t = dealOf(o, id, volume, price, date, timeMs);
    setText(t.ExchTrdID, "X" + id);
    return t;
}

} // namespace exchange

std::pair<int, std::string> OmsServer::Impl::refusalOf(const std::string& user, const OrderField& o,
    const OrderField* replacing)
{
    using namespace exchange;
    BookSource source;
    {
        std::lock_guard<std::mutex> lock(mutex);
        source = bookSource;
    }
    if (!source) return {0, std::string()};
    std::string key;
    const std::string code = text(o.Code);
    const Universe::Instrument* listed = listedOf(o.Exch, code, key);
    const bool market = o.OrdType == ORDER_TYPE_MARKET;
    Book book;
    if (listed) {
        const auto books = source({key});
        const auto it = books.find(key);
        if (it != books.end()) book = it->second;
    }
    AccountNow account;
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = accountNow(user);
    }
    const auto position = std::make_pair(static_cast<int32_t>(o.Exch), code);
    const long long held = account.held.count(position) ? account.held[position] : 0;
    const long long left = static_cast<long long>(o.Volume) - o.TradeVolume;

    if (!market) {
        const double step = stepOf(o.Exch, o.Price);
        if (!(o.Price > 0) || (step > 0 && !onGrid(o.Price, step)))
            return {OmsServer::kOffPriceGrid,
                "price " + priceText(o.Price) + " is off the price grid (steps of " + priceText(step) + ")"};
        if ((book.limitUp > 0 && o.Price > book.limitUp + kEpsilon) || (book.limitDown > 0 && o.Price < book.limitDown - kEpsilon))
            return {OmsServer::kOutsidePriceLimits, "price " + priceText(o.Price) + " is outside the day's limits " +
                    priceText(book.limitDown) + " to " + priceText(book.limitUp)};
    }
    // Whole lots, where the market trades in lots; a sale of the whole holding may leave an odd
    // lot, and a Hong Kong odd-lot order is less than a lot. A change that keeps its quantity
    // keeps its lots.
    const int lot = listed && listed->kind != Universe::Kind::Option && o.Exch != EXCHANGE_US ? std::max(1, listed->lotSize) : 1;
    const bool keptQuantity = replacing && replacing->Volume == o.Volume;
    if (lot > 1 && o.Volume % lot != 0 && !keptQuantity) {
        const bool wholeHolding = o.Side == DIRECTION_SELL && held > 0 && o.Volume == held;
        const bool oddLot = o.Exch == EXCHANGE_HKEX && o.OrdType == ORDER_TYPE_ODD_LIMIT && o.Volume < lot;
        if (!wholeHolding && !oddLot)
            return {OmsServer::kNotWholeLots, "quantity " + std::to_string(o.Volume) + " is not whole lots of " + std::to_string(lot)};
    }
    if (!account.known) return {0, std::string()};

    // A change needs only what it adds to the order's own hold.
    const bool replacesOpen = replacing && replacing->Side == o.Side && openOrder(*replacing);
    const long long replacedLeft = replacesOpen ? replacing->Volume - replacing->TradeVolume : 0;
    if (o.Side == DIRECTION_SELL) {
        // A margin account's sale that opens is a short sale, which its credit carries.
        if (account.margin && o.OpenClose == OFFSET_OPEN) return {0, std::string()};
        const long long reserved = account.reserved.count(position) ? account.reserved[position] : 0;
        const long long free = std::max(0LL, held - reserved);
        if (left - replacedLeft > free)
            return {OmsServer::kInsufficientShares,
                "insufficient shares: " + std::to_string(left - replacedLeft) + " to sell, " + std::to_string(free) +
                    " free of " + std::to_string(std::max(0LL, held))};
        return {0, std::string()};
    }
    const int currency = o.Exch == EXCHANGE_HKEX ? CURRENCY_HKD
        : o.Exch == EXCHANGE_SSE || o.Exch == EXCHANGE_SZSE ? CURRENCY_CNY
                                                            : CURRENCY_USD;
    const int multiplier = account.multiplier.count(position) ? account.multiplier[position] : 1;
    const double price = market ? reachedPrice(book.asks, left) : o.Price;
    const double cost = price * static_cast<double>(left) * multiplier
        - (replacesOpen ? replacing->Price * static_cast<double>(replacedLeft) * multiplier : 0.0);
    if (!(cost > 0)) return {0, std::string()};
    const double cash = account.available[currency];
    const double rate = account.rate[currency] > 0 ? account.rate[currency] : 1;
    // A margin account buys with its cash and beyond it with its buying power.
    const double power = account.margin ? std::max(0.0, cash) + account.marginPower / rate : cash;
    if (cost > power + 1e-3) {
        char words[128];
        std::snprintf(words, sizeof words, "insufficient funds: %.2f due, %.2f free", cost, std::max(0.0, power));
        return {OmsServer::kInsufficientFunds, words};
    }
    return {0, std::string()};
}

void OmsServer::Impl::match(const std::vector<std::string>& ids, bool entered)
{
    using namespace exchange;
    BookSource source;
    struct Work {
        std::string id, key;
    };
    std::vector<Work> work;
    std::set<std::string> keys;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (userFills) source = bookSource;
        if (!source) return;
        auto consider = [&](const std::string& id) {
            const auto it = book.orders.find(id);
            if (it == book.orders.end() || !openOrder(it->second.rec)) return;
            std::string key;
            if (!listedOf(it->second.rec.Exch, text(it->second.rec.Code), key)) return;
            work.push_back({id, key});
            keys.insert(key);
        };
        for (const std::string& id : ids.empty() ? std::vector<std::string>(userOrders.begin(), userOrders.end()) : ids)
            consider(id);
    }
    if (work.empty()) return;
    const std::map<std::string, Book> books = source(keys);
    const int date = today();
    const int nowMs = timeOfDayMs();
    // The reports, in the order they go out, each to its order's owner.
    std::vector<std::pair<OrderBook::Order, std::shared_ptr<Encoder>>> reports;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Work& w : work) {
            const auto b = books.find(w.key);
            const auto it = book.orders.find(w.id);
            if (b == books.end() || it == book.orders.end() || !openOrder(it->second.rec)) continue;
            // A changed book is new liquidity; an unchanged one gives only what fills left of it.
            Taken& t = taken[w.key];
            if (!sameBook(t.book, b->second)) {
                t.book = b->second;
                t.quantity.clear();
            }
            OrderField& rec = it->second.rec;
            // An order entered or changed just now, or one that never met a trading book, takes
            // the book's prices; one that rests in the book is met at its own limit.
            if (entered) rested.erase(w.id);
            const bool fresh = !rested.count(w.id);
            const bool buy = rec.Side != DIRECTION_SELL;
            const bool market = rec.OrdType == ORDER_TYPE_MARKET;
            const bool immediate = rec.TIF == TIF_IOC || rec.TIF == TIF_FOK;
            if (!b->second.trading) {
                // Nothing trades: an order that must fill now or never does not.
                if (entered && immediate) {
                    rec.Status = ORDER_STATUS_CANCELED;
                    rec.ExecType = EXEC_CANCELED;
                    auto p = pushOf(MSG_RTN_ORDER);
                    p->add(rec);
                    reports.emplace_back(it->second, p);
                }
                continue;
            }
            // What the book gives within the order's limit, level by level.
            std::vector<std::pair<const Book::Level*, long long>> takes;
            long long left = static_cast<long long>(rec.Volume) - rec.TradeVolume;
            for (const Book::Level& level : buy ? t.book.asks : t.book.bids) {
                if (left <= 0) break;
                if (!market && (buy ? level.price > rec.Price + kEpsilon : level.price < rec.Price - kEpsilon)) break;
                const long long free = level.quantity - t.quantity[milsOf(level.price)];
                if (free <= 0) continue;
                const long long q = std::min(left, free);
                takes.emplace_back(&level, q);
                left -= q;
            }
            if (rec.TIF == TIF_FOK && left > 0) takes.clear();
            rested.insert(w.id);
            // A fresh or market order: at the book's prices, a deal per level. A working order
            // the book came to: one deal at its own limit, as the order that waited there.
            const bool bookPrices = fresh || market;
            std::vector<std::pair<double, long long>> fills;
            for (const auto& take : takes) {
                t.quantity[milsOf(take.first->price)] += take.second;
                if (bookPrices || fills.empty())
                    fills.emplace_back(bookPrices ? take.first->price : rec.Price, take.second);
                else
                    fills.back().second += take.second;
            }
            for (const auto& fill : fills) {
                const TradeField trade = exchange::tradeOf(rec, "F" + std::to_string(book.nextId++), fill.second, fill.first, date, nowMs);
                book.trades.push_back(trade);
                rec.TradeVolume += static_cast<int32_t>(fill.second);
                rec.TrdVol = rec.TradeVolume;
                rec.TradeAmount = std::round((rec.TradeAmount + fill.first * static_cast<double>(fill.second)) * 1000.0) / 1000.0;
                rec.Status = rec.TradeVolume >= rec.Volume ? ORDER_STATUS_FILLED : ORDER_STATUS_PARTIALLY_FILLED;
                rec.ExecType = EXEC_TRADE;
                setFillStamp(rec, date, nowMs);
                auto tp = pushOf(MSG_RTN_TRADE);
                tp->add(trade);
                reports.emplace_back(it->second, tp);
                auto op = pushOf(MSG_RTN_ORDER);
                op->add(rec);
                reports.emplace_back(it->second, op);
            }
            // What must not work is cancelled: the rest of an immediate order, and of a market
            // order once it met a trading book.
            if (openOrder(rec) && ((entered && immediate) || market)) {
                rec.Status = ORDER_STATUS_CANCELED;
                rec.ExecType = EXEC_CANCELED;
                auto p = pushOf(MSG_RTN_ORDER);
                p->add(rec);
                reports.emplace_back(it->second, p);
            }
        }
    }
    // Every session of the account follows its fills.
    for (const auto& r : reports) report(text(r.first.rec.User), *r.second);
}

void OmsServer::Impl::armMatching()
{
    if (matching) return;
    matching = true;
    // A few looks a second: a resting order fills soon after the book reaches it.
    matchTimer.expires_after(std::chrono::milliseconds(200));
    matchTimer.async_wait([this](boost::system::error_code ec) {
        matching = false;
        if (ec) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!bookSource || !userFills) return;
        }
        match({}, false);
        armMatching();
    });
}

void OmsServer::setBookSource(BookSource source)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->bookSource = std::move(source);
    }
    boost::asio::post(m_impl->io, [impl = m_impl] { impl->armMatching(); });
}

void OmsServer::setUserFills(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->userFills = on;
    }
    boost::asio::post(m_impl->io, [impl = m_impl] { impl->armMatching(); });
}

} // namespace Testing
} // namespace QV
