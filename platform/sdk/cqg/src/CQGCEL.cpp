// The stand-in of the CQG API control: a simulated local client in process. Its state (accounts,
// positions, orders, fills) is shared by every control; each control answers only on the thread
// that made it and raises its events there, inside ProcessEvents.

#include "ScenarioReader.h"

#include <QV/sdk/cqg/CQGCEL.h>
#include <QV/sdk/cqg/CQGStandIn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace CQG;

namespace {

std::u16string u16(const std::string& text)
{
    // The stand-in's own texts are ASCII or UTF-8; only the BMP is needed here.
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            out.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F)));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < text.size()) {
            out.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F)));
            i += 3;
        } else {
            out.push_back(u'?');
            ++i;
        }
    }
    return out;
}

std::string u8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

struct AccountData {
    int id = 0;
    std::string name;
    std::vector<CQGStandIn::Summary> summaries;
    std::vector<CQGStandIn::Position> positions;
};

struct OrderData {
    CQGStandIn::Order order;
    DateTime placed, changed;
};

struct FillData {
    std::string id;
    double price = 0;
    int quantity = 0;
};

class Control;

// The simulated local client.
struct Simulation {
    std::mutex mutex;
    std::vector<AccountData> accounts;
    std::map<std::string, OrderData> orders; // by original order id
    std::vector<std::string> orderSequence;
    std::set<Control*> controls;
    bool autoFill = false;
    bool invalidTimes = false;
    std::map<std::string, bool> failures; // call name -> with description
    int nextOrder = 0;
    int nextFill = 0;
    std::vector<std::string> journal;
    bool scenarioChecked = false;
};

Simulation& sim()
{
    static Simulation* s = new Simulation(); // never destroyed: controls may outlive static destruction order
    return *s;
}

std::atomic<int> g_live{0};
std::atomic<int> g_violations{0};

DateTime now(const Simulation& s)
{
    DateTime d;
    if (s.invalidTimes) return d;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    d.valid = true;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}

// Checks a scripted failure of a call; the lock of the simulation is held.
bool failing(Simulation& s, const std::string& call, bool& described)
{
    const auto it = s.failures.find(call);
    if (it == s.failures.end()) return false;
    described = it->second;
    s.failures.erase(it);
    return true;
}

template <class I>
class Object : public I {
public:
    explicit Object(std::thread::id owner) : m_owner(owner) { ++g_live; }
    virtual ~Object() { --g_live; }
    unsigned long AddRef() override { return ++m_refs; }
    unsigned long Release() override
    {
        const long left = --m_refs;
        if (left < 0) {
            ++g_violations;
            return 0;
        }
        if (left == 0) delete this;
        return static_cast<unsigned long>(left);
    }
    bool GetErrorDescription(std::u16string& description) override
    {
        if (m_error.empty()) return false;
        description = m_error;
        return true;
    }

protected:
    // Every call: on the owner thread only, journaled; a scripted failure of this call fails it.
    Result enter(const char* call, const std::string& detail = std::string())
    {
        Simulation& s = sim();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.journal.push_back(std::string(call) + (detail.empty() ? "" : " " + detail));
        m_error.clear();
        if (std::this_thread::get_id() != m_owner) return CQG_E_WRONG_THREAD;
        bool described = false;
        if (failing(s, call, described)) {
            if (described) m_error = u"The stand-in was told to fail " + u16(call);
            return CQG_E_FAIL;
        }
        return CQG_S_OK;
    }
    std::thread::id owner() const { return m_owner; }

private:
    std::atomic<long> m_refs{1};
    std::thread::id m_owner;
    std::u16string m_error;
};

