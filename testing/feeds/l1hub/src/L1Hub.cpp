#include <QV/Testing/L1Hub.h>

#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpServer.h>
#include <QV/Testing/WaitUntil.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace QV {
namespace Testing {

using Base::Rpc::NetConnection;

namespace {

constexpr int kLoginKind = 1;
constexpr int kSubscribeKind = 11;
constexpr std::size_t kInstrumentSize = 234;
constexpr std::size_t kSubscriptionSize = 36;

void putI32(std::string& s, std::size_t at, std::int32_t v)
{
    std::memcpy(&s[at], &v, sizeof v);
}

void putF64(std::string& s, std::size_t at, double v)
{
    std::memcpy(&s[at], &v, sizeof v);
}

void appendI32(std::string& s, std::int32_t v)
{
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A text into a field, cut to its width, left-aligned and padded with `pad`.
void putText(std::string& s, std::size_t at, std::size_t width, const std::string& text, char pad = ' ')
{
    for (std::size_t i = 0; i < width; ++i) s[at + i] = i < text.size() ? text[i] : pad;
}

// A number right-aligned in a blank-padded column.
void putNumber(std::string& s, std::size_t at, int width, double v, int decimals)
{
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    if (n > width) n = width; // cut rather than spill into the next column
    std::memcpy(&s[at], buf + (std::strlen(buf) - static_cast<std::size_t>(n)), static_cast<std::size_t>(n));
}

void putWhole(std::string& s, std::size_t at, int width, double v)
{
    putNumber(s, at, width, v, 0);
}

void appendBE(std::string& s, std::uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::int64_t scaled(double v, double factor)
{
    return static_cast<std::int64_t>(v * factor + (v >= 0 ? 0.5 : -0.5));
}

// Type and length in front, checksum behind.
std::string szFrame(std::uint32_t type, const std::string& body)
{
    std::string m;
    appendBE(m, type, 4);
    appendBE(m, body.size(), 4);
    m += body;
    unsigned sum = 0;
    for (unsigned char c : m) sum += c;
    appendBE(m, sum & 0xff, 4);
    return m;
}

std::string szHead(const L1Hub::Quote& q, std::int64_t stamp, double preCloseFactor)
{
    std::string b;
    appendBE(b, static_cast<std::uint64_t>(stamp), 8);
    appendBE(b, 2011, 2);            // channel
    b += "010";                      // stream
    std::string code = q.code;
    code.resize(8, ' ');
    b += code;
    b += "102 ";                     // source
    std::string phase(1, q.phase);
    phase.resize(8, ' ');
    b += phase;
    appendBE(b, static_cast<std::uint64_t>(scaled(q.preClose, preCloseFactor)), 8);
    appendBE(b, 1000, 8);            // trades
    appendBE(b, static_cast<std::uint64_t>(scaled(q.volume, 100)), 8);
    appendBE(b, static_cast<std::uint64_t>(scaled(q.turnover, 10000)), 8);
    return b;
}

void szEntry(std::string& b, const char* type, double price, double quantity, int level)
{
    b.append(type, 2);
    appendBE(b, static_cast<std::uint64_t>(scaled(price, 1000000)), 8);
    appendBE(b, static_cast<std::uint64_t>(scaled(quantity, 100)), 8);
    appendBE(b, static_cast<std::uint64_t>(level), 2);
    appendBE(b, 3, 8); // orders at the level
    appendBE(b, 0, 4); // no queued orders
}

std::vector<L1Hub::Instrument> makeInstruments()
{
    std::vector<L1Hub::Instrument> out;
    auto add = [&out](const char* ex, const char* code, const char* name, double preClose, bool index = false) {
        L1Hub::Instrument i;
        i.exchange = ex;
        i.code = code;
        i.name = name;
        i.preClose = preClose;
        i.upperLimit = index ? 0 : std::round(preClose * 110) / 100;
        i.lowerLimit = index ? 0 : std::round(preClose * 90) / 100;
        i.volumeMultiple = 1;
        out.push_back(i);
    };
    add("SH", "000001", "SSE Composite", 3050.12, true);
    add("SH", "000300", "CSI 300", 3520.45, true);
    add("SH", "510050", "50ETF", 2.512);
    add("SH", "510300", "300ETF", 3.618);
    const char* shNames[] = {"SPD Bank", "China Merchants Bank", "Kweichow Moutai", "Ping An", "ICBC", "SAIC Motor",
                             "China Shenhua", "Sinopec", "PetroChina", "CITIC Securities"};
    const char* shCodes[] = {"600000", "600036", "600519", "601318", "601398", "600104", "601088", "600028", "601857", "600030"};
    const double shPrices[] = {7.21, 32.55, 1688.0, 42.8, 5.12, 14.33, 31.2, 6.05, 8.4, 20.75};
    for (int i = 0; i < 10; ++i) add("SH", shCodes[i], shNames[i], shPrices[i]);
    char code[16];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(code, sizeof code, "6031%02d", i);
        add("SH", code, "SH stock", 8.0 + i * 0.37);
    }
    add("SZ", "399001", "SZSE Component", 9650.3, true);
    add("SZ", "399006", "ChiNext", 1890.7, true);
    const char* szCodes[] = {"000001", "000002", "000858", "002594", "300750", "000333", "002415", "300059", "159915", "000651"};
    const char* szNames[] = {"Ping An Bank", "Vanke A", "Wuliangye", "BYD", "CATL", "Midea", "Hikvision", "East Money", "ChiNext ETF", "Gree"};
    const double szPrices[] = {10.52, 7.9, 142.3, 231.5, 188.6, 61.2, 30.1, 14.8, 1.922, 39.4};
    for (int i = 0; i < 10; ++i) add("SZ", szCodes[i], szNames[i], szPrices[i]);
    for (int i = 0; i < 40; ++i) {
        std::snprintf(code, sizeof code, "0020%02d", i + 10);
        add("SZ", code, "SZ stock", 6.0 + i * 0.29);
    }
    // 50ETF options, a call and a put.
    for (int i = 0; i < 2; ++i) {
        L1Hub::Instrument o;
        o.exchange = "SH";
        o.code = i == 0 ? "10006001" : "10006002";
        o.name = i == 0 ? "50ETF C Dec 2500" : "50ETF P Dec 2500";
        o.optionKind = i == 0 ? 'C' : 'P';
        o.preClose = i == 0 ? 0.0712 : 0.0534;
        o.upperLimit = 0.3;
        o.lowerLimit = 0.0001;
        o.priceTick = 0.0001;
        o.volumeMultiple = 10000;
        o.createDate = "20260424";
        o.expireDate = "20261223";
        o.deliveryDate = "20261224";
        o.execPrice = 2.5;
        out.push_back(o);
    }
    return out;
}

// Tick `seq` of the hub, the `nth` of its instrument.
L1Hub::Quote makeQuote(const L1Hub::Instrument& ins, std::int64_t seq, std::int64_t nth, L1Hub::Moves moves)
{
    L1Hub::Quote q;
    q.code = ins.code;
    q.preClose = ins.preClose;
    q.volume = static_cast<double>(seq);
    if (moves == L1Hub::Moves::Prices) {
        const double move = 1.0 + static_cast<double>(seq % 200 - 100) / 10000.0;
        q.last = std::round(ins.preClose * move * 100) / 100;
        q.open = ins.preClose;
        q.high = std::max(q.last, q.open);
        q.low = std::min(q.last, q.open);
        q.turnover = q.volume * q.last * 100;
        for (int k = 0; k < 5; ++k) {
            q.bid[k] = q.last - 0.01 * (k + 1);
            q.ask[k] = q.last + 0.01 * (k + 1);
            q.bidVolume[k] = 100.0 * (k + 1);
            q.askVolume[k] = 200.0 * (k + 1);
        }
        return q;
    }
    const double base = std::round(ins.preClose * 100) / 100;
    if (moves == L1Hub::Moves::Top) {
        // One price tick up or down every other tick of the instrument, within a fixed range.
        q.last = base + 0.01 * static_cast<double>(nth / 2 % 20 - 10);
        q.open = base;
        q.high = base + 0.1;
        q.low = base - 0.1;
        q.turnover = q.volume * q.last * 100;
        for (int k = 0; k < 5; ++k) {
            q.bid[k] = q.last - 0.01 * (k + 1);
            q.ask[k] = q.last + 0.01 * (k + 1);
            // The first level on every tick; each deeper one on every fourth, one of them a tick.
            const std::int64_t turn = k == 0 ? nth : (nth + k) / 4;
            q.bidVolume[k] = 100.0 * static_cast<double>(k + 1 + turn % 37);
            q.askVolume[k] = 100.0 * static_cast<double>(k + 2 + turn % 41);
        }
        return q;
    }
    // Every column: prices move by a tick and every volume by a lot.
    const double step = 0.01 * static_cast<double>(nth % 30 + 1);
    q.preClose = base + step;
    q.open = base - step;
    q.last = base + 2 * step;
    q.high = q.last + 0.01;
    q.low = q.open - 0.01;
    q.close = q.last;
    q.turnover = q.volume * q.last * 100;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = q.last - 0.01 * (k + 1);
        q.ask[k] = q.last + 0.01 * (k + 1);
        q.bidVolume[k] = 100.0 * static_cast<double>(k + 1 + nth % 37);
        q.askVolume[k] = 100.0 * static_cast<double>(k + 2 + nth % 41);
    }
    return q;
}

bool tickable(const L1Hub::Instrument& i, bool sse)
{
    if (i.optionKind) return false;
    if (sse) return i.exchange == "SH" && (i.code[0] == '6' || i.code[0] == '5');
    return i.exchange == "SZ" && i.code.compare(0, 2, "39") != 0;
}

} // namespace

struct L1Hub::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Instrument> instruments = makeInstruments();
    std::vector<const Instrument*> sseTicks, szseTicks;
    bool answerLogin = true;
    int accepted = 0;
    int logins = 0;
    std::vector<Subscription> subscriptions;
    // Tick numbering.
    std::int64_t sequence = 0;
    int skip = 0;
    int repeat = 0;
    std::int64_t ticksSent = 0;
    L1Hub::Moves moves = L1Hub::Moves::Prices;
    // Pushes at a rate.
    int pushKind = 0;
    int pushRate = 0;
    bool stopping = false;
    std::thread pusher;
};

