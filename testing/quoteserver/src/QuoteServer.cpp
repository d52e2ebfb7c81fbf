#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/DayDeals.h>
#include <QV/Testing/DayWalk.h>
#include <QV/Testing/Universe.h>
#include <QV/Testing/WaitUntil.h>

#include "QuoteWireTickResClass.pb.h"
#include "QuoteWireTickStockDetailPc.pb.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <limits>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>

namespace QV {
namespace Testing {

using boost::asio::ip::tcp;

namespace {

std::string deflate(const std::string& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
              static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

std::string money(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// The shared instrument list, less what only the web services know.
std::vector<QuoteServer::Instrument> makeInstruments()
{
    std::vector<QuoteServer::Instrument> out;
    for (const Universe::Instrument& i : Universe::instance().instruments())
        if (i.inFiles) out.push_back({i.exchange, i.code, i.preClose});
    return out;
}

// The server's own framing (a varint32 body length, then the body), written apart from the
// client's, so that a framing fault of the client shows in every test that talks to this server.
class FrameReader {
public:
    // The client sends long lists in one frame; a server can take more than the client may.
    static constexpr std::uint64_t kMaxBody = 16u * 1024 * 1024;
    enum class Step { More, Frame, Broken };

    void append(const char* data, std::size_t n)
    {
        if (m_pos > 0 && m_pos == m_buf.size()) {
            m_buf.clear();
            m_pos = 0;
        }
        m_buf.append(data, n);
    }

    // The next whole frame, prefix included, and its body's offset in it.
    Step next(std::string& frame, std::size_t& bodyAt)
    {
        for (;;) {
            std::uint64_t length = 0;
            std::size_t head = 0;
            for (;;) {
                if (m_pos + head >= m_buf.size()) return Step::More;
                const auto b = static_cast<unsigned char>(m_buf[m_pos + head]);
                length |= static_cast<std::uint64_t>(b & 0x7f) << (7 * head);
                ++head;
                if (!(b & 0x80)) break;
                if (head == 5) return Step::Broken;
            }
            if (length == 0) {
                m_pos += head;
                continue;
            }
            if (length > kMaxBody) return Step::Broken;
            if (m_buf.size() - m_pos < head + length) return Step::More;
            frame.assign(m_buf, m_pos, head + static_cast<std::size_t>(length));
            bodyAt = head;
            m_pos += frame.size();
            // Keep the held bytes small: drop what has been handed out once it is most of them.
            if (m_pos > 65536 && m_pos * 2 > m_buf.size()) {
                m_buf.erase(0, m_pos);
                m_pos = 0;
            }
            return Step::Frame;
        }
    }

private:
    std::string m_buf;
    std::size_t m_pos = 0;
};

void appendLength(std::string& out, std::uint32_t value)
{
    while (value >= 0x80) {
        out += static_cast<char>(value | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}


// One compressor for every list message: a stream set up once costs far less than one per
// message at a thousand messages a second.
class Deflater {
public:
    Deflater() { m_ok = deflateInit(&m_z, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~Deflater()
    {
        if (m_ok) deflateEnd(&m_z);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::string run(const std::string& plain)
    {
        if (!m_ok || deflateReset(&m_z) != Z_OK) return deflate(plain);
        std::string out(deflateBound(&m_z, static_cast<uLong>(plain.size())), '\0');
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
        m_z.avail_in = static_cast<uInt>(plain.size());
        m_z.next_out = reinterpret_cast<Bytef*>(&out[0]);
        m_z.avail_out = static_cast<uInt>(out.size());
        if (::deflate(&m_z, Z_FINISH) != Z_STREAM_END) return deflate(plain);
        out.resize(m_z.total_out);
        return out;
    }

private:
    z_stream m_z{};
    bool m_ok = false;
};

// --- Markets, phases and statuses ------------------------------------------------------------

ServerClock::Market marketOf(const std::string& exchange)
{
    if (exchange == "HKEX") return ServerClock::Market::HongKong;
    // Singapore trades in the mainland's time zone, on cent steps.
    if (exchange == "SESH" || exchange == "SESZ" || exchange == "SGX") return ServerClock::Market::Mainland;
    return ServerClock::Market::US;
}

bool isMainland(const std::string& exchange)
{
    return exchange == "SESH" || exchange == "SESZ";
}

int bookDepthOf(ServerClock::Market market)
{
    switch (market) {
    case ServerClock::Market::HongKong: return 10;
    case ServerClock::Market::Mainland: return 5;
    case ServerClock::Market::US: return 1;
    }
    return 1;
}

// What the snapshot says about the instrument's state now: the status code, the
// extended-hours flag, the texts, and whether prices move.
struct State {
    const char* status = "5";
    const char* ext = "0";
    const char* zh = "已收盘";
    const char* en = "Closed";
    bool trading = false;
};

State stateOf(ServerClock::Market market, ServerClock::Phase phase, QuoteServer::Status status)
{
    if (status == QuoteServer::Status::Halted) return {"3", "0", "停牌", "Halted", false};
    if (status == QuoteServer::Status::Delisted) return {"4", "0", "已退市", "Delisted", false};
    const bool us = market == ServerClock::Market::US;
    switch (phase) {
    case ServerClock::Phase::PreOpen: return {"1", "0", "集合竞价", "Pre-open", false};
    case ServerClock::Phase::Continuous: return {"2", "0", "交易中", "Trading", true};
    case ServerClock::Phase::Lunch: return {"6", "0", "午间休市", "Lunch break", false};
    case ServerClock::Phase::PreMarket:
        return us ? State{"8", "-1", "盘前交易", "Pre-market", true} : State{};
    case ServerClock::Phase::AfterHours:
        return us ? State{"9", "1", "盘后交易", "After hours", true} : State{};
    case ServerClock::Phase::Closed: break;
    }
    return State{};
}

// A moment in the market's local time, as the wire writes it.
struct Stamp {
    std::string date; // yyyymmdd
    std::string time; // HHMMSS
    std::string minute; // HHMM00
    std::string clock; // HH:MM:SS
    std::string full() const { return date + time; }
};

Stamp stampOf(ServerClock::Market market, std::int64_t epochMs)
{
    const std::tm t = ServerClock::civil(ServerClock::localMs(market, epochMs));
    char date[48], time[48], minute[48], clock[48];
    std::snprintf(date, sizeof date, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    std::snprintf(time, sizeof time, "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::snprintf(minute, sizeof minute, "%02d%02d00", t.tm_hour, t.tm_min);
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return {date, time, minute, clock};
}

// Prices are kept in thousandths.
std::string mils(std::int64_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(v / 1000), static_cast<long long>(v % 1000));
    return buf;
}

// Prices in mils. Hong Kong steps by spread table A, the tick class its instruments carry.
std::int64_t tickOf(ServerClock::Market market, std::int64_t price)
{
    return DayWalk::tickOf(market, price);
}

// Down to the grid of the price's band (a band's lower bound is on the grid of the band).
std::int64_t onGrid(ServerClock::Market market, std::int64_t price)
{
    return DayWalk::onGrid(market, price);
}

// The book's neighbour levels, each a step of the grid where it stands: a level across a band
// bound takes that band's step, so a side's levels stay on the grid and strictly ordered.
std::int64_t levelAbove(ServerClock::Market market, std::int64_t price)
{
    return onGrid(market, price) + tickOf(market, price);
}

std::int64_t levelBelow(ServerClock::Market market, std::int64_t price)
{
    return price > 1 ? std::max<std::int64_t>(0, onGrid(market, price - 1)) : 0;
}

std::uint32_t seedOf(const std::string& key)
{
    std::uint32_t h = 2166136261u;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h ? h : 1u;
}

struct Deal {
    std::int64_t order = 0;
    std::int64_t price = 0;
    std::int64_t quantity = 0;
    bool buy = true;
    Stamp stamp;
};

// One instrument's trading day: the day's path (shared with the web's history of today) where
// the clock stands, and the trades of pushes around it.
struct Tape {
    ServerClock::Market market = ServerClock::Market::US;
    // The market whose price steps the tape takes: its own, but a cent's for an index, which
    // moves by hundredths of a point wherever it is listed.
    ServerClock::Market grid = ServerClock::Market::US;
    bool mainland = false;
    // An option or warrant: its path is its price at its underlying's path (the underlying's
    // market, seed and previous close in thousandths).
    bool derived = false;
    bool underlyingKnown = false;
    ServerClock::Market underlyingMarket = ServerClock::Market::US;
    std::uint32_t underlyingSeed = 1;
    std::int64_t underlyingPreClose = 1;
    const Universe::Instrument* listed = nullptr;
    std::uint32_t seed = 1;
    std::int64_t preClose = 0, open = 0, high = 0, low = 0, last = 0, limitUp = 0, limitDown = 0;
    std::int64_t volume = 0;
    double turnover = 0.0;
    std::int64_t deals = 0;
    // The day's deals: how many the path has, what their sizes are drawn from, and the last
    // trade's size.
    std::string key;
    std::int64_t dealsPerDay = 0;
    std::uint32_t codeSeed = 0;
    std::int64_t quantity = 100;
    std::uint32_t rng = 1;
    int direction = 1;
    std::int64_t lastMs = 0; // time stamps never go back
    // The level the trades walk around: the path's price of now.
    std::int64_t anchor = 0;
    std::string barMinute;
    std::int64_t barOpen = 0, barHigh = 0, barLow = 0, barVolumeFrom = 0;
    double barValueFrom = 0.0;
    // The tape's own few deals at the price of its start, answered before the day's first deal.
    std::deque<Deal> recent;
    // The day's path, its range so far, and where the clock stood on it at the last look.
    std::optional<DayWalk> walk;
    bool walkAllDay = false;
    DayWalk::Range range;
    DayWalk::Cursor cursor;
    std::int64_t followedMs = -1;
    double minutesDone = 0;
    std::int64_t pathVolume = 0;
    double pathValue = 0;
    // The path's deals stamped by the clock at the last look, and by the last trade of pushes:
    // once the path has a deal after that trade, the newest deal is the path's and so is the price.
    std::int64_t pathDeals = 0, pathDealsAtTrade = 0;
    // The last trade of pushes as the day's deal it was recorded as (order 0: none recorded).
    DayWalk::Deal lastDeal;
    // A warrant's, contract's or option's first local moment (ms) after its last trading day;
    // from then on it does not trade (0: it has none).
    std::int64_t expiresAtLocalMs = 0;
    bool expiredAt(std::int64_t localMs) const { return expiresAtLocalMs > 0 && localMs >= expiresAtLocalMs; }

    // The share of the day's volume bought at the offer: around half, more on a day the price
    // rose and less on one it fell, in whole lots, never more than the volume.
    std::int64_t activeBuyVolume() const
    {
        if (volume <= 0) return 0;
        const double lean = last > preClose ? 0.06 : last < preClose ? -0.06 : 0.0;
        const double share = 0.44 + static_cast<double>(seed % 13u) / 100.0 + lean;
        const std::int64_t lot = mainland || market == ServerClock::Market::HongKong ? lotSize() : 1;
        const std::int64_t bought = lot * static_cast<std::int64_t>(static_cast<double>(volume) * share / static_cast<double>(lot));
        return std::clamp<std::int64_t>(bought, 0, volume);
    }

    // The book's unit: the board lot, a hundred shares where the lot is smaller.
    std::int64_t lotSize() const { return listed && listed->lotSize > 0 ? listed->lotSize : 100; }
    std::int64_t bookUnit() const { return std::max<std::int64_t>(100, lotSize()); }
    struct Level {
        std::int64_t quantity = 0;
        int orders = 0;
    };
    // The l-th (0-based) level of a side of the book: whole lots, and no more orders than lots.
    // The snapshot's best bid and ask sizes, and the lists', are level 0's, so a list row and the
    // book agree. The sizes start where the instrument's own seed puts them and move with its
    // trades and its path's deals, so instruments differ from one another at any moment.
    std::int64_t bookTurn() const { return static_cast<std::int64_t>(seed % 997u) + deals + pathDeals; }
    Level bidLevel(int l) const
    {
        const std::int64_t turn = bookTurn();
        const std::int64_t lots = 1 + (turn + 3 * l) % 40;
        const std::int64_t unit = bookUnit();
        return {unit * lots, 1 + static_cast<int>((turn + l) % std::min<std::int64_t>(9, lots * unit / lotSize()))};
    }
    Level askLevel(int l) const
    {
        const std::int64_t turn = bookTurn() + static_cast<std::int64_t>((seed / 997u) % 31u);
        const std::int64_t lots = 1 + (turn + 5 * l) % 37;
        const std::int64_t unit = bookUnit();
        return {unit * lots, 1 + static_cast<int>((turn + 2 * l) % std::min<std::int64_t>(7, lots * unit / lotSize()))};
    }
    // The book's best prices: a level of the grid either side of the last price.
    std::int64_t bestBid() const { return levelBelow(grid, last); }
    std::int64_t bestAsk() const { return levelAbove(grid, last); }

    std::uint32_t next()
    {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return rng;
    }

    // Brings the day's path to a moment (`local`: the market's local time): the day starts over
    // on a new local date; once the path moved the price follows it, or stays within two ticks
    // of it where the trades of pushes took it, until the path's next deal; the range takes in the path's, and the volume
    // and value keep the path's pace. A few arithmetic steps, and the knots passed since the
    // last look.
    void follow(std::int64_t local, bool openAllDay)
    {
        const int day = static_cast<int>(local >= 0 ? local / 86400000 : (local - 86399999) / 86400000);
        if (!walk || walk->day() != day || walkAllDay != openAllDay) {
            if (derived && underlyingKnown) {
                const Universe::Instrument* d = listed;
                walk.emplace(market, seed, preClose, day, openAllDay, grid,
                             std::make_shared<const DayWalk>(underlyingMarket, underlyingSeed, underlyingPreClose, day,
                                                             openAllDay, underlyingMarket),
                             [d](std::int64_t spot) { return Universe::derivedPrice(*d, spot); });
            } else {
                walk.emplace(market, seed, preClose, day, openAllDay, grid);
            }
            walkAllDay = openAllDay;
            range = DayWalk::Range{};
            cursor = DayWalk::Cursor{};
            limitUp = walk->limitUp();
            limitDown = walk->limitDown();
            open = high = low = last = anchor = walk->open();
            volume = 0;
            turnover = 0.0;
            barMinute.clear();
            pathDeals = pathDealsAtTrade = 0;
            lastDeal = DayWalk::Deal{};
        }
        minutesDone = walk->minutesDoneAt(local - static_cast<std::int64_t>(day) * 86400000);
        pathVolume = walk->volumeAt(minutesDone, cursor);
        const std::int64_t price = walk->priceAt(minutesDone, cursor);
        walk->extend(range, minutesDone, price);
        const std::int64_t pathDealsNow =
            walk->dealsBy(walk->msDoneAt(local - static_cast<std::int64_t>(day) * 86400000), dealsPerDay);
        if (pathDealsNow > pathDeals) {
            pathDeals = pathDealsNow;
            // The path traded after the last trade of pushes: the price is its newest deal's,
            // so the header and the deal list's newest row show one price.
            if (pathDeals > pathDealsAtTrade) setLast(walk->deal(pathDeals, dealsPerDay, codeSeed).price);
        }
        if (price != anchor) {
            // On the path since the last move: it follows; off it by trades: it keeps walking
            // from where they took it, within two ticks of the path.
            const bool onPath = last == anchor;
            anchor = price;
            const std::int64_t room = 2 * tickOf(grid, price);
            const std::int64_t floor = derived ? price : std::max<std::int64_t>(1, price - room);
            setLast(onPath ? price : onGrid(grid, std::clamp(last, floor, price + room)));
        }
        high = std::max(high, range.high);
        low = std::min(low, range.low);
        // The day's value as the web's time-share adds it up, so the pushed average is its average.
        pathValue = walk->valueAt(minutesDone, cursor);
    }

    // One trade: at the last price or a tick from it, turning at the day's limits.
    void step(const Stamp& stamp)
    {
        const std::uint32_t r = next();
        // A tick a trade within two ticks of the path's price of now: a second of trades moves
        // the price a few ticks, never from limit to limit. A third of the trades print at the
        // last price, as on a real tape: were every trade a tick, the price after an even number
        // of trades would always be of one parity, and a kind pushed at a fixed share of the
        // deal pushes (a time-share line beside a pushed deal list) would show every other price.
        // An option steps by the cent it is quoted in, below a dollar too.
        const std::int64_t tick = derived && listed->kind == Universe::Kind::Option ? 10 : tickOf(grid, last);
        if (anchor == 0) anchor = last;
        if (r % 4 == 0) direction = -direction;
        // A warrant or option walks at most two ticks above its path, never below what it is
        // worth: a chain's strikes lie further apart than that, so its order holds.
        const std::int64_t floor = derived ? anchor : anchor - 2 * tick;
        if (last + direction * tick > anchor + 2 * tick || last + direction * tick < floor)
            direction = -direction;
        const std::int64_t move = (r >> 16) % 3 == 0 ? 0 : tick;
        std::int64_t price = last + direction * move;
        // A warrant or option goes where its underlying takes it, whatever its previous close.
        const std::int64_t up = derived ? std::numeric_limits<std::int64_t>::max() / 4 : limitUp;
        const std::int64_t down = derived ? 1 : limitDown;
        if (price > up || price < down || price <= 0) {
            direction = -direction;
            price = last + direction * move;
        }
        price = std::max<std::int64_t>(std::min(price, up), std::max<std::int64_t>(down, 1));
        // A move across a band bound, or a clamp to a limit, lands on the grid of its band.
        price = std::max<std::int64_t>(1, onGrid(grid, price));
        setLast(price);
        quantity = 100 * (1 + static_cast<std::int64_t>((r >> 8) % 10));
        ++deals;
        pathDealsAtTrade = pathDeals;
        bar(stamp);
    }

    // The closing minute (local minutes of the day) of the minute under way at a moment of the
    // local day, as the web's history labels a minute bar: in a session the path's trading
    // minute; outside one (a phase forced open, pushes before the open or in a break) the
    // clock's minute, which no history bar carries, so a bar of no trades overwrites none.
    int minuteUnderWay(std::int64_t localMsOfDay) const
    {
        const double m = static_cast<double>(localMsOfDay) / 60000.0;
        if (walk && walk->trades())
            for (const auto& s : walk->sessions())
                if (m >= s.first && m < s.second) {
                    const int k = static_cast<int>(std::floor(walk->minutesDoneAt(localMsOfDay))) + 1;
                    return walk->label(std::min(k, walk->minutes()));
                }
        return std::min(static_cast<int>(std::floor(m)) + 1, 23 * 60 + 59);
    }

    // Every move of the last price, the path's as much as a trade's, goes through here: the
    // day's range and the minute bar under way take it in, so a pushed bar always holds its
    // close and every trade of its minute.
    void setLast(std::int64_t price)
    {
        last = price;
        high = std::max(high, price);
        low = std::min(low, price);
        if (!barMinute.empty()) {
            barHigh = std::max(barHigh, price);
            barLow = std::min(barLow, price);
        }
    }

    // The minute bar follows the last price.
    void bar(const Stamp& stamp)
    {
        if (stamp.date + stamp.minute != barMinute) {
            // Its volume and value count from where the path's minute began (bringTo).
            barMinute = stamp.date + stamp.minute;
            barOpen = barHigh = barLow = last;
            return;
        }
        barHigh = std::max(barHigh, last);
        barLow = std::min(barLow, last);
    }
};

} // namespace

struct Session : std::enable_shared_from_this<Session> {
    explicit Session(boost::asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    std::chrono::steady_clock::time_point came = std::chrono::steady_clock::now();
    FrameReader reader;
    std::array<char, 65536> chunk;
    std::deque<std::string> queue;
    std::size_t unsent = 0; // queued and in-flight bytes
    bool writing = false;
    bool open = true;
    std::string first;
    std::set<std::string> snapshots; // "EXCHANGE:code"
    // The related instrument a snapshot subscription named, by the subscribed instrument.
    std::map<std::string, std::string> related;
    // What the client holds, by request kind ("4" … "8") or list ("L" and the list type).
    using Held = std::map<std::string, std::set<std::string>>;
    Held held;
    // Timed pushes per kind: the rate they run at, since when, how many went, whose turn.
    struct Pacer {
        int rate = 0;
        std::chrono::steady_clock::time_point since;
        std::int64_t sent = 0;
        std::size_t turn = 0;
    };
    std::array<Pacer, QuoteServer::kPushKinds> pacers;
    // The first level of the book last sent per instrument: a snapshot pushed to a client that
    // holds the book carries it, so the snapshot's best prices and the book shown beside them agree.
    struct BookTop {
        std::string bidPrice, bidQty, askPrice, askQty;
    };
    std::map<std::string, BookTop> bookTops;
    // Per list row whose single views are pushed less often than its list: how far it is
    // towards its next trade, in the list's pushes.
    std::map<std::string, double> tradeCredit;
};

struct QuoteServer::Impl : std::enable_shared_from_this<QuoteServer::Impl> {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    // The same server on a second loopback address: a backup line that is a line of its own
    // (closed when that address cannot be had).
    tcp::acceptor backupAcceptor{io};
    bool accepting = false; // I/O thread
    boost::asio::steady_timer pushTimer{io};
    std::thread thread;
    std::thread::id ioThread;
    std::vector<Instrument> instruments = makeInstruments();
    std::map<std::string, const Instrument*> byKey;
    // Per instrument (in the list's order): its key, and its tape once made (I/O thread).
    std::vector<std::string> keys;
    std::vector<Tape*> tapeByIndex;
    int boundPort = 0;

    // Shared with the test's thread.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string acceptedKey = "test-key";
    bool answerHeartbeats = true;
    bool answerAuthentication = true;
    bool silent = false;
    bool running = true; // false once stop() began: nothing more is posted
    std::array<int, kPushKinds> rates{};
    std::array<std::chrono::steady_clock::time_point, kPushKinds> ratesSince{};
    std::shared_ptr<const ServerClock> clock = std::make_shared<ServerClock>();
    std::map<std::string, Status> statuses;
    std::set<std::string> withheld;
    std::map<std::string, std::int64_t> dealsBefore;
    bool openAllDay = false;
    std::atomic<std::uint64_t> version{1};
    int accepted = 0;
    int authOk = 0;
    int authRefused = 0;
    int heartbeats = 0;
    std::vector<std::string> requests;
    std::vector<std::string> firstFrames;
    std::atomic<std::int64_t> pushes{0};
    std::array<std::atomic<std::int64_t>, kPushKinds> pushesByKind{};
    std::atomic<std::size_t> maxUnsent{8u * 1024 * 1024};
    std::atomic<std::int64_t> dropped{0};

    // I/O thread only.
    std::set<std::shared_ptr<Session>> sessions;
    Deflater deflater;
    bool stopping = false;
    std::int64_t sequence = 0;
    bool inPush = false; // a timed push is being made
    std::map<std::string, Tape> tapes;
    // The day's deals, which the web's list of today reads too (any thread).
    const std::shared_ptr<DayDeals> dayDeals = std::make_shared<DayDeals>();
    // The I/O thread's copy of the settings, taken when they change.
    struct Settings {
        std::uint64_t version = 0;
        std::array<int, kPushKinds> rates{};
        std::array<std::chrono::steady_clock::time_point, kPushKinds> ratesSince{};
        bool silent = false;
        std::shared_ptr<const ServerClock> clock;
        std::map<std::string, Status> statuses;
        std::set<std::string> withheld;
        std::map<std::string, std::int64_t> dealsBefore;
        bool openAllDay = false;
    } settings;

    void note()
    {
        changed.notify_all();
    }

    void changedSettings()
    {
        ++version;
    }

    const Settings& current()
    {
        if (settings.version != version.load()) {
            std::lock_guard<std::mutex> lock(mutex);
            settings.version = version.load();
            settings.rates = rates;
            settings.ratesSince = ratesSince;
            settings.silent = silent;
            settings.clock = clock;
            settings.statuses = statuses;
            settings.withheld = withheld;
            settings.dealsBefore = dealsBefore;
            settings.openAllDay = openAllDay;
        }
        return settings;
    }

    // Runs fn on the I/O thread and waits for it; false (fn not run) once stopping.
    bool runOnIo(const std::function<void()>& fn)
    {
        if (std::this_thread::get_id() == ioThread) {
            fn();
            return true;
        }
        std::promise<void> done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!running) return false;
            boost::asio::post(io, [&fn, &done] {
                fn();
                done.set_value();
            });
        }
        done.get_future().wait();
        return true;
    }

    // Posts fn to the I/O thread unless stopping.
    void postToIo(std::function<void()> fn)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (running) boost::asio::post(io, std::move(fn));
    }

    void acceptNext()
    {
        acceptNext(acceptor);
        if (backupAcceptor.is_open()) acceptNext(backupAcceptor);
    }

    void acceptNext(tcp::acceptor& from)
    {
        auto session = std::make_shared<Session>(io);
        auto self = shared_from_this();
        from.async_accept(session->socket, [this, self, session, &from](const boost::system::error_code& ec) {
            if (ec || stopping) return;
            ::fcntl(session->socket.native_handle(), F_SETFD, FD_CLOEXEC);
            boost::system::error_code ignored;
            session->socket.set_option(tcp::no_delay(true), ignored);
            // A modest kernel buffer, so that what a stalled client leaves unread shows in the
            // server's own count soon.
            session->socket.set_option(boost::asio::socket_base::send_buffer_size(256 * 1024), ignored);
            sessions.insert(session);
            std::size_t index;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++accepted;
                firstFrames.emplace_back();
                index = firstFrames.size() - 1;
            }
            note();
            read(session, index);
            acceptNext(from);
        });
    }

    void read(const std::shared_ptr<Session>& s, std::size_t index)
    {
        auto self = shared_from_this();
        s->socket.async_read_some(boost::asio::buffer(s->chunk),
                                  [this, self, s, index](const boost::system::error_code& ec, std::size_t n) {
                                      if (ec || !s->open) {
                                          close(s);
                                          return;
                                      }
                                      s->reader.append(s->chunk.data(), n);
                                      std::string frame;
                                      std::size_t bodyAt = 0;
                                      FrameReader::Step r;
                                      while (s->open && (r = s->reader.next(frame, bodyAt)) == FrameReader::Step::Frame) {
                                          if (s->first.empty()) {
                                              s->first = frame;
                                              std::lock_guard<std::mutex> lock(mutex);
                                              firstFrames[index] = s->first;
                                          }
                                          handle(s, frame.substr(bodyAt));
                                      }
                                      if (!s->open) return;
                                      if (r == FrameReader::Step::Broken) {
                                          close(s);
                                          return;
                                      }
                                      read(s, index);
                                  });
    }

    void close(const std::shared_ptr<Session>& s)
    {
        s->open = false;
        boost::system::error_code ignored;
        s->socket.close(ignored);
        s->queue.clear();
        sessions.erase(s);
        note();
    }

    // Queues a frame; never waits. A client whose unsent bytes would pass the bound has
    // fallen behind and is dropped.
    void send(const std::shared_ptr<Session>& s, std::string frame)
    {
        if (!s->open) return;
        if (s->unsent + frame.size() > maxUnsent.load()) {
            ++dropped;
            close(s);
            return;
        }
        s->unsent += frame.size();
        s->queue.push_back(std::move(frame));
        if (!s->writing) writeNext(s);
    }

    void writeNext(const std::shared_ptr<Session>& s)
    {
        if (s->queue.empty() || !s->open) {
            s->writing = false;
            return;
        }
        s->writing = true;
        // Everything queued goes out in one write.
        auto batch = std::make_shared<std::string>();
        while (!s->queue.empty()) {
            *batch += s->queue.front();
            s->queue.pop_front();
        }
        auto self = shared_from_this();
        boost::asio::async_write(s->socket, boost::asio::buffer(*batch),
                                 [this, self, s, batch](const boost::system::error_code& ec, std::size_t) {
                                     if (ec) {
                                         close(s);
                                         return;
                                     }
                                     s->unsent -= std::min(s->unsent, batch->size());
                                     writeNext(s);
                                 });
    }

    void handle(const std::shared_ptr<Session>& s, const std::string& body)
    {
        quotewire::ResMsgStock envelope;
        if (!envelope.ParseFromString(body)) return;
        const int type = std::atoi(envelope.infotype().c_str());
        const bool quiet = current().silent;
        if (type == 1) {
            bool answer;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++heartbeats;
                answer = answerHeartbeats;
            }
            note();
            if (answer && !quiet) send(s, QuoteServer::frame(1, result("0")));
        } else if (type == 2) {
            quotewire::TPAuthInfo auth;
            auth.ParseFromString(envelope.content());
            bool ok;
            bool answer;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ok = auth.authkeycode() == acceptedKey;
                ++(ok ? authOk : authRefused);
                answer = answerAuthentication;
            }
            note();
            if (answer && !quiet) send(s, QuoteServer::frame(2, result(ok ? "0" : "1")));
        } else if (type == 3) {
            quotewire::TPReqMarketMsg request;
            request.ParseFromString(envelope.content());
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(envelope.content());
            }
            note();
            if (!quiet) answerRequest(s, request);
        }
    }

    static std::string result(const char* code)
    {
        quotewire::TPReqRes res;
        res.set_resresult(code);
        return res.SerializeAsString();
    }

    const Instrument* find(const std::string& exchange, const std::string& code)
    {
        auto it = byKey.find(exchange + ":" + code);
        return it == byKey.end() ? nullptr : it->second;
    }

    static std::string keyOf(const Instrument& i)
    {
        return i.exchange + ":" + i.code;
    }

    Status statusOf(const std::string& key)
    {
        const auto& st = current().statuses;
        auto it = st.find(key);
        return it == st.end() ? Status::Normal : it->second;
    }

    // The instrument's tape, brought to now: its time stamp (never earlier than the last
    // one) and its state; with advance, one trade when its market trades.
    struct Now {
        Tape* tape;
        Stamp stamp;
        State state;
    };
    Now now(const Instrument& i, bool advance, bool dealPush = false)
    {
        const std::string key = keyOf(i);
        Tape& t = tapeOf(i, key);
        const Settings& cfg = current();
        // Within a timed push what does not trade stays at its last trade: the path moves an
        // instrument's price only at its trades, which every view of it gets.
        const std::int64_t ms =
            inPush && !advance && t.lastMs > 0 ? t.lastMs : std::max(t.lastMs, cfg.clock->nowMs());
        State state = stateOf(t.market, cfg.clock->phase(t.market), statusOf(key));
        if (t.expiredAt(localOf(t.market, ms))) state = State{"4", "0", "已到期", "Expired", false};
        Now n{&t, stampOf(t.market, ms), state};
        // Where a client's deal list is pushed, only its pushes trade: every price a header, a
        // book or a chart shows is then a deal that list got, not a trade no deal list holds.
        const bool trade = advance && state.trading && (dealPush || !dealsPushed(key, cfg));
        bringTo(t, ms, trade ? &n.stamp : nullptr);
        // A trade where someone watches the instrument's header or deals is a deal of the day,
        // so the newest deal and the header show one price.
        if (trade && t.walk && shows(key)) {
            const std::int64_t msOfDay = localOf(t.market, t.lastMs) - static_cast<std::int64_t>(t.walk->day()) * 86400000;
            t.lastDeal = dayDeals->add(t.key, *t.walk, t.dealsPerDay, msOfDay, t.last, t.quantity, t.direction > 0);
        } else if (trade) {
            t.lastDeal = DayWalk::Deal{};
        }
        return n;
    }

    // The instrument at the clock's moment on a copy of its tape (`scratch`), for a peer that
    // reads it (the order server's matching): the reading moves no price that the clients'
    // views were not pushed, which the next trade of a push brings them.
    Now peek(const Instrument& i, Tape& scratch)
    {
        const std::string key = keyOf(i);
        scratch = tapeOf(i, key);
        const Settings& cfg = current();
        const std::int64_t ms = std::max(scratch.lastMs, cfg.clock->nowMs());
        State state = stateOf(scratch.market, cfg.clock->phase(scratch.market), statusOf(key));
        if (scratch.expiredAt(localOf(scratch.market, ms))) state = State{"4", "0", "已到期", "Expired", false};
        Now n{&scratch, stampOf(scratch.market, ms), state};
        bringTo(scratch, ms, nullptr);
        return n;
    }

    // Whether deal pushes run and a client holds the instrument's deals.
    bool dealsPushed(const std::string& key, const Settings& cfg) const
    {
        if (cfg.rates[static_cast<std::size_t>(PushKind::Deals)] <= 0) return false;
        for (const auto& s : sessions)
            if (const auto h = s->held.find("7"); h != s->held.end() && h->second.count(key)) return true;
        return false;
    }

    // Whether a client holds the instrument's single snapshot (a header) or its deals.
    bool shows(const std::string& key) const
    {
        for (const auto& s : sessions)
            for (const char* kind : {"4", "7"})
                if (const auto h = s->held.find(kind); h != s->held.end() && h->second.count(key)) return true;
        return false;
    }

    Tape& tapeOf(const Instrument& i, const std::string& key)
    {
        auto it = tapes.find(key);
        if (it == tapes.end()) it = tapes.emplace(key, newTape(i)).first;
        return it->second;
    }

    // The market's local time of a moment; the zone's offset is worked out once an hour (zones
    // change on the hour), as every tape asks it at every look.
    struct Zone {
        std::int64_t from = 1, until = 0, offset = 0;
    };
    std::array<Zone, 3> zones;
    std::int64_t localOf(ServerClock::Market market, std::int64_t ms)
    {
        Zone& z = zones[static_cast<std::size_t>(market)];
        if (ms < z.from || ms >= z.until) {
            z.from = ms - ((ms % 3600000) + 3600000) % 3600000;
            z.until = z.from + 3600000;
            z.offset = ServerClock::localMs(market, z.from) - z.from;
        }
        return ms + z.offset;
    }

    // The tape at a moment (not before its last one): the path's price, range and pace there,
    // and a trade stamped `trade` when one is given; an option or warrant then follows its
    // underlying. The day's volume and value are the path's (never going back).
    void bringTo(Tape& t, std::int64_t ms, const Stamp* trade)
    {
        ms = std::max(t.lastMs, ms);
        t.lastMs = ms;
        // Past its last trading day an instrument stands at its previous close, untraded: no
        // open, high or low today (0, as an exchange sends a day without a trade).
        if (t.expiredAt(localOf(t.market, ms))) {
            t.last = t.anchor = t.preClose;
            t.open = t.high = t.low = 0;
            t.volume = t.pathVolume = t.barVolumeFrom = 0;
            t.turnover = t.pathValue = t.barValueFrom = 0.0;
            t.followedMs = ms;
            return;
        }
        // A look at the same moment finds the tape there already.
        if (!trade && ms == t.followedMs) return;
        t.followedMs = ms;
        t.follow(localOf(t.market, ms), current().openAllDay);
        if (trade) t.step(*trade);
        // The day's volume and value are the path's, whatever the push rates: trades of pushes
        // add nothing beyond it, so a live minute holds a minute of the path as the history's do.
        t.volume = std::max(t.volume, t.pathVolume);
        t.turnover = std::max(t.turnover, t.pathValue);
        // The minute bar starts where the path's minute began.
        t.barVolumeFrom = std::min(t.volume, t.cursor.volumeFrom);
        const double valueFrom = t.cursor.minute > 0 ? t.cursor.valueThrough
                                 : t.pathVolume > 0      ? t.pathValue * static_cast<double>(t.barVolumeFrom) /
                                                               static_cast<double>(t.pathVolume)
                                                         : 0.0;
        t.barValueFrom = std::min(t.turnover, valueFrom);
    }

    static bool isWarrant(const Universe::Instrument& i)
    {
        using K = Universe::Kind;
        return i.kind == K::CallWarrant || i.kind == K::PutWarrant || i.kind == K::Bull || i.kind == K::Bear;
    }

    Tape newTape(const Instrument& i)
    {
        Tape t;
        t.market = marketOf(i.exchange);
        t.mainland = isMainland(i.exchange);
        t.seed = DayWalk::seedOf(i.exchange, i.code);
        t.rng = seedOf(keyOf(i));
        t.key = keyOf(i);
        t.dealsPerDay = DayWalk::dealsPerDay(i.exchange, i.code);
        t.codeSeed = DayWalk::codeSeed(i.code);
        t.preClose = std::max<std::int64_t>(1, static_cast<std::int64_t>(i.preClose * 1000.0 + 0.5));
        t.listed = Universe::instance().find(i.exchange, i.code);
        const bool index = t.listed && (t.listed->kind == Universe::Kind::Index || t.listed->kind == Universe::Kind::Sector);
        t.grid = index ? ServerClock::Market::Mainland : t.market;
        t.derived = t.listed && (t.listed->kind == Universe::Kind::Option || (isWarrant(*t.listed) && t.listed->preClose > 0));
        t.open = t.last = t.high = t.low = t.preClose;
        if (t.derived) {
            if (const Universe::Instrument* u = Universe::instance().find(std::string(), t.listed->underlying)) {
                // The underlying's previous close as this server lists it, so both paths are one.
                const auto listedHere = byKey.find(u->exchange + ":" + u->code);
                const double pre = listedHere != byKey.end() ? listedHere->second->preClose : u->preClose;
                t.underlyingKnown = true;
                t.underlyingMarket = marketOf(u->exchange);
                t.underlyingSeed = DayWalk::seedOf(u->exchange, u->code);
                t.underlyingPreClose = std::max<std::int64_t>(1, static_cast<std::int64_t>(pre * 1000.0 + 0.5));
            }
        }
        if (t.listed && t.listed->lastTradingDay > 0) {
            std::tm after{};
            after.tm_year = t.listed->lastTradingDay / 10000 - 1900;
            after.tm_mon = t.listed->lastTradingDay / 100 % 100 - 1;
            after.tm_mday = t.listed->lastTradingDay % 100 + 1; // timegm carries past a month's end
            t.expiresAtLocalMs = static_cast<std::int64_t>(timegm(&after)) * 1000;
        }
        const std::int64_t ms = current().clock->nowMs();
        t.follow(localOf(t.market, ms), current().openAllDay);
        t.volume = t.pathVolume;
        t.turnover = t.pathValue;
        if (t.expiredAt(localOf(t.market, ms))) {
            bringTo(t, ms, nullptr);
            return t;
        }
        // A few deals at the price of now, so that deals exist from the first answer.
        const Stamp stamp = stampOf(t.market, ms);
        for (int n = 0; n < 5; ++n) {
            Deal d;
            d.order = ++t.deals;
            d.price = t.last;
            d.quantity = 100 * (1 + static_cast<std::int64_t>(t.next() % 10));
            d.buy = n % 2 == 0;
            d.stamp = stamp;
            t.recent.push_back(d);
        }
        t.bar(stamp);
        return t;
    }

    // A pushed snapshot (`to`: its client) of an instrument whose book the client holds carries
    // the first level of the book last sent to it, so the two never disagree on the terminal.
    std::string snapshot(const Instrument& i, std::int64_t seq, bool advance, const Session* to = nullptr)
    {
        quotewire::PCBasiInfo m;
        fillSnapshot(m, i, seq, advance);
        if (to && !m.handicbuyprice().empty()) {
            const std::string key = keyOf(i);
            const auto held = to->held.find("6");
            const auto top = to->bookTops.find(key);
            if (held != to->held.end() && held->second.count(key) && top != to->bookTops.end()) {
                m.set_handicbuyprice(top->second.bidPrice);
                m.set_handicbuyqty(top->second.bidQty);
                m.set_handicsellprice(top->second.askPrice);
                m.set_handicsellqty(top->second.askQty);
            }
        }
        return m.SerializeAsString();
    }

    void fillSnapshot(quotewire::PCBasiInfo& m, const Instrument& i, std::int64_t seq, bool advance)
    {
        const Now n = now(i, advance);
        const Tape& t = *n.tape;
        auto* market = m.mutable_marketinfo();
        market->set_exchange(i.exchange);
        market->set_code(i.code);
        m.set_basidatatimestamp(n.stamp.full());
        m.set_basipreclosepx(mils(t.preClose));
        m.set_basiopenpx(mils(t.open));
        m.set_basihighpx(mils(t.high));
        m.set_basilowpx(mils(t.low));
        m.set_basilastpx(mils(t.last));
        if (std::string(n.state.status) == "5") m.set_basiclosepx(mils(t.last));
        m.set_basinumtrades(std::to_string(seq));
        m.set_basitotalvolumetrade(std::to_string(t.volume));
        m.set_basitotalvaluetrade(money(t.turnover));
        m.set_basiswingrate(money(100.0 * static_cast<double>(t.high - t.low) / static_cast<double>(t.preClose)));
        m.set_basitimestatus(n.state.status);
        m.set_basiext(n.state.ext);
        // A US clock is New York time and says so with a two-character zone mark, which the
        // terminal takes off (it names the zone itself); the other markets' clocks carry none.
        const bool us = t.market == ServerClock::Market::US;
        const std::string zh = std::string(n.state.zh) + " " + n.stamp.clock + (us ? "美东" : "");
        const std::string en = std::string(n.state.en) + " " + n.stamp.clock + (us ? "ET" : "");
        m.set_basitimeinfo(zh);
        m.set_basitimeinfous(en);
        if (std::string(n.state.ext) != "0") {
            m.set_basiexttime(zh);
            m.set_basiexttimeus(en);
        }
        // An index is not traded, nor an instrument past its last trading day: neither has a
        // best bid or offer.
        const Universe::Instrument* u = Universe::instance().find(i.exchange, i.code);
        if ((!u || u->kind != Universe::Kind::Index) && !expiredNow(t)) {
            m.set_handicbuyprice(mils(t.bestBid()));
            m.set_handicsellprice(mils(t.bestAsk()));
            m.set_handicbuyqty(std::to_string(t.bidLevel(0).quantity));
            m.set_handicsellqty(std::to_string(t.askLevel(0).quantity));
        }
        // The exchange's limits where it sets them (the mainland's stocks); none elsewhere, so
        // a list shows no limit for a Hong Kong or US stock, an index or a derivative.
        const Universe::Limits limits =
            u ? Universe::priceLimits(*u, static_cast<double>(t.preClose) / 1000.0) : Universe::Limits{};
        m.set_basilimitupprice(mils(std::llround(limits.up * 1000.0)));
        m.set_basilimitdownprice(mils(std::llround(limits.down * 1000.0)));
        // A stock's capital figures, at the price of the moment (the list's turnover rate and
        // market value columns; an index, warrant or option has none).
        if (u && u->kind == Universe::Kind::Stock && u->floatShares > 0) {
            const double last = static_cast<double>(t.last) / 1000.0;
            char rate[32];
            std::snprintf(rate, sizeof rate, "%.4f", 100.0 * static_cast<double>(t.volume) / u->floatShares);
            m.set_basiturnoverrate(rate);
            m.set_basitasset(money(last * u->totalShares));
            m.set_basimasset(money(last * u->floatShares));
            m.set_basipe(money(u->peRatio));
            m.set_basitotalnetasset(money(last * u->totalShares / u->pbRatio));
        }
        // The day's volume split by the side that took the trade: active buys (the outer
        // volume) and active sells (the inner), adding up to it.
        const std::int64_t bought = t.activeBuyVolume();
        m.set_basicbuyvol(std::to_string(bought));
        m.set_basicselvol(std::to_string(t.volume - bought));
    }

    bool expiredNow(const Tape& t) { return t.expiredAt(localOf(t.market, t.lastMs)); }

    // The book, its first level noted for the client it goes to.
    std::string book(const Instrument& i, bool advance, Session& to)
    {
        quotewire::PCHandicapInfo b;
        fillBook(b, i, advance);
        Session::BookTop& top = to.bookTops[keyOf(i)];
        top.bidPrice = b.handicarrbidpricelevels_size() > 0 ? b.handicarrbidpricelevels(0).price() : mils(0);
        top.bidQty = b.handicarrbidpricelevels_size() > 0 ? b.handicarrbidpricelevels(0).orderqty() : "0";
        top.askPrice = b.handicarrofferpricelevels_size() > 0 ? b.handicarrofferpricelevels(0).price() : mils(0);
        top.askQty = b.handicarrofferpricelevels_size() > 0 ? b.handicarrofferpricelevels(0).orderqty() : "0";
        return b.SerializeAsString();
    }

    void fillBook(quotewire::PCHandicapInfo& b, const Instrument& i, bool advance)
    {
        const Now n = now(i, advance);
        const Tape& t = *n.tape;
        b.mutable_marketinfo()->set_exchange(i.exchange);
        b.mutable_marketinfo()->set_code(i.code);
        // An instrument past its last trading day takes no orders: its book is empty.
        if (expiredNow(t)) return;
        bookLevels(t, [&](bool bidSide, std::int64_t price, const Tape::Level& level) {
            auto* row = bidSide ? b.add_handicarrbidpricelevels() : b.add_handicarrofferpricelevels();
            row->set_price(mils(price));
            row->set_orderqty(std::to_string(level.quantity));
            row->set_ordercount(level.orders);
        });
    }

    // The levels of a tape's book, bid and ask of each depth in turn: every reader of the book
    // (the book message, the order server's matching) sees the same.
    template <class F>
    static void bookLevels(const Tape& t, F&& level)
    {
        const int depth = bookDepthOf(t.market);
        std::int64_t bidPrice = t.last, askPrice = t.last;
        for (int l = 0; l < depth; ++l) {
            bidPrice = levelBelow(t.grid, bidPrice);
            askPrice = levelAbove(t.grid, askPrice);
            // No bid at or below nothing: a side near zero has fewer levels.
            if (bidPrice > 0) level(true, bidPrice, t.bidLevel(l));
            level(false, askPrice, t.askLevel(l));
        }
    }

    std::string timeShare(const Instrument& i, bool advance)
    {
        const Now n = now(i, advance);
        const Tape& t = *n.tape;
        quotewire::PCTimerInfo point;
        point.mutable_marketinfo()->set_exchange(i.exchange);
        point.mutable_marketinfo()->set_code(i.code);
        point.set_timerdatatimestamp(n.stamp.full());
        point.set_timerlastpx(mils(t.last));
        const double average = t.volume > 0 ? t.turnover / static_cast<double>(t.volume) : t.last / 1000.0;
        point.set_timeravgpriceforchat(money(average));
        point.set_timertotalvolumetrade(std::to_string(t.volume));
        char value[32];
        std::snprintf(value, sizeof value, "%.0f", t.turnover);
        point.set_timertotalvaluetrade(value);
        return point.SerializeAsString();
    }

    // The minute bar under way, labelled by the minute it closes at as the web's minute history
    // is, so the live bar extends that history instead of overwriting its newest closed minute.
    std::string kline(const Instrument& i, bool advance)
    {
        const Now n = now(i, advance);
        Tape& t = *n.tape;
        if (t.barMinute != n.stamp.date + n.stamp.minute) t.bar(n.stamp);
        const std::int64_t local = localOf(t.market, t.lastMs);
        const int label = t.minuteUnderWay(((local % 86400000) + 86400000) % 86400000);
        char closing[16];
        std::snprintf(closing, sizeof closing, "%02d%02d00", label / 60, label % 60);
        quotewire::PCKlineInfo bar;
        bar.mutable_marketinfo()->set_exchange(i.exchange);
        bar.mutable_marketinfo()->set_code(i.code);
        bar.set_klinedate(n.stamp.date);
        bar.set_klinetime(closing);
        bar.set_klineopenpx(mils(t.barOpen));
        bar.set_klinehighpx(mils(t.barHigh));
        bar.set_klinelowpx(mils(t.barLow));
        bar.set_klineclosepx(mils(t.last));
        bar.set_klinetotalvolumetrade(std::to_string(t.volume - t.barVolumeFrom));
        char value[32];
        std::snprintf(value, sizeof value, "%.0f", t.turnover - t.barValueFrom);
        bar.set_klinetotalvaluetrade(value);
        return bar.SerializeAsString();
    }

    // Deals: ticks for Hong Kong and US, deals in lots for the mainland exchanges. The answer
    // to a subscription carries the day's newest few, a push its trade (the newest deal when
    // the market does not trade). Every one is a deal of the day under its number, which the
    // web's list of today holds too. `traded`: the instrument traded just before (a push's
    // trade), which this push carries, trading no more.
    std::string deals(const Instrument& i, bool advance, bool recent, bool traded = false)
    {
        const Now n = now(i, advance && !traded, true);
        const Tape& t = *n.tape;
        quotewire::PCTrustInfoLst list;
        list.mutable_marketinfo()->set_exchange(i.exchange);
        list.mutable_marketinfo()->set_code(i.code);
        std::vector<DayWalk::Deal> day;
        // An expired instrument has no deals today.
        if (t.expiredAt(localOf(t.market, t.lastMs))) return list.SerializeAsString();
        if (t.walk) {
            const std::int64_t msOfDay = localOf(t.market, t.lastMs) - static_cast<std::int64_t>(t.walk->day()) * 86400000;
            if ((advance || traded) && n.state.trading) {
                // The trade of this push, recorded as the day's deal as it was made.
                day.push_back(t.lastDeal.order > 0 ? t.lastDeal
                                                   : dayDeals->add(t.key, *t.walk, t.dealsPerDay, msOfDay, t.last,
                                                                   t.quantity, t.direction > 0));
            } else {
                const std::int64_t count =
                    dayDeals->deals(t.key, *t.walk, t.dealsPerDay, t.codeSeed, msOfDay, 0, -1, nullptr);
                dayDeals->deals(t.key, *t.walk, t.dealsPerDay, t.codeSeed, msOfDay, count - (recent ? 4 : 0), count, &day);
            }
        }
        for (const DayWalk::Deal& d : day) {
            const std::tm at = ServerClock::civil(static_cast<std::int64_t>(t.walk->day()) * 86400000 + d.msOfDay);
            char date[40], time[40]; // room for any int the compiler allows
            std::snprintf(date, sizeof date, "%04d%02d%02d", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday);
            std::snprintf(time, sizeof time, "%02d%02d%02d", at.tm_hour, at.tm_min, at.tm_sec);
            auto* deal = list.add_trustlst();
            deal->set_order(std::to_string(d.order));
            deal->set_date(date);
            deal->set_time(time);
            deal->set_price(mils(d.price));
            deal->set_orderqty(std::to_string(t.mainland ? d.shares / 100 : d.shares));
            deal->set_tag(d.buy ? "B" : "S");
        }
        if (!day.empty()) return list.SerializeAsString();
        // Before the day's first deal: the tape's own, after the deals it was told came before.
        const std::size_t from = recent ? (t.recent.size() > 5 ? t.recent.size() - 5 : 0)
                                        : (t.recent.empty() ? 0 : t.recent.size() - 1);
        const auto before = current().dealsBefore.find(keyOf(i));
        const std::int64_t offset = before == current().dealsBefore.end() ? 0 : before->second;
        for (std::size_t k = from; k < t.recent.size(); ++k) {
            const Deal& d = t.recent[k];
            auto* deal = list.add_trustlst();
            deal->set_order(std::to_string(d.order + offset));
            deal->set_date(d.stamp.date);
            deal->set_time(d.stamp.time);
            deal->set_price(mils(d.price));
            deal->set_orderqty(std::to_string(t.mainland ? d.quantity / 100 : d.quantity));
            deal->set_tag(d.buy ? "B" : "S");
        }
        return list.SerializeAsString();
    }

    void answerRequest(const std::shared_ptr<Session>& s, const quotewire::TPReqMarketMsg& request)
    {
        send(s, QuoteServer::frame(3, result("0")));
        const bool subscribe = request.reqtype() == "0";
        if (!request.cachedata().empty()) {
            // A list request: the list the server keeps for the list type, answered with the
            // list message of that type.
            const std::string listType = request.cachedata();
            std::set<std::string>& held = s->held["L" + listType];
            std::vector<const Instrument*> rows;
            for (const auto& stock : request.stocklst()) {
                const Instrument* i = find(stock.exchange(), stock.code());
                if (!i) continue;
                const std::string key = keyOf(*i);
                if (subscribe) {
                    held.insert(key);
                    s->snapshots.insert(key);
                    rows.push_back(i);
                } else {
                    held.erase(key);
                    if (!holdsSnapshot(*s, key)) s->snapshots.erase(key);
                }
            }
            if (subscribe) sendList(s, listType, rows, true);
            note();
            return;
        }
        for (const auto& stock : request.stocklst()) {
            const Instrument* i = find(stock.exchange(), stock.code());
            if (!i || stock.reqinfo_size() == 0) continue;
            const std::string kind = stock.reqinfo(0);
            const std::string key = keyOf(*i);
            if (subscribe) s->held[kind].insert(key);
            else s->held[kind].erase(key);
            if (kind == "4") {
                if (subscribe) {
                    s->snapshots.insert(key);
                    if (!current().withheld.count(key)) send(s, QuoteServer::frame(4, snapshot(*i, 0, false)));
                } else if (!holdsSnapshot(*s, key)) {
                    s->snapshots.erase(key);
                }
                relatedSnapshot(s, key, stock, subscribe);
            }
            note();
            if (!subscribe) continue;
            if (kind == "6") send(s, QuoteServer::frame(6, book(*i, false, *s)));
            else if (kind == "5") send(s, QuoteServer::frame(5, timeShare(*i, false)));
            else if (kind == "8") send(s, QuoteServer::frame(8, kline(*i, false)));
            else if (kind == "7") send(s, QuoteServer::frame(7, deals(*i, false, true)));
        }
    }

    // A snapshot subscription that names a related instrument (the other listing of an A+H
    // pair, a warrant's underlying; on the instrument's own exchange when none is given)
    // has that instrument's snapshots pushed too, until it ends.
    void relatedSnapshot(const std::shared_ptr<Session>& s, const std::string& key,
                         const quotewire::TPStockInfo& stock, bool subscribe)
    {
        if (!subscribe) {
            const auto it = s->related.find(key);
            if (it == s->related.end()) return;
            const std::string was = it->second;
            s->related.erase(it);
            if (!holdsSnapshot(*s, was)) s->snapshots.erase(was);
            return;
        }
        if (stock.stockcode().empty()) return;
        const Instrument* r = find(stock.stockex().empty() ? stock.exchange() : stock.stockex(), stock.stockcode());
        if (!r) return;
        const std::string relatedKey = keyOf(*r);
        s->related[key] = relatedKey;
        s->snapshots.insert(relatedKey);
        if (!current().withheld.count(relatedKey)) send(s, QuoteServer::frame(4, snapshot(*r, 0, false)));
    }

    // Snapshots keep coming while any single or list subscription names the instrument.
    static bool holdsSnapshot(const Session& s, const std::string& key)
    {
        for (const auto& h : s.held)
            if ((h.first == "4" || h.first[0] == 'L') && h.second.count(key)) return true;
        for (const auto& r : s.related)
            if (r.second == key) return true;
        return false;
    }

    static PushKind listKind(const std::string& listType)
    {
        if (listType == "1" || listType == "2") return PushKind::SortedList;
        if (listType == "4") return PushKind::ComponentList;
        if (listType == "5") return PushKind::WatchList;
        return PushKind::PositionList;
    }

    // The list message of a list type: sorted snapshots for block lists and sorted windows,
    // snapshots and short rows for the watch list (a timed push: the short rows only),
    // positions, components, at the rows' state of now (nothing trades here).
    std::string listFrames(const std::string& listType, const std::vector<const Instrument*>& rows, bool answer)
    {
        quotewire::PCBasiLst list;
        quotewire::PCBasiLst shortRows;
        const PushKind kind = listKind(listType);
        for (const Instrument* i : rows) {
            if (kind == PushKind::SortedList) {
                fillSnapshot(*list.add_basilst(), *i, 0, false);
                continue;
            }
            if (kind == PushKind::WatchList && answer) fillSnapshot(*list.add_basilst(), *i, 0, false);
            const Now n = now(*i, false);
            const Tape& t = *n.tape;
            if (kind == PushKind::WatchList) {
                auto* o = shortRows.add_optionlst();
                o->mutable_marketinfo()->set_exchange(i->exchange);
                o->mutable_marketinfo()->set_code(i->code);
                o->set_basilastpx(mils(t.last));
                o->set_basipreclosepx(mils(t.preClose));
                o->set_basidatatimestamp(n.stamp.full());
                o->set_basiext(n.state.ext);
                o->set_basitimestatus(n.state.status);
            } else if (kind == PushKind::ComponentList) {
                auto* c = list.add_componentlst();
                c->mutable_marketinfo()->set_exchange(i->exchange);
                c->mutable_marketinfo()->set_code(i->code);
                c->set_basilastpx(mils(t.last));
                c->set_basipreclosepx(mils(t.preClose));
                c->set_basidatatimestamp(n.stamp.full());
            } else {
                auto* row = list.add_positionlst();
                row->mutable_marketinfo()->set_exchange(i->exchange);
                row->mutable_marketinfo()->set_code(i->code);
                row->set_basilastpx(mils(t.last));
                row->set_basidatatimestamp(n.stamp.full());
                row->set_basiext(n.state.ext);
                row->set_basitimestatus(n.state.status);
            }
        }
        // The server-sorted list of a block (type 2) comes as a sorted list; the window of a list
        // the terminal sorts itself (type 1, the watch list's) as a plain snapshot list.
        if (kind == PushKind::SortedList)
            return QuoteServer::frame(listType == "1" ? 14 : 20, deflater.run(list.SerializeAsString()));
        if (kind == PushKind::WatchList) {
            std::string out;
            if (answer) out = QuoteServer::frame(14, deflater.run(list.SerializeAsString()));
            return out + QuoteServer::frame(23, deflater.run(shortRows.SerializeAsString()));
        }
        if (kind == PushKind::ComponentList) return QuoteServer::frame(22, deflater.run(list.SerializeAsString()));
        return QuoteServer::frame(13, deflater.run(list.SerializeAsString()));
    }

    void sendList(const std::shared_ptr<Session>& s, const std::string& listType,
                  const std::vector<const Instrument*>& rows, bool answer)
    {
        send(s, listFrames(listType, rows, answer));
    }

    // --- Trades and the views they reach ---------------------------------------------------
    // A timed push is a trade of what it carries, and every view the client holds of a traded
    // instrument goes out with it in one write (its book, header, newest deal, time-share point,
    // minute bar and the lists that carry it), as an exchange's feed reports one trade on every
    // channel at once: no view of an instrument ever stands at another trade than the others.
    // An instrument trades on one of its views only, its pacing view: the first list that
    // carries it, else its single kind with the fewest pushes per second for it. The other
    // kinds' turns on it give way (its trades bring them), so no kind goes out faster than its
    // rate, and the instrument trades as often as its slowest view is pushed.

    static const char* requestKindOf(PushKind kind)
    {
        switch (kind) {
        case PushKind::Snapshot: return "4";
        case PushKind::Book: return "6";
        case PushKind::TimeShare: return "5";
        case PushKind::Deals: return "7";
        case PushKind::KLine: return "8";
        default: return "";
        }
    }

    int rateOf(PushKind kind) { return current().rates[static_cast<std::size_t>(kind)]; }

    static bool holds(const Session& s, const char* requestKind, const std::string& key)
    {
        const auto h = s.held.find(requestKind);
        return h != s.held.end() && h->second.count(key) > 0;
    }

    // Pushes a second the instrument gets through a single kind at this client (0: none), as
    // the kind's pushes are spread: over what it holds of the kind, snapshots every other one
    // to a header.
    double shareOf(const Session& s, PushKind kind, const std::string& key)
    {
        const int rate = rateOf(kind);
        if (rate <= 0) return 0;
        if (kind != PushKind::Snapshot) {
            const auto h = s.held.find(requestKindOf(kind));
            if (h == s.held.end() || !h->second.count(key)) return 0;
            return static_cast<double>(rate) / static_cast<double>(h->second.size());
        }
        if (!s.snapshots.count(key) || current().withheld.count(key)) return 0;
        const auto headers = s.held.find("4");
        // A list row's snapshot is its list's row, unless a header shows it too.
        const bool header = headers != s.held.end() && headers->second.count(key);
        if (!header && !pacingList(s, key).empty()) return 0;
        const bool split = headers != s.held.end() && !headers->second.empty() && headers->second.size() < s.snapshots.size();
        const double all = static_cast<double>(rate) / static_cast<double>(s.snapshots.size()) / (split ? 2.0 : 1.0);
        return split && header ? all + rate / 2.0 / static_cast<double>(headers->second.size()) : all;
    }

    // The list ("L" and the type) an instrument trades with at this client, empty when none
    // that is pushed carries it: the longest, so the shorter ones (a sorted window of the watch
    // list) go out with it rather than the long ones with each of them.
    std::string pacingList(const Session& s, const std::string& key)
    {
        const std::pair<const std::string, std::set<std::string>>* best = nullptr;
        for (const auto& h : s.held)
            if (h.first.size() > 1 && h.first[0] == 'L' && h.second.count(key) &&
                rateOf(listKind(h.first.substr(1))) > 0 && (!best || h.second.size() > best->second.size()))
                best = &h;
        return best ? best->first : std::string();
    }

    // The market and block lists, the index members and the watch list take a row only with a
    // new time stamp (of whole seconds): a row they carry trades at most once a second, or a list
    // would keep the second's first price while the other views show its last. (The positions
    // take every new price.)
    bool inStampedList(const Session& s, const std::string& key)
    {
        for (const auto& h : s.held) {
            if (h.first.size() < 2 || h.first[0] != 'L' || !h.second.count(key)) continue;
            const PushKind kind = listKind(h.first.substr(1));
            if (kind != PushKind::PositionList && rateOf(kind) > 0) return true;
        }
        return false;
    }

    // The single kind an instrument trades with at this client when no list carries it.
    PushKind pacingKind(const Session& s, const std::string& key)
    {
        PushKind best = PushKind::Snapshot;
        double slowest = 0;
        for (PushKind k : {PushKind::KLine, PushKind::TimeShare, PushKind::Deals, PushKind::Book, PushKind::Snapshot}) {
            const double share = shareOf(s, k, key);
            if (share > 0 && (slowest == 0 || share < slowest)) {
                slowest = share;
                best = k;
            }
        }
        return best;
    }

    // The instrument's single views at this client of its state now: the book and the newest
    // deal before the header (a pushed snapshot carries the first level of the book last sent,
    // and its price is the deal's); `traded`: its trade of this push, which the deal view
    // carries. A list row's snapshot goes with its list, not here.
    void singleViews(std::string& out, const std::shared_ptr<Session>& s, const Instrument& i, const std::string& key,
                     bool traded)
    {
        if (rateOf(PushKind::Book) > 0 && holds(*s, "6", key)) {
            out += QuoteServer::frame(6, book(i, false, *s));
            ++pushesByKind[static_cast<std::size_t>(PushKind::Book)];
        }
        if (rateOf(PushKind::Deals) > 0 && holds(*s, "7", key)) {
            out += QuoteServer::frame(7, deals(i, false, false, traded));
            ++pushesByKind[static_cast<std::size_t>(PushKind::Deals)];
        }
        const bool header = holds(*s, "4", key) || (s->snapshots.count(key) && pacingList(*s, key).empty());
        if (rateOf(PushKind::Snapshot) > 0 && header && !current().withheld.count(key)) {
            out += QuoteServer::frame(4, snapshot(i, ++sequence, false, s.get()));
            ++pushes;
            ++pushesByKind[static_cast<std::size_t>(PushKind::Snapshot)];
        }
        if (rateOf(PushKind::TimeShare) > 0 && holds(*s, "5", key)) {
            out += QuoteServer::frame(5, timeShare(i, false));
            ++pushesByKind[static_cast<std::size_t>(PushKind::TimeShare)];
        }
        if (rateOf(PushKind::KLine) > 0 && holds(*s, "8", key)) {
            out += QuoteServer::frame(8, kline(i, false));
            ++pushesByKind[static_cast<std::size_t>(PushKind::KLine)];
        }
    }

    // One trade of an instrument; whether it traded (its market trades and it is not halted).
    bool trade(const Instrument& i)
    {
        return now(i, true, true).state.trading;
    }

    std::vector<const Instrument*> rowsOf(const std::set<std::string>& keys)
    {
        std::vector<const Instrument*> rows;
        for (const auto& key : keys)
            if (auto it = byKey.find(key); it != byKey.end()) rows.push_back(it->second);
        return rows;
    }

    // One timed push of a kind to a client, its turn-th item of that kind.
    void pushOne(const std::shared_ptr<Session>& s, PushKind kind, std::size_t turn)
    {
        inPush = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{inPush};
        if (kind == PushKind::Snapshot || kind == PushKind::Book || kind == PushKind::TimeShare ||
            kind == PushKind::Deals || kind == PushKind::KLine) {
            std::string key;
            if (kind == PushKind::Snapshot) {
                // Every other push goes to a header (a stock's page, its order book), so its price
                // keeps up with its deal list however many list rows share the rate.
                const auto headers = s->held.find("4");
                const bool split = headers != s->held.end() && !headers->second.empty() &&
                                   headers->second.size() < s->snapshots.size();
                const std::set<std::string>& from = split && turn % 2 == 0 ? headers->second : s->snapshots;
                std::vector<std::string> keys;
                for (const auto& k : from)
                    if (!current().withheld.count(k)) keys.push_back(k);
                if (keys.empty()) return;
                key = keys[(split ? turn / 2 : turn) % keys.size()];
            } else {
                const auto h = s->held.find(requestKindOf(kind));
                if (h == s->held.end() || h->second.empty()) return;
                auto at = h->second.begin();
                std::advance(at, static_cast<long>(turn % h->second.size()));
                key = *at;
            }
            auto it = byKey.find(key);
            if (it == byKey.end()) return;
            // Another view paces this instrument: its trades bring this kind along.
            if (!pacingList(*s, key).empty() || pacingKind(*s, key) != kind) return;
            const bool traded = trade(*it->second);
            std::string out;
            singleViews(out, s, *it->second, key, traded);
            send(s, std::move(out));
            return;
        }
        std::vector<std::pair<std::string, const std::set<std::string>*>> lists;
        for (const auto& h : s->held)
            if (h.first.size() > 1 && h.first[0] == 'L' && !h.second.empty() && listKind(h.first.substr(1)) == kind)
                lists.emplace_back(h.first.substr(1), &h.second);
        if (lists.empty()) return;
        const auto& chosen = lists[turn % lists.size()];
        const std::string chosenKey = "L" + chosen.first;
        // The rows this list paces trade, a row whose single views are pushed less often than the
        // list at their pace (on every second push of the list for views at half its rate); a list
        // that paces none goes out with the lists that do.
        const double listShare = static_cast<double>(rateOf(kind)) / static_cast<double>(lists.size());
        std::vector<std::pair<const Instrument*, bool>> traded;
        bool paces = false;
        for (const auto& key : *chosen.second) {
            auto it = byKey.find(key);
            if (it == byKey.end() || pacingList(*s, key) != chosenKey) continue;
            paces = true;
            double slowest = listShare;
            for (PushKind k : {PushKind::KLine, PushKind::TimeShare, PushKind::Deals, PushKind::Book, PushKind::Snapshot})
                if (const double share = shareOf(*s, k, key); share > 0 && share < slowest) slowest = share;
            double& credit = s->tradeCredit[key];
            credit = std::min(1.0, credit) + slowest / listShare;
            if (credit < 1.0 - 1e-9) continue;
            if (inStampedList(*s, key)) {
                const Tape& t = tapeOf(*it->second, key);
                if (t.lastMs / 1000 == std::max(t.lastMs, current().clock->nowMs()) / 1000) continue;
            }
            credit -= 1.0;
            traded.emplace_back(it->second, trade(*it->second));
        }
        if (!paces) return;
        std::string out = listFrames(chosen.first, rowsOf(*chosen.second), false);
        ++pushesByKind[static_cast<std::size_t>(kind)];
        for (const auto& row : traded) singleViews(out, s, *row.first, keyOf(*row.first), row.second);
        // Every other list of the client that carries a traded row, whole.
        for (const auto& h : s->held) {
            if (h.first.size() < 2 || h.first[0] != 'L' || h.first == chosenKey || h.second.empty()) continue;
            const PushKind other = listKind(h.first.substr(1));
            if (rateOf(other) <= 0) continue;
            const bool carries = std::any_of(traded.begin(), traded.end(),
                                             [&](const auto& row) { return h.second.count(keyOf(*row.first)) > 0; });
            if (!carries) continue;
            out += listFrames(h.first.substr(1), rowsOf(h.second), false);
            ++pushesByKind[static_cast<std::size_t>(other)];
        }
        send(s, std::move(out));
    }

    // Each client gets, per kind, the pushes its rate owes it since the rate was set (or the
    // client came); a late timer catches up (at most a second's worth), so the rate holds on
    // average. A round works for a few milliseconds at most, taking the kinds in turn, so that
    // answers, setters and stop() never wait behind a backlog of pushes.
    void pushRound()
    {
        const Settings& cfg = current();
        if (cfg.silent) return;
        const auto t = std::chrono::steady_clock::now();
        const auto until = t + std::chrono::milliseconds(20);
        const std::vector<std::shared_ptr<Session>> all(sessions.begin(), sessions.end());
        std::vector<std::array<std::int64_t, kPushKinds>> owed(all.size());
        for (std::size_t c = 0; c < all.size(); ++c) {
            Session& s = *all[c];
            for (int k = 0; k < kPushKinds; ++k) {
                Session::Pacer& p = s.pacers[static_cast<std::size_t>(k)];
                const int rate = cfg.rates[static_cast<std::size_t>(k)];
                const auto since = std::max(cfg.ratesSince[static_cast<std::size_t>(k)], s.came);
                if (rate != p.rate || since != p.since) {
                    p.rate = rate;
                    p.since = since;
                    p.sent = 0;
                }
                std::int64_t due = 0;
                if (rate > 0) {
                    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t - p.since).count();
                    due = static_cast<std::int64_t>(rate) * us / 1000000 - p.sent;
                    if (due > rate) {
                        p.sent += due - rate;
                        due = rate;
                    }
                }
                owed[c][static_cast<std::size_t>(k)] = due;
            }
        }
        for (bool more = true; more && std::chrono::steady_clock::now() < until;) {
            more = false;
            for (std::size_t c = 0; c < all.size(); ++c) {
                const auto& s = all[c];
                for (int k = 0; k < kPushKinds && s->open; ++k) {
                    std::int64_t& due = owed[c][static_cast<std::size_t>(k)];
                    if (due <= 0) continue;
                    --due;
                    Session::Pacer& p = s->pacers[static_cast<std::size_t>(k)];
                    ++p.sent;
                    pushOne(s, static_cast<PushKind>(k), p.turn++);
                    more = true;
                }
            }
        }
    }

    void armPush()
    {
        auto self = shared_from_this();
        pushTimer.expires_after(std::chrono::milliseconds(5));
        pushTimer.async_wait([this, self](const boost::system::error_code& ec) {
            if (ec || stopping) return;
            pushRound();
            armPush();
        });
    }
};

namespace {

std::string keyOf(const std::string& exchange, const std::string& code)
{
    return exchange + ":" + code;
}

} // namespace

QuoteServer::QuoteServer(std::uint16_t port, bool held) : m_impl(std::make_shared<Impl>())
{
    for (const auto& i : m_impl->instruments) {
        m_impl->byKey[i.exchange + ":" + i.code] = &i;
        m_impl->keys.push_back(i.exchange + ":" + i.code);
    }
    tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
    m_impl->acceptor.open(endpoint.protocol());
    // Programs a test starts (the terminal) must not inherit the server's sockets.
    ::fcntl(m_impl->acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
    m_impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->boundPort = m_impl->acceptor.local_endpoint().port();
    {
        boost::system::error_code ec;
        const tcp::endpoint backup(boost::asio::ip::make_address(kBackupAddress), m_impl->boundPort);
        tcp::acceptor& b = m_impl->backupAcceptor;
        b.open(backup.protocol(), ec);
        if (!ec) ::fcntl(b.native_handle(), F_SETFD, FD_CLOEXEC);
        if (!ec) b.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) b.bind(backup, ec);
        if (!ec) b.listen(boost::asio::socket_base::max_listen_connections, ec);
        if (ec) b.close(ec);
    }
    m_impl->accepting = !held;
    if (!held) m_impl->acceptNext();
    m_impl->armPush();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->io.run(); });
    m_impl->ioThread = m_impl->thread.get_id();
}

QuoteServer::~QuoteServer()
{
    stop();
}

void QuoteServer::acceptClients()
{
    auto impl = m_impl;
    impl->postToIo([impl] {
        if (impl->accepting || impl->stopping) return;
        impl->accepting = true;
        impl->acceptNext();
    });
}

void QuoteServer::stop()
{
    auto impl = m_impl;
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        if (!impl->running) return;
        impl->running = false;
        // The last job: everything posted before it runs first, nothing is posted after it.
        boost::asio::post(impl->io, [impl] {
            impl->stopping = true;
            boost::system::error_code ignored;
            impl->acceptor.close(ignored);
            impl->backupAcceptor.close(ignored);
            impl->pushTimer.cancel();
            for (const auto& s : std::set<std::shared_ptr<Session>>(impl->sessions)) impl->close(s);
            impl->work.reset();
        });
    }
    if (impl->thread.joinable()) {
        if (std::this_thread::get_id() == impl->ioThread) impl->thread.detach();
        else impl->thread.join();
    }
}

