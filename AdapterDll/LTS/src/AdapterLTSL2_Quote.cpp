#include "AdapterLTSL2_Quote.h"
#include "LtsBlockPool.h"
#include "LtsListFiles.h"
#include "LtsText.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <thread>

namespace QV {
namespace Base {
namespace Adapter {

using namespace LtsText;

namespace {

// The adapter whose conversion task runs on this thread, if any: a stop from one of its
// receivers must not wait for the task it is called from.
thread_local const AdapterLTSL2_Quote* t_task = nullptr;

constexpr int kWorkers = 4;
// A receiver that never returns must not hold a stop for ever.
constexpr auto kTaskWait = std::chrono::seconds(30);

const char* exchangeName(Exchange exchange)
{
    return exchange == Exchange::SSE ? "SSE" : exchange == Exchange::SZSE ? "SZE" : nullptr;
}

template <typename T>
struct Traits;
template <>
struct Traits<L2Tick> {
    static constexpr MsgType type = MsgType::L2Tick;
    static constexpr int warnEvery = 1000;
    static constexpr const char* warning = "AdapterLTSL2_Quote L2Tick queue: %d";
};
template <>
struct Traits<L2Index> {
    static constexpr MsgType type = MsgType::L2Index;
    static constexpr int warnEvery = 500;
    static constexpr const char* warning = "AdapterLTSL2_Quote L2Index queue: %d";
};
template <>
struct Traits<L2Order> {
    static constexpr MsgType type = MsgType::L2Order;
    static constexpr int warnEvery = 0; // orders have no queue warning
    static constexpr const char* warning = "AdapterLTSL2_Quote L2Order queue: %d";
};
template <>
struct Traits<L2Trade> {
    static constexpr MsgType type = MsgType::L2Trade;
    static constexpr int warnEvery = 500;
    static constexpr const char* warning = "AdapterLTSL2_Quote L2Trade queue: %d";
};

} // namespace

struct AdapterLTSL2_Quote::Workers {
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    Workers()
        : strands{boost::asio::make_strand(io), boost::asio::make_strand(io), boost::asio::make_strand(io),
                  boost::asio::make_strand(io)}
    {
        try {
            for (int i = 0; i < kWorkers; ++i) threads.emplace_back([this] { io.run(); });
        } catch (...) {
            end();
            throw;
        }
    }
    ~Workers() { end(); }

    // Queued tasks still run (a task of a stopped run only returns its block), then the
    // threads end.
    void end()
    {
        work.reset();
        for (auto& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
    }

    boost::asio::io_context io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work{io.get_executor()};
    Strand strands[KindCount];
    std::vector<std::thread> threads;
};

AdapterLTSL2_Quote::AdapterLTSL2_Quote(const AdapterParams& params)
    : QuoteAdapter(params), m_convert(params.m_adapterID, params.m_source, params.m_quoteExchanges),
      m_recorder(AdapterDll::RawTickRecorder::Options{"LTSLV2", true, AdapterDll::RawTickText::ExchangeColumn::ShanghaiShenzhen,
                                                      params.m_adapterID}),
      m_workers(new Workers)
{
}

AdapterLTSL2_Quote::~AdapterLTSL2_Quote()
{
    stop();
    m_workers.reset(); // before the members its tasks use
}

void AdapterLTSL2_Quote::setUtcClock(UtcClock clock)
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    m_utcClock = std::move(clock);
}

void AdapterLTSL2_Quote::setListFolder(const std::string& folder)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_listFolder = folder;
}

int64_t AdapterLTSL2_Quote::utcNow()
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    return m_utcClock ? m_utcClock() : AdapterDll::RecorderClock::nowMicroseconds();
}

int AdapterLTSL2_Quote::pending() const
{
    int n = 0;
    for (const auto& p : m_pending) n += p.load();
    return n;
}

int AdapterLTSL2_Quote::start()
{
    std::lock_guard<std::mutex> life(m_lifecycle);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != 0 || m_api) return -1;
    _LTS_::CSecurityFtdcL2MDUserApi* api = _LTS_::CSecurityFtdcL2MDUserApi::CreateFtdcL2MDUserApi(false);
    if (!api) {
        QV_LOG_ERROR("", "AdapterID: %s, cannot create the level-2 interface", m_params.m_adapterID.c_str());
        return -1;
    }
    m_api = api;
    setStatus(1);
    // The files open before the kit starts, so that its first records find them.
    m_recording = m_recorder.open(m_params.m_recordFile, utcNow());
    ++m_run;
    m_active = true;
    api->RegisterSpi(this);
    for (auto front : splitTrimmed(m_params.m_quoteAddrs, ';')) api->RegisterFront(&front[0]);
    api->Init();
    return 0;
}

