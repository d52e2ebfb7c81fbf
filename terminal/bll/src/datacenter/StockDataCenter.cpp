// The centre object, its connection side and its server commands.
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/WebCall.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/communication/client.h>
#include <SarvikBLL/communication/request_handler.h>

#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikCommon/JsonTextArray.h>
#include <SarvikCommon/JsonTextDocument.h>
#include <SarvikCommon/JsonTextObject.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/RequestJsonTemplate.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/SendNormalHeader.h>

#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kCentreLogger = "";

QString centreText(int number)
{
    return LTranslater::getTranstext(number);
}

// The level-2 rights, with the outcome the caller needs: a failed request must not take
// rights away.
bool fetchRightsFromWeb(AppUserHighPowerResponse& rights)
{
    SystemSingleton* sys = SystemSingleton::getInstance();
    ResponseJsonTemplate<ReceiveNomalHeader, AppUserHighPowerResponse> response;
    WebCall::httpPost(sys->getHttpHost(), QStringLiteral("/TorvexStock/stock/getLevel2PC"),
                      RequestJsonTemplate<SendNormalHeader, ReceiveResponseEmptData>(sys->getHeader(),
                                                                                    ReceiveResponseEmptData()),
                      response);
    if (transportCode(response) != 0 || response.header.response_code != 0) return false;
    rights = response.data;
    return true;
}

} // namespace

StockDataCenter* StockDataCenter::instance = nullptr;
const int StockDataCenter::m_int = 10000;

StockDataCenter* StockDataCenter::getInstance()
{
    if (!instance) {
        instance = new StockDataCenter();
        IStockDataCenter::install(instance);
        IQuoteDataCenter::install(instance);
    }
    return instance;
}

void StockDataCenter::delInstance()
{
    if (!instance) return;
    StockDataCenter* old = instance;
    instance = nullptr;
    if (IStockDataCenter::instance() == old) IStockDataCenter::install(nullptr);
    if (IQuoteDataCenter::instance() == old) IQuoteDataCenter::install(nullptr);
    delete old;
}

StockDataCenter::StockDataCenter() : m_rightsSource(fetchRightsFromWeb), m_gate(std::make_shared<SlotGate>())
{
    // The order system's availability; scoped like the others, so a deleted centre is not called.
    m_managerSlots.emplace_back(
        OMSTradeChannel::getInstance()->m_serviceStatusSignal.connect([this, gate = m_gate](MsgServiceStatus& s) {
            std::shared_lock<std::shared_mutex> pass(gate->mutex);
            if (gate->open) onServiceStatusChanged(s);
        }));
    CommunicationManager& manager = CommunicationManager::getInstance();
    // The market-initialisation, previous-close and broker-quote signals bind their handlers
    // with the push handling.
    m_managerSlots.emplace_back(
        manager.sigServiceStatus.connect([this, gate = m_gate](MsgServiceStatus& s) {
            std::shared_lock<std::shared_mutex> pass(gate->mutex);
            if (gate->open) onServiceStatusChanged(s);
        }));
    m_managerSlots.emplace_back(manager.sigStationState.connect([this, gate = m_gate](int state) {
        std::shared_lock<std::shared_mutex> pass(gate->mutex);
        if (gate->open) loginStation(state);
    }));
    m_managerSlots.emplace_back(manager.sigInitMarket.connect([this, gate = m_gate](Market::QuoteDef::RespInitMarket* r) {
        std::shared_lock<std::shared_mutex> pass(gate->mutex);
        if (gate->open) tcpInitMarket(r);
    }));
    m_managerSlots.emplace_back(
        manager.sigPreClosePrice.connect([this, gate = m_gate](Market::QuoteDef::RespPreClosePrice* r) {
            std::shared_lock<std::shared_mutex> pass(gate->mutex);
            if (gate->open) tcpPreClosePriceChanged(r);
        }));
    m_managerSlots.emplace_back(manager.sigBrokerQuoteConnected.connect([this, gate = m_gate] {
        std::shared_lock<std::shared_mutex> pass(gate->mutex);
        if (gate->open) onBrokerQuoteConnected();
    }));
    m_managerSlots.emplace_back(manager.sigBrokerQuoteDisconnected.connect([this, gate = m_gate] {
        std::shared_lock<std::shared_mutex> pass(gate->mutex);
        if (gate->open) onBrokerQuoteDisconnected();
    }));
    // The channels' names for the centre's signals.
    m_forwardSlots.emplace_back(transactionReady.connect([this](const Key& k, int n) { sigTransactionCount(k, n); }));
    m_forwardSlots.emplace_back(
        timerTransactionReady.connect([this](const Key& k, int n) { sigTimerTransactionCount(k, n); }));
    m_forwardSlots.emplace_back(todayKLineReady.connect([this](Key& k, int n) { sigKLineChanged(k, n); }));
    m_forwardSlots.emplace_back(sigTimerChanged.connect([this](Key& k) { sigTimeLineChanged(k); }));
    m_forwardSlots.emplace_back(sigMarketDataRefresh.connect([this](int m) { sigDataRefresh(m); }));
    m_forwardSlots.emplace_back(sigModel2SnapList.connect([this](std::vector<ExtQuote>& q) { sigBlockList(q); }));
    m_forwardSlots.emplace_back(sigModel3SnapList.connect([this](std::vector<ExtQuote>& q) { sigBlockList(q); }));
    m_forwardSlots.emplace_back(sigOptionSnapList.connect([this](std::vector<ExtQuote>& q) { sigWatchList(q); }));
    m_forwardSlots.emplace_back(snapListWindow.connect([this](std::vector<Key>& k) { sigPageKeys(k); }));
    m_forwardSlots.emplace_back(sortedWatchList.connect([this](std::vector<Key>& k) { sigWatchKeys(k); }));
}