#define ENTER(call, ...)                                  \
    do {                                                  \
        const Result entered_ = enter(call, ##__VA_ARGS__); \
        if (entered_ != CQG_S_OK) return entered_;        \
    } while (0)

class Summary final : public Object<ICQGAccountSummary> {
public:
    Summary(std::thread::id owner, CQGStandIn::Summary data) : Object(owner), m_data(std::move(data)) {}
    Result get_Currency(std::u16string& currency) override
    {
        ENTER("get_Currency");
        currency = u16(m_data.currency);
        return CQG_S_OK;
    }
    Result get_Balance(int index, double& balance) override
    {
        ENTER("get_Balance");
        if (index != 0 && index != 1) return CQG_E_INVALIDARG;
        balance = index == 0 ? m_data.balance : m_data.previous;
        return CQG_S_OK;
    }

private:
    CQGStandIn::Summary m_data;
};

template <class Collection, class Item, class Data, class Made>
class List final : public Object<Collection> {
public:
    List(std::thread::id owner, std::vector<Data> items, const char* name)
        : Object<Collection>(owner), m_items(std::move(items)), m_name(name)
    {
    }
    Result get_Count(int& count) override
    {
        const Result r = this->enter((m_name + ".get_Count").c_str());
        if (r != CQG_S_OK) return r;
        count = static_cast<int>(m_items.size());
        return CQG_S_OK;
    }
    Result get_Item(int index, Item*& item) override
    {
        const Result r = this->enter((m_name + ".get_Item").c_str());
        if (r != CQG_S_OK) return r;
        if (index < 0 || index >= static_cast<int>(m_items.size())) return CQG_E_INVALIDARG;
        item = new Made(this->owner(), m_items[index]);
        return CQG_S_OK;
    }

private:
    std::vector<Data> m_items;
    std::string m_name;
};

class PositionObj final : public Object<ICQGPosition> {
public:
    PositionObj(std::thread::id owner, CQGStandIn::Position p) : Object(owner), m_p(std::move(p)) {}
    Result get_InstrumentName(std::u16string& v) override
    {
        ENTER("position.get_InstrumentName");
        v = u16(m_p.fullName);
        return CQG_S_OK;
    }
    Result get_AveragePrice(double& v) override
    {
        ENTER("position.get_AveragePrice");
        v = m_p.averagePrice;
        return CQG_S_OK;
    }
    Result get_Quantity(int& v) override
    {
        ENTER("position.get_Quantity");
        v = m_p.quantity;
        return CQG_S_OK;
    }
    Result get_Side(int& v) override
    {
        ENTER("position.get_Side");
        v = m_p.side;
        return CQG_S_OK;
    }
    Result get_ProfitLoss(double& v) override
    {
        ENTER("position.get_ProfitLoss");
        v = m_p.profitLoss;
        return CQG_S_OK;
    }
    Result get_OTE(double& v) override
    {
        ENTER("position.get_OTE");
        v = m_p.ote;
        return CQG_S_OK;
    }
    Result get_UPL(double& v) override
    {
        ENTER("position.get_UPL");
        v = m_p.upl;
        return CQG_S_OK;
    }

private:
    CQGStandIn::Position m_p;
};

using Summaries = List<ICQGAccountSummaries, ICQGAccountSummary, CQGStandIn::Summary, Summary>;
using Positions = List<ICQGPositions, ICQGPosition, CQGStandIn::Position, PositionObj>;

class AccountObj final : public Object<ICQGAccount> {
public:
    AccountObj(std::thread::id owner, int id) : Object(owner), m_id(id) {}
    Result get_GWAccountID(int& id) override
    {
        ENTER("account.get_GWAccountID");
        id = m_id;
        return CQG_S_OK;
    }
    Result get_GWAccountName(std::u16string& name) override
    {
        ENTER("account.get_GWAccountName");
        name = u16(data().name);
        return CQG_S_OK;
    }
    Result get_Summaries(ICQGAccountSummaries*& summaries) override
    {
        ENTER("account.get_Summaries");
        summaries = new Summaries(owner(), data().summaries, "summaries");
        return CQG_S_OK;
    }
    Result get_Positions(ICQGPositions*& positions) override
    {
        ENTER("account.get_Positions");
        positions = new Positions(owner(), data().positions, "positions");
        return CQG_S_OK;
    }
    Result get_LastStatementDate(DateTime& value) override
    {
        ENTER("get_LastStatementDate");
        std::lock_guard<std::mutex> lock(sim().mutex);
        value = now(sim());
        return CQG_S_OK;
    }
    Result get_ServerTimestamp(DateTime& value) override
    {
        ENTER("get_ServerTimestamp");
        std::lock_guard<std::mutex> lock(sim().mutex);
        value = now(sim());
        return CQG_S_OK;
    }
    Result put_AutoSubscription(int value) override
    {
        ENTER("account.put_AutoSubscription", std::to_string(value));
        return CQG_S_OK;
    }
    Result put_SubscriptionLevel(int value) override
    {
        ENTER("account.put_SubscriptionLevel", std::to_string(value));
        return CQG_S_OK;
    }

private:
    AccountData data() const
    {
        std::lock_guard<std::mutex> lock(sim().mutex);
        for (const auto& a : sim().accounts) {
            if (a.id == m_id) return a;
        }
        return AccountData();
    }
    int m_id;
};

using Accounts = List<ICQGAccounts, ICQGAccount, int, AccountObj>;

class FillObj final : public Object<ICQGFill> {
public:
    FillObj(std::thread::id owner, FillData fill) : Object(owner), m_fill(std::move(fill)) {}
    Result get_FillID(std::u16string& id) override
    {
        ENTER("get_FillID");
        id = u16(m_fill.id);
        return CQG_S_OK;
    }
    Result get_FillPrice(int, double& price) override
    {
        ENTER("fill.get_FillPrice");
        price = m_fill.price;
        return CQG_S_OK;
    }
    Result get_FillQuantity(int, int& quantity) override
    {
        ENTER("fill.get_FillQuantity");
        quantity = m_fill.quantity;
        return CQG_S_OK;
    }

private:
    FillData m_fill;
};

void queueOrderChange(Simulation& s, const std::string& id, const FillData* fill);

class OrderObj final : public Object<ICQGOrder> {
public:
    OrderObj(std::thread::id owner, std::string id) : Object(owner), m_id(std::move(id)) {}
    // An order as an event saw it: its properties are those of that moment.
    OrderObj(std::thread::id owner, std::string id, const OrderData& snapshot)
        : Object(owner), m_id(std::move(id)), m_snapshot(new OrderData(snapshot))
    {
    }
    Result get_Account(ICQGAccount*& account) override
    {
        ENTER("order.get_Account");
        account = new AccountObj(owner(), data().order.accountID);
        return CQG_S_OK;
    }
    Result get_InstrumentName(std::u16string& v) override
    {
        ENTER("order.get_InstrumentName");
        v = u16(data().order.fullName);
        return CQG_S_OK;
    }
    Result get_Side(int& v) override { return number("order.get_Side", v, data().order.side); }
    Result get_Type(int& v) override { return number("order.get_Type", v, data().order.type); }
    Result get_Status(int& v) override { return number("order.get_Status", v, data().order.status); }
    Result get_RemainingQuantity(int& v) override
    {
        const auto o = data().order;
        return number("order.get_RemainingQuantity", v, o.quantity - o.filled);
    }
    Result get_FilledQuantity(int& v) override { return number("order.get_FilledQuantity", v, data().order.filled); }
    Result get_OriginalOrderID(std::u16string& v) override
    {
        ENTER("order.get_OriginalOrderID");
        v = u16(m_id);
        return CQG_S_OK;
    }
    Result get_LimitPrice(double& v) override
    {
        ENTER("order.get_LimitPrice");
        v = data().order.limitPrice;
        return CQG_S_OK;
    }
    Result get_StopPrice(double& v) override
    {
        ENTER("order.get_StopPrice");
        v = data().order.stopPrice;
        return CQG_S_OK;
    }
    Result get_Quantity(int& v) override { return number("order.get_Quantity", v, data().order.quantity); }
    Result get_PlacedTime(DateTime& v) override
    {
        ENTER("order.get_PlacedTime");
        v = data().placed;
        return CQG_S_OK;
    }
    Result get_LastChangeTime(DateTime& v) override
    {
        ENTER("order.get_LastChangeTime");
        v = data().changed;
        return CQG_S_OK;
    }
    Result get_AvgFillPrice(double& v) override
    {
        ENTER("order.get_AvgFillPrice");
        const auto o = data().order;
        v = o.filled > 0 ? o.limitPrice : 0;
        return CQG_S_OK;
    }
    Result get_UserAttribute(const std::u16string& name, std::u16string& value, bool& isText) override
    {
        ENTER("order.get_UserAttribute", u8(name));
        const auto o = data().order;
        isText = name == u"orderTag" && !o.tag.empty();
        value = isText ? u16(o.tag) : std::u16string();
        return CQG_S_OK;
    }
    Result put_UserAttribute(const std::u16string& name, const std::u16string& value) override
    {
        ENTER("order.put_UserAttribute", u8(name) + "=" + u8(value));
        if (name != u"orderTag") return CQG_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(sim().mutex);
        sim().orders[m_id].order.tag = u8(value);
        return CQG_S_OK;
    }
    Result put_GWOrderOption(int value) override
    {
        ENTER("order.put_GWOrderOption", std::to_string(value));
        return CQG_S_OK;
    }
    Result Place() override
    {
        ENTER("Place", m_id);
        Simulation& s = sim();
        std::lock_guard<std::mutex> lock(s.mutex);
        OrderData& o = s.orders[m_id];
        o.order.status = 4;
        o.changed = now(s);
        queueOrderChange(s, m_id, nullptr);
        if (s.autoFill) {
            FillData fill;
            fill.id = "F" + std::to_string(++s.nextFill);
            fill.price = o.order.type == 1 ? 100 : o.order.limitPrice;
            fill.quantity = o.order.quantity - o.order.filled;
            o.order.filled = o.order.quantity;
            o.order.status = 11;
            queueOrderChange(s, m_id, &fill);
        }
        return CQG_S_OK;
    }
    Result Cancel() override
    {
        ENTER("Cancel", m_id);
        Simulation& s = sim();
        std::lock_guard<std::mutex> lock(s.mutex);
        OrderData& o = s.orders[m_id];
        o.order.status = 10;
        o.changed = now(s);
        queueOrderChange(s, m_id, nullptr);
        return CQG_S_OK;
    }
    Result get_CanBeCanceled(bool& value) override
    {
        ENTER("order.get_CanBeCanceled");
        const int status = data().order.status;
        value = status == 1 || status == 2 || status == 4;
        return CQG_S_OK;
    }

private:
    Result number(const char* call, int& out, int value)
    {
        ENTER(call);
        out = value;
        return CQG_S_OK;
    }
    OrderData data() const
    {
        std::lock_guard<std::mutex> lock(sim().mutex);
        if (m_snapshot) {
            OrderData d = *m_snapshot;
            const auto live = sim().orders.find(m_id);
            if (live != sim().orders.end()) d.order.tag = live->second.order.tag;
            return d;
        }
        const auto it = sim().orders.find(m_id);
        return it == sim().orders.end() ? OrderData() : it->second;
    }
    std::string m_id;
    std::unique_ptr<OrderData> m_snapshot;
};

using Orders = List<ICQGOrders, ICQGOrder, std::string, OrderObj>;

class QueryObj final : public Object<ICQGOrdersQuery> {
public:
    QueryObj(std::thread::id owner, std::vector<std::string> ids) : Object(owner), m_ids(std::move(ids)) {}
    Result get_Status(int& status) override
    {
        ENTER("query.get_Status");
        status = 1;
        return CQG_S_OK;
    }
    Result get_Orders(ICQGOrders*& orders) override
    {
        ENTER("query.get_Orders");
        orders = new Orders(owner(), m_ids, "orders");
        return CQG_S_OK;
    }

private:
    std::vector<std::string> m_ids;
};

class ConfigObj final : public Object<ICQGAPIConfig> {
public:
    using Object::Object;
    Result put_Value(int position, int value) override
    {
        ENTER("config.put_Value", std::to_string(position) + "=" + std::to_string(value));
        return CQG_S_OK;
    }
};

class Control final : public Object<ICQGCEL> {
public:
    explicit Control(std::thread::id owner) : Object(owner)
    {
        std::lock_guard<std::mutex> lock(sim().mutex);
        sim().controls.insert(this);
    }
    ~Control() override
    {
        for (auto* q : m_pendingQueries) q->Release();
        std::lock_guard<std::mutex> lock(sim().mutex);
        sim().controls.erase(this);
    }

    std::thread::id ownerThread() const { return owner(); }

    // Any thread; the simulation's lock may be held.
    void queue(std::function<void(ICQGCELEvents&)> event)
    {
        ICQGNotify* notify = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (!m_started) return;
            m_events.push_back(std::move(event));
            notify = m_notify;
        }
        if (notify) notify->EventsPending();
    }

    Result get_Accounts(ICQGAccounts*& accounts) override
    {
        ENTER("get_Accounts");
        std::vector<int> ids;
        {
            std::lock_guard<std::mutex> lock(sim().mutex);
            for (const auto& a : sim().accounts) ids.push_back(a.id);
        }
        accounts = new Accounts(owner(), ids, "accounts");
        return CQG_S_OK;
    }
    Result put_AccountSubscriptionLevel(int value) override
    {
        ENTER("put_AccountSubscriptionLevel", std::to_string(value));
        return CQG_S_OK;
    }
    Result get_APIConfiguration(ICQGAPIConfig*& config) override
    {
        ENTER("get_APIConfiguration");
        config = new ConfigObj(owner());
        return CQG_S_OK;
    }
    Result Startup() override;
    Result QueryOrders(ICQGAccount* account, int, int, const DateTime&, int, ICQGOrdersQuery*& query) override
    {
        ENTER("QueryOrders");
        if (!account) return CQG_E_POINTER;
        std::vector<std::string> ids;
        {
            // The local client answers with every order it knows.
            std::lock_guard<std::mutex> lock(sim().mutex);
            ids = sim().orderSequence;
        }
        auto* made = new QueryObj(owner(), ids);
        made->AddRef(); // the event's own reference
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_pendingQueries.push_back(made);
        }
        queue([made](ICQGCELEvents& sink) { sink.OnQueryProgress(made, nullptr); });
        query = made;
        return CQG_S_OK;
    }
    Result CreateOrderByInstrumentName(int type, const std::u16string& fullName, ICQGAccount* account, int quantity,
                                       int side, double limitPrice, double stopPrice, const std::u16string&,
                                       ICQGOrder*& order) override
    {
        ENTER("CreateOrderByInstrumentName", std::to_string(type) + " " + u8(fullName) + " " + std::to_string(quantity) +
                                                 " " + std::to_string(side) + " " + std::to_string(limitPrice) + " " +
                                                 std::to_string(stopPrice));
        if (!account) return CQG_E_POINTER;
        int accountID = 0;
        account->get_GWAccountID(accountID);
        Simulation& s = sim();
        std::lock_guard<std::mutex> lock(s.mutex);
        const std::string id = "O" + std::to_string(++s.nextOrder);
        OrderData& o = s.orders[id];
        o.order.accountID = accountID;
        o.order.fullName = u8(fullName);
        o.order.side = side;
        o.order.type = type;
        o.order.status = 0;
        o.order.quantity = quantity;
        o.order.limitPrice = limitPrice;
        o.order.stopPrice = stopPrice;
        o.order.originalID = id;
        o.placed = o.changed = now(s);
        s.orderSequence.push_back(id);
        order = new OrderObj(owner(), id);
        return CQG_S_OK;
    }
    Result Advise(ICQGCELEvents* sink) override
    {
        ENTER("Advise");
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_sink) return CQG_E_FAIL;
        m_sink = sink;
        return CQG_S_OK;
    }
    Result Unadvise() override
    {
        ENTER("Unadvise");
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_sink = nullptr;
        m_started = false;
        m_events.clear();
        return CQG_S_OK;
    }
    Result SetNotify(ICQGNotify* notify) override
    {
        ENTER("SetNotify");
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_notify = notify;
        return CQG_S_OK;
    }
    Result ProcessEvents() override
    {
        if (std::this_thread::get_id() != owner()) return CQG_E_WRONG_THREAD;
        for (;;) {
            std::function<void(ICQGCELEvents&)> event;
            ICQGCELEvents* sink = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_queueMutex);
                if (m_events.empty()) break;
                event = std::move(m_events.front());
                m_events.pop_front();
                sink = m_sink;
            }
            if (sink) event(*sink);
        }
        std::vector<ICQGOrdersQuery*> done;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (m_events.empty()) done.swap(m_pendingQueries);
        }
        for (auto* q : done) q->Release();
        return CQG_S_OK;
    }

    void setStarted()
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_started = true;
    }

