#include "AdapterTDF_Quote.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <map>

namespace QV {
namespace Base {
namespace Adapter {
namespace {

constexpr int kReplayGroup = 1;
constexpr int kCloseGroup = 2;
constexpr std::size_t kMaxReplayLine = 8192;

// Connection id -> the adapter and run that opened it. An entry goes at the adapter's stop,
// before the kit's connection is closed, so a callback never reaches a stopped adapter.
struct Registry {
    std::mutex mutex;
    std::map<int32_t, std::pair<AdapterTDF_Quote*, uint64_t>> entries;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::atomic<int32_t> g_connectionCounter{0};

std::vector<std::string> splitTrimmed(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto first = item.find_first_not_of(" \t\r\n");
        const auto last = item.find_last_not_of(" \t\r\n");
        if (first != std::string::npos) out.push_back(item.substr(first, last - first + 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

void copyText(char* to, std::size_t size, const std::string& from)
{
    std::memset(to, 0, size);
    std::memcpy(to, from.data(), std::min(from.size(), size - 1));
}

void wipe(void* p, std::size_t n)
{
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--) *b++ = 0;
}

bool lookUp(const TDF_MSG* msg, AdapterTDF_Quote*& adapter, uint64_t& run)
{
    if (!msg) return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const int32_t id = msg->nConnectId; // a packed field: copied before use
    const auto it = r.entries.find(id);
    if (it == r.entries.end()) return false;
    adapter = it->second.first;
    run = it->second.second;
    return true;
}

} // namespace

AdapterTDF_Quote::AdapterTDF_Quote(const AdapterParams& params)
    : QuoteAdapter(params),
      m_markets(std::make_shared<const std::set<std::string>>()),
      m_recorder([&] {
          AdapterDll::RawTickRecorder::Options o;
          o.feedWord = "TDFLV2";
          o.orderQueueFile = true;
          o.adapterID = params.m_adapterID;
          return o;
      }()),
      m_timer(new TaskTimer)
{
}

AdapterTDF_Quote::~AdapterTDF_Quote()
{
    stop();
    m_timer.reset();
    std::lock_guard<std::mutex> lock(m_lifecycle);
    for (auto& o : m_openers) o.thread.join();
}

void AdapterTDF_Quote::setLocalClock(LocalClock clock)
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    m_clock = std::move(clock);
}

void AdapterTDF_Quote::localNow(int32_t& date, int32_t& time)
{
    LocalClock clock;
    {
        std::lock_guard<std::mutex> lock(m_clockMutex);
        clock = m_clock;
    }
    if (clock) clock(date, time);
    else AdapterDll::RecorderClock::localDateTime(0, date, time);
}

std::set<std::string> AdapterTDF_Quote::markets()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return *m_markets;
}

void AdapterTDF_Quote::parseSubscription(const std::string& reserved, std::string& markets, uint32_t& flags,
                                         bool& snapshot)
{
    markets.clear();
    flags = 0;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = reserved.find('|', start);
        parts.push_back(reserved.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.size() != 3) return;
    markets = parts[0];
    for (const auto& kind : splitTrimmed(parts[1], ';')) flags |= static_cast<uint32_t>(std::strtoul(kind.c_str(), nullptr, 10));
    snapshot = std::strtol(parts[2].c_str(), nullptr, 10) != 0;
}

int AdapterTDF_Quote::start()
{
    std::lock_guard<std::mutex> life(m_lifecycle);
    if (m_running) return 0;
    m_running = true;
    // Openers of earlier runs that have ended are joined here; one still blocked in the kit
    // is joined at destruction.
    for (auto it = m_openers.begin(); it != m_openers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_openers.erase(it);
        } else {
            ++it;
        }
    }
    const uint64_t run = ++m_run;
    setStatus(1);
    std::string kitMarkets;
    uint32_t flags = 0;
    bool snapshot = m_snapshots.load();
    parseSubscription(m_params.m_reserved, kitMarkets, flags, snapshot);
    m_snapshots = snapshot;
    auto text = std::make_shared<const std::string>(kitMarkets);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_kitMarkets = text;
    }
    const int32_t connectionID = g_connectionCounter.fetch_add(1);
    m_connectionID = connectionID;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.entries[connectionID] = std::make_pair(this, run);
    }
    if (!m_params.m_recordFile.empty()) {
        m_recording = m_recorder.open(m_params.m_recordFile);
        QV_LOG_INFO("", "create dir %s, %s", m_recorder.dayFolder().c_str(), m_recording ? "success" : "failed");
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_openers.push_back(Opener{std::thread([this, run, connectionID, text, done] {
                                   doStart(run, connectionID, text);
                                   done->store(true);
                               }),
                               done});
    return 0;
}

void AdapterTDF_Quote::doStart(uint64_t run, int32_t connectionID, std::shared_ptr<const std::string> kitMarkets)
{
    try {
        TDF_OPEN_SETTING s{};
        std::string host, port;
        const auto addrs = splitTrimmed(m_params.m_quoteAddrs, ';');
        if (!addrs.empty()) {
            std::string scheme, parsedHost;
            int parsedPort = 0;
            if (Common::Utils::parseUrl(addrs.front(), scheme, parsedHost, parsedPort, '&')) {
                host = parsedHost.substr(0, 31);
                port = std::to_string(parsedPort);
            }
        }
        int32_t error = 0;
        for (;;) {
            copyText(s.szIp, sizeof s.szIp, host);
            copyText(s.szPort, sizeof s.szPort, port);
            copyText(s.szUser, sizeof s.szUser, m_params.m_userID);
            copyText(s.szPwd, sizeof s.szPwd, m_params.m_passwordQ);
            s.nReconnectCount = -1;
            s.nReconnectGap = 3;
            s.pfnMsgHandler = &AdapterTDF_Quote::RecvData;
            s.pfnSysMsgNotify = &AdapterTDF_Quote::RecvSys;
            s.szMarkets = kitMarkets->c_str();
            uint32_t flags = 0;
            bool snapshot = true;
            std::string ignored;
            parseSubscription(m_params.m_reserved, ignored, flags, snapshot);
            s.nTypeFlags = flags;
            s.nConnectionID = connectionID;
            QV_LOG_INFO("", "TDF connecting...");
            error = 0;
            THANDLE handle = TDF_Open(&s, &error);
            wipe(s.szPwd, sizeof s.szPwd);
            {
                std::lock_guard<std::recursive_mutex> lock(m_mutex);
                if (run == m_run.load() && handle && error == 0) {
                    m_handle = handle;
                    auto set = std::make_shared<std::set<std::string>>();
                    for (const auto& m : splitTrimmed(*kitMarkets, ';')) set->insert(m);
                    m_markets = set;
                    QV_LOG_INFO("", "TDF_Open success");
                    return;
                }
            }
            if (handle) {
                // Opened for a run that was stopped meanwhile: not ours to keep.
                TDF_Close(handle);
                return;
            }
            if (run != m_run.load()) return;
            QV_LOG_INFO("", "TDF_Open failed, %s:%s, user:%s, errorID:%d", host.c_str(), port.c_str(),
                        m_params.m_userID.c_str(), error);
            std::unique_lock<std::mutex> wait(m_waitMutex);
            m_wake.wait_for(wait, m_retryDelay, [&] { return run != m_run.load(); });
            if (run != m_run.load()) return;
        }
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "AdapterID: %s, TDF open loop failed: %s", m_params.m_adapterID.c_str(), e.what());
    }
}

int AdapterTDF_Quote::stop()
{
    std::lock_guard<std::mutex> life(m_lifecycle);
    THANDLE handle = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        {
            // The run ends under the wait lock, so a waiting opener sees it.
            std::lock_guard<std::mutex> wait(m_waitMutex);
            ++m_run;
        }
        m_wake.notify_all();
        m_markets = std::make_shared<const std::set<std::string>>();
        handle = m_handle;
        m_handle = nullptr;
        if (m_running) setStatus(3);
    }
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto it = r.entries.begin(); it != r.entries.end();)
            it = it->second.first == this ? r.entries.erase(it) : std::next(it);
    }
    if (m_timer) m_timer->cancel(kCloseGroup);
    // Closed outside the adapter's lock: the kit waits for its running callbacks, which take it.
    if (handle) {
        const int32_t error = TDF_Close(handle);
        if (error == 0) QV_LOG_INFO("", "TDF_Close success.");
        else QV_LOG_ERROR("", "TDF_Close fail. ErrorID: %d", error);
    }
    if (m_recording.exchange(false)) m_recorder.close();
    m_running = false;
    setStatus(0);
    return 0;
}

