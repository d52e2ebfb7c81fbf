// The level-2 kit's stand-in: every interface object has a thread of its own that delivers
// the connection, the login answer, then whatever tests push or the scenario file (named by
// QV_LTSL2_SCENARIO) plays. Release returns once that thread has ended, after a callback
// under way has returned.
#include <QV/sdk/lts/L2StandIn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace _LTS_;

namespace QV {
namespace sdk {
namespace ltsl2 {
namespace {

std::string field(const char* text, std::size_t size)
{
    return std::string(text, strnlen(text, size));
}

template <std::size_t N>
void setText(char (&to)[N], const std::string& from)
{
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), std::min(from.size(), N - 1));
}

std::size_t recordSize(Kind kind)
{
    switch (kind) {
    case Kind::MarketData: return sizeof(CSecurityFtdcL2MarketDataField);
    case Kind::Index: return sizeof(CSecurityFtdcL2IndexField);
    case Kind::Order: return sizeof(CSecurityFtdcL2OrderField);
    case Kind::Trade: return sizeof(CSecurityFtdcL2TradeField);
    }
    return 0;
}

struct Event {
    enum Type { Connected, Disconnected, Login, Data, Pause } type = Data;
    // Login
    bool ok = false;
    std::string user, broker;
    // Data
    Kind kind = Kind::MarketData;
    std::shared_ptr<const std::vector<char>> records;
    int count = 0;
    bool force = false;
    // Pause, Disconnected (the reason)
    int value = 0;
};

class StandInApi;

struct Global {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> calls;
    std::set<StandInApi*> live;
    std::vector<StandInApi*> released; // kept so that a late call is counted, not a use after free
    std::string user, password;
    LoginAnswer answer = LoginAnswer::Accept;
    std::atomic<bool> hold{false}; // set under the mutex
    int held = 0;     // callbacks waiting at the hold now
    int arrivals = 0; // callbacks that reached the hold since it began
    int passes = 0;   // held callbacks allowed to go on
    int threads = 0;
    int logins = 0;
    std::atomic<int> violations{0};
    std::atomic<int> rate{0};
    std::atomic<long long> delivered{0};
    std::atomic<long long> filtered{0};
};

Global& global()
{
    static Global* g = new Global; // lives to the end of the process: threads may outlast statics
    return *g;
}

void record(const std::string& call)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.calls.push_back(call);
}

std::string today()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &tm);
    return text;
}

// Scenario lines: "login USER PASSWORD" (checked at login), "wait MS", "tick EXCH CODE LAST
// VOLUME HH:MM:SS", "index EXCH CODE LAST HH:MM:SS", "order EXCH CODE INDEX PRICE VOLUME KIND
// FUNCTION HH:MM:SS", "trade EXCH CODE BUY SELL PRICE VOLUME HH:MM:SS", "drop" (the link is
// lost and comes back). Unknown lines are skipped.
struct Scenario {
    std::vector<Event> steps;
    std::string user, password;
};

template <typename T>
Event dataEvent(Kind kind, const T& r)
{
    Event e;
    e.type = Event::Data;
    e.kind = kind;
    e.count = 1;
    e.records = std::make_shared<std::vector<char>>(reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r) + sizeof r);
    return e;
}

