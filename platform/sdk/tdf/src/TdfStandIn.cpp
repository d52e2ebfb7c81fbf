// The TDF kit's stand-in: every open connection has a thread of its own that delivers the
// connection and login results, then whatever tests push or the scenario file (named by
// QV_TDF_SCENARIO) plays. TDF_Close returns once that thread has ended, unless a callback of
// the same connection closes it (then the thread ends by itself after the callback).
#include <QV/sdk/tdf/TdfStandIn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace QV {
namespace sdk {
namespace tdf {
namespace {

struct Message {
    int kind = 0; // 0: a pause of `pauseMs`
    int count = 0;
    int itemSize = 0;
    int pauseMs = 0;
    std::vector<char> items;
};

std::string field(const char* text, std::size_t size)
{
    return std::string(text, strnlen(text, size));
}

struct Connection;

struct Global {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> calls;
    std::set<Connection*> open;
    int failCount = 0;
    int failError = 0;
    bool hold = false;
    int waiting = 0;
    int threads = 0;
    int violations = 0;
    std::string user, password;
};

Global& global()
{
    static Global* g = new Global; // lives to the end of the process: threads may outlast statics
    return *g;
}

struct Connection {
    TDF_DataMsgHandler onData = nullptr;
    TDF_SystemMsgHandler onSys = nullptr;
    int32_t id = 0;
    std::string markets;
    bool loginOk = true;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Message> queue;
    bool busy = false;
    bool closed = false;
    bool selfClosed = false; // closed from its own callback: the thread frees the connection
    std::thread thread;
    std::thread::id threadID;

    void post(Message m)
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(m));
        changed.notify_all();
    }

    void deliver(const Message& m)
    {
        TDF_APP_HEAD head{static_cast<int32_t>(sizeof(TDF_APP_HEAD)), m.count, m.itemSize};
        TDF_MSG msg{};
        msg.nDataType = m.kind;
        msg.nDataLen = static_cast<int32_t>(m.items.size());
        msg.nConnectId = id;
        msg.pAppHead = &head;
        msg.pData = const_cast<char*>(m.items.data());
        const bool system = m.kind == TDF_MSG_SYS_CONNECT_RESULT || m.kind == TDF_MSG_SYS_LOGIN_RESULT ||
                            m.kind == TDF_MSG_SYS_MARKET_CLOSE;
        if (system) {
            if (onSys) onSys(this, &msg);
        } else if (onData) {
            onData(this, &msg);
        }
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return closed || !queue.empty(); });
            if (closed) break;
            Message m = std::move(queue.front());
            queue.pop_front();
            if (m.kind == 0) {
                changed.wait_for(lock, std::chrono::milliseconds(m.pauseMs), [&] { return closed; });
                continue;
            }
            busy = true;
            lock.unlock();
            deliver(m);
            lock.lock();
            busy = false;
            changed.notify_all();
        }
        const bool freeSelf = selfClosed;
        lock.unlock();
        {
            Global& g = global();
            std::lock_guard<std::mutex> glock(g.mutex);
            --g.threads;
            g.changed.notify_all();
        }
        if (freeSelf) delete this;
    }
};

Message sysMessage(int kind, const void* record, std::size_t size)
{
    Message m;
    m.kind = kind;
    m.count = 1;
    m.itemSize = static_cast<int>(size);
    m.items.assign(static_cast<const char*>(record), static_cast<const char*>(record) + size);
    return m;
}

void postLogin(Connection& c, const TDF_OPEN_SETTING& s)
{
    TDF_CONNECT_RESULT connected{};
    std::memcpy(connected.szIp, s.szIp, sizeof connected.szIp);
    std::memcpy(connected.szPort, s.szPort, sizeof connected.szPort);
    std::memcpy(connected.szUser, s.szUser, sizeof connected.szUser);
    connected.nConnResult = 1;
    connected.nConnectionID = s.nConnectionID;
    c.post(sysMessage(TDF_MSG_SYS_CONNECT_RESULT, &connected, sizeof connected));
    TDF_LOGIN_RESULT login{};
    login.nLoginResult = c.loginOk ? 1 : 0;
    std::strncpy(login.szInfo, c.loginOk ? "login ok" : "bad user or password", sizeof login.szInfo - 1);
    c.post(sysMessage(TDF_MSG_SYS_LOGIN_RESULT, &login, sizeof login));
}

