// Stand-in for the PMP feeder client kit: each opened client delivers its events on a thread
// of its own; tests push messages and link loss through the control header.
#include <QV/sdk/phillip/PMPClientAPI.h>
#include <QV/sdk/phillip/PMPStandIn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using namespace PMPCPP;
namespace ctl = QV::sdk::phillip;

namespace {

class StandInClient;

// Shared by every client; it outlives them all (never destroyed: a delivery thread may wait
// on it to the very end of the process).
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> calls;
    int fails[4] = {0, 0, 0, 0};
    int opens = 0;
    int closes = 0;
    int pending = 0; // events queued or running
    StandInClient* open = nullptr;
    std::set<StandInClient*> clients; // every client alive
    int delivering = 0;               // delivery threads that have not ended
};

// Ends the clients still open when the library goes (at the end of the process) and waits
// for their delivery threads, so none is left waiting while the process ends.
struct Unloader {
    ~Unloader();
};

State& state()
{
    static State* s = new State;
    static Unloader unloader;
    return *s;
}

std::atomic<int> g_live{0};
std::atomic<int> g_threads{0};
std::atomic<int> g_violations{0};

void record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.push_back(call);
}

bool failing(ctl::Op op)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    int& n = state().fails[static_cast<int>(op)];
    if (n == 0) return false;
    if (n > 0) --n;
    return true;
}

template <typename Base>
class Counted : public Base {
public:
    Counted() { ++g_live; }
    long AddRef() override { return ++m_refs; }
    long Release() override
    {
        const long left = --m_refs;
        if (left == 0) delete this;
        if (left < 0) ++g_violations;
        return left;
    }

protected:
    ~Counted() override { --g_live; }

private:
    std::atomic<long> m_refs{0};
};

template <typename T, typename... A>
PMPObjectPtrT<T> make(A&&... a)
{
    return PMPObjectPtrT<T>(new T(std::forward<A>(a)...));
}

class Error : public Counted<PMPErrorCode> {
public:
    Error(std::string text, int value) : m_text(std::move(text)), m_value(value) {}
    const char* Message() override { return m_text.c_str(); }
    int Value() override { return m_value; }
    int Category() override { return 3; }

private:
    std::string m_text;
    int m_value;
};

using SharedItems = std::shared_ptr<const std::vector<ctl::Item>>;

// The message, its topics and their field lists share the pushed items: nothing is copied
// per object, as a kit hands out views of the buffer it received.
class Fields : public Counted<PMPFieldList> {
public:
    Fields(SharedItems items, const std::vector<ctl::Field>& f) : m_items(std::move(items)), m_fields(f) {}
    void First() override { m_at = 0; }
    bool IsEof() override { return m_at >= m_fields.size(); }
    void Next() override
    {
        if (m_at < m_fields.size()) ++m_at;
    }
    const char* FieldID(int* length) override
    {
        if (IsEof()) {
            ++g_violations;
            *length = 0;
            return "";
        }
        *length = static_cast<int>(m_fields[m_at].id.size());
        return m_fields[m_at].id.data();
    }
    const char* FieldValue() override { return IsEof() ? "" : m_fields[m_at].value.data(); }
    int FieldValueSize() override { return IsEof() ? 0 : static_cast<int>(m_fields[m_at].value.size()); }

private:
    SharedItems m_items;
    const std::vector<ctl::Field>& m_fields;
    std::size_t m_at = 0;
};

class Topic : public Counted<PMPTopicData> {
public:
    Topic(SharedItems items, const ctl::Item& item) : m_items(std::move(items)), m_item(item) {}
    int DataFormat() override { return m_item.format; }
    const char* TopicName() override { return m_item.topic.c_str(); }
    PMPObjectPtrT<PMPFieldList> AsFieldList() override
    {
        if (m_item.format != FORMAT_FIELDS) return {};
        return make<Fields>(m_items, m_item.fields);
    }

private:
    SharedItems m_items;
    const ctl::Item& m_item;
};

class Message : public Counted<PMPClientMessage> {
public:
    explicit Message(SharedItems items) : m_items(std::move(items)) {}
    PMPObjectPtrT<PMPTopicData> GetFirstData() override
    {
        m_at = 0;
        return GetNextData();
    }
    PMPObjectPtrT<PMPTopicData> GetNextData() override
    {
        if (m_at >= m_items->size()) return {};
        return make<Topic>(m_items, (*m_items)[m_at++]);
    }

private:
    SharedItems m_items;
    std::size_t m_at = 0;
};

class Command : public Counted<PMPDBSCommand> {
};

class Param : public Counted<PMPOpenParam> {
public:
    void ConnectionType(int type) override { type_ = type; }
    void ServerAddress(const char* a) override { address = a ? a : ""; }
    void UserName(const char* n) override { user = n ? n : ""; }
    void Password(const char* p) override { password = p ? p : ""; }
    int type_ = 0;
    std::string address, user, password;
};