StockDataCenter::~StockDataCenter()
{
    // No slot of ours may run once members start to go: a disconnected slot may still be
    // running on a link thread, so wait for it at the gate.
    m_managerSlots.clear();
    disConnectSlot();
    onBrokerQuoteDisconnected();
    {
        std::unique_lock<std::shared_mutex> close(m_gate->mutex);
        m_gate->open = false;
    }
    // The job running now finishes; queued ones are dropped.
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_jobsStop = true;
        m_jobCv.notify_all();
    }
    if (m_jobThread.joinable()) m_jobThread.join();
}

void StockDataCenter::runBeside(std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    if (m_jobsStop) return;
    if (!m_jobThread.joinable()) m_jobThread = std::thread([this] { jobLoop(); });
    m_jobs.push_back(std::move(job));
    m_jobCv.notify_all();
}

void StockDataCenter::runBesideAfter(int delayMs, std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    if (m_jobsStop) return;
    if (!m_jobThread.joinable()) m_jobThread = std::thread([this] { jobLoop(); });
    m_laterJobs.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, delayMs)), std::move(job));
    m_jobCv.notify_all();
}

void StockDataCenter::jobLoop()
{
    std::unique_lock<std::mutex> lock(m_jobMutex);
    while (true) {
        if (m_jobsStop) break;
        // Jobs whose wait is over join the queue in the order they fall due.
        const auto now = std::chrono::steady_clock::now();
        while (!m_laterJobs.empty() && m_laterJobs.begin()->first <= now) {
            m_jobs.push_back(std::move(m_laterJobs.begin()->second));
            m_laterJobs.erase(m_laterJobs.begin());
        }
        if (m_jobs.empty()) {
            if (m_laterJobs.empty()) m_jobCv.wait(lock);
            else m_jobCv.wait_until(lock, m_laterJobs.begin()->first);
            continue;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_jobRunning = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kCentreLogger, "StockDataCenter job: %s", e.what());
        }
        lock.lock();
        m_jobRunning = false;
        m_jobCv.notify_all();
    }
}

void StockDataCenter::waitJobsIdle()
{
    std::unique_lock<std::mutex> lock(m_jobMutex);
    m_jobCv.wait(lock, [this] { return m_jobsStop || (m_jobs.empty() && !m_jobRunning); });
}

// --- Connection ---------------------------------------------------------------------------

void StockDataCenter::login(const std::string& address, const std::string& /*user*/)
{
    {
        std::lock_guard<std::mutex> lock(m_addressMutex);
        m_address = address;
    }
    m_quoteAuthenticated = false;
    CommunicationManager::getInstance().login(address);
    connectSlot();
}