class L1Hub::Server : public Base::Rpc::TcpServer {
public:
    Server(boost::asio::io_context& io, std::shared_ptr<State> state)
        : TcpServer(io, "127.0.0.1", 0), m_state(std::move(state))
    {
    }

    void onConnected(boost::shared_ptr<NetConnection> connection) override
    {
        TcpServer::onConnected(connection);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->accepted;
        m_state->changed.notify_all();
    }

    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection> connection) override
    {
        if (len < 8) return;
        const char* p = static_cast<const char*>(body);
        std::int32_t kind, length;
        std::memcpy(&kind, p, 4);
        std::memcpy(&length, p + 4, 4);
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (kind == kLoginKind) {
                ++m_state->logins;
                if (m_state->answerLogin) reply = instrumentList(*m_state);
            } else if (kind == kSubscribeKind) {
                std::string records;
                for (std::size_t at = 8; at + kSubscriptionSize <= len; at += kSubscriptionSize) {
                    const char* r = p + at;
                    Subscription s;
                    s.code.assign(r, strnlen(r, 33));
                    s.exchange.assign(r + 33, strnlen(r + 33, 3));
                    m_state->subscriptions.push_back(s);
                    records.append(r, kSubscriptionSize);
                }
                reply = package(SubscriptionReply, records);
            }
            m_state->changed.notify_all();
        }
        if (!reply.empty()) connection->sendPackage(reply.data(), static_cast<int>(reply.size()), Base::Common::COMPRESS_NONE);
    }

    static std::string instrumentList(const State& state)
    {
        std::string records;
        for (const auto& i : state.instruments) records += instrumentRecord(i);
        return package(InstrumentList, records);
    }