// A scenario played to the host (file named by QV_PMP_SCENARIO): "login USER PASSWORD"
// (checked at Open), "wait MS", "fields TOPIC ID=VALUE ..." (one message of one item),
// "drop" (the link ends). Unknown lines are skipped.
struct Step {
    int pauseMs = -1;
    bool drop = false;
    ctl::Item item;
};

bool readScenario(std::vector<Step>& steps, std::string& user, std::string& password)
{
    const char* path = std::getenv("QV_PMP_SCENARIO");
    if (!path || !*path) return false;
    std::ifstream in(path);
    std::string line;
    while (steps.size() < 100000 && std::getline(in, line)) {
        if (line.size() > 4096) continue;
        std::istringstream words(line);
        std::string what;
        words >> what;
        Step step;
        if (what == "login") {
            words >> user >> password;
            continue;
        } else if (what == "wait") {
            words >> step.pauseMs;
            step.pauseMs = std::max(0, std::min(step.pauseMs, 600000));
        } else if (what == "drop") {
            step.drop = true;
        } else if (what == "fields") {
            words >> step.item.topic;
            std::string pair;
            while (words >> pair) {
                const auto eq = pair.find('=');
                if (eq != std::string::npos) step.item.fields.push_back({pair.substr(0, eq), pair.substr(eq + 1)});
            }
        } else {
            continue;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

class StandInClient : public Counted<PMPClient> {
public:
    explicit StandInClient(PMPClientEvents* events) : m_events(events), m_param(make<Param>())
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().clients.insert(this);
    }

    ~StandInClient() override
    {
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            state().clients.erase(this);
        }
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }
    }

    bool Initialize() override
    {
        check("Initialize");
        m_initialized = !failing(ctl::Op::Initialize);
        return m_initialized;
    }
    PMPObjectPtrT<PMPOpenParam> OpenParam() override
    {
        check("OpenParam");
        return PMPObjectPtrT<PMPOpenParam>(m_param.get());
    }
    PMPErrorCodePtr Open() override
    {
        check("Open type=" + std::to_string(m_param->type_) + " address=" + m_param->address + " user=" + m_param->user +
              " password=" + m_param->password);
        if (!m_initialized) ++g_violations;
        if (failing(ctl::Op::Open)) return make<Error>("connect refused", 10061);
        std::string user, password;
        m_scenario.clear();
        if (readScenario(m_scenario, user, password) && (user != m_param->user || password != m_param->password))
            return make<Error>("login refused", 401);
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            if (m_thread.joinable() || m_closed) {
                ++g_violations;
                return make<Error>("already opened", 1);
            }
            ++state().opens;
            state().open = this;
            state().changed.notify_all();
            AddRef(); // the kit thread's own reference
            ++g_threads;
            ++state().delivering;
            m_thread = std::thread([this] {
                deliverAll();
                Release();
                --g_threads;
                // The thread's last use of the shared state.
                std::lock_guard<std::mutex> lock(state().mutex);
                --state().delivering;
                state().changed.notify_all();
            });
        }
        enqueue([this](PMPObjectPtrT<PMPClient> self) { m_events->OnOpen(self, "opened"); });
        return {};
    }
    PMPErrorCodePtr AddSubscribeRequest(const char* topic, bool subscribe, const char* parameter) override
    {
        check(std::string("AddSubscribeRequest ") + (topic ? topic : "") + (subscribe ? " 1 " : " 0 ") +
              (parameter ? parameter : ""));
        if (failing(ctl::Op::Subscribe)) return make<Error>("bad topic", 20);
        return {};
    }
    PMPErrorCodePtr SubmitRequest() override
    {
        check("SubmitRequest");
        if (failing(ctl::Op::Submit)) return make<Error>("submit refused", 21);
        std::lock_guard<std::mutex> lock(state().mutex);
        for (const Step& step : m_scenario) {
            if (step.pauseMs >= 0) {
                const int ms = step.pauseMs;
                // A pause ends early when the client closes.
                enqueueLocked([this, ms](PMPObjectPtrT<PMPClient>) {
                    std::unique_lock<std::mutex> wait(state().mutex);
                    state().changed.wait_for(wait, std::chrono::milliseconds(ms), [this] { return m_closed; });
                });
            } else if (step.drop) {
                dropLocked(10054);
            } else {
                pushLocked({step.item});
            }
        }
        m_scenario.clear();
        return {};
    }
    void Close() override
    {
        check("Close");
        std::unique_lock<std::mutex> lock(state().mutex);
        ++state().closes;
        if (state().open == this) state().open = nullptr;
        m_closed = true;
        state().pending -= static_cast<int>(m_queue.size());
        m_queue.clear();
        state().changed.notify_all();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            state().changed.wait(lock, [this] { return !m_delivering; });
    }
    void Terminate() override
    {
        check("Terminate");
        m_terminated = true;
        std::lock_guard<std::mutex> lock(state().mutex);
        if (!m_closed) {
            m_closed = true;
            if (state().open == this) state().open = nullptr;
            state().pending -= static_cast<int>(m_queue.size());
            m_queue.clear();
            state().changed.notify_all();
        }
    }

    // State mutex held: the library is going, events are delivered no more.
    void endLocked()
    {
        m_closed = true;
        state().pending -= static_cast<int>(m_queue.size());
        m_queue.clear();
        if (state().open == this) state().open = nullptr;
    }

    using Event = std::function<void(PMPObjectPtrT<PMPClient>)>;
    // State mutex held.
    void pushLocked(const std::vector<ctl::Item>& items) { pushLocked(std::make_shared<const std::vector<ctl::Item>>(items)); }
    void pushLocked(SharedItems shared)
    {
        enqueueLocked([this, shared](PMPObjectPtrT<PMPClient> self) { m_events->OnMessage(self, make<Message>(shared)); });
    }
    // State mutex held. The link is gone: no message after the close event.
    void dropLocked(int value)
    {
        enqueueLocked([this, value](PMPObjectPtrT<PMPClient> self) {
            m_events->OnClose(self, make<Error>("connection lost", value));
        });
        if (state().open == this) state().open = nullptr;
    }
    // Caller holds no lock.
    void enqueue(Event e)
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        enqueueLocked(std::move(e));
    }
    void enqueueLocked(Event e)
    {
        if (m_closed) return;
        m_queue.push_back(std::move(e));
        ++state().pending;
        state().changed.notify_all();
    }