int AdapterLTSL2_Quote::stop()
{
    std::unique_lock<std::mutex> life(m_lifecycle, std::defer_lock);
    if (t_task == this) {
        // Called by a receiver on a worker: a stop already under way on another thread waits
        // for this very task, so it must not be waited for in turn.
        while (!life.try_lock()) {
            if (m_stopping.load()) return 0;
            std::this_thread::yield();
        }
    } else {
        life.lock();
    }
    if (!m_active.load() && status() == 0) return 0;
    m_stopping = true;
    setStatus(3);
    _LTS_::CSecurityFtdcL2MDUserApi* api = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_active = false;
        ++m_run; // tasks still queued belong to a stopped run now
        api = m_api;
        m_api = nullptr;
        if (api) api->RegisterSpi(nullptr);
    }
    // Released outside the lock: the release waits for the kit's thread, whose login
    // callback takes the lock.
    if (api) {
        try {
            api->Release();
        } catch (...) {
            QV_LOG_ERROR("", "AdapterLTSL2_Quote crashed on stop again!");
        }
    }
    waitForTasks();
    m_recording = false;
    m_recorder.close();
    setStatus(0);
    m_stopping = false;
    QV_LOG_INFO("", "AdapterID: %s, stopped", m_params.m_adapterID.c_str());
    return 0;
}

void AdapterLTSL2_Quote::waitForTasks()
{
    const int own = t_task == this ? 1 : 0;
    m_stopWaiting = true;
    {
        std::unique_lock<std::mutex> lock(m_flightMutex);
        if (!m_flightDone.wait_for(lock, kTaskWait, [&] { return m_inFlight.load() <= own; }))
            QV_LOG_WARN("", "AdapterID: %s, a receiver still runs after %d s; stopping without it",
                        m_params.m_adapterID.c_str(), static_cast<int>(kTaskWait.count()));
    }
    m_stopWaiting = false;
}

std::map<std::string, std::string> AdapterLTSL2_Quote::report()
{
    static const char* const kinds[KindCount] = {"L2Tick", "L2Index", "L2Order", "L2Trade"};
    std::map<std::string, std::string> out;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        out["status"] = std::to_string(status());
        out["subscribedMD"] = std::to_string(m_subMDKeys.size());
        out["subscribedIndex"] = std::to_string(m_subIndexKeys.size());
    }
    for (int k = 0; k < KindCount; ++k) {
        const std::string kind = kinds[k];
        out[kind + ".raised"] = std::to_string(m_raised[k].load());
        out[kind + ".outsideWindow"] = std::to_string(m_outside[k].load());
        out[kind + ".dropped"] = std::to_string(m_dropped[k].load());
        out[kind + ".pending"] = std::to_string(m_pending[k].load());
    }
    out["saturated"] = std::to_string(m_convert.saturated());
    out["recording"] = m_recording.load() ? "on" : "off";
    out["recordedLines"] = std::to_string(m_recorder.written());
    out["lostLines"] = std::to_string(m_recorder.lost());
    return out;
}

bool AdapterLTSL2_Quote::allowed(const InstrumentKey& key) const
{
    return exchangeName(key.m_exchangeID) && m_params.m_quoteExchanges.count(key.m_exchangeID);
}