private:
    std::shared_ptr<State> m_state;
};

L1Hub::L1Hub() : m_state(std::make_shared<State>())
{
    for (const auto& i : m_state->instruments) {
        if (tickable(i, true)) m_state->sseTicks.push_back(&i);
        if (tickable(i, false)) m_state->szseTicks.push_back(&i);
    }
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(1, 0);
    m_server = boost::make_shared<Server>(m_engine->netIO(), m_state);
    m_server->start();
    m_state->pusher = std::thread([this] { pushLoop(); });
}

L1Hub::~L1Hub()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
        m_state->changed.notify_all();
    }
    m_state->pusher.join();
    m_server->stop();
    m_engine->uninit();
    m_server.reset();
}

int L1Hub::port() const
{
    return m_server->listenPort(0);
}

std::string L1Hub::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port());
}

const std::vector<L1Hub::Instrument>& L1Hub::instruments() const
{
    return m_state->instruments;
}

void L1Hub::setAnswerLogin(bool answer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answerLogin = answer;
}

void L1Hub::dropClients()
{
    m_server->removeAllConnections();
}

bool L1Hub::sendPackage(const std::string& package)
{
    if (m_server->getAllConnections().empty()) return false;
    m_server->sendPackageToAllClients(const_cast<char*>(package.data()), static_cast<int>(package.size()), 0, 0,
                                      Base::Common::COMPRESS_NONE);
    return true;
}