private:
    std::mutex m_queueMutex;
    std::deque<std::function<void(ICQGCELEvents&)>> m_events;
    ICQGCELEvents* m_sink = nullptr;
    ICQGNotify* m_notify = nullptr;
    bool m_started = false;
    std::vector<ICQGOrdersQuery*> m_pendingQueries;
};

// The events of an accounts reload, for one control: made on its thread when they are raised.
void queueReload(Control& c, const std::vector<int>& ids)
{
    const std::thread::id owner = c.ownerThread();
    c.queue([](ICQGCELEvents& sink) { sink.OnAccountChanged(0, nullptr, nullptr); });
    for (int id : ids) {
        c.queue([owner, id](ICQGCELEvents& sink) {
            auto* account = new AccountObj(owner, id);
            sink.OnAccountChanged(2, account, nullptr);
            account->Release();
        });
    }
}

// The simulation's lock is held.
void queueOrderChange(Simulation& s, const std::string& id, const FillData* fill)
{
    const bool hasFill = fill != nullptr;
    const FillData f = fill ? *fill : FillData();
    const OrderData snapshot = s.orders[id];
    for (Control* c : s.controls) {
        const std::thread::id owner = c->ownerThread();
        c->queue([owner, id, hasFill, f, snapshot](ICQGCELEvents& sink) {
            auto* order = new OrderObj(owner, id, snapshot);
            FillObj* fillObj = hasFill ? new FillObj(owner, f) : nullptr;
            sink.OnOrderChanged(hasFill ? 2 : 1, order, nullptr, fillObj, nullptr);
            order->Release();
            if (fillObj) fillObj->Release();
        });
    }
}

