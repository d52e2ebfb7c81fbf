// AdapterUfx_Trade: settings, start and stop, connect and login, heartbeat and reconnection.
#include "AdapterUfx_Trade.h"

#include <QV/Base/Adapter/SplitString.h>
#include "UfxLog.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

std::vector<std::string> splitAll(const std::string& text, char sep)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(sep, at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

std::string piece(const std::vector<std::string>& v, std::size_t i) { return i < v.size() ? v[i] : std::string(); }

std::string withoutScheme(const std::string& address)
{
    return address.compare(0, 6, "tcp://") == 0 ? address.substr(6) : address;
}
} // namespace

struct AdapterUfx_Trade::PostQueue {
    // What waits for the strand, in posting order: tasks, and the order and fill reports as
    // records (a burst of pushes allocates nothing per report once the vectors have grown).
    // Pushes wait as their bytes: the kit's thread only copies them, and the strand reads a
    // burst of them in one hand-over.
    // Info lines an entry leaves for the strand wait as their formatted text, with the place
    // they were written at; they are written even when the adapter goes (see drainLines).
    enum Kind : unsigned char { Task, Order, Trade, Push, Line };
    struct LineAt {
        std::size_t at, size; // in lineBytes
        const char* file;
        const char* function;
        int line;
    };
    struct Batch {
        std::vector<Kind> kinds;
        std::vector<std::function<void()>> tasks;
        std::vector<OrderRtn> orderRtns;
        std::vector<TradeRtn> tradeRtns;
        std::string pushBytes;
        std::vector<std::pair<std::size_t, int>> pushes; // where in pushBytes, how long
        std::string lineBytes;
        std::vector<LineAt> lines;
        void swap(Batch& other)
        {
            kinds.swap(other.kinds);
            tasks.swap(other.tasks);
            orderRtns.swap(other.orderRtns);
            tradeRtns.swap(other.tradeRtns);
            pushBytes.swap(other.pushBytes);
            pushes.swap(other.pushes);
            lineBytes.swap(other.lineBytes);
            lines.swap(other.lines);
        }
        void clear()
        {
            kinds.clear();
            tasks.clear();
            orderRtns.clear();
            tradeRtns.clear();
            pushBytes.clear();
            pushes.clear();
            lineBytes.clear();
            lines.clear();
        }
        void writeLine(std::size_t i) const
        {
            const LineAt& l = lines[i];
            Common::Log::info(kLog, l.file, l.function, l.line, lineBytes.substr(l.at, l.size));
        }
    };

    explicit PostQueue(AdapterUfx_Trade* a) : adapter(a) {}

    AdapterUfx_Trade* const adapter; // used only while not closed
    std::mutex mutex;
    Batch waiting;                   // under mutex
    bool scheduled = false;          // a handler is on the strand; under mutex
    std::atomic<unsigned> added{0};  // bumped with every addition, under mutex
    std::atomic<bool> closed{false}; // the adapter is going: nothing more runs
    // A beat's handler may still be dispatched by the engine's thread after an adapter that
    // was destroyed from its own callback is gone: it runs under this lock, and only while
    // the adapter lives.
    std::recursive_mutex beatGate;
    bool beatAlive = true; // under beatGate
    Batch running;                   // the strand handler's

    // Pushes held for an entry in flight mean its answer is here or about to be (the gateway
    // answers before it pushes): its Submitting report follows within microseconds. The
    // handler stays on the strand for it a little while, so that the caller hands it over
    // without waking this thread.
    static void awaitEntryAnswer(PostQueue& q, unsigned seen)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
        while (q.added.load(std::memory_order_acquire) == seen && !q.closed.load() &&
               q.adapter->m_holding.load(std::memory_order_relaxed) > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }

    // The lines of a batch the strand will not run: once the adapter is closed, only they are
    // still written, so that no line of an accepted entry is lost.
    static void drainLines(const Batch& batch, std::size_t from)
    {
        std::size_t line = 0, kindAt = 0;
        for (const Kind kind : batch.kinds) {
            if (kind == Line) {
                if (kindAt >= from) batch.writeLine(line);
                ++line;
            }
            ++kindAt;
        }
    }