bool L1Hub::sendInstrumentList()
{
    std::string list;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        list = Server::instrumentList(*m_state);
    }
    return sendPackage(list);
}

std::string L1Hub::ticksPackage(int kind, int count)
{
    std::vector<Quote> quotes;
    quotes.reserve(static_cast<std::size_t>(count));
    std::vector<std::int64_t> numbers;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const bool sse = kind == Show2003 || kind == Mktdt00;
        const auto& pool = sse ? m_state->sseTicks : m_state->szseTicks;
        for (int i = 0; i < count; ++i) {
            if (m_state->repeat > 0) {
                --m_state->repeat;
            } else {
                m_state->sequence += 1 + m_state->skip;
                m_state->skip = 0;
            }
            const std::int64_t seq = m_state->sequence;
            const Instrument& ins = *pool[static_cast<std::size_t>(seq) % pool.size()];
            const std::int64_t nth = seq / static_cast<std::int64_t>(pool.size()); // the instrument's own tick
            Quote q = makeQuote(ins, seq, nth, m_state->moves);
            quotes.push_back(q);
        }
        m_state->ticksSent += count;
    }
    switch (kind) {
    case Show2003: return package(kind, show2003("101530", "20261217", quotes));
    case Sjshq: return package(kind, sjshq("101530", "20261217", 1.0, quotes));
    case Mktdt00: return package(kind, mktdt00("10:15:30.000", "20261217", {}, quotes, {}));
    case SzBinary: {
        std::vector<std::string> messages;
        messages.reserve(quotes.size());
        for (const auto& q : quotes) messages.push_back(sz300111(q, 20261217101530000LL));
        return package(kind, szStream(messages));
    }
    default: return std::string();
    }
}

std::int64_t L1Hub::pushTicks(int kind, int count, int perPackage)
{
    if (perPackage < 1) perPackage = 1;
    for (int sent = 0; sent < count; sent += perPackage) sendPackage(ticksPackage(kind, std::min(perPackage, count - sent)));
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->sequence;
}

void L1Hub::setMoves(Moves moves)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->moves = moves;
}

void L1Hub::setPushRate(int kind, int ticksPerSecond)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->pushKind = kind;
    m_state->pushRate = ticksPerSecond;
    m_state->changed.notify_all();
}

void L1Hub::pushLoop()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point since = Clock::now();
    std::int64_t pushed = 0;
    int lastRate = 0;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    while (!m_state->stopping) {
        m_state->changed.wait_for(lock, std::chrono::milliseconds(10));
        const int rate = m_state->pushRate;
        const int kind = m_state->pushKind;
        if (rate != lastRate) {
            since = Clock::now();
            pushed = 0;
            lastRate = rate;
        }
        if (rate <= 0) continue;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count();
        const std::int64_t due = elapsed * rate / 1000000 - pushed;
        if (due <= 0) continue;
        lock.unlock();
        pushTicks(kind, static_cast<int>(std::min<std::int64_t>(due, 10000)));
        lock.lock();
        pushed += due;
    }
}