void StockDataCenter::loginSucess()
{
    CommunicationManager::getInstance();
}

void StockDataCenter::logOut()
{
    QV_LOG_FATAL(kCentreLogger, "logOut Service");
    m_quoteAuthenticated = false;
    ++m_reloadGeneration; // the reconnect's tries end with the session
    disConnectSlot();
    CommunicationManager::getInstance().logOut();
}

void StockDataCenter::tcpChanged(const std::string& address)
{
    if (address.empty()) {
        QV_LOG_FATAL(kCentreLogger, "tcpChanged Service Ip %s, State %d", "", 0);
        sigLoadMessage(-1, -1, centreText(86));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_addressMutex);
        m_address = address;
    }
    bool restarted = false;
    restart([&] { CommunicationManager::getInstance().reConnection(address, restarted); return restarted; });
    QV_LOG_FATAL(kCentreLogger, "tcpChanged Service Ip %s, State %d", address.c_str(), restarted ? 1 : 0);
    if (restarted) {
        disConnectSlot();
        connectSlot();
    }
}

bool StockDataCenter::reConnection()
{
    std::string address;
    {
        std::lock_guard<std::mutex> lock(m_addressMutex);
        address = m_address;
    }
    if (address.empty()) {
        // Nothing to connect to: a failure, not a restart.
        QV_LOG_FATAL(kCentreLogger, "reConnection Service State %d", 0);
        sigLoadMessage(-1, -1, centreText(86));
        return false;
    }
    bool restarted = false;
    restart([&] { CommunicationManager::getInstance().reConnection(address, restarted); return restarted; });
    QV_LOG_FATAL(kCentreLogger, "reConnection Service State %d", restarted ? 1 : 0);
    if (restarted) {
        disConnectSlot();
        connectSlot();
    }
    return restarted;
}

void StockDataCenter::restart(const std::function<bool()>& reconnect)
{
    // Marked before the manager starts the link: the new link's state 0 may arrive on a
    // decoder thread before the manager returns, and must find the restart marked.
    const bool wasAuthenticated = m_quoteAuthenticated.exchange(false);
    m_reconnecting = true;
    if (!reconnect()) {
        // Nothing restarted (the link is up): it stays as it was.
        m_reconnecting = false;
        m_quoteAuthenticated = wasAuthenticated;
    }
}

void StockDataCenter::setReconnectRetryDelays(std::vector<int> delaysMs)
{
    std::lock_guard<std::mutex> lock(m_retryMutex);
    m_retryDelays = std::move(delaysMs);
}

void StockDataCenter::scheduleReconnectReload(int generation, std::size_t attempt)
{
    int delay = 0;
    {
        std::lock_guard<std::mutex> lock(m_retryMutex);
        if (attempt >= m_retryDelays.size()) {
            // An instrument without a point today answers no rows either: no alarm for it.
            QV_LOG_INFO(kCentreLogger, "StockDataCenter: the reload after the reconnect gave up after %d tries",
                         static_cast<int>(attempt));
            return;
        }
        delay = m_retryDelays[attempt];
    }
    runBesideAfter(delay, [this, generation, attempt] { reloadAfterReconnect(generation, attempt); });
}

void StockDataCenter::reloadAfterReconnect(int generation, std::size_t attempt)
{
    // A later reconnect runs its own tries; a lost link waits for it.
    if (generation != m_reloadGeneration || !m_quoteAuthenticated) return;
    bool pending = false;
    if (m_calendarStale) {
        downOneFile(6);
        pending = m_calendarStale;
    }
    std::vector<Key> charts;
    {
        std::lock_guard<std::mutex> lock(m_retryMutex);
        charts.assign(m_reloadKeys.begin(), m_reloadKeys.end());
    }
    for (Key key : charts) {
        const auto m = getStock(key);
        // Loaded meanwhile (the page's own reload) or no longer a model: nothing to ask.
        if (m && m->todayReloadPending()) {
            TimerKLineSendData request;
            request.code = QString::fromUtf8(key.code, static_cast<int>(strnlen(key.code, sizeof key.code)));
            request.exchange = key.exchange;
            request.dayCount = 1;
            QDateTime first;
            processTimerLineNew(request, first);
            if (m->todayReloadPending()) {
                pending = true;
                continue;
            }
            sigTimerChanged(key);
        }
        std::lock_guard<std::mutex> lock(m_retryMutex);
        m_reloadKeys.erase(key);
    }
    if (pending) {
        QV_LOG_INFO(kCentreLogger, "StockDataCenter: the reload after the reconnect failed (try %d); asking again",
                    static_cast<int>(attempt) + 1);
        scheduleReconnectReload(generation, attempt + 1);
    }
}