Scenario readScenario()
{
    Scenario s;
    const char* path = std::getenv("QV_LTSL2_SCENARIO");
    if (!path || !*path) return s;
    std::ifstream in(path);
    std::string line;
    const std::string day = today();
    while (s.steps.size() < 100000 && std::getline(in, line)) {
        if (line.size() > 1024) continue;
        std::istringstream words(line);
        std::string what, exchange, code, time;
        words >> what;
        if (what == "login") {
            words >> s.user >> s.password;
        } else if (what == "wait") {
            Event e;
            e.type = Event::Pause;
            words >> e.value;
            e.value = std::max(0, std::min(e.value, 600000));
            s.steps.push_back(e);
        } else if (what == "drop") {
            Event e;
            e.type = Event::Disconnected;
            e.value = 0x1001;
            s.steps.push_back(e);
            Event back;
            back.type = Event::Connected;
            s.steps.push_back(back);
        } else if (what == "tick") {
            CSecurityFtdcL2MarketDataField r{};
            double last = 0, volume = 0;
            words >> exchange >> code >> last >> volume >> time;
            setText(r.TradingDay, day);
            setText(r.TimeStamp, time);
            setText(r.ExchangeID, exchange);
            setText(r.InstrumentID, code);
            r.PreClosePrice = r.OpenPrice = r.HighPrice = r.LowPrice = r.LastPrice = last;
            r.TotalTradeVolume = volume;
            r.TotalTradeValue = volume * last;
            r.TradingPhase = 'T';
            r.BidPriceLevel = r.OfferPriceLevel = 1;
            r.BidPrice[0] = last;
            r.OfferPrice[0] = last + 0.01;
            r.BidVolume[0] = r.OfferVolume[0] = 100;
            r.BidCount[0] = r.OfferCount[0] = 1;
            s.steps.push_back(dataEvent(Kind::MarketData, r));
        } else if (what == "index") {
            CSecurityFtdcL2IndexField r{};
            double last = 0;
            words >> exchange >> code >> last >> time;
            setText(r.TradingDay, day);
            setText(r.TimeStamp, time);
            setText(r.ExchangeID, exchange);
            setText(r.InstrumentID, code);
            r.PreCloseIndex = r.OpenIndex = r.HighIndex = r.LowIndex = r.LastIndex = last;
            s.steps.push_back(dataEvent(Kind::Index, r));
        } else if (what == "order") {
            CSecurityFtdcL2OrderField r{};
            std::string kind, function;
            int index = 0;
            double price = 0, volume = 0; // read into aligned values: the record is packed
            words >> exchange >> code >> index >> price >> volume >> kind >> function >> time;
            r.OrderIndex = index;
            r.Price = price;
            r.Volume = volume;
            setText(r.OrderTime, time);
            setText(r.ExchangeID, exchange);
            setText(r.InstrumentID, code);
            setText(r.OrderKind, kind);
            setText(r.FunctionCode, function);
            s.steps.push_back(dataEvent(Kind::Order, r));
        } else if (what == "trade") {
            CSecurityFtdcL2TradeField r{};
            int buy = 0, sell = 0;
            double price = 0, volume = 0;
            words >> exchange >> code >> buy >> sell >> price >> volume >> time;
            r.BuyIndex = buy;
            r.SellIndex = sell;
            r.Price = price;
            r.Volume = volume;
            setText(r.TradeTime, time);
            setText(r.ExchangeID, exchange);
            setText(r.InstrumentID, code);
            r.TradeIndex = static_cast<int32_t>(s.steps.size());
            setText(r.OrderKind, "0");
            setText(r.FunctionCode, "0");
            s.steps.push_back(dataEvent(Kind::Trade, r));
        }
    }
    return s;
}

class StandInApi final : public CSecurityFtdcL2MDUserApi {
public:
    StandInApi() : m_scenario(readScenario()) {}