    static void run(const std::shared_ptr<PostQueue>& q)
    {
        Batch& batch = q->running;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(q->mutex);
                if (q->waiting.kinds.empty() && !q->closed.load() && q->adapter->m_holding.load(std::memory_order_relaxed) > 0) {
                    const unsigned seen = q->added;
                    lock.unlock();
                    awaitEntryAnswer(*q, seen);
                    lock.lock();
                }
                if (q->waiting.kinds.empty()) {
                    q->scheduled = false;
                    return;
                }
                batch.swap(q->waiting);
            }
            std::size_t task = 0, order = 0, trade = 0, push = 0, line = 0, at = 0;
            for (const Kind kind : batch.kinds) {
                if (q->closed.load()) {
                    drainLines(batch, at);
                    break;
                }
                ++at;
                try {
                    switch (kind) {
                    case Line: batch.writeLine(line++); break;
                    case Task: batch.tasks[task++](); break;
                    case Order: q->adapter->sigOrderRtn(&batch.orderRtns[order++]); break;
                    case Trade: q->adapter->sigTradeRtn(&batch.tradeRtns[trade++]); break;
                    case Push: {
                        const auto& at = batch.pushes[push++];
                        q->adapter->m_subCallback.readPush(at.second > 0 ? batch.pushBytes.data() + at.first : nullptr,
                                                           at.second);
                        break;
                    }
                    }
                } catch (const std::exception& e) {
                    QV_LOG_ERROR(kLog, "AdapterUfx_Trade,slot exception=%s", e.what());
                } catch (...) {
                    QV_LOG_ERROR(kLog, "AdapterUfx_Trade,slot exception");
                }
            }
            batch.clear();
        }
    }
};

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    return boost::shared_ptr<TradeAdapter>(new AdapterUfx_Trade(params));
}

AdapterUfx_Trade::AdapterUfx_Trade(const AdapterParams& params) : TradeAdapter(params)
{
    m_status = Initial;
    m_apiDesc = m_params.m_adapterID;
    m_engine = boost::make_shared<Rpc::RpcEngine>();
    m_engine->init(1, 1);
    m_strand.reset(new boost::asio::io_context::strand(m_engine->appIO()));
    m_postQueue = std::make_shared<PostQueue>(this);
    m_daemonTimer.reset(new boost::asio::steady_timer(m_engine->netIO()));
    m_pendingOrders.clear();
    m_subCallback.m_sigSubscriber.connect([this](boost::shared_ptr<UfxSubscriber> sub) { onRecvSubscriber(sub); });
    // Pushes are read on the strand, in order with the answers and reports around them.
    m_subCallback.m_pushSink = [this](const char* data, int length) { queuePush(data, length); };
}

AdapterUfx_Trade::~AdapterUfx_Trade()
{
    m_closing = true;
    {
        std::lock_guard<std::recursive_mutex> gate(m_postQueue->beatGate); // waits for a running beat
        m_postQueue->beatAlive = false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_beating = false;
        m_daemonTimer->cancel();
    }
    // The push link first: its thread delivers no callback once Finish returns.
    m_subCallback.Finish();
    // Tasks still waiting die with the engine's queue, as a handler posted to it would; a
    // handler running this destructor from a task stops after that task.
    m_postQueue->closed = true;
    if (m_engine->threadGroup().is_this_thread_in()) {
        boost::shared_ptr<Rpc::RpcEngine> engine = m_engine;
        engine->appIO().stop();
        engine->netIO().stop();
        std::thread([engine] { engine->join(); }).detach();
        // The strand's handler, this thread's caller, writes the lines still waiting.
    } else {
        m_engine->uninit();
        // Lines the strand did not reach are written here: the engine's threads have ended.
        PostQueue::Batch left;
        {
            std::lock_guard<std::mutex> lock(m_postQueue->mutex);
            left.swap(m_postQueue->waiting);
        }
        PostQueue::drainLines(left, 0);
    }
    m_daemonTimer.reset();
    m_strand.reset();
    m_ufx.Disconnect();
}