int AdapterLTSL2_Quote::change(std::set<InstrumentKey>& keys, const InstrumentKey& key, bool subscribe, bool index)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!allowed(key)) return -1;
    if (subscribe)
        keys.insert(key);
    else
        keys.erase(key);
    if (status() != 2 || !m_api) return -1;
    char code[sizeof key.m_instrumentID];
    std::memcpy(code, key.m_instrumentID, sizeof code);
    code[sizeof code - 1] = 0;
    char* codes[] = {code};
    char exchange[4];
    std::strcpy(exchange, exchangeName(key.m_exchangeID));
    if (index)
        return subscribe ? m_api->SubscribeL2Index(codes, 1, exchange) : m_api->UnSubscribeL2Index(codes, 1, exchange);
    return subscribe ? m_api->SubscribeL2MarketData(codes, 1, exchange) : m_api->UnSubscribeL2MarketData(codes, 1, exchange);
}

int AdapterLTSL2_Quote::subscribeMD(const InstrumentKey& key) { return change(m_subMDKeys, key, true, false); }
int AdapterLTSL2_Quote::unsubscribeMD(const InstrumentKey& key) { return change(m_subMDKeys, key, false, false); }
int AdapterLTSL2_Quote::subscribeIndex(const InstrumentKey& key) { return change(m_subIndexKeys, key, true, true); }
int AdapterLTSL2_Quote::unsubscribeIndex(const InstrumentKey& key) { return change(m_subIndexKeys, key, false, true); }

int AdapterLTSL2_Quote::subscribeL2OrderAndTrade()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_flag = true;
    if (status() != 2 || !m_api) return -1;
    return m_api->SubscribeL2OrderAndTrade();
}

int AdapterLTSL2_Quote::unsubscribeL2OrderAndTrade()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != 2 || !m_api) return -1;
    return m_api->UnSubscribeL2OrderAndTrade();
}

void AdapterLTSL2_Quote::OnFrontConnected()
{
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_active.load() || !m_api) return;
        QV_LOG_INFO("", "AdapterID: %s, OnFrontConnected.", m_params.m_adapterID.c_str());
        _LTS_::CSecurityFtdcUserLoginField login;
        std::memset(&login, 0, sizeof login);
        copyField(login.BrokerID, m_params.m_brokerID);
        copyField(login.UserID, m_params.m_userID);
        copyField(login.Password, m_params.m_passwordQ);
        m_api->ReqUserLogin(&login, 0);
        wipe(&login, sizeof login);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "AdapterID: %s, login request failed: %s", m_params.m_adapterID.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR("", "AdapterID: %s, login request failed", m_params.m_adapterID.c_str());
    }
}

void AdapterLTSL2_Quote::OnFrontDisconnected(int nReason)
{
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_active.load() || !m_api) return;
        setStatus(1);
        QV_LOG_WARN("", "AdapterID: %s, OnFrontDisconnected, nReason=%d", m_params.m_adapterID.c_str(), nReason);
    } catch (...) {
    }
}

void AdapterLTSL2_Quote::OnHeartBeatWarning(int nTimeLapse)
{
    QV_LOG_WARN("", "AdapterID: %s, OnHeartBeatWarning, nTimeLapse=%d", m_params.m_adapterID.c_str(), nTimeLapse);
}

void AdapterLTSL2_Quote::OnRspError(_LTS_::CSecurityFtdcRspInfoField* pRspInfo, int nRequestID, bool)
{
    if (!pRspInfo) return;
    const std::string message = text(pRspInfo->ErrorMsg);
    QV_LOG_ERROR("", "AdapterID: %s, OnRspError, ErrorID=%d, ErrorMsg=%s, RequestID=%d", m_params.m_adapterID.c_str(),
                 static_cast<int>(pRspInfo->ErrorID), message.c_str(), nRequestID);
}