std::map<std::string, std::string> AdapterTDF_Quote::report()
{
    std::map<std::string, std::string> out;
    out["status"] = std::to_string(status());
    out["connectionID"] = std::to_string(m_connectionID.load());
    std::string list;
    for (const auto& m : markets()) list += (list.empty() ? "" : ";") + m;
    out["markets"] = list;
    out["recording"] = m_recording.load() ? "true" : "false";
    return out;
}

void AdapterTDF_Quote::RecvSys(THANDLE, TDF_MSG* msg)
{
    AdapterTDF_Quote* adapter = nullptr;
    uint64_t run = 0;
    if (!lookUp(msg, adapter, run)) return;
    try {
        adapter->onSystem(run, *msg);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "TDF system message %d failed: %s", msg->nDataType, e.what());
    } catch (...) {
        QV_LOG_ERROR("", "TDF system message %d failed", msg->nDataType);
    }
}

void AdapterTDF_Quote::RecvData(THANDLE, TDF_MSG* msg)
{
    AdapterTDF_Quote* adapter = nullptr;
    uint64_t run = 0;
    if (!lookUp(msg, adapter, run)) return;
    try {
        adapter->onData(run, *msg);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "TDF data message %d failed: %s", msg->nDataType, e.what());
    } catch (...) {
        QV_LOG_ERROR("", "TDF data message %d failed", msg->nDataType);
    }
}