void applyScenario(const CQGStandIn::Scenario& scenario)
{
    for (const auto& a : scenario.accounts) CQGStandIn::addAccount(a.id, a.name, a.summaries);
    for (const auto& p : scenario.positions) CQGStandIn::addPosition(p.first, p.second);
    CQGStandIn::setAutoFill(scenario.autoFill);
}

Result Control::Startup()
{
    ENTER("Startup");
    // The host's run plays the scenario the environment names, once per process.
    bool check = false;
    {
        std::lock_guard<std::mutex> lock(sim().mutex);
        check = !sim().scenarioChecked;
        sim().scenarioChecked = true;
    }
    if (check) {
        if (const char* path = std::getenv("QV_CQG_SCENARIO")) {
            std::ifstream file(path);
            std::stringstream text;
            text << file.rdbuf();
            CQGStandIn::Scenario scenario;
            std::string why;
            if (CQGStandIn::readScenario(text.str(), scenario, why)) applyScenario(scenario);
            else std::fprintf(stderr, "cqgcel stand-in: scenario %s: %s\n", path, why.c_str());
        }
    }
    setStarted();
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(sim().mutex);
        for (const auto& a : sim().accounts) ids.push_back(a.id);
    }
    queue([](ICQGCELEvents& sink) { sink.OnGWConnectionStatusChanged(0); });
    queue([](ICQGCELEvents& sink) { sink.OnDataConnectionStatusChanged(0); });
    queueReload(*this, ids);
    return CQG_S_OK;
}

} // namespace