void AdapterLTSL2_Quote::OnRspUserLogin(_LTS_::CSecurityFtdcUserLoginField* pUserLogin, _LTS_::CSecurityFtdcRspInfoField* pRspInfo, int,
                                        bool)
{
    try {
        if (!pRspInfo || pRspInfo->ErrorID != 0) {
            const std::string message = pRspInfo ? text(pRspInfo->ErrorMsg) : std::string();
            QV_LOG_ERROR("", "AdapterID: %s, OnRspUserLogin FAIL, ErrorID=%d, ErrorMsg=%s", m_params.m_adapterID.c_str(),
                         pRspInfo ? static_cast<int>(pRspInfo->ErrorID) : -1, message.c_str());
            return;
        }
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_active.load() || !m_api) return; // an answer that a stop overtook
        setStatus(2);
        const std::string user = pUserLogin ? text(pUserLogin->UserID) : std::string();
        const char level = pUserLogin && pUserLogin->DataLevel ? pUserLogin->DataLevel : ' ';
        QV_LOG_INFO("", "AdapterID: %s, OnRspUserLogin SUCCESS, UserID: %s,UserDataLevel is %c", m_params.m_adapterID.c_str(),
                    user.c_str(), level);
        subscribeAtLogin();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "AdapterID: %s, login answer failed: %s", m_params.m_adapterID.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR("", "AdapterID: %s, login answer failed", m_params.m_adapterID.c_str());
    }
}

bool AdapterLTSL2_Quote::readList(const std::string& path, bool xml, const char* what, const char* exchange,
                                  std::vector<InstrumentKey>& keys)
{
    keys.clear();
    const auto sink = [&keys](const InstrumentKey& key) { keys.push_back(key); };
    std::size_t count = 0;
    std::string error;
    const bool opened = xml ? LtsListFiles::readXmlFile(path, sink, count, error) : LtsListFiles::readTextFile(path, sink, count);
    if (!opened) {
        QV_LOG_ERROR("", "cannot open %s, %s %s not subscribed.", path.c_str(), exchange, what);
        return false;
    }
    if (!error.empty())
        QV_LOG_ERROR("", "AdapterID: %s, cannot read %s: %s", m_params.m_adapterID.c_str(), path.c_str(), error.c_str());
    return true;
}

void AdapterLTSL2_Quote::subscribeAtLogin()
{
    // Lock held, logged in. The keys the host subscribed itself (also before this login)
    // follow those of the instruments or the lists; no key is subscribed twice in one login.
    const std::set<InstrumentKey> hostMD = m_subMDKeys, hostIndex = m_subIndexKeys;
    std::set<InstrumentKey> doneMD, doneIndex;
    const auto md = [&](const InstrumentKey& key) {
        if (!doneMD.insert(key).second) return 0;
        subscribeMD(key);
        return 1;
    };
    const auto index = [&](const InstrumentKey& key) {
        if (!doneIndex.insert(key).second) return 0;
        subscribeIndex(key);
        return 1;
    };
    if (!m_instruments.empty()) {
        const auto instruments = m_instruments;
        for (const auto& entry : instruments) {
            if (entry.second.m_insType & 0x20001) md(entry.first);
            if (entry.second.m_insType & 4) index(entry.first);
        }
    } else {
        const std::string day = AdapterDll::RecorderClock::beijingDay(utcNow());
        struct List {
            std::string path;
            bool xml, isIndex;
            const char *what, *exchange;
        };
        const List lists[] = {
            {LtsListFiles::shanghaiSecurities(m_listFolder, day), false, false, "securites", "SSE"},
            {LtsListFiles::shanghaiIndexes(m_listFolder, day), false, true, "indexes", "SSE"},
            {LtsListFiles::shenzhenSecurities(m_listFolder, day), true, false, "securites", "SZSE"},
            {LtsListFiles::shenzhenIndexes(m_listFolder, day), true, true, "indexes", "SZSE"},
        };
        std::vector<InstrumentKey> keys;
        for (const auto& list : lists) {
            if (!readList(list.path, list.xml, list.what, list.exchange, keys)) continue;
            int calls = 0;
            for (const auto& key : keys) calls += list.isIndex ? index(key) : md(key);
            QV_LOG_INFO("", "subscribed %d %s %s", calls, list.exchange, list.isIndex ? "indexes" : "securities");
        }
    }
    int replayed = 0;
    for (const auto& key : hostMD) replayed += md(key);
    for (const auto& key : hostIndex) replayed += index(key);
    if (replayed)
        QV_LOG_INFO("", "AdapterID: %s, subscribed %d keys the host asked for", m_params.m_adapterID.c_str(), replayed);
    subscribeL2OrderAndTrade();
}