    void Release() override
    {
        Global& g = global();
        record("Release");
        if (m_released.exchange(true)) {
            ++g.violations;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
            m_changed.notify_all();
        }
        {
            std::lock_guard<std::mutex> lock(g.mutex);
            g.changed.notify_all(); // a held callback goes on
        }
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach(); // released from its own callback: the thread ends after it
            else
                m_thread.join();
        }
        std::lock_guard<std::mutex> lock(g.mutex);
        g.live.erase(this);
        g.released.push_back(this);
        g.changed.notify_all();
    }

    void Init() override
    {
        if (!check("Init")) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.joinable()) {
            ++global().violations;
            return;
        }
        {
            Global& g = global();
            std::lock_guard<std::mutex> glock(g.mutex);
            ++g.threads;
        }
        m_running = true;
        m_thread = std::thread([this] { run(); });
        if (!m_fronts.empty()) post(connected());
    }

    int Join() override { return check("Join") ? 0 : -1; }
    const char* GetTradingDay() override
    {
        check("GetTradingDay");
        return "";
    }

    void RegisterFront(char* address) override
    {
        const std::string text = address ? field(address, 256) : std::string();
        if (!check("RegisterFront " + text)) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fronts.push_back(text);
    }

    void RegisterSpi(CSecurityFtdcL2MDUserSpi* spi) override
    {
        if (!check(std::string("RegisterSpi ") + (spi ? "set" : "null"))) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_spi = spi;
    }

    int SubscribeL2MarketData(char* codes[], int count, char* exchange) override
    {
        return change("SubscribeL2MarketData", m_md, codes, count, exchange, true);
    }
    int UnSubscribeL2MarketData(char* codes[], int count, char* exchange) override
    {
        return change("UnSubscribeL2MarketData", m_md, codes, count, exchange, false);
    }
    int SubscribeL2Index(char* codes[], int count, char* exchange) override
    {
        return change("SubscribeL2Index", m_index, codes, count, exchange, true);
    }
    int UnSubscribeL2Index(char* codes[], int count, char* exchange) override
    {
        return change("UnSubscribeL2Index", m_index, codes, count, exchange, false);
    }
    int SubscribeL2OrderAndTrade() override { return orderAndTrade("SubscribeL2OrderAndTrade", true); }
    int UnSubscribeL2OrderAndTrade() override { return orderAndTrade("UnSubscribeL2OrderAndTrade", false); }

    int ReqUserLogin(CSecurityFtdcUserLoginField* login, int requestID) override
    {
        if (!login) {
            check("ReqUserLogin null");
            return -1;
        }
        const std::string broker = field(login->BrokerID, sizeof login->BrokerID);
        const std::string user = field(login->UserID, sizeof login->UserID);
        const std::string password = field(login->Password, sizeof login->Password);
        if (!check("ReqUserLogin broker=" + broker + " user=" + user + " password=" + password +
                   " id=" + std::to_string(requestID)))
            return -1;
        Global& g = global();
        Event e;
        e.type = Event::Login;
        e.user = user;
        e.broker = broker;
        {
            std::lock_guard<std::mutex> lock(g.mutex);
            ++g.logins;
            g.changed.notify_all();
            if (g.answer == LoginAnswer::Never) return 0;
            const std::string& wantUser = g.user.empty() ? m_scenario.user : g.user;
            const std::string& wantPassword = g.user.empty() ? m_scenario.password : g.password;
            e.ok = g.answer == LoginAnswer::Accept && (wantUser.empty() || (user == wantUser && password == wantPassword));
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running) return -1;
        post(std::move(e));
        return 0;
    }

    int ReqUserLogout(CSecurityFtdcUserLogoutField*, int) override { return check("ReqUserLogout") ? 0 : -1; }

    // Test side. Object mutex held.
    bool loggedInLocked() const { return m_loggedIn && !m_closing; }
    void post(Event e)
    {
        m_queue.push_back(std::move(e));
        m_changed.notify_all();
    }
    void dropLocked()
    {
        if (!m_running || m_closing) return;
        Event lost;
        lost.type = Event::Disconnected;
        lost.value = 0x1001;
        post(std::move(lost));
        post(connected());
    }
    bool waitIdle(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_until(lock, until, [&] { return m_closing || !m_running || (m_queue.empty() && !m_busy); });
    }
    void subscriptions(std::vector<std::string>& out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& k : m_md) out.push_back("md " + k);
        for (const auto& k : m_index) out.push_back("index " + k);
        if (m_orderAndTrade) out.push_back("orderAndTrade");
    }
    bool threadEnded()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_running;
    }
    std::mutex m_mutex;