void L1Hub::skipSequence(int n)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->skip += n;
}

void L1Hub::repeatSequence(int n)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->repeat += n;
}

bool L1Hub::sendCut(int kind)
{
    std::string p = ticksPackage(kind, 3);
    // The package keeps its lengths; its last record or message loses its end.
    p.resize(p.size() - 40);
    return sendPackage(p);
}

bool L1Hub::sendOverlong()
{
    std::string p = ticksPackage(SzBinary, 2);
    // The body declares 4 KiB more than it carries.
    std::int32_t declared;
    std::memcpy(&declared, &p[20], 4);
    putI32(p, 20, declared + 4096);
    return sendPackage(p);
}

int L1Hub::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->accepted;
}

int L1Hub::logins() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->logins;
}

std::vector<L1Hub::Subscription> L1Hub::subscriptions() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->subscriptions;
}

std::int64_t L1Hub::ticksSent() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->ticksSent;
}

bool L1Hub::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return waitUntil(m_state->mutex, m_state->changed, condition, timeout);
}

std::string L1Hub::package(int kind, const std::string& records)
{
    std::string p;
    p.reserve(24 + records.size());
    appendI32(p, kind);
    appendI32(p, static_cast<std::int32_t>(24 + records.size()));
    p.append("L1HUB\0\0\0", 8);
    appendI32(p, kind);
    appendI32(p, static_cast<std::int32_t>(8 + records.size()));
    p += records;
    return p;
}

std::string L1Hub::instrumentRecord(const Instrument& i)
{
    std::string r(kInstrumentSize, '\0');
    putText(r, 8, 32, i.code, '\0');
    putText(r, 41, 32, i.name, '\0');
    putText(r, 74, 2, i.exchange, '\0');
    putF64(r, 77, i.preClose);
    putF64(r, 85, i.preClose);
    putF64(r, 93, i.upperLimit);
    putF64(r, 101, i.lowerLimit);
    r[110] = i.optionKind;
    putI32(r, 112, 1000000);
    putI32(r, 116, 100);
    putI32(r, 120, 1000000);
    putI32(r, 124, 100);
    putI32(r, 128, i.volumeMultiple);
    putF64(r, 132, i.priceTick);
    putText(r, 140, 32, i.code, '\0');
    r[173] = i.optionKind ? '2' : '1';
    putText(r, 174, 17, i.createDate, '\0');
    putText(r, 192, 8, i.expireDate, '\0');
    putText(r, 201, 8, i.deliveryDate, '\0');
    putF64(r, 210, i.execPrice);
    putI32(r, 218, 100);
    putI32(r, 222, 1);
    putF64(r, 226, i.preClose);
    return r;
}

std::string L1Hub::subscriptionRecord(const std::string& code, const std::string& exchange)
{
    std::string r(kSubscriptionSize, '\0');
    putText(r, 0, std::min<std::size_t>(code.size(), 33), code, '\0');
    putText(r, 33, std::min<std::size_t>(exchange.size(), 3), exchange, '\0');
    return r;
}

std::string L1Hub::show2003(const std::string& hhmmss, const std::string& date, const std::vector<Quote>& rows)
{
    const std::size_t size = 265;
    std::string out(size * (rows.size() + 1), ' ');
    putText(out, 1, 6, "000000");
    putText(out, 7, 8, hhmmss);
    putText(out, 43, 8, date);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Quote& q = rows[i];
        const std::size_t b = size * (i + 1);
        std::string r(size, ' ');
        putText(r, 1, 6, q.code);
        putNumber(r, 15, 8, q.preClose, 3);
        putNumber(r, 23, 8, q.open, 3);
        putNumber(r, 31, 12, q.turnover, 2);
        putNumber(r, 43, 8, q.high, 3);
        putNumber(r, 51, 8, q.low, 3);
        putNumber(r, 59, 8, q.last, 3);
        putNumber(r, 67, 8, q.bid[0], 3);
        putNumber(r, 75, 8, q.ask[0], 3);
        putWhole(r, 83, 10, q.volume);
        putWhole(r, 101, 10, q.bidVolume[0]);
        putNumber(r, 111, 8, q.bid[1], 3);
        putWhole(r, 119, 10, q.bidVolume[1]);
        putNumber(r, 129, 8, q.bid[2], 3);
        putWhole(r, 137, 10, q.bidVolume[2]);
        putWhole(r, 147, 10, q.askVolume[0]);
        putNumber(r, 157, 8, q.ask[1], 3);
        putWhole(r, 165, 10, q.askVolume[1]);
        putNumber(r, 175, 8, q.ask[2], 3);
        putWhole(r, 183, 10, q.askVolume[2]);
        putNumber(r, 193, 8, q.bid[3], 3);
        putWhole(r, 201, 10, q.bidVolume[3]);
        putNumber(r, 211, 8, q.bid[4], 3);
        putWhole(r, 219, 10, q.bidVolume[4]);
        putNumber(r, 229, 8, q.ask[3], 3);
        putWhole(r, 237, 10, q.askVolume[3]);
        putNumber(r, 247, 8, q.ask[4], 3);
        putWhole(r, 255, 10, q.askVolume[4]);
        out.replace(b, size, r);
    }
    return out;
}