extern "C" CQG_API_EXPORT Result CreateCQGCEL(ICQGCEL** control)
{
    if (!control) return CQG_E_POINTER;
    {
        Simulation& s = sim();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.journal.push_back("CreateCQGCEL");
        bool described = false;
        if (failing(s, "CreateCQGCEL", described)) {
            *control = nullptr;
            return CQG_E_FAIL;
        }
    }
    *control = new Control(std::this_thread::get_id());
    return CQG_S_OK;
}

namespace CQGStandIn {

void reset()
{
    Simulation& s = sim();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.accounts.clear();
    s.orders.clear();
    s.orderSequence.clear();
    s.failures.clear();
    s.autoFill = false;
    s.invalidTimes = false;
    s.journal.clear();
    s.scenarioChecked = false;
}

void addAccount(int id, const std::string& name, const std::vector<Summary>& summaries)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    AccountData a;
    a.id = id;
    a.name = name;
    a.summaries = summaries;
    sim().accounts.push_back(a);
}

void addPosition(int accountID, const Position& position)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    for (auto& a : sim().accounts) {
        if (a.id == accountID) a.positions.push_back(position);
    }
}

void setGateway(int status)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    for (Control* c : sim().controls) c->queue([status](ICQGCELEvents& sink) { sink.OnGWConnectionStatusChanged(status); });
}