int AdapterUfx_Trade::engineThreads() const { return m_engine->threadCount(); }

int AdapterUfx_Trade::join() { return -1; }

void AdapterUfx_Trade::readSettings()
{
    m_marketNoFilterStk = std::string("1\x02" "2", 3);
    m_marketNoFilterFut = std::string("3\x02" "4\x02" "7\x02" "9", 7);
    m_userID = m_params.m_userID;
    m_password = m_params.m_passwordT;
    m_accountCode = m_params.m_topicID;
    const auto addrs = splitAll(m_params.m_tradeAddrs, ';');
    m_tradeServer = withoutScheme(piece(addrs, 0));
    m_pushServer = withoutScheme(piece(addrs, 1));
    const auto stk = splitAll(m_params.m_brokerID, '|');
    m_assetNoStk = piece(stk, 0);
    m_combiNoStk = piece(stk, 1);
    const auto fut = splitAll(m_params.m_investorID, '|');
    m_assetNoFut = piece(fut, 0);
    m_combiNoFutSpeculation = piece(fut, 1);
    m_combiNoFutHedge = piece(fut, 2);
    QV_LOG_INFO(kLog, "m_apiDesc=%s,m_assetNoStk=%s,m_combiNoStk=%s", m_apiDesc.c_str(), m_assetNoStk.c_str(),
                m_combiNoStk.c_str());
    QV_LOG_INFO(kLog, "m_apiDesc=%s,m_assetNoFut=%s,m_combiNoFutSpeculation=%s,m_combiNoFutHedge=%s", m_apiDesc.c_str(),
                m_assetNoFut.c_str(), m_combiNoFutSpeculation.c_str(), m_combiNoFutHedge.c_str());
    const auto auth = splitAll(m_params.m_authCode, '|');
    m_subscribeName = piece(auth, 0);
    m_appData = piece(auth, 1);
}

std::string AdapterUfx_Trade::checkSettings() const
{
    // A setting cut to its field would log in or trade as someone else: refuse it whole.
    struct Limit {
        const char* name;
        const std::string& value;
        std::size_t width;
    } limits[] = {{"/userID (operator)", m_userID, 16},       {"/passwordT", m_password, 16},
                  {"/topicID (account)", m_accountCode, 32},  {"/brokerID asset", m_assetNoStk, 16},
                  {"/brokerID combination", m_combiNoStk, 8}, {"/investorID asset", m_assetNoFut, 16},
                  {"/investorID speculation combination", m_combiNoFutSpeculation, 8},
                  {"/investorID hedge combination", m_combiNoFutHedge, 8}};
    for (const Limit& l : limits)
        if (l.value.size() > l.width)
            return std::string(l.name) + " is longer than " + std::to_string(l.width) + " characters";
    return std::string();
}

int AdapterUfx_Trade::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_status != Initial) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,status not UNINITIALIZED,m_status=%d,", m_apiDesc.c_str(), int(m_status));
        return -1;
    }
    if (m_ufx.GetState() != 0) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,UfxApiState abnorma,m_ufx.GetState=%d", m_apiDesc.c_str(), m_ufx.GetState());
        return -1;
    }
    readSettings();
    if (!m_assetNoStk.empty() && m_assetNoFut.empty()) {
        m_apiType = 1;
    } else if (m_assetNoStk.empty() && !m_assetNoFut.empty()) {
        m_apiType = 2;
    } else {
        m_apiType = 0;
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,m_apiType=%d,程序认定此API同时配置/同时都没有配置股票和期货,不允许这样配置",
                     m_apiDesc.c_str(), 0);
        return -1;
    }
    const std::string bad = checkSettings();
    if (!bad.empty()) {
        m_apiType = 0;
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,%s", m_apiDesc.c_str(), bad.c_str());
        return -1;
    }
    if (doConnectAndLogin() != 0) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,doConnectAndLogin FAIL", m_apiDesc.c_str());
        return -1;
    }
    m_status = Online;
    m_beating = true;
    armTimer();
    post([this] { sigConnected(std::string(), std::string()); });
    auto rsp = boost::make_shared<UserLoginRsp>();
    std::memset(rsp.get(), 0, sizeof(UserLoginRsp));
    auto info = boost::make_shared<RspInfo>();
    std::memset(info.get(), 0, sizeof(RspInfo));
    std::strcpy(info->m_errorMsg, "UserLogin OK");
    post([this, rsp, info] { sigUserLogin(rsp.get(), info.get()); });
    return 0;
}