void AdapterTDF_Quote::onSystem(uint64_t run, const TDF_MSG& msg)
{
    if (run != m_run.load() || !msg.pData) return;
    const int32_t count = msg.pAppHead ? msg.pAppHead->nItemCount : 1;
    const int32_t size = msg.pAppHead ? msg.pAppHead->nItemSize : 0;
    switch (msg.nDataType) {
    case TDF_MSG_SYS_CONNECT_RESULT: {
        if (size && size < static_cast<int32_t>(sizeof(TDF_CONNECT_RESULT))) return;
        const auto* r = static_cast<const TDF_CONNECT_RESULT*>(msg.pData);
        if (r->nConnResult) QV_LOG_INFO("", "connection succeeded.");
        else QV_LOG_ERROR("", "connection failed.");
        break;
    }
    case TDF_MSG_SYS_LOGIN_RESULT: {
        if (size && size < static_cast<int32_t>(sizeof(TDF_LOGIN_RESULT))) return;
        const auto* r = static_cast<const TDF_LOGIN_RESULT*>(msg.pData);
        const std::string info(r->szInfo, strnlen(r->szInfo, sizeof r->szInfo));
        if (r->nLoginResult) {
            QV_LOG_INFO("", "login succeeded.");
            setStatus(2);
        } else {
            QV_LOG_ERROR("", "login failed, %s", info.c_str());
            setStatus(0);
        }
        break;
    }
    case TDF_MSG_SYS_MARKET_CLOSE: {
        if (size < static_cast<int32_t>(sizeof(TDF_MARKET_CLOSE))) return;
        for (int32_t i = 0; i < count; ++i) {
            const auto* item = reinterpret_cast<const TDF_MARKET_CLOSE*>(static_cast<const char*>(msg.pData) +
                                                                          static_cast<std::size_t>(i) * size);
            int32_t date = 0, time = 0;
            localNow(date, time);
            if (time <= 143000000) continue;
            onMarketClose(run, *item);
        }
        break;
    }
    default:
        break;
    }
}

void AdapterTDF_Quote::onMarketClose(uint64_t run, const TDF_MARKET_CLOSE& item)
{
    const std::string market(item.szMarket, strnlen(item.szMarket, sizeof item.szMarket));
    const std::string info(item.chInfo, strnlen(item.chInfo, sizeof item.chInfo));
    QV_LOG_INFO("", "TDF_MARKET_CLOSE: %s, %s", market.c_str(), info.c_str());
    m_timer->post(m_closeDelay, kCloseGroup, [this, run, market] { removeMarket(run, market); });
}

void AdapterTDF_Quote::removeMarket(uint64_t run, const std::string& market)
{
    bool empty = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (run != m_run.load()) return;
        auto set = std::make_shared<std::set<std::string>>(*m_markets);
        set->erase(market);
        empty = set->empty();
        m_markets = set;
    }
    if (empty) stop();
}