bool StockDataCenter::isConnection()
{
    return CommunicationManager::getInstance().isConnected();
}

void StockDataCenter::loginStation(int state)
{
    QV_LOG_FATAL(kCentreLogger, "StockDataCenter::loginStation=== state:%d", state);
    if (state == 0) {
        m_quoteAuthenticated = true;
        // The charts' today's points missed the minutes the link was down: marked before the
        // pages hear of the link and reload, so a reload that fails is known to the tries.
        if (m_reconnecting) {
            std::vector<Key> charts;
            {
                std::shared_lock<std::shared_mutex> lock(m_subscriptionLock);
                const auto found = m_subscriptions.find(4);
                if (found != m_subscriptions.end())
                    for (const auto& entry : found->second) charts.push_back(entry.key);
            }
            std::lock_guard<std::mutex> lock(m_retryMutex);
            m_reloadKeys.clear();
            for (const Key& key : charts)
                if (const auto m = getStock(key)) {
                    m->markTodayReload();
                    m_reloadKeys.insert(key);
                }
        }
        bool loaded = false;
        {
            std::shared_lock<std::shared_mutex> lock(m_instrumentLock);
            loaded = !m_instruments.empty();
        }
        if (loaded) sigLoadMessage(0, 0, centreText(84));
        if (m_reconnecting.exchange(false)) {
            QV_LOG_FATAL(kCentreLogger, "Reconnected success!");
            subAllExistStockMsg();
            // What the link missed meanwhile is asked again; the web services may come back
            // later than the quote server, so failed loads are tried again for a while.
            const int generation = ++m_reloadGeneration;
            m_calendarStale = true;
            runBeside([this] { downOneFile(6); });
            scheduleReconnectReload(generation, 0);
        }
        return;
    }
    if (state != 101) m_quoteAuthenticated = false;
    static const struct {
        int state, kind, text;
    } table[] = {{-1, -1, 86}, {-2, -1, 87}, {1, -1, 88},  {2, -1, 89},   {3, -1, 90},    {4, 1, 91},
                 {5, -1, 92},  {6, 1, 93},   {100, 1, 94}, {101, -1, 95}, {-100, -1, 96}};
    for (const auto& row : table) {
        if (row.state == state) {
            sigLoadMessage(row.kind, state, centreText(row.text));
            return;
        }
    }
}

std::shared_ptr<BlockItem> StockDataCenter::getBlockItemPtr()
{
    QReadLocker lock(&m_blockLock);
    return m_blockRoot;
}

void StockDataCenter::setCurrentModel(int model)
{
    m_currentModel = model;
}

QMap<QString, int> StockDataCenter::getBrokerSubMap()
{
    std::shared_lock<std::shared_mutex> lock(m_subscriptionLock);
    return m_brokerSubMap;
}

void StockDataCenter::onServiceStatusChanged(MsgServiceStatus& status)
{
    sigServiceStatusChanged(status);
}

// --- Server commands ------------------------------------------------------------------------

void StockDataCenter::setRightsSource(RightsSource source)
{
    std::lock_guard<std::mutex> lock(m_rightsMutex);
    m_rightsSource = std::move(source);
}