void setDataConnection(int status)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    for (Control* c : sim().controls)
        c->queue([status](ICQGCELEvents& sink) { sink.OnDataConnectionStatusChanged(status); });
}

void reloadAccounts()
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    std::vector<int> ids;
    for (const auto& a : sim().accounts) ids.push_back(a.id);
    for (Control* c : sim().controls) queueReload(*c, ids);
}

void changePosition(int accountID, const Position& position)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    for (auto& a : sim().accounts) {
        if (a.id != accountID) continue;
        bool found = false;
        for (auto& p : a.positions) {
            if (p.fullName == position.fullName) {
                p = position;
                found = true;
            }
        }
        if (!found) a.positions.push_back(position);
    }
    for (Control* c : sim().controls) {
        const std::thread::id owner = c->ownerThread();
        c->queue([owner, accountID, position](ICQGCELEvents& sink) {
            auto* account = new AccountObj(owner, accountID);
            auto* p = new PositionObj(owner, position);
            sink.OnAccountChanged(3, account, p);
            account->Release();
            p->Release();
        });
    }
}

void setAutoFill(bool on)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    sim().autoFill = on;
}

void failNext(const std::string& call, bool withDescription)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    sim().failures[call] = withDescription;
}

void setInvalidTimes(bool on)
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    sim().invalidTimes = on;
}