private:
    static Event connected()
    {
        Event e;
        e.type = Event::Connected;
        return e;
    }

    // Records the call; false (and a violation) once the object was released.
    bool check(const std::string& call)
    {
        record(call);
        if (!m_released.load()) return true;
        ++global().violations;
        return false;
    }

    int change(const char* what, std::set<std::string>& keys, char* codes[], int count, char* exchange, bool add)
    {
        std::string call = what;
        const std::string exchangeText = exchange ? field(exchange, 9) : std::string();
        call += " " + exchangeText;
        for (int i = 0; codes && i < count; ++i) call += " " + (codes[i] ? field(codes[i], 31) : std::string("(null)"));
        if (!check(call)) return -1;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running || !codes || count < 1 || !exchange) return -1;
        for (int i = 0; i < count; ++i) {
            if (!codes[i]) continue;
            const std::string key = exchangeText + "." + field(codes[i], 31);
            if (add)
                keys.insert(key);
            else
                keys.erase(key);
        }
        return 0;
    }

    int orderAndTrade(const char* what, bool on)
    {
        if (!check(what)) return -1;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running) return -1;
        m_orderAndTrade = on;
        return 0;
    }

    // Calls f(spi) without the object mutex, after the hold (if any) is lifted. False when no
    // callback object is attached.
    template <typename F>
    bool call(std::unique_lock<std::mutex>& lock, F f)
    {
        CSecurityFtdcL2MDUserSpi* spi = m_spi;
        if (!spi) return false;
        lock.unlock();
        Global& g = global();
        if (g.hold.load()) {
            std::unique_lock<std::mutex> glock(g.mutex);
            if (g.hold) {
                ++g.held;
                ++g.arrivals;
                g.changed.notify_all();
                g.changed.wait(glock, [&] { return !g.hold || m_released.load() || g.passes > 0; });
                if (g.hold && !m_released.load() && g.passes > 0) --g.passes;
                --g.held;
            }
        }
        f(spi);
        lock.lock();
        return true;
    }

    bool subscribedLocked(Kind kind, const char* exchange, std::size_t exchangeSize, const char* code, std::size_t codeSize)
    {
        if (kind == Kind::Order || kind == Kind::Trade) return m_orderAndTrade;
        const auto& keys = kind == Kind::MarketData ? m_md : m_index;
        if (keys.empty()) return false;
        if (!exchange || !code) return false;
        m_key.assign(exchange, strnlen(exchange, exchangeSize));
        m_key += '.';
        m_key.append(code, strnlen(code, codeSize));
        return keys.count(m_key) != 0;
    }

    void deliverData(std::unique_lock<std::mutex>& lock, const Event& e)
    {
        Global& g = global();
        const std::size_t size = recordSize(e.kind);
        const int rate = g.rate.load();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < e.count && !m_closing; ++i) {
            if (rate > 0) {
                const auto due = start + std::chrono::microseconds(static_cast<long long>(i) * 1000000 / rate);
                m_changed.wait_until(lock, due, [&] { return m_closing; });
                if (m_closing) break;
            }
            // A copy: the plug-in may keep nothing, but it may write into what it is handed.
            std::memcpy(m_scratch, e.records->data() + static_cast<std::size_t>(i) * size, size);
            bool wanted = m_loggedIn;
            if (wanted && !e.force) {
                switch (e.kind) {
                case Kind::MarketData: {
                    auto* r = reinterpret_cast<CSecurityFtdcL2MarketDataField*>(m_scratch);
                    wanted = subscribedLocked(e.kind, r->ExchangeID, sizeof r->ExchangeID, r->InstrumentID, sizeof r->InstrumentID);
                    break;
                }
                case Kind::Index: {
                    auto* r = reinterpret_cast<CSecurityFtdcL2IndexField*>(m_scratch);
                    wanted = subscribedLocked(e.kind, r->ExchangeID, sizeof r->ExchangeID, r->InstrumentID, sizeof r->InstrumentID);
                    break;
                }
                default:
                    wanted = subscribedLocked(e.kind, nullptr, 0, nullptr, 0);
                }
            }
            bool called = false;
            if (wanted) {
                void* p = m_scratch;
                called = call(lock, [&](CSecurityFtdcL2MDUserSpi* spi) {
                    switch (e.kind) {
                    case Kind::MarketData: spi->OnRtnL2MarketData(static_cast<CSecurityFtdcL2MarketDataField*>(p)); break;
                    case Kind::Index: spi->OnRtnL2Index(static_cast<CSecurityFtdcL2IndexField*>(p)); break;
                    case Kind::Order: spi->OnRtnL2Order(static_cast<CSecurityFtdcL2OrderField*>(p)); break;
                    case Kind::Trade: spi->OnRtnL2Trade(static_cast<CSecurityFtdcL2TradeField*>(p)); break;
                    }
                });
            }
            if (called)
                g.delivered.fetch_add(1, std::memory_order_relaxed);
            else
                g.filtered.fetch_add(1, std::memory_order_relaxed);
        }
    }

    void deliver(std::unique_lock<std::mutex>& lock, Event& e)
    {
        switch (e.type) {
        case Event::Connected:
            call(lock, [](CSecurityFtdcL2MDUserSpi* spi) { spi->OnFrontConnected(); });
            break;
        case Event::Disconnected: {
            // The session ends with the link: a new login subscribes afresh.
            m_loggedIn = false;
            m_md.clear();
            m_index.clear();
            m_orderAndTrade = false;
            const int reason = e.value;
            call(lock, [reason](CSecurityFtdcL2MDUserSpi* spi) { spi->OnFrontDisconnected(reason); });
            break;
        }
        case Event::Login: {
            CSecurityFtdcUserLoginField answer{};
            CSecurityFtdcRspInfoField info{};
            setText(answer.TradingDay, today());
            setText(answer.BrokerID, e.broker);
            setText(answer.UserID, e.user);
            answer.DataLevel = '2';
            info.ErrorID = e.ok ? 0 : 3;
            setText(info.ErrorMsg, e.ok ? "login ok" : "bad user or password");
            m_loggedIn = e.ok;
            if (e.ok && !m_scenarioPlayed) {
                m_scenarioPlayed = true;
                for (auto& step : m_scenario.steps) m_queue.push_back(step);
            }
            call(lock, [&](CSecurityFtdcL2MDUserSpi* spi) { spi->OnRspUserLogin(&answer, &info, 0, true); });
            break;
        }
        case Event::Pause:
            m_changed.wait_for(lock, std::chrono::milliseconds(e.value), [&] { return m_closing; });
            break;
        case Event::Data:
            deliverData(lock, e);
            break;
        }
    }

    void run()
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                m_changed.wait(lock, [&] { return m_closing || !m_queue.empty(); });
                if (m_closing) break;
                Event e = std::move(m_queue.front());
                m_queue.pop_front();
                m_busy = true;
                deliver(lock, e);
                m_busy = false;
                m_changed.notify_all();
            }
            m_queue.clear();
            m_running = false;
            m_changed.notify_all();
        }
        Global& g = global();
        std::lock_guard<std::mutex> glock(g.mutex);
        --g.threads;
        g.changed.notify_all();
    }

    std::atomic<bool> m_released{false};
    std::condition_variable m_changed;
    CSecurityFtdcL2MDUserSpi* m_spi = nullptr; // m_mutex
    std::vector<std::string> m_fronts;
    std::set<std::string> m_md, m_index;
    bool m_orderAndTrade = false;
    bool m_loggedIn = false;
    bool m_running = false; // the thread runs
    bool m_closing = false;
    bool m_busy = false;
    bool m_scenarioPlayed = false;
    std::deque<Event> m_queue;
    std::string m_key;
    alignas(8) char m_scratch[sizeof(CSecurityFtdcL2MarketDataField)];
    Scenario m_scenario;
    std::thread m_thread;
};

} // namespace