void StockDataCenter::tcpServerToPCOperation(std::string text)
{
    const int cmd = std::atoi(text.c_str());
    QV_LOG_INFO(kCentreLogger, "StockDataCenter::tcpServerToPCOperation cmd: %d", cmd);
    if (!m_quoteAuthenticated) {
        QV_LOG_ERROR(kCentreLogger, "server command %d ignored: the quote link is not authenticated", cmd);
        return;
    }
    switch (cmd) {
    case 2:
    case 4: {
        RightsSource source;
        {
            std::lock_guard<std::mutex> lock(m_rightsMutex);
            source = m_rightsSource;
        }
        AppUserHighPowerResponse rights;
        if (!source || !source(rights)) {
            // The rights of before stay; nothing changed for the pages.
            QV_LOG_ERROR(kCentreLogger, "StockDataCenter: the level-2 rights could not be fetched (cmd %d)", cmd);
            return;
        }
        SystemSingleton::getInstance()->checkUserPower(rights);
        sigUserPowerChanged(cmd);
        break;
    }
    case 3:
        sigOptionStockReload();
        // The watch list asks the web services again, off the decoder thread.
        runBeside([] {
            if (OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache())
                cache->dealStockListChange();
        });
        break;
    case 5:
    case 6:
    case 7:
        OnMarketDataRefreshCmd(cmd);
        break;
    case 8:
        sigMarketDataRefresh(8);
        break;
    default:
        break;
    }
}

void StockDataCenter::clearMarket(std::initializer_list<int> exchanges)
{
    for (auto& entry : m_instruments) {
        for (int e : exchanges) {
            if (entry.first.exchange == e) {
                entry.second->ClearStockData();
                break;
            }
        }
    }
}

void StockDataCenter::OnMarketDataRefreshCmd(int type)
{
    bool cleared = false;
    {
        std::unique_lock<std::shared_mutex> lock(m_instrumentLock);
        auto once = [&](bool& flag, QReadWriteLock& flagLock, std::initializer_list<int> exchanges) {
            {
                QReadLocker r(&flagLock);
                if (flag) return;
            }
            clearMarket(exchanges);
            QWriteLocker w(&flagLock);
            flag = true;
            cleared = true;
        };
        if (type == 5) once(m_marketInitA, m_marketInitALock, {5, 6});
        else if (type == 6) once(m_marketInitHK, m_marketInitHKLock, {7});
        else if (type == 7) once(m_marketInitUS, m_marketInitUSLock, {10, 9});
    }
    if (cleared) sigMarketDataRefresh(type);
}

void StockDataCenter::OnReConnectedMarketDataRefresh()
{
    struct Market {
        bool (StockDataCenter::*flag)();
        std::initializer_list<int> exchanges;
        const char* text;
        int refresh;
    };
    const Market markets[] = {{&StockDataCenter::getMarketInitStatusA, {5, 6}, "A Clear Stock Data", 5},
                              {&StockDataCenter::getMarketInitStatusHK, {7}, "HK Clear Stock Data", 6},
                              {&StockDataCenter::getMarketInitStatusUS, {10, 9}, "US Clear Stock Data", 7}};
    for (const Market& m : markets) {
        if ((this->*m.flag)()) continue;
        {
            std::unique_lock<std::shared_mutex> lock(m_instrumentLock);
            QV_LOG_INFO(kCentreLogger, "%s", m.text);
            clearMarket(m.exchanges);
        }
        sigMarketDataRefresh(m.refresh);
    }
}

void StockDataCenter::setMarketInitStatus(Market::Quote::Exchange exchange, bool value)
{
    auto set = [value](bool& flag, QReadWriteLock& lock) {
        QWriteLocker w(&lock);
        flag = value;
    };
    if (exchange == 5 || exchange == 6) set(m_marketInitA, m_marketInitALock);
    else if (exchange == 7) set(m_marketInitHK, m_marketInitHKLock);
    else if (exchange == 9 || exchange == 10) set(m_marketInitUS, m_marketInitUSLock);
}

bool StockDataCenter::getMarketInitStatusA()
{
    QReadLocker lock(&m_marketInitALock);
    return m_marketInitA;
}

bool StockDataCenter::getMarketInitStatusHK()
{
    QReadLocker lock(&m_marketInitHKLock);
    return m_marketInitHK;
}

bool StockDataCenter::getMarketInitStatusUS()
{
    QReadLocker lock(&m_marketInitUSLock);
    return m_marketInitUS;
}

void StockDataCenter::SendBasicInfoRefresh(const QVector<int>& kinds)
{
    for (int kind : kinds) {
        switch (kind) {
        case 32: sigBasicInfoRefresh(5); break;
        case 33: sigBasicInfoRefresh(6); break;
        case 34: sigBasicInfoRefresh(7); break;
        case 36: sigBasicInfoRefresh(9); break;
        case 37: sigBasicInfoRefresh(10); break;
        default: break;
        }
    }
}