void changeOrder(const Order& order, const std::string& fillID, double fillPrice, int fillQuantity)
{
    Simulation& s = sim();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string id = order.originalID.empty() ? "X" + std::to_string(++s.nextOrder) : order.originalID;
    auto it = s.orders.find(id);
    if (it == s.orders.end()) {
        s.orderSequence.push_back(id);
        it = s.orders.emplace(id, OrderData()).first;
        it->second.placed = now(s);
    }
    const std::string tag = it->second.order.tag;
    it->second.order = order;
    it->second.order.originalID = id;
    if (order.tag.empty()) it->second.order.tag = tag;
    it->second.changed = now(s);
    FillData fill;
    fill.id = fillID;
    fill.price = fillPrice;
    fill.quantity = fillQuantity;
    queueOrderChange(s, id, fillID.empty() ? nullptr : &fill);
}

std::vector<std::string> calls()
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    return sim().journal;
}

void clearCalls()
{
    std::lock_guard<std::mutex> lock(sim().mutex);
    sim().journal.clear();
}

int liveObjects() { return g_live.load(); }
int violations() { return g_violations.load(); }

bool loadScenario(const std::string& text, std::string& why)
{
    Scenario scenario;
    if (!readScenario(text, scenario, why)) return false;
    applyScenario(scenario);
    return true;
}

} // namespace CQGStandIn