void standInReset()
{
    Global& g = global();
    std::vector<StandInApi*> freed;
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.calls.clear();
        g.user.clear();
        g.password.clear();
        g.answer = LoginAnswer::Accept;
        g.hold = false;
        g.arrivals = 0;
        g.passes = 0;
        g.logins = 0;
        g.violations = 0;
        g.rate = 0;
        g.delivered = 0;
        g.filtered = 0;
        auto keep = g.released.begin();
        for (StandInApi* api : g.released) {
            if (api->threadEnded())
                freed.push_back(api);
            else
                *keep++ = api;
        }
        g.released.erase(keep, g.released.end());
        g.changed.notify_all();
    }
    for (StandInApi* api : freed) delete api;
}

void standInSetLogin(const std::string& user, const std::string& password)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.user = user;
    g.password = password;
}

void standInSetLoginAnswer(LoginAnswer answer)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.answer = answer;
}

void standInHoldCallbacks(bool hold)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.hold = hold;
    g.arrivals = 0;
    g.passes = 0;
    g.changed.notify_all();
}

void standInPassHeld(int count)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.passes += std::max(0, count);
    g.changed.notify_all();
}

bool standInWaitHeld(int count, int timeoutMs)
{
    Global& g = global();
    std::unique_lock<std::mutex> lock(g.mutex);
    return g.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return g.arrivals >= count && g.held > 0; });
}