int QuoteServer::port() const
{
    return m_impl->boundPort;
}

std::string QuoteServer::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port());
}

void QuoteServer::setAcceptedKey(const std::string& keyCode)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->acceptedKey = keyCode;
}

void QuoteServer::setAnswerHeartbeats(bool answer)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->answerHeartbeats = answer;
}

void QuoteServer::setAnswerAuthentication(bool answer)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->answerAuthentication = answer;
}

void QuoteServer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->silent = silent;
    m_impl->changedSettings();
}

void QuoteServer::setClock(std::shared_ptr<const ServerClock> clock)
{
    if (!clock) clock = std::make_shared<ServerClock>();
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->clock = std::move(clock);
    m_impl->changedSettings();
}

void QuoteServer::setStatus(const std::string& exchange, const std::string& code, Status status)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (status == Status::Normal) m_impl->statuses.erase(keyOf(exchange, code));
    else m_impl->statuses[keyOf(exchange, code)] = status;
    m_impl->changedSettings();
}

void QuoteServer::holdSnapshots(const std::string& exchange, const std::string& code, bool held)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (held) m_impl->withheld.insert(keyOf(exchange, code));
    else m_impl->withheld.erase(keyOf(exchange, code));
    m_impl->changedSettings();
}

void QuoteServer::setOpenAllDay(bool open)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->openAllDay = open;
    m_impl->changedSettings();
}