template <typename T>
Message itemMessage(int kind, const T& item)
{
    Message m;
    m.kind = kind;
    m.count = 1;
    m.itemSize = sizeof(T);
    m.items.assign(reinterpret_cast<const char*>(&item), reinterpret_cast<const char*>(&item) + sizeof(T));
    return m;
}

void setCodes(char (&wind)[32], char (&code)[32], const std::string& windCode)
{
    std::strncpy(wind, windCode.c_str(), sizeof wind - 1);
    std::strncpy(code, windCode.substr(0, windCode.find('.')).c_str(), sizeof code - 1);
}

// Scenario lines: "login USER PASSWORD" (checked first), "wait MS", "tick CODE PRECLOSE LAST
// VOLUME", "index CODE LAST", "trade CODE INDEX PRICE VOLUME FLAG", "order CODE INDEX PRICE
// VOLUME KIND FUNCTION", "close MARKET"; prices in 1/10000. Unknown lines are skipped.
void readScenario(std::vector<Message>& out, std::string& user, std::string& password)
{
    const char* path = std::getenv("QV_TDF_SCENARIO");
    if (!path || !*path) return;
    std::ifstream in(path);
    std::string line;
    int time = 93000000;
    while (out.size() < 100000 && std::getline(in, line)) {
        if (line.size() > 1024) continue;
        std::istringstream words(line);
        std::string what, code;
        words >> what;
        if (what == "login") {
            words >> user >> password;
        } else if (what == "wait") {
            Message m;
            words >> m.pauseMs;
            m.pauseMs = std::max(0, std::min(m.pauseMs, 600000));
            out.push_back(m);
        } else if (what == "tick") {
            TDF_MARKET_DATA d{};
            long long volume = 0;
            words >> code >> d.nPreClose >> d.nMatch >> volume;
            setCodes(d.szWindCode, d.szCode, code);
            d.nTime = time += 1000;
            d.nStatus = 'O';
            d.nOpen = d.nHigh = d.nLow = d.nPreClose;
            d.iVolume = volume;
            d.nBidPrice[0] = d.nMatch;
            d.nAskPrice[0] = d.nMatch + 100;
            d.nBidVol[0] = d.nAskVol[0] = 100;
            out.push_back(itemMessage(TDF_MSG_DATA_MARKET, d));
        } else if (what == "index") {
            TDF_INDEX_DATA d{};
            words >> code >> d.nLastIndex;
            setCodes(d.szWindCode, d.szCode, code);
            d.nTime = time += 1000;
            d.nPreCloseIndex = d.nOpenIndex = d.nHighIndex = d.nLowIndex = d.nLastIndex;
            out.push_back(itemMessage(TDF_MSG_DATA_INDEX, d));
        } else if (what == "trade") {
            TDF_TRANSACTION d{};
            std::string flag;
            words >> code >> d.nIndex >> d.nPrice >> d.nVolume >> flag;
            setCodes(d.szWindCode, d.szCode, code);
            d.nTime = time += 1000;
            d.nBSFlag = flag.empty() ? ' ' : flag[0];
            d.chFunctionCode = '0';
            out.push_back(itemMessage(TDF_MSG_DATA_TRANSACTION, d));
        } else if (what == "order") {
            TDF_ORDER d{};
            std::string kind, function;
            words >> code >> d.nOrder >> d.nPrice >> d.nVolume >> kind >> function;
            setCodes(d.szWindCode, d.szCode, code);
            d.nTime = time += 1000;
            d.chOrderKind = kind.empty() ? '0' : kind[0];
            d.chFunctionCode = function.empty() ? 'B' : function[0];
            out.push_back(itemMessage(TDF_MSG_DATA_ORDER, d));
        } else if (what == "close") {
            TDF_MARKET_CLOSE d{};
            words >> code;
            std::strncpy(d.szMarket, code.c_str(), sizeof d.szMarket - 1);
            std::strncpy(d.chInfo, "market closed", sizeof d.chInfo - 1);
            out.push_back(itemMessage(TDF_MSG_SYS_MARKET_CLOSE, d));
        }
    }
}

} // namespace

void standInReset()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.calls.clear();
    g.failCount = 0;
    g.failError = 0;
    g.hold = false;
    g.violations = 0;
    g.user.clear();
    g.password.clear();
    g.changed.notify_all();
}

void standInFailOpens(int count, int error)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.failCount = count;
    g.failError = error;
}

void standInHoldOpens(bool hold)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.hold = hold;
    g.changed.notify_all();
}

int standInOpensWaiting()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.waiting;
}