template <typename Source, typename Target>
void AdapterLTSL2_Quote::enqueue(Kind kind, const Source* record)
{
    if (!record) return;
    // The run is read before the flag: a stop clears the flag before it moves the run on, so
    // a record that passes belongs to a run that stop will see as stopped.
    const uint64_t run = m_run.load();
    if (!m_active.load()) return;
    Source* block = nullptr;
    try {
        block = LtsBlockPool<Source>::instance().take();
        std::memcpy(static_cast<void*>(block), record, sizeof(Source));
        m_pending[kind].fetch_add(1, std::memory_order_relaxed);
        boost::asio::post(m_workers->strands[kind], [this, kind, block, run] { convert<Source, Target>(kind, block, run); });
    } catch (const std::exception& e) {
        if (block) {
            LtsBlockPool<Source>::instance().give(block);
            m_pending[kind].fetch_sub(1, std::memory_order_relaxed);
        }
        QV_LOG_ERROR("", "AdapterID: %s, record dropped: %s", m_params.m_adapterID.c_str(), e.what());
    }
}

template <typename Source, typename Target>
void AdapterLTSL2_Quote::convert(Kind kind, Source* block, uint64_t run)
{
    const AdapterLTSL2_Quote* outer = t_task;
    t_task = this;
    m_inFlight.fetch_add(1);
    if (m_run.load() == run) {
        try {
            Target target;
            std::memset(static_cast<void*>(&target), 0, sizeof target);
            target.m_type = Traits<Target>::type;
            target.m_length = static_cast<int32_t>(sizeof target);
            if (toTarget(*block, target)) {
                if (inWindow(target.m_updateTime)) {
                    m_raised[kind].fetch_add(1, std::memory_order_relaxed);
                    raise(target);
                } else {
                    m_outside[kind].fetch_add(1, std::memory_order_relaxed);
                }
                if (m_recording.load()) record(target);
            } else {
                m_dropped[kind].fetch_add(1, std::memory_order_relaxed);
            }
        } catch (const std::exception& e) {
            QV_LOG_ERROR("", "AdapterID: %s, a receiver failed: %s", m_params.m_adapterID.c_str(), e.what());
        } catch (...) {
            QV_LOG_ERROR("", "AdapterID: %s, a receiver failed", m_params.m_adapterID.c_str());
        }
    } else {
        m_dropped[kind].fetch_add(1, std::memory_order_relaxed);
    }
    m_inFlight.fetch_sub(1);
    if (m_stopWaiting.load()) {
        std::lock_guard<std::mutex> lock(m_flightMutex);
        m_flightDone.notify_all();
    }
    LtsBlockPool<Source>::instance().give(block);
    const int left = m_pending[kind].fetch_sub(1, std::memory_order_relaxed) - 1;
    if (Traits<Target>::warnEvery && left > Traits<Target>::warnEvery && left % Traits<Target>::warnEvery == 0)
        QV_LOG_WARN("", Traits<Target>::warning, left);
    t_task = outer;
}

void AdapterLTSL2_Quote::OnRtnL2MarketData(_LTS_::CSecurityFtdcL2MarketDataField* p)
{
    enqueue<_LTS_::CSecurityFtdcL2MarketDataField, L2Tick>(Tick, p);
}

void AdapterLTSL2_Quote::OnRtnL2Index(_LTS_::CSecurityFtdcL2IndexField* p)
{
    enqueue<_LTS_::CSecurityFtdcL2IndexField, L2Index>(Index, p);
}

void AdapterLTSL2_Quote::OnRtnL2Order(_LTS_::CSecurityFtdcL2OrderField* p)
{
    enqueue<_LTS_::CSecurityFtdcL2OrderField, L2Order>(Order, p);
}

void AdapterLTSL2_Quote::OnRtnL2Trade(_LTS_::CSecurityFtdcL2TradeField* p)
{
    enqueue<_LTS_::CSecurityFtdcL2TradeField, L2Trade>(Trade, p);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