void standInSetRate(int perSecond)
{
    global().rate = std::max(0, perSecond);
}

int standInPush(Kind kind, const void* records, int count, bool force)
{
    if (!records || count <= 0) return 0;
    Event e;
    e.type = Event::Data;
    e.kind = kind;
    e.count = count;
    e.force = force;
    const char* begin = static_cast<const char*>(records);
    e.records = std::make_shared<std::vector<char>>(begin, begin + static_cast<std::size_t>(count) * recordSize(kind));
    Global& g = global();
    std::lock_guard<std::mutex> glock(g.mutex);
    int took = 0;
    for (StandInApi* api : g.live) {
        std::lock_guard<std::mutex> lock(api->m_mutex);
        if (!api->loggedInLocked()) continue;
        api->post(e);
        ++took;
    }
    return took;
}

void standInDropLink()
{
    Global& g = global();
    std::lock_guard<std::mutex> glock(g.mutex);
    for (StandInApi* api : g.live) {
        std::lock_guard<std::mutex> lock(api->m_mutex);
        api->dropLocked();
    }
}

bool standInWaitDelivered(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Global& g = global();
    std::vector<StandInApi*> live;
    {
        // Released objects are kept until a reset, so the pointers stay good while we wait.
        std::lock_guard<std::mutex> glock(g.mutex);
        live.assign(g.live.begin(), g.live.end());
    }
    for (StandInApi* api : live)
        if (!api->waitIdle(until)) return false;
    return true;
}

bool standInWaitLogins(int count, int timeoutMs)
{
    Global& g = global();
    std::unique_lock<std::mutex> lock(g.mutex);
    return g.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return g.logins >= count; });
}

std::vector<std::string> standInCalls()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.calls;
}

std::vector<std::string> standInSubscriptions()
{
    Global& g = global();
    std::lock_guard<std::mutex> glock(g.mutex);
    std::vector<std::string> out;
    for (StandInApi* api : g.live) api->subscriptions(out);
    return out;
}

Counts standInCounts()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    Counts c;
    c.liveApis = static_cast<int>(g.live.size());
    c.runningThreads = g.threads;
    c.violations = g.violations;
    c.logins = g.logins;
    c.delivered = g.delivered;
    c.filtered = g.filtered;
    return c;
}

} // namespace ltsl2
} // namespace sdk
} // namespace QV

namespace _LTS_ {

CSecurityFtdcL2MDUserApi* CSecurityFtdcL2MDUserApi::CreateFtdcL2MDUserApi(bool bIsMulticast)
{
    using namespace QV::sdk::ltsl2;
    record(std::string("Create multicast=") + (bIsMulticast ? "1" : "0"));
    auto* api = new StandInApi;
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.live.insert(api);
    return api;
}

} // namespace _LTS_