int AdapterUfx_Trade::doConnectAndLogin()
{
    CErrorInfo r = m_ufx.Connect(m_tradeServer);
    if (r.ErrorCode == 0) {
        auto in = boost::make_shared<_10001_in>();
        std::memset(in.get(), 0, sizeof(_10001_in));
        copyField(in->operator_no, m_userID);
        copyField(in->password, m_password);
        copyField(in->mac_address, m_macAddress);
        copyField(in->ip_address, m_ipAddress);
        copyField(in->op_station, m_ipAddress + "|" + m_macAddress);
        copyField(in->authorization_id, m_authorizationId);
        r = m_ufx.UserLogin_10001(in);
        std::memset(in->password, 0, sizeof in->password);
        if (r.ErrorCode == 0) {
            m_subCallback.m_subscribeName = m_subscribeName;
            m_subCallback.m_marketNoFilter =
                m_apiType == 1 ? m_marketNoFilterStk : (m_apiType == 2 ? m_marketNoFilterFut : std::string());
            m_subCallback.m_servers = m_pushServer;
            m_subCallback.m_operatorNo = m_userID;
            m_subCallback.m_password = m_password;
            m_subCallback.m_appData = m_appData;
            QV_LOG_DEBUG(kLog, "m_apiDesc=%s,marketNoFilter_size=%d,marketNoFilter=%s", m_apiDesc.c_str(),
                         int(m_subCallback.m_marketNoFilter.size()), m_subCallback.m_marketNoFilter.c_str());
            r = m_subCallback.Init();
            if (r.ErrorCode != 0) m_subCallback.Finish();
        }
    }
    if (r.ErrorCode != 0) {
        m_ufx.Disconnect();
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,ErrorCode=%d,ErrorMsg=%s", m_apiDesc.c_str(), r.ErrorCode, r.ErrorMsg.c_str());
        return r.ErrorCode;
    }
    QV_LOG_INFO(kLog, "m_apiDesc=%s,doConnectAndLogin SUCCESS.", m_apiDesc.c_str());
    return 0;
}

void AdapterUfx_Trade::doDisconnect(const CErrorInfo& reason)
{
    m_subCallback.Finish();
    m_ufx.Disconnect();
    QV_LOG_INFO(kLog, "m_apiDesc=%s,doDisconnect DONE,ErrorCode=%d,ErrorMsg=%s", m_apiDesc.c_str(), reason.ErrorCode,
                reason.ErrorMsg.c_str());
    auto rsp = boost::make_shared<UserLogoutRsp>();
    std::memset(rsp.get(), 0, sizeof(UserLogoutRsp));
    auto info = boost::make_shared<RspInfo>();
    std::memset(info.get(), 0, sizeof(RspInfo));
    std::strcpy(info->m_errorMsg, "UserLogout OK");
    const int code = reason.ErrorCode;
    post([this, rsp, info] { sigUserLogout(rsp.get(), info.get()); });
    post([this, code] { sigDisconnected(std::string(), std::string(), code); });
}

int AdapterUfx_Trade::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The beat is disarmed: a stopped adapter must not log in again by itself. A beat that
    // is running holds m_mutex, so this waits for it.
    m_beating = false;
    m_daemonTimer->cancel();
    doDisconnect(CErrorInfo{0, "AdapterUfx_Trade::stop called."});
    m_status = Initial;
    return 0;
}

void AdapterUfx_Trade::armTimer()
{
    m_daemonTimer->expires_after(m_beatInterval);
    m_daemonTimer->async_wait([this, q = m_postQueue](const boost::system::error_code& ec) {
        std::lock_guard<std::recursive_mutex> gate(q->beatGate);
        if (q->beatAlive) daemon(ec);
    });
}