void standInSetLogin(const std::string& user, const std::string& password)
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.user = user;
    g.password = password;
}

std::vector<std::string> standInCalls()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.calls;
}

int standInPush(int kind, const void* items, int count, int itemSize)
{
    if (count < 0 || itemSize < 0 || (count > 0 && !items)) return 0;
    Message m;
    m.kind = kind;
    m.count = count;
    m.itemSize = itemSize;
    m.items.assign(static_cast<const char*>(items),
                   static_cast<const char*>(items) + static_cast<std::size_t>(count) * static_cast<std::size_t>(itemSize));
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    for (Connection* c : g.open) c->post(m);
    return static_cast<int>(g.open.size());
}

void standInDropLink()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    for (Connection* c : g.open) {
        TDF_CONNECT_RESULT lost{};
        c->post(sysMessage(TDF_MSG_SYS_CONNECT_RESULT, &lost, sizeof lost));
        TDF_OPEN_SETTING s{};
        s.nConnectionID = c->id;
        postLogin(*c, s);
    }
}

bool standInWaitDelivered(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Global& g = global();
    std::unique_lock<std::mutex> glock(g.mutex);
    for (Connection* c : g.open) {
        std::unique_lock<std::mutex> lock(c->mutex);
        if (!c->changed.wait_until(lock, end, [&] { return c->closed || (c->queue.empty() && !c->busy); })) return false;
    }
    return true;
}

StandInCounts standInCounts()
{
    Global& g = global();
    std::lock_guard<std::mutex> lock(g.mutex);
    StandInCounts counts;
    counts.openHandles = static_cast<int>(g.open.size());
    counts.runningThreads = g.threads;
    counts.contractViolations = g.violations;
    return counts;
}

} // namespace tdf
} // namespace sdk
} // namespace QV

using namespace QV::sdk::tdf;

extern "C" THANDLE TDF_Open(TDF_OPEN_SETTING* s, int32_t* err)
{
    if (err) *err = 0;
    if (!s) {
        if (err) *err = -1;
        return nullptr;
    }
    std::vector<Message> scenario;
    std::string scenarioUser, scenarioPassword;
    readScenario(scenario, scenarioUser, scenarioPassword);
    Global& g = global();
    std::unique_lock<std::mutex> lock(g.mutex);
    std::ostringstream call;
    call << "TDF_Open ip=" << field(s->szIp, sizeof s->szIp) << " port=" << field(s->szPort, sizeof s->szPort)
         << " user=" << field(s->szUser, sizeof s->szUser) << " pwd=" << field(s->szPwd, sizeof s->szPwd)
         << " markets=" << (s->szMarkets ? s->szMarkets : "") << " flags=" << s->nTypeFlags << " id=" << s->nConnectionID;
    g.calls.push_back(call.str());
    ++g.waiting;
    g.changed.notify_all();
    g.changed.wait(lock, [&] { return !g.hold; });
    --g.waiting;
    if (g.failCount > 0) {
        --g.failCount;
        if (err) *err = g.failError ? g.failError : -2;
        return nullptr;
    }
    const std::string user = !g.user.empty() ? g.user : scenarioUser;
    const std::string password = !g.user.empty() ? g.password : scenarioPassword;
    auto* c = new Connection;
    c->onData = s->pfnMsgHandler;
    c->onSys = s->pfnSysMsgNotify;
    c->id = s->nConnectionID;
    c->markets = s->szMarkets ? s->szMarkets : "";
    c->loginOk = user.empty() ||
                 (user == field(s->szUser, sizeof s->szUser) && password == field(s->szPwd, sizeof s->szPwd));
    postLogin(*c, *s);
    if (c->loginOk)
        for (auto& m : scenario) c->post(std::move(m));
    g.open.insert(c);
    ++g.threads;
    c->thread = std::thread([c] { c->run(); });
    return c;
}

extern "C" int32_t TDF_Close(THANDLE handle)
{
    auto* c = static_cast<Connection*>(handle);
    Global& g = global();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        if (!c || !g.open.count(c)) {
            ++g.violations;
            return -1;
        }
        g.open.erase(c);
        g.calls.push_back("TDF_Close");
    }
    const bool own = c->thread.get_id() == std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> lock(c->mutex);
        c->closed = true;
        c->selfClosed = own;
        c->changed.notify_all();
    }
    if (own) {
        // Closed from one of its own callbacks: the thread ends after it and frees itself.
        c->thread.detach();
        return 0;
    }
    c->thread.join();
    delete c;
    return 0;
}