std::string L1Hub::sjshq(const std::string& hhmmss, const std::string& date, double factor, const std::vector<Quote>& rows)
{
    const std::size_t size = 352;
    std::string out(size * (rows.size() + 1), ' ');
    putText(out, 1, 6, "000000");
    putText(out, 7, 8, date);
    putNumber(out, 15, 9, factor, 3);
    // The time column is a number; the hub writes it with its leading zero.
    putText(out, 71, 9, "   " + hhmmss);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Quote& q = rows[i];
        std::string r(size, ' ');
        putText(r, 1, 6, q.code);
        putNumber(r, 15, 9, q.preClose, 3);
        putNumber(r, 24, 9, q.open, 3);
        putNumber(r, 33, 9, q.last, 3);
        putWhole(r, 42, 12, q.volume);
        putNumber(r, 54, 17, q.turnover, 3);
        putNumber(r, 80, 9, q.high, 3);
        putNumber(r, 89, 9, q.low, 3);
        putWhole(r, 130, 12, q.openInterest);
        for (int k = 0; k < 5; ++k) {
            putNumber(r, 142 + 21 * k, 9, q.ask[4 - k], 3);
            putWhole(r, 151 + 21 * k, 12, q.askVolume[4 - k]);
            putNumber(r, 247 + 21 * k, 9, q.bid[k], 3);
            putWhole(r, 256 + 21 * k, 12, q.bidVolume[k]);
        }
        out.replace(size * (i + 1), size, r);
    }
    return out;
}

namespace {

// Columns 0-127 of a MKTDT00 line.
void mktdt00Common(std::string& l, const char* kind, const L1Hub::Quote& q)
{
    putText(l, 0, 5, kind);
    for (std::size_t at : {5, 12, 21, 38, 55, 67, 79, 91, 103, 115, 127}) l[at] = '|';
    putText(l, 6, 6, q.code);
    putText(l, 13, 8, "NAME");
    putWhole(l, 22, 16, q.volume);
    putNumber(l, 39, 16, q.turnover, 2);
    putNumber(l, 56, 11, q.preClose, 4);
    putNumber(l, 68, 11, q.open, 4);
    putNumber(l, 80, 11, q.high, 4);
    putNumber(l, 92, 11, q.low, 4);
    putNumber(l, 104, 11, q.last, 4);
    putNumber(l, 116, 11, q.close, 4);
}

void mktdt00Book(std::string& l, const L1Hub::Quote& q)
{
    for (int k = 0; k < 5; ++k) {
        putNumber(l, 128 + 50 * k, 11, q.bid[k], 4);
        putWhole(l, 140 + 50 * k, 12, q.bidVolume[k]);
        putNumber(l, 153 + 50 * k, 11, q.ask[k], 4);
        putWhole(l, 165 + 50 * k, 12, q.askVolume[k]);
    }
}

} // namespace