std::shared_ptr<DayDeals> QuoteServer::dayDeals() const
{
    return m_impl->dayDeals;
}

void QuoteServer::setDealsBefore(const std::string& exchange, const std::string& code, std::int64_t count)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->dealsBefore[keyOf(exchange, code)] = std::max<std::int64_t>(0, count);
    m_impl->changedSettings();
}

const std::vector<QuoteServer::Instrument>& QuoteServer::instruments() const
{
    return m_impl->instruments;
}

void QuoteServer::setPushRate(PushKind kind, int perSecond)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->rates[static_cast<std::size_t>(kind)] = std::max(0, std::min(perSecond, 1000000));
        m_impl->ratesSince[static_cast<std::size_t>(kind)] = std::chrono::steady_clock::now();
        m_impl->changedSettings();
    }
    // A round started at the old rate finishes before this returns, so the counts are final
    // once the rate is 0.
    m_impl->runOnIo([] {});
}

void QuoteServer::setPushRate(int perSecond)
{
    setPushRate(PushKind::Snapshot, perSecond);
}

void QuoteServer::setMaxUnsentBytes(std::size_t bytes)
{
    m_impl->maxUnsent = bytes;
}

std::int64_t QuoteServer::slowClientsDropped() const
{
    return m_impl->dropped.load();
}