void AdapterTDF_Quote::onData(uint64_t run, const TDF_MSG& msg)
{
    if (run != m_run.load() || !msg.pAppHead || !msg.pData) return;
    const int kind = msg.nDataType;
    std::size_t minimum = 0;
    switch (kind) {
    case TDF_MSG_DATA_MARKET:
        if (!m_snapshots.load()) return;
        minimum = sizeof(TDF_MARKET_DATA);
        break;
    case TDF_MSG_DATA_INDEX: minimum = sizeof(TDF_INDEX_DATA); break;
    case TDF_MSG_DATA_TRANSACTION: minimum = sizeof(TDF_TRANSACTION); break;
    case TDF_MSG_DATA_ORDER: minimum = sizeof(TDF_ORDER); break;
    default: return;
    }
    const int32_t count = msg.pAppHead->nItemCount;
    const int32_t size = msg.pAppHead->nItemSize;
    if (count <= 0 || size < 0 || static_cast<std::size_t>(size) < minimum) return;
    std::shared_ptr<const std::set<std::string>> markets;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        markets = m_markets;
    }
    const bool recording = m_recording.load();
    const std::string& source = m_params.m_source;
    for (int32_t i = 0; i < count; ++i) {
        if (run != m_run.load(std::memory_order_relaxed)) return; // a receiver stopped the adapter
        const char* item = static_cast<const char*>(msg.pData) + static_cast<std::size_t>(i) * size;
        if (!markets->count(TdfConvert::marketOf(item, 32))) continue;
        switch (kind) {
        case TDF_MSG_DATA_MARKET: {
            L2Tick r;
            if (!TdfConvert::marketDataToL2Tick(r, source, *reinterpret_cast<const TDF_MARKET_DATA*>(item))) continue;
            sigL2Tick(&r);
            if (recording) m_recorder.writeTick(r, sizeof r);
            break;
        }
        case TDF_MSG_DATA_INDEX: {
            L2Index r;
            TdfConvert::indexDataToL2Index(r, source, *reinterpret_cast<const TDF_INDEX_DATA*>(item));
            sigL2Index(&r);
            if (recording) m_recorder.writeIndex(r);
            break;
        }
        case TDF_MSG_DATA_TRANSACTION: {
            L2Trade r;
            TdfConvert::transactionToL2Trade(r, source, *reinterpret_cast<const TDF_TRANSACTION*>(item));
            sigL2Trade(&r);
            if (recording) m_recorder.writeTrade(r);
            break;
        }
        default: {
            L2Order r;
            TdfConvert::orderToL2Order(r, source, *reinterpret_cast<const TDF_ORDER*>(item));
            sigL2Order(&r);
            if (recording) m_recorder.writeOrder(r);
            break;
        }
        }
    }
}

void AdapterTDF_Quote::replayDate(int date, double speed)
{
    const std::string dateText = std::to_string(date);
    const std::string root = m_params.m_recordFile.empty() ? std::string("Data") : m_params.m_recordFile;
    const std::string folder = root + "/" + dateText;
    int32_t today = 0, now = 0;
    localNow(today, now);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        QV_LOG_ERROR("", "File open fail: %d deose not exits", date);
        return;
    }
    if (date > today) {
        QV_LOG_INFO("", "date maust before or is currrent day");
        return;
    }
    if (date == today && now < 150300000) {
        QV_LOG_INFO("", "time maust after 15:03:00");
        return;
    }
    const std::string path = folder + "/" + dateText + "_StockTick_TDFLV2@" + AdapterDll::RecorderClock::hostName() + ".txt";
    uint64_t generation = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_replayMutex);
        m_timer->cancel(kReplayGroup);
        generation = ++m_replayGeneration;
        if (m_replay.is_open()) m_replay.close();
        m_replay.clear();
        m_replay.open(path);
        m_replayState = TdfConvert::ReplayState();
    }
    replayNext(generation, speed);
}

void AdapterTDF_Quote::replayNext(uint64_t generation, double speed)
{
    std::lock_guard<std::recursive_mutex> lock(m_replayMutex);
    if (generation != m_replayGeneration || !m_replay.is_open()) return;
    char buffer[kMaxReplayLine];
    m_replay.getline(buffer, sizeof buffer);
    std::string line;
    if (m_replay.fail()) {
        if (m_replay.eof() || m_replay.bad()) return;
        // Longer than any recorded line: skipped to its end.
        m_replay.clear();
        m_replay.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        if (!m_replay) return;
    } else {
        line.assign(buffer);
    }
    L2Tick r;
    if (!line.empty() && TdfConvert::parseTickLine(line, r, m_replayState, speed)) sigL2Tick(&r);
    else m_replayState.pauseMs = 0;
    m_timer->post(std::chrono::milliseconds(m_replayState.pauseMs), kReplayGroup,
                  [this, generation, speed] { replayNext(generation, speed); });
}

} // namespace Adapter
} // namespace Base
} // namespace QV