private:
    void check(const std::string& call)
    {
        record(call);
        if (m_terminated) ++g_violations;
    }

    void deliverAll()
    {
        std::unique_lock<std::mutex> lock(state().mutex);
        for (;;) {
            state().changed.wait(lock, [this] { return m_closed || !m_queue.empty(); });
            if (m_closed) break;
            Event e = std::move(m_queue.front());
            m_queue.pop_front();
            m_delivering = true;
            lock.unlock();
            try {
                e(PMPObjectPtrT<PMPClient>(this));
            } catch (...) {
                ++g_violations; // an exception must not reach the kit
            }
            e = nullptr;
            lock.lock();
            m_delivering = false;
            --state().pending;
            // Waiters want the queue drained or the event a Close waits for: waking them
            // after every event would cost a thread switch per message.
            if (state().pending == 0 || m_closed) state().changed.notify_all();
        }
    }

    PMPClientEvents* m_events;
    PMPObjectPtrT<Param> m_param;
    bool m_initialized = false;
    std::atomic<bool> m_terminated{false};
    bool m_closed = false;     // state mutex
    bool m_delivering = false; // state mutex
    std::deque<Event> m_queue; // state mutex
    std::thread m_thread;
    std::vector<Step> m_scenario;
};

Unloader::~Unloader()
{
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (StandInClient* c : s.clients) c->endLocked();
    s.changed.notify_all();
    // An event running in the host's code ends first; one that never ends is left running
    // (the state stays valid) after a generous wait rather than the process hanging.
    if (!s.changed.wait_for(lock, std::chrono::seconds(30), [&s] { return s.delivering == 0; }))
        std::fprintf(stderr, "PMP stand-in: %d delivery threads still running at unload\n", s.delivering);
}

} // namespace

namespace PMPCPP {

PMPObjectPtrT<PMPClient> PMPDllCreateClient(PMPClientEvents* events, int flags)
{
    record("PMPDllCreateClient " + std::to_string(flags));
    if (!events) return {};
    return PMPObjectPtrT<PMPClient>(new StandInClient(events));
}

} // namespace PMPCPP

namespace QV {
namespace sdk {
namespace phillip {

void standInReset()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
    for (int& f : state().fails) f = 0;
    state().opens = 0;
    state().closes = 0;
    g_violations = 0;
}

void standInFail(Op op, int times)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().fails[static_cast<int>(op)] = times;
}

bool standInPush(const std::vector<Item>& items)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().open) return false;
    state().open->pushLocked(items);
    return true;
}

bool standInPush(std::shared_ptr<const std::vector<Item>> items)
{
    if (!items) return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().open) return false;
    state().open->pushLocked(std::move(items));
    return true;
}

bool standInDropLink(int errorValue)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().open) return false;
    state().open->dropLocked(errorValue);
    return true;
}

bool standInWaitDelivered(int milliseconds)
{
    std::unique_lock<std::mutex> lock(state().mutex);
    return state().changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return state().pending == 0; });
}

bool standInWaitOpens(int count, int milliseconds)
{
    std::unique_lock<std::mutex> lock(state().mutex);
    return state().changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                    [count] { return state().opens >= count; });
}

std::vector<std::string> standInCalls()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

Counts standInCounts()
{
    Counts c;
    c.liveObjects = g_live;
    c.runningThreads = g_threads;
    c.violations = g_violations;
    std::lock_guard<std::mutex> lock(state().mutex);
    c.opens = state().opens;
    c.closes = state().closes;
    return c;
}

} // namespace phillip
} // namespace sdk
} // namespace QV