void QuoteServer::pushSnapshotsNow()
{
    auto impl = m_impl;
    impl->postToIo([impl] {
        for (const auto& s : std::set<std::shared_ptr<Session>>(impl->sessions))
            for (const auto& key : std::set<std::string>(s->snapshots)) {
                auto it = impl->byKey.find(key);
                if (it == impl->byKey.end() || impl->current().withheld.count(key)) continue;
                impl->send(s, frame(4, impl->snapshot(*it->second, ++impl->sequence, true, s.get())));
                ++impl->pushes;
            }
    });
}

std::map<std::string, QuoteServer::Figures> QuoteServer::figures(const std::set<std::string>& only)
{
    std::map<std::string, Figures> out;
    auto impl = m_impl;
    // The tapes brought to now on their paths, not advanced by a trade: a snapshot at this
    // instant shows the same. A path costs a few arithmetic steps and the knots passed since
    // its last look, so the whole list is cheap.
    impl->runOnIo([&] {
        const std::int64_t ms = impl->current().clock->nowMs();
        const std::size_t count = impl->instruments.size();
        if (impl->tapeByIndex.size() != count) impl->tapeByIndex.assign(count, nullptr);
        auto one = [&](std::size_t index) {
            const Instrument& i = impl->instruments[index];
            const std::string& key = impl->keys[index];
            Tape*& held = impl->tapeByIndex[index];
            if (!held) held = &impl->tapeOf(i, key);
            // On a copy: a reader moves no price that the clients' views were not pushed.
            Tape t = *held;
            impl->bringTo(t, std::max(t.lastMs, ms), nullptr);
            Figures f;
            f.preClose = static_cast<double>(t.preClose) / 1000.0;
            f.open = static_cast<double>(t.open) / 1000.0;
            f.high = static_cast<double>(t.high) / 1000.0;
            f.low = static_cast<double>(t.low) / 1000.0;
            f.last = static_cast<double>(t.last) / 1000.0;
            f.bid = static_cast<double>(t.bestBid()) / 1000.0;
            f.ask = static_cast<double>(t.bestAsk()) / 1000.0;
            f.bidQty = static_cast<double>(t.bidLevel(0).quantity);
            f.askQty = static_cast<double>(t.askLevel(0).quantity);
            f.volume = static_cast<double>(t.volume);
            f.turnover = t.turnover;
            f.buyVolume = static_cast<double>(t.activeBuyVolume());
            f.sellVolume = f.volume - f.buyVolume;
            out.emplace(key, f);
        };
        if (only.empty()) {
            for (std::size_t index = 0; index < count; ++index) one(index);
            return;
        }
        for (const std::string& key : only)
            if (const auto it = impl->byKey.find(key); it != impl->byKey.end())
                one(static_cast<std::size_t>(it->second - impl->instruments.data()));
    });
    return out;
}