void AdapterUfx_Trade::daemon(const boost::system::error_code& ec)
{
    if (ec) {
        QV_LOG_WARN(kLog, "m_apiDesc=%s,ec.value=%d,ec.message=%s", m_apiDesc.c_str(), ec.value(), ec.message().c_str());
        return;
    }
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_beating || m_closing) return; // stopped while this beat waited for the lock
        ++m_beats;
        CErrorInfo reason;
        bool reconnect = false;
        const CErrorInfo beat = m_ufx.HeartBeat_10000();
        if (beat.ErrorCode != 0) {
            QV_LOG_WARN(kLog, "m_apiDesc=%s,HeartBeat_10000 FAIL,ErrorCode=%d,ErrorMsg=%s", m_apiDesc.c_str(),
                        beat.ErrorCode, beat.ErrorMsg.c_str());
            reason = beat;
            reason.ErrorMsg += "[AdapterUfx_Trade:心跳失败]";
            reconnect = true;
        } else if (m_subCallback.m_subscribeIndex <= 0) {
            reason = CErrorInfo{-1, "[AdapterUfx_Trade:心跳成功,但是主推连接异常]"};
            reconnect = true;
        }
        if (reconnect) {
            doDisconnect(reason);
            m_status = Connected;
            ++m_reconnections;
            if (doConnectAndLogin() == 0) {
                m_status = Online;
                // The host follows the signals: tell it the adapter is back.
                post([this] { sigConnected(std::string(), std::string()); });
                catchUp();
            }
        }
        if (m_beating && !m_closing) armTimer();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLog, "m_apiDesc=%s,daemon,exception=%s", m_apiDesc.c_str(), e.what());
    }
}

template <class Add>
void AdapterUfx_Trade::enqueue(Add add)
{
    if (!m_strand) return;
    const std::shared_ptr<PostQueue> q = m_postQueue;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        if (q->closed.load()) return;
        add(q->waiting);
        q->added.fetch_add(1, std::memory_order_release);
        if (q->scheduled) return; // the handler on the strand takes it, in order
        q->scheduled = true;
    }
    boost::asio::post(*m_strand, [q] { PostQueue::run(q); });
}

void AdapterUfx_Trade::post(std::function<void()> task)
{
    enqueue([&task](PostQueue::Batch& b) {
        b.kinds.push_back(PostQueue::Task);
        b.tasks.push_back(std::move(task));
    });
}

void AdapterUfx_Trade::queuePush(const char* data, int length)
{
    enqueue([&](PostQueue::Batch& b) {
        b.kinds.push_back(PostQueue::Push);
        b.pushes.emplace_back(b.pushBytes.size(), length);
        if (length > 0) b.pushBytes.append(data, static_cast<std::size_t>(length));
    });
}

bool AdapterUfx_Trade::raiseAccepted(const OrderRtn& rtn, const std::string* lines, std::size_t count,
                                     const char* file, const char* function, const int* lineNos)
{
    bool queued = false;
    enqueue([&](PostQueue::Batch& b) {
        for (std::size_t i = 0; i < count; ++i) {
            b.kinds.push_back(PostQueue::Line);
            b.lines.push_back(PostQueue::LineAt{b.lineBytes.size(), lines[i].size(), file, function, lineNos[i]});
            b.lineBytes += lines[i];
        }
        b.kinds.push_back(PostQueue::Order);
        b.orderRtns.push_back(rtn);
        queued = true;
    });
    return queued;
}

void AdapterUfx_Trade::raiseReports(const OrderRtn* orderRtn, const TradeRtn* tradeRtn)
{
    enqueue([&](PostQueue::Batch& b) {
        if (orderRtn) {
            b.kinds.push_back(PostQueue::Order);
            b.orderRtns.push_back(*orderRtn);
        }
        if (tradeRtn) {
            b.kinds.push_back(PostQueue::Trade);
            b.tradeRtns.push_back(*tradeRtn);
        }
    });
}

} // namespace Adapter
} // namespace Base
} // namespace QV