std::string L1Hub::mktdt00(const std::string& time, const std::string& date, const std::vector<Quote>& indices,
                           const std::vector<Quote>& stocks, const std::vector<Quote>& funds)
{
    std::string out(82, ' ');
    putText(out, 0, 6, "HEADER");
    putText(out, 49, 8, date);
    putText(out, 58, 12, time);
    out[81] = '\n';
    for (const auto& q : indices) {
        std::string l(150, ' ');
        mktdt00Common(l, "MD001", q);
        l[149] = '\n';
        out += l;
    }
    for (const auto& q : stocks) {
        std::string l(400, ' ');
        mktdt00Common(l, "MD002", q);
        mktdt00Book(l, q);
        putText(l, 378, 8, std::string(1, q.phase) + "111");
        l[399] = '\n';
        out += l;
    }
    for (const auto& q : funds) {
        std::string l(424, ' ');
        mktdt00Common(l, "MD004", q);
        mktdt00Book(l, q);
        putNumber(l, 378, 11, q.preIopv, 4);
        putNumber(l, 390, 11, q.iopv, 4);
        putText(l, 402, 8, std::string(1, q.phase) + "111");
        l[423] = '\n';
        out += l;
    }
    return out;
}

std::string L1Hub::mktdt03(const std::string& time, const std::vector<Quote>& options)
{
    std::string out(91, ' ');
    putText(out, 0, 6, "HEADER");
    putText(out, 67, 12, time);
    out[90] = '\n';
    for (const auto& q : options) {
        std::string l(440, ' ');
        putText(l, 0, 5, "M0301");
        putText(l, 6, 8, q.code);
        putWhole(l, 15, 12, q.openInterest);
        putWhole(l, 28, 16, q.volume);
        putNumber(l, 45, 16, q.turnover, 2);
        putNumber(l, 62, 11, q.prePrice, 4);
        putNumber(l, 74, 11, q.open, 4);
        putNumber(l, 111, 11, q.high, 4);
        putNumber(l, 123, 11, q.low, 4);
        putNumber(l, 135, 11, q.last, 4);
        for (int k = 0; k < 5; ++k) {
            putNumber(l, 147 + 50 * k, 11, q.bid[k], 4);
            putWhole(l, 159 + 50 * k, 12, q.bidVolume[k]);
            putNumber(l, 172 + 50 * k, 11, q.ask[k], 4);
            putWhole(l, 184 + 50 * k, 12, q.askVolume[k]);
        }
        putNumber(l, 397, 11, q.settlement, 4);
        putText(l, 414, 12, time);
        l[439] = '\n';
        out += l;
    }
    return out;
}

std::string L1Hub::sz300111(const Quote& q, std::int64_t stamp)
{
    std::string b = szHead(q, stamp, 10000);
    std::string entries;
    int count = 0;
    auto entry = [&](const char* type, double price, double quantity, int level) {
        szEntry(entries, type, price, quantity, level);
        ++count;
    };
    entry("2 ", q.last, 0, 0);
    entry("4 ", q.open, 0, 0);
    entry("7 ", q.high, 0, 0);
    entry("8 ", q.low, 0, 0);
    for (int k = 0; k < 5; ++k) {
        entry("0 ", q.bid[k], q.bidVolume[k], k + 1);
        entry("1 ", q.ask[k], q.askVolume[k], k + 1);
    }
    entry("xe", std::round(q.preClose * 110) / 100, 0, 0);
    entry("xf", std::round(q.preClose * 90) / 100, 0, 0);
    appendBE(b, static_cast<std::uint64_t>(count), 4);
    b += entries;
    return szFrame(300111, b);
}

std::string L1Hub::sz309011(const Quote& q, std::int64_t stamp)
{
    std::string b = szHead(q, stamp, 10000);
    std::string entries;
    auto entry = [&](const char* type, double v) {
        entries.append(type, 2);
        appendBE(entries, static_cast<std::uint64_t>(scaled(v, 1000000)), 8);
    };
    entry("3 ", q.last);
    entry("xa", q.preClose);
    entry("xb", q.open);
    entry("xc", q.high);
    entry("xd", q.low);
    appendBE(b, 5, 4);
    b += entries;
    return szFrame(309011, b);
}

std::string L1Hub::szStream(const std::vector<std::string>& messages)
{
    std::string out;
    for (const auto& m : messages) out += m;
    return out;
}

} // namespace Testing
} // namespace QV