std::map<std::string, QuoteServer::Depth> QuoteServer::depths(const std::set<std::string>& keys)
{
    std::map<std::string, Depth> out;
    auto impl = m_impl;
    impl->runOnIo([&] {
        for (const std::string& key : keys) {
            const auto it = impl->byKey.find(key);
            if (it == impl->byKey.end()) continue;
            const Instrument& i = *it->second;
            Tape scratch;
            const Impl::Now n = impl->peek(i, scratch);
            const Tape& t = *n.tape;
            Depth d;
            d.last = static_cast<double>(t.last) / 1000.0;
            const Universe::Instrument* u = Universe::instance().find(i.exchange, i.code);
            const bool index = u && (u->kind == Universe::Kind::Index || u->kind == Universe::Kind::Sector);
            d.trading = n.state.trading && !index && !impl->expiredNow(t);
            if (u) {
                const Universe::Limits limits = Universe::priceLimits(*u, static_cast<double>(t.preClose) / 1000.0);
                d.limitUp = limits.up;
                d.limitDown = limits.down;
            }
            if (!index && !impl->expiredNow(t))
                Impl::bookLevels(t, [&](bool bidSide, std::int64_t price, const Tape::Level& level) {
                    (bidSide ? d.bids : d.asks).push_back({static_cast<double>(price) / 1000.0, level.quantity});
                });
            out.emplace(key, std::move(d));
        }
    });
    return out;
}

void QuoteServer::sendFrame(const std::string& bytes)
{
    auto impl = m_impl;
    impl->postToIo([impl, bytes] {
        for (const auto& s : std::set<std::shared_ptr<Session>>(impl->sessions)) impl->send(s, bytes);
    });
}

void QuoteServer::sendEnvelope(int type, const std::string& content)
{
    sendFrame(frame(type, content));
}

void QuoteServer::sendServerCommand(const std::string& command)
{
    quotewire::PCResOper message;
    message.set_restype(command);
    sendEnvelope(10, message.SerializeAsString());
}

void QuoteServer::dropClients()
{
    auto impl = m_impl;
    impl->postToIo([impl] {
        for (const auto& s : std::set<std::shared_ptr<Session>>(impl->sessions)) impl->close(s);
    });
}

int QuoteServer::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->accepted;
}

int QuoteServer::authentications(bool accepted) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return accepted ? m_impl->authOk : m_impl->authRefused;
}

int QuoteServer::heartbeatsReceived() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->heartbeats;
}

std::vector<std::string> QuoteServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}

std::vector<std::string> QuoteServer::snapshotSubscriptions() const
{
    std::vector<std::string> out;
    auto impl = m_impl;
    impl->runOnIo([impl, &out] {
        for (const auto& s : impl->sessions) out.insert(out.end(), s->snapshots.begin(), s->snapshots.end());
    });
    return out;
}

std::vector<QuoteServer::Held> QuoteServer::held() const
{
    std::vector<Held> out;
    auto impl = m_impl;
    impl->runOnIo([impl, &out] {
        for (const auto& s : impl->sessions) {
            Held h;
            for (const auto& kind : s->held)
                if (!kind.second.empty()) h[kind.first] = kind.second;
            out.push_back(h);
        }
    });
    return out;
}

void QuoteServer::pushHeldNow()
{
    auto impl = m_impl;
    impl->postToIo([impl] {
        for (const auto& s : std::set<std::shared_ptr<Session>>(impl->sessions)) {
            const Session::Held heldNow = s->held; // answering may add to it
            for (const auto& kind : heldNow) {
                if (kind.first.empty() || kind.second.empty()) continue;
                if (kind.first[0] == 'L') {
                    std::vector<const Instrument*> rows;
                    for (const auto& key : kind.second)
                        if (auto it = impl->byKey.find(key); it != impl->byKey.end()) rows.push_back(it->second);
                    impl->sendList(s, kind.first.substr(1), rows, true);
                    continue;
                }
                for (const auto& key : kind.second) {
                    auto it = impl->byKey.find(key);
                    if (it == impl->byKey.end()) continue;
                    quotewire::TPReqMarketMsg again;
                    again.set_reqtype("0");
                    auto* stock = again.add_stocklst();
                    stock->add_reqinfo(kind.first);
                    stock->set_exchange(it->second->exchange);
                    stock->set_code(it->second->code);
                    impl->answerRequest(s, again);
                }
            }
        }
    });
}

std::vector<std::string> QuoteServer::firstFrames() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->firstFrames;
}

std::int64_t QuoteServer::pushesSent() const
{
    return m_impl->pushes.load();
}

std::int64_t QuoteServer::pushesSent(PushKind kind) const
{
    return m_impl->pushesByKind[static_cast<std::size_t>(kind)].load();
}

bool QuoteServer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return waitUntil(m_impl->mutex, m_impl->changed, condition, timeout);
}

std::string QuoteServer::frame(int type, const std::string& content)
{
    quotewire::ResMsgStock envelope;
    envelope.set_infotype(std::to_string(type));
    envelope.set_content(content);
    const std::string body = envelope.SerializeAsString();
    std::string out;
    appendLength(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

} // namespace Testing
} // namespace QV
