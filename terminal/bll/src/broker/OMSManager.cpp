#include <SarvikBLL/OMSManager.h>

#include <SarvikBLL/SystemSingleton.h>

#include "OmsText.h"

#include <QV/Base/Common/LogFew.h>
#include <QV/Base/Common/LogMacros.h>

#include <SharedGlobals/LTranslater.h>

#include <QStringList>

#include <condition_variable>
#include <cstring>
#include <thread>

using QV::RspInfoField;

namespace {

const char* const kLog = "";

// Zeroes memory that held a secret; the compiler may not drop it as a dead store.
void wipe(void* p, size_t n)
{
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}

RspInfoField zeroInfo()
{
    RspInfoField info;
    std::memset(&info, 0, sizeof info);
    return info;
}

template <size_t N>
std::string txt(const char (&field)[N])
{
    return OmsText::bytes(field);
}

} // namespace

// The default scheduler of the re-login back-off: one thread that runs each task at its time.
class OMSManager::Timer {
public:
    Timer() : m_thread([this] { run(); }) {}
    ~Timer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void post(std::chrono::milliseconds delay, std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
        }
        m_cv.notify_all();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_tasks.empty()) {
                m_cv.wait(lock);
                continue;
            }
            const auto when = m_tasks.begin()->first;
            if (std::chrono::steady_clock::now() < when) {
                m_cv.wait_until(lock, when);
                continue;
            }
            auto task = std::move(m_tasks.begin()->second);
            m_tasks.erase(m_tasks.begin());
            lock.unlock();
            try {
                task();
            } catch (const std::exception& e) {
                QV_LOG_ERROR(kLog, "OMSManager timer task failed: %s", e.what());
            }
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread;
};

struct OMSManager::QueryTexts {
    const char* name;
    const char* error;   // request id, account, error id, message
    const char* noRow;   // request id, account
    const char* success; // request id, count
    bool noRowIsError;
    // Asked again after order events (funds, positions): its lines are kept a few a minute.
    bool askedAgain = false;
};

OMSManager* OMSManager::m_pInstance = nullptr;

OMSManager* OMSManager::getInstance()
{
    if (!m_pInstance) m_pInstance = new OMSManager();
    return m_pInstance;
}

void OMSManager::delInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

OMSManager::OMSManager() = default;

OMSManager::~OMSManager()
{
    stopOMS();
    delete m_timer;
    wipe(m_password, sizeof m_password);
}

// --- Life of the connection --------------------------------------------------------------------

bool OMSManager::isStartOms()
{
    QReadLocker lock(&m_lock);
    return m_pTradeGate == nullptr;
}

QV::TradeGate* OMSManager::api()
{
    QReadLocker lock(&m_lock);
    return m_pTradeGate;
}

bool OMSManager::startOMS()
{
    QV::TradeGate* gate = QV::TradeGate::createApi();
    if (!gate) {
        QV_LOG_ERROR(kLog, "startOMS init error");
        return false;
    }
    // A failed start stops the API (which frees it), so the next login attempt starts afresh.
    auto fail = [gate](const char* text) {
        gate->stop();
        QV_LOG_ERROR(kLog, "%s", text);
        return false;
    };
    QV::TradeGateParam param;
    param.spi = this;
    if (gate->init(param) != 0) return fail("startOMS init error");

    const QStringList parts = SystemSingleton::getInstance()->getOMSUrl().split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() != 2) return fail("startOMS IPAddress error");
    const std::string host = parts[0].toStdString();
    const int port = parts[1].toInt(nullptr, 10);
    {
        QWriteLocker lock(&m_lock);
        m_host = host;
        m_port = port;
    }
    if (gate->initAddress(host.c_str(), port) != 0) return fail("startOMS initAddress fail");
    {
        // Held before start, so that the first callbacks find it.
        QWriteLocker lock(&m_lock);
        m_pTradeGate = gate;
    }
    if (gate->start() != 0) {
        {
            QWriteLocker lock(&m_lock);
            m_pTradeGate = nullptr;
        }
        return fail("startOMS start fail");
    }
    QV_LOG_INFO(kLog, "startOMS success");
    return true;
}

void OMSManager::stopOMS()
{
    QV::TradeGate* gate = nullptr;
    {
        QWriteLocker lock(&m_lock);
        gate = m_pTradeGate;
    }
    if (!gate) return;
    // stop() delivers the last onDisconnected on its way out; the object stays reachable until
    // then and is freed by stop() itself.
    gate->stop();
    QWriteLocker lock(&m_lock);
    m_pTradeGate = nullptr;
    m_bConnected = false;
    wipe(m_userId, sizeof m_userId);
    wipe(m_password, sizeof m_password);
    m_relogins = 0;
}

void OMSManager::setUserId(const QString& userId)
{
    if (userId.isEmpty()) return;
    const QByteArray bytes = OmsText::encode(userId, sizeof m_userId - 1);
    QWriteLocker lock(&m_lock);
    std::memset(m_userId, 0, sizeof m_userId);
    std::memcpy(m_userId, bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool OMSManager::isConnected()
{
    QReadLocker lock(&m_lock);
    return m_bConnected;
}

std::string OMSManager::storedUser()
{
    QReadLocker lock(&m_lock);
    return txt(m_userId);
}

template <size_t N>
void OMSManager::writeUser(char (&field)[N])
{
    QReadLocker lock(&m_lock);
    std::memset(field, 0, N);
    std::memcpy(field, m_userId, std::min(N - 1, strnlen(m_userId, sizeof m_userId)));
}

int OMSManager::getNewSequenceId() { return ++m_sequenceId; }

void OMSManager::beginSession(int requestId)
{
    // Ids only grow, so every request of an earlier session has a smaller one.
    int first = m_sessionFirstId.load();
    while (first < requestId && !m_sessionFirstId.compare_exchange_weak(first, requestId)) {
    }
    endFundsRefresh();
}

void OMSManager::endFundsRefresh()
{
    // A refresh of the session that ended neither runs nor holds back those of the next.
    std::lock_guard<std::mutex> lock(m_fundsMutex);
    ++m_fundsGeneration;
    m_fundsArmed = false;
    m_fundsQueued = false;
    m_fundsInFlight = 0;
}

bool OMSManager::earlierSession(int requestId) const
{
    // Ids of 0 or less are the answers a request gives itself while not connected.
    return requestId > 0 && requestId < m_sessionFirstId.load();
}

void OMSManager::dropLog(const char* what, int requestId)
{
    QV_LOG_WARN(kLog, "%s sequenceid:%d dropped: it answers a request of a session that has ended", what, requestId);
}

int OMSManager::login(const char* user, const char* password, QV::BoolType flag)
{
    QV::TradeGate* gate = api();
    if (!gate) {
        QV_LOG_ERROR(kLog, "login fail Trade not create");
        return -4;
    }
    if (!isConnected()) return -2;
    QV::ReqUserLoginField req;
    std::memset(&req, 0, sizeof req);
    OmsText::copy(req.User, user);
    OmsText::copy(req.Password, password);
    req.LoginFlag = flag;
    {
        QWriteLocker lock(&m_lock);
        std::memcpy(m_userId, req.User, sizeof m_userId);
        std::memcpy(m_password, req.Password, sizeof m_password);
    }
    const int seq = getNewSequenceId();
    beginSession(seq);
    QV_LOG_INFO(kLog, "reqUserLogin sequenceid:%d, account: %s", seq, txt(req.User).c_str());
    const int result = gate->reqUserLogin(seq, &req);
    wipe(req.Password, sizeof req.Password);
    return result;
}

void OMSManager::loginReConnected()
{
    char user[32];
    char password[41];
    {
        QReadLocker lock(&m_lock);
        std::memcpy(user, m_userId, sizeof user);
        std::memcpy(password, m_password, sizeof password);
    }
    if (user[0]) login(user, password, QV::BOOL_TRUE);
    wipe(password, sizeof password);
}

void OMSManager::logout()
{
    QV::TradeGate* gate = api();
    if (!gate) {
        QV_LOG_ERROR(kLog, "logout fail Trade not create");
        return;
    }
    QV::UserLogoutField req;
    std::memset(&req, 0, sizeof req);
    writeUser(req.User);
    const int seq = getNewSequenceId();
    beginSession(seq);
    QV_LOG_INFO(kLog, "reqUserLogout sequenceid:%d, account:%s", seq, txt(req.User).c_str());
    gate->reqUserLogout(seq, &req);
}

int OMSManager::sendAllQryRequest()
{
    if (storedUser().empty()) return -4;
    if (!isConnected()) return -2;
    // The whole stored id (up to 31 characters) goes into each record's field.
    QV::QryOrderField order;
    std::memset(&order, 0, sizeof order);
    writeUser(order.Acct);
    reqQryOrder(&order);
    QV::QryTradeField trade;
    std::memset(&trade, 0, sizeof trade);
    writeUser(trade.Acct);
    reqQryTrade(&trade);
    QV::QryAccountField account;
    std::memset(&account, 0, sizeof account);
    writeUser(account.Acct);
    reqQryAccount(&account);
    QV::ReqQueryCondOrderDetail cond;
    std::memset(&cond, 0, sizeof cond);
    writeUser(cond.Acct);
    reqQueryCondOrderDetail(&cond);
    return 0;
}

int OMSManager::sendFundsQuery()
{
    QV::QryAccountField account;
    std::memset(&account, 0, sizeof account);
    writeUser(account.Acct);
    QV::TradeGate* gate = api();
    if (!gate) return -4;
    const int seq = getNewSequenceId();
    {
        std::lock_guard<std::mutex> lock(m_fundsMutex);
        m_fundsInFlight = seq;
        m_fundsSentAt = std::chrono::steady_clock::now();
    }
    // Asked again after order events all day: a few lines a minute are kept.
    QV_LOG_INFO_FEW(kLog, 2, "reqQryAccount sequenceid:%d, account: %s", seq, txt(account.Acct).c_str());
    const int result = gate->reqQryAccount(seq, &account);
    if (result != 0) {
        std::lock_guard<std::mutex> lock(m_fundsMutex);
        if (m_fundsInFlight == seq) m_fundsInFlight = 0;
    }
    return result;
}

int OMSManager::sendQryPositionAndAccountRequest()
{
    if (storedUser().empty()) return -4;
    if (!isConnected()) return -2;
    // A burst of order events (a fill comes as a trade and an order report; the backend
    // reports new orders several times a second) asks for the funds once, after a short
    // delay; one asked meanwhile is asked once more after its answer, never piled up.
    {
        std::lock_guard<std::mutex> lock(m_fundsMutex);
        if (m_fundsArmed) return 0;
        if (m_fundsInFlight != 0 && std::chrono::steady_clock::now() - m_fundsSentAt < kFundsAnswerLimit) {
            m_fundsQueued = true;
            return 0;
        }
        // An answer that never came no longer holds the refreshes back.
        m_fundsInFlight = 0;
        m_fundsArmed = true;
    }
    armFundsRefresh();
    return 0;
}

void OMSManager::armFundsRefresh()
{
    Scheduler scheduler;
    std::chrono::milliseconds delay;
    int generation;
    {
        std::lock_guard<std::mutex> lock(m_fundsMutex);
        scheduler = m_fundsScheduler;
        delay = m_fundsDelay;
        generation = m_fundsGeneration;
    }
    auto task = [this, generation] { fundsRefreshDue(generation); };
    if (scheduler) return scheduler(delay, task);
    std::lock_guard<std::mutex> lock(m_schedulerMutex);
    if (!m_timer) m_timer = new Timer();
    m_timer->post(delay, task);
}

void OMSManager::fundsRefreshDue(int generation)
{
    {
        std::lock_guard<std::mutex> lock(m_fundsMutex);
        if (generation != m_fundsGeneration) return;
        m_fundsArmed = false;
        if (m_fundsInFlight != 0) {
            m_fundsQueued = true;
            return;
        }
    }
    // The link or the session may have ended while the refresh waited.
    if (storedUser().empty() || !isConnected()) return;
    sendFundsQuery();
}

void OMSManager::fundsAnswered(int requestId)
{
    {
        std::lock_guard<std::mutex> lock(m_fundsMutex);
        if (requestId != m_fundsInFlight) return;
        m_fundsInFlight = 0;
        // A refresh already waiting covers the events that came meanwhile.
        const bool again = m_fundsQueued && !m_fundsArmed;
        m_fundsQueued = false;
        if (!again) return;
        m_fundsArmed = true;
    }
    armFundsRefresh();
}

void OMSManager::setFundsRefresh(Scheduler scheduler, std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_fundsMutex);
    m_fundsScheduler = std::move(scheduler);
    m_fundsDelay = delay;
}

// --- Requests ---------------------------------------------------------------------------------

bool OMSManager::hasApi(const char* failText)
{
    if (api()) return true;
    QV_LOG_ERROR(kLog, "%s", failText);
    return false;
}

RspInfoField OMSManager::notConnectedInfo()
{
    RspInfoField info = zeroInfo();
    info.ErrorID = -2;
    const QByteArray text = OmsText::utf8Cut(LTranslater::getTranstext(85), sizeof info.ErrorMsg - 1);
    std::memcpy(info.ErrorMsg, text.constData(), static_cast<size_t>(text.size()));
    return info;
}

int OMSManager::reqOrder(QV::OrderInsertField* record) { return reqOrder(record, 0); }

int OMSManager::reqOrder(QV::OrderInsertField* record, int sequence)
{
    if (!hasApi("reqOrder fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspOrderInsert(-1, true, nullptr, &info);
        return -2;
    }
    // The user field follows the 11-byte broker id, as in every request record.
    {
        QReadLocker lock(&m_lock);
        std::memcpy(record->Reserved1 + 11, m_userId, 32);
    }
    const int seq = sequence > 0 ? sequence : getNewSequenceId();
    QV_LOG_INFO(kLog,
        "reqOrder sequenceid:%d, account: %s, code:%s, exchange: %d, price: %f, volume:%d, orderType:%d, InForce:%d, "
        "priceLevel:%d",
        seq, txt(record->Acct).c_str(), txt(record->Code).c_str(), static_cast<int>(record->Exch), record->Price,
        record->Volume, static_cast<int>(record->OrdType), static_cast<int>(record->TIF),
        static_cast<int>(record->PriceLevel));
    QV::TradeGate* gate = api();
    return gate ? gate->reqOrderInsert(seq, record) : -4;
}

int OMSManager::reqOrderUpdate(QV::OrderUpdateField* record) { return reqOrderUpdate(record, 0); }

int OMSManager::reqOrderUpdate(QV::OrderUpdateField* record, int sequence)
{
    if (!hasApi("reqOrderUpdate fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspOrderUpdate(sequence > 0 ? sequence : -1, true, record, &info);
        return -2;
    }
    {
        QReadLocker lock(&m_lock);
        std::memcpy(record->Reserved1 + 11, m_userId, 32);
    }
    const int seq = sequence > 0 ? sequence : getNewSequenceId();
    QV_LOG_INFO(kLog, "reqOrderUpdate sequenceid:%d, orderid:%s, exchangeID:%d, instrumentID:%s, price: %f, volume:%d",
        seq, txt(record->OrdID).c_str(), static_cast<int>(record->Exch), txt(record->Code).c_str(), record->Price,
        record->Volume);
    rememberOrderId(seq, record->OrdID, sizeof record->OrdID);
    QV::TradeGate* gate = api();
    const int result = gate ? gate->reqOrderUpdate(seq, record) : -4;
    if (result != 0) takeOrderId(seq, nullptr, 0);
    return result;
}

int OMSManager::reqOrderCancel(QV::OrderCancelField* record) { return reqOrderCancel(record, 0); }

int OMSManager::reqOrderCancel(QV::OrderCancelField* record, int sequence)
{
    if (!hasApi("reqOrderCancel fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspOrderCancel(sequence > 0 ? sequence : -1, true, record, &info);
        return -2;
    }
    {
        QReadLocker lock(&m_lock);
        std::memcpy(record->Reserved1 + 11, m_userId, 32);
    }
    const int seq = sequence > 0 ? sequence : getNewSequenceId();
    QV_LOG_INFO(kLog, "reqOrderCancel sequenceid:%d, orderid:%s", seq, txt(record->OrdID).c_str());
    rememberOrderId(seq, record->OrdID, sizeof record->OrdID);
    QV::TradeGate* gate = api();
    const int result = gate ? gate->reqOrderCancel(seq, record) : -4;
    if (result != 0) takeOrderId(seq, nullptr, 0);
    return result;
}

int OMSManager::reqQryOrder(QV::QryOrderField* record)
{
    if (!hasApi("reqQryOrder fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspQryOrder(-1, true, nullptr, &info);
        return -2;
    }
    const int seq = getNewSequenceId();
    QV_LOG_INFO(kLog, "reqQryOrder sequenceid:%d, account: %s", seq, txt(record->Acct).c_str());
    QV::TradeGate* gate = api();
    return gate ? gate->reqQryOrder(seq, record) : -4;
}

int OMSManager::reqQryPosition(QV::QryPositionField* record)
{
    if (!hasApi("reqQryPosition fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspQryPosition(-1, true, nullptr, &info);
        return -2;
    }
    const int seq = getNewSequenceId();
    QV_LOG_INFO_FEW(kLog, 2, "reqQryPosition sequenceid:%d, account: %s", seq, txt(record->Acct).c_str());
    QV::TradeGate* gate = api();
    return gate ? gate->reqQryPosition(seq, record) : -4;
}

int OMSManager::reqQryTrade(QV::QryTradeField* record)
{
    if (!hasApi("reqQryTrade fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspQryTrade(-1, true, nullptr, &info);
        return -2;
    }
    const int seq = getNewSequenceId();
    QV_LOG_INFO(kLog, "reqQryTrade sequenceid:%d, account: %s", seq, txt(record->Acct).c_str());
    QV::TradeGate* gate = api();
    return gate ? gate->reqQryTrade(seq, record) : -4;
}

int OMSManager::reqQryAccount(QV::QryAccountField* record)
{
    if (!hasApi("reqQryAccount fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspQryAccount(-1, true, nullptr, &info);
        return -2;
    }
    const int seq = getNewSequenceId();
    QV_LOG_INFO_FEW(kLog, 2, "reqQryAccount sequenceid:%d, account: %s", seq, txt(record->Acct).c_str());
    QV::TradeGate* gate = api();
    return gate ? gate->reqQryAccount(seq, record) : -4;
}

int OMSManager::reqCondOrder(QV::ReqCondOrderInsert* record) { return reqCondOrder(record, getNewSequenceId()); }

int OMSManager::reqCondOrder(QV::ReqCondOrderInsert* record, int sequence)
{
    if (!hasApi("reqCondOrder fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspCondOrderInsert(-1, &info, nullptr);
        return -2;
    }
    writeUser(record->User);
    const int seq = sequence;
    QV_LOG_INFO(kLog,
        "reqCondOrderInsert sequenceid:%d, account:%s, code:%s, exchange:%d, beginDate:%d, endDate:%d, orderid:%s, "
        "priceType:%d, compareOp:%d, triggerPrice:%f, price:%f, volume:%d, openClose:%d, direction:%d, orderType:%d, "
        "condOrderType:%d, InForce:%d, priceLevel:%d",
        seq, txt(record->Acct).c_str(), txt(record->Code).c_str(), static_cast<int>(record->Exch), record->BeginDate,
        record->EndDate, txt(record->OrdID).c_str(), static_cast<int>(record->PriceType),
        static_cast<int>(record->CompareOp), record->TargetPrice, record->Price, record->Vol,
        static_cast<int>(record->OpenClose), static_cast<int>(record->Dir), static_cast<int>(record->OrdType),
        static_cast<int>(record->CondOrdType), static_cast<int>(record->TIF), static_cast<int>(record->PriceLevel));
    QV::TradeGate* gate = api();
    return gate ? gate->reqCondOrderInsert(seq, record) : -4;
}

int OMSManager::reqCondOrderCancel(QV::RespCondOrderInsert* record) { return reqCondOrderCancel(record, getNewSequenceId()); }

int OMSManager::reqCondOrderCancel(QV::RespCondOrderInsert* record, int sequence)
{
    if (!hasApi("reqCondOrderCancel fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspCondOrderCancel(-1, &info, nullptr);
        return -2;
    }
    writeUser(record->User);
    const int seq = sequence;
    QV_LOG_INFO(kLog, "reqCondOrderCancel sequenceid:%d, account:%s, orderid: %s", seq, txt(record->Acct).c_str(),
        txt(record->OrdID).c_str());
    QV::TradeGate* gate = api();
    return gate ? gate->reqCondOrderCancel(seq, record) : -4;
}

int OMSManager::reqCondOrderUpdate(QV::ReqCondOrderInsert* record) { return reqCondOrderUpdate(record, getNewSequenceId()); }

int OMSManager::reqCondOrderUpdate(QV::ReqCondOrderInsert* record, int sequence)
{
    if (!hasApi("reqCondOrderUpdate fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspCondOrderUpdate(-1, &info, nullptr);
        return -2;
    }
    writeUser(record->User);
    const int seq = sequence;
    QV_LOG_INFO(kLog,
        "reqCondOrderUpdate sequenceid:%d, account:%s, orderid:%s, code:%s, exchange:%d, beginDate:%d, endDate:%d, "
        "priceType:%d, compareOp:%d, triggerPrice:%f, price:%f, volume:%d, openClose:%d, direction:%d, orderType:%d, "
        "InForce:%d, priceLevel:%d",
        seq, txt(record->Acct).c_str(), txt(record->OrdID).c_str(), txt(record->Code).c_str(),
        static_cast<int>(record->Exch), record->BeginDate, record->EndDate, static_cast<int>(record->PriceType),
        static_cast<int>(record->CompareOp), record->TargetPrice, record->Price, record->Vol,
        static_cast<int>(record->OpenClose), static_cast<int>(record->Dir), static_cast<int>(record->OrdType),
        static_cast<int>(record->TIF), static_cast<int>(record->PriceLevel));
    QV::TradeGate* gate = api();
    return gate ? gate->reqCondOrderUpdate(seq, record) : -4;
}

int OMSManager::reqQueryCondOrderDetail(QV::ReqQueryCondOrderDetail* record)
{
    if (!hasApi("reqQueryCondOrderDetail fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspQueryCondOrderDetail(-1, &info, {});
        return -2;
    }
    writeUser(record->User);
    const int seq = getNewSequenceId();
    QV_LOG_INFO(kLog, "reqQueryCondOrderDetail sequenceid:%d, account:%s", seq, txt(record->Acct).c_str());
    QV::TradeGate* gate = api();
    return gate ? gate->reqQueryCondOrderDetail(seq, record) : -4;
}

int OMSManager::reqInsertStockLoanOrder(QV::ReqStockLoanOrderInsert* record) { return reqInsertStockLoanOrder(record, getNewSequenceId()); }

int OMSManager::reqInsertStockLoanOrder(QV::ReqStockLoanOrderInsert* record, int sequence)
{
    if (!hasApi("reqInsertStockLoanOrder fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspStockLoanOrderInsert(-1, true, nullptr, &info);
        return -2;
    }
    writeUser(record->User);
    QV::TradeGate* gate = api();
    return gate ? gate->reqStockLoanOrderInsert(sequence, record) : -4;
}

int OMSManager::reqCancelStockLoanOrder(QV::ReqStockLoanOrderCancel* record) { return reqCancelStockLoanOrder(record, getNewSequenceId()); }

int OMSManager::reqCancelStockLoanOrder(QV::ReqStockLoanOrderCancel* record, int sequence)
{
    if (!hasApi("reqCancelStockLoanOrder fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspStockLoanOrderCancel(-1, true, nullptr, &info);
        return -2;
    }
    writeUser(record->User);
    QV::TradeGate* gate = api();
    return gate ? gate->reqStockLoanOrderCancel(sequence, record) : -4;
}

int OMSManager::reqQueryLoanStockOrder(QV::ReqQueryStockLoanOrder* record)
{
    if (!hasApi("reqQueryLoanStockOrder fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspQueryStockLoanOrder(-1, true, nullptr, &info);
        return -2;
    }
    QV::TradeGate* gate = api();
    return gate ? gate->reqQueryStockLoanOrder(getNewSequenceId(), record) : -4;
}

int OMSManager::reqQueryLoanStockPosition(QV::ReqQueryStockLoanPosition* record)
{
    if (!hasApi("reqQueryLoanStockPositio fail, Trade not create")) return -4;
    if (!isConnected()) {
        RspInfoField info = notConnectedInfo();
        onRspQueryStockLoanPosition(-1, true, nullptr, &info);
        return -2;
    }
    QV::TradeGate* gate = api();
    return gate ? gate->reqQueryStockLoanPosition(getNewSequenceId(), record) : -4;
}

// --- Seams -------------------------------------------------------------------------------------

void OMSManager::setScheduler(Scheduler scheduler)
{
    std::lock_guard<std::mutex> lock(m_schedulerMutex);
    m_scheduler = std::move(scheduler);
}

std::chrono::milliseconds OMSManager::reloginDelay(int attempt)
{
    if (attempt < 1 || attempt > kMaxRelogins) return std::chrono::milliseconds(0);
    // 250 ms, doubling, at most 8 s.
    return std::chrono::milliseconds(std::min<long long>(250LL << (attempt - 1), 8000));
}

void OMSManager::scheduleRelogin()
{
    int attempt;
    {
        QWriteLocker lock(&m_lock);
        attempt = ++m_relogins;
    }
    const auto delay = reloginDelay(attempt);
    std::lock_guard<std::mutex> lock(m_schedulerMutex);
    auto task = [this] { loginReConnected(); };
    if (m_scheduler) return m_scheduler(delay, task);
    if (!m_timer) m_timer = new Timer();
    m_timer->post(delay, task);
}

template <class Row>
size_t OMSManager::dropPending(RowMap<Row>& map, const char* what)
{
    QWriteLocker lock(&map.lock);
    for (const auto& kv : map.rows) {
        QV_LOG_ERROR(kLog, "%s sequenceid:%d dropped: connection lost before its last row", what, kv.first);
    }
    const size_t n = map.rows.size();
    map.rows.clear();
    return n;
}

size_t OMSManager::pendingQueries()
{
    size_t n = 0;
    auto count = [&n](auto& map) {
        QReadLocker lock(&map.lock);
        n += map.rows.size();
    };
    count(m_orderRows);
    count(m_positionRows);
    count(m_accountRows);
    count(m_tradeRows);
    count(m_loanOrderRows);
    count(m_loanPositionRows);
    return n;
}

// --- Callbacks: connection ----------------------------------------------------------------------

void OMSManager::onConnected()
{
    bool relogin;
    {
        QWriteLocker lock(&m_lock);
        m_bConnected = true;
        relogin = m_userId[0] != 0;
    }
    QV_LOG_FATAL(kLog, "onConnected...");
    if (relogin) loginReConnected();
}

bool OMSManager::superseded(std::atomic<int>& newest, int requestId)
{
    int seen = newest.load();
    while (requestId >= seen) {
        if (newest.compare_exchange_weak(seen, requestId)) return false;
    }
    return true;
}

template <class Row>
void OMSManager::dropSuperseded(RowMap<Row>& map, const char* what, int requestId)
{
    {
        QWriteLocker lock(&map.lock);
        map.rows.erase(requestId);
    }
    // Shown, it would put older figures over those of the later request already on screen.
    QV_LOG_INFO(kLog, "%s sequenceid:%d dropped: a later request was answered first", what, requestId);
}

void OMSManager::onDisconnected(int reason)
{
    {
        QWriteLocker lock(&m_lock);
        m_bConnected = false;
    }
    // Queries cut off by the loss never get their last row: they end here, once.
    dropPending(m_orderRows, "onRspQryOrder");
    dropPending(m_positionRows, "onRspQryPosition");
    dropPending(m_accountRows, "onRspQryAccount");
    dropPending(m_tradeRows, "onRspQryTrade");
    dropPending(m_loanOrderRows, "onRspQueryStockLoanOrder");
    dropPending(m_loanPositionRows, "onRspQueryStockLoanPosition");
    endFundsRefresh();
    m_sigDisconnected();
    // -4 is the client's own stop (a logout, the program's end): no fault of the link.
    if (reason == -4) QV_LOG_INFO(kLog, "Disconnected... reason:%d", reason);
    else QV_LOG_ERROR(kLog, "Disconnected... reason:%d", reason);
}

void OMSManager::onRspError(int, bool, RspInfoField* info)
{
    if (info) QV_LOG_ERROR(kLog, "onRspError error errorid: %d, errorinfo:%s ", info->ErrorID, txt(info->ErrorMsg).c_str());
}

// --- Callbacks: login and logout -----------------------------------------------------------------

void OMSManager::onRspUserLogin(int requestId, bool, QV::RspUserLoginField*, RspInfoField* info)
{
    if (info && info->ErrorID == 6) {
        bool retry;
        {
            QReadLocker lock(&m_lock);
            retry = m_relogins < kMaxRelogins;
        }
        if (retry) {
            scheduleRelogin();
            return;
        }
        // Past the bound the answer is passed on like any other refusal.
    }
    if (info && info->ErrorID != 0) {
        QV_LOG_ERROR(kLog, "onRspUserLogin sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
            storedUser().c_str(), info->ErrorID, txt(info->ErrorMsg).c_str());
        {
            QWriteLocker lock(&m_lock);
            m_relogins = 0;
            if (info->ErrorID == 5) {
                // Refused: reconnects must not repeat it and lock the account.
                wipe(m_userId, sizeof m_userId);
                wipe(m_password, sizeof m_password);
            }
        }
        const RspInfoField copy = *info;
        m_sigRspUserLogin(copy);
        return;
    }
    {
        QWriteLocker lock(&m_lock);
        m_relogins = 0;
    }
    QV_LOG_INFO(kLog, "onRspUserLogin success, sequenceid:%d, account: %s", requestId, storedUser().c_str());
    sendAllQryRequest();
    m_sigRspUserLogin(zeroInfo());
}

void OMSManager::onRspUserLogout(int requestId, bool, QV::UserLogoutField* rsp, RspInfoField* info)
{
    if (info && info->ErrorID != 0) {
        QV_LOG_ERROR(kLog, "onRspUserLogout error, sequenceid:%d, account:%s, error id:%d errinfo:%s", requestId,
            storedUser().c_str(), info->ErrorID, txt(info->ErrorMsg).c_str());
        return;
    }
    QV_LOG_INFO(kLog, "onRspUserLogout sequenceid:%d, account:%s", requestId, storedUser().c_str());
    QWriteLocker lock(&m_lock);
    // A login of another account sent meanwhile keeps its credentials.
    if (rsp && rsp->User[0] && std::strncmp(rsp->User, m_userId, sizeof m_userId) != 0) return;
    wipe(m_userId, sizeof m_userId);
    wipe(m_password, sizeof m_password);
}

// --- Callbacks: collected queries ----------------------------------------------------------------

template <class Row, class Signal>
void OMSManager::collect(RowMap<Row>& map, Signal& signal, const QueryTexts& texts, int requestId, bool isLast,
                         const Row* row, const RspInfoField* info)
{
    if (earlierSession(requestId)) {
        {
            QWriteLocker lock(&map.lock);
            map.rows.erase(requestId);
        }
        if (isLast || (info && info->ErrorID != 0)) dropLog(texts.name, requestId);
        return;
    }
    if (info && info->ErrorID != 0) {
        QV_LOG_ERROR(kLog, texts.error, requestId, storedUser().c_str(), info->ErrorID, txt(info->ErrorMsg).c_str());
        QWriteLocker lock(&map.lock);
        map.rows.erase(requestId);
        return;
    }
    bool emptyAnswer = false;
    {
        QWriteLocker lock(&map.lock);
        auto& rows = map.rows[requestId];
        if (row) rows.push_back(*row);
        emptyAnswer = !row && isLast && rows.empty();
    }
    if (!row) {
        // An account without deals answers the trade query with one call without a row: that is
        // an empty list, not a fault, and a normal session writes nothing on standard error.
        if (texts.noRowIsError && !emptyAnswer) {
            QV_LOG_ERROR(kLog, texts.noRow, requestId, storedUser().c_str());
        } else {
            QV_LOG_INFO(kLog, texts.noRow, requestId, storedUser().c_str());
        }
    }
    if (!isLast) return;
    {
        QReadLocker lock(&map.lock);
        auto it = map.rows.find(requestId);
        if (it == map.rows.end()) return;
        if (texts.askedAgain) {
            QV_LOG_INFO_FEW(kLog, 2, texts.success, requestId, static_cast<int>(it->second.size()));
        } else {
            QV_LOG_INFO(kLog, texts.success, requestId, static_cast<int>(it->second.size()));
        }
        signal(zeroInfo(), it->second);
    }
    QWriteLocker lock(&map.lock);
    map.rows.erase(requestId);
}

void OMSManager::onRspQryOrder(int requestId, bool isLast, QV::OrderField* row, RspInfoField* info)
{
    static const QueryTexts texts{"onRspQryOrder",
        "onRspQryOrder sequenceid:%d, account:%s, errorid:%d, errmsg:%s",
        "onRspQryOrder msg null sequenceid:%d, account: %s", "onRspQryOrder success sequenceid:%d, count:%d", false};
    if (row && !(info && info->ErrorID != 0)) {
        QV_LOG_INFO_SPARSE(kLog, 60,
            "onRspQryOrder sequenceid:%d, orderID:%s, instrumentID:%s, insertDate:%d, insertTime:%d, status:%d, "
            "volume:%d, price:%f, tradeVolume:%d, orderType:%d, InForce:%d, priceLevel:%d, statusInfo:%s",
            requestId, txt(row->OrdID).c_str(), txt(row->Code).c_str(), row->InsertDate, row->InsertTime,
            static_cast<int>(row->Status), row->Volume, row->Price, row->TradeVolume, static_cast<int>(row->OrdType),
            static_cast<int>(row->TIF), static_cast<int>(row->PriceLevel), txt(row->OrdStatusInfo).c_str());
    }
    if (isLast) m_orderListAnswering = requestId;
    collect(m_orderRows, m_sigRspQryOrder, texts, requestId, isLast, row, info);
}

void OMSManager::onRspQryPosition(int requestId, bool isLast, QV::PositionField* row, RspInfoField* info)
{
    static const QueryTexts texts{"onRspQryPosition",
        "onRspQryPosition sequenceid:%d, account:%s, errorid:%d, errmsg:%s",
        "onRspQryPosition msg null\xEF\xBC\x8Csequenceid:%d, account:%s",
        "onRspQryPosition success, sequenceid:%d, count: %d", false, true};
    if (row && !(info && info->ErrorID != 0)) {
        QV_LOG_INFO_FEW(kLog, 2,
            "onRspQryPosition sequenceid:%d, accountID:%s, instrumentID:%s, lastPrice:%f, position:%d, frozenVol:%d, "
            "openPrice:%f, currencyExchangeRate:%f",
            requestId, txt(row->Acct).c_str(), txt(row->Code).c_str(), row->LastPrice, row->Position,
            row->FrozenPosition, row->OpenPrice, row->AmountA);
    }
    if (isLast && !(info && info->ErrorID != 0) && superseded(m_newestPositionAnswer, requestId)) {
        dropSuperseded(m_positionRows, "onRspQryPosition", requestId);
        return;
    }
    collect(m_positionRows, m_sigRspQryPosition, texts, requestId, isLast, row, info);
}

void OMSManager::onRspQryAccount(int requestId, bool isLast, QV::AccountField* row, RspInfoField* info)
{
    static const QueryTexts texts{"onRspQryAccount",
        "onRspQryAccount sequenceid:%d, account:%s, errorid:%d, errmsg:%s",
        "onRspQryAccount null msg, sequenceid:%d, account:%s", "onRspQryAccount success sequenceid:%d, count: %d", false, true};
    if (row && !(info && info->ErrorID != 0)) {
        QV_LOG_INFO_FEW(kLog, 2,
            "onRspQryAccount sequenceid:%d, accountID:%s, currencyID:%d, credit:%f, preBalance:%f, preMargin:%f, "
            "withdrawQuota:%f, margin:%f, ipo:%f, frozenIPO:%f, frozen:%f, frozenMargin:%f, frozenFee:%f, fund:%f, "
            "availableFund:%f, currencyExchangeRate:%f",
            requestId, txt(row->Acct).c_str(), static_cast<int>(row->CurrencyID), row->Credit, row->PreBalance,
            row->PreMargin, row->WithdrawQuota, row->Margin, row->Ipo, row->FrozenIPO, row->Frozen, row->FrozenMargin,
            row->FrozenFee, row->Fund, row->AvailableFund, row->CurrencyExchangeRate);
    }
    if (isLast && !(info && info->ErrorID != 0) && superseded(m_newestAccountAnswer, requestId)) {
        dropSuperseded(m_accountRows, "onRspQryAccount", requestId);
    } else {
        collect(m_accountRows, m_sigRspQryAccount, texts, requestId, isLast, row, info);
    }
    if (isLast || (info && info->ErrorID != 0)) fundsAnswered(requestId);
}

void OMSManager::onRspQryTrade(int requestId, bool isLast, QV::TradeField* row, RspInfoField* info)
{
    static const QueryTexts texts{"onRspQryTrade",
        "onRspQryTrade sequenceid:%d, account:%s, errorid:%d, errmsg:%s",
        "onRspQryTrade msg null, sequenceid:%d, account: %s", "onRspQryTrade success sequenceid:%d, count: %d", true};
    if (row && !(info && info->ErrorID != 0)) {
        QV_LOG_INFO_SPARSE(kLog, 60,
            "onRspQryTrade sequenceid:%d, account:%s, orderID:%s, tradeID:%s, instrumentID:%s, volume:%d, price:%f, "
            "direction:%d, tradeDate:%d, tradeTime:%d",
            requestId, txt(row->Acct).c_str(), txt(row->OrdID).c_str(), txt(row->TrdID).c_str(),
            txt(row->Code).c_str(), row->TradeVolume, row->Price, static_cast<int>(row->Side), row->TradeDate,
            row->TradeTime);
    }
    collect(m_tradeRows, m_sigRspQryTrade, texts, requestId, isLast, row, info);
}

void OMSManager::onRspQueryStockLoanOrder(int requestId, bool isLast, const QV::StockLoanOrder* row,
                                          const RspInfoField* info)
{
    static const QueryTexts texts{"onRspQueryStockLoanOrder",
        "onRspQueryStockLoanOrder sequenceid:%d, account:%s, errorid:%d, errmsg:%s",
        "onRspQueryStockLoanOrder msg null sequenceid:%d, account: %s",
        "onRspQueryStockLoanOrder success sequenceid:%d, count:%d", false};
    collect(m_loanOrderRows, m_sigRspQueryStockLoanOrder, texts, requestId, isLast, row, info);
}

void OMSManager::onRspQueryStockLoanPosition(int requestId, bool isLast, const QV::StockLoanPosition* row,
                                             const RspInfoField* info)
{
    static const QueryTexts texts{"onRspQueryStockLoanPosition",
        "onRspQueryStockLoanPosition sequenceid:%d, account:%s, errorid:%d, errmsg:%s",
        "onRspQueryStockLoanPosition msg null sequenceid:%d, account: %s",
        "onRspQueryStockLoanPosition success sequenceid:%d, count:%d", false};
    collect(m_loanPositionRows, m_sigRspQueryStockLoanPosition, texts, requestId, isLast, row, info);
}

void OMSManager::onRspQueryCondOrderDetail(int requestId, const RspInfoField* info,
                                           const std::vector<QV::ConditionOrderDetail*>& rows)
{
    if (!info) return;
    if (earlierSession(requestId)) {
        dropLog("onRspQueryCondOrderDetail", requestId);
        return;
    }
    if (info->ErrorID != 0) {
        QV_LOG_ERROR(kLog, "onRspQueryCondOrderDetail sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
            storedUser().c_str(), info->ErrorID, txt(info->ErrorMsg).c_str());
        return;
    }
    QV_LOG_INFO(kLog, "onRspQueryCondOrderDetail success sequenceid:%d, account:%s, size:%d", requestId,
        storedUser().c_str(), static_cast<int>(rows.size()));
    m_sigRspQueryCondOrderDetail(*info, rows);
}

// --- Callbacks: single answers -------------------------------------------------------------------

namespace {

// A single answer raises its signal with the error record it came with, or with a zero record
// when none came (the answer itself is the success).
RspInfoField answerOf(const RspInfoField* info) { return info ? *info : zeroInfo(); }

} // namespace

void OMSManager::onRspOrderInsert(int requestId, bool, QV::OrderInsertField*, RspInfoField* info)
{
    const RspInfoField a = answerOf(info);
    QV_LOG_INFO(kLog, "onRspOrderInsert sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
        storedUser().c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    m_sigRspOrderInsert(requestId, a);
    QV_LOG_INFO(kLog, "OMSManager::onRspOrderInsert successll!!");
}

void OMSManager::rememberOrderId(int requestId, const char* orderId, size_t size)
{
    constexpr size_t kMaxUnanswered = 4096;
    std::lock_guard<std::mutex> lock(m_orderIdsMutex);
    m_orderIdsOfRequests[requestId] = std::string(orderId, strnlen(orderId, size));
    while (m_orderIdsOfRequests.size() > kMaxUnanswered) m_orderIdsOfRequests.erase(m_orderIdsOfRequests.begin());
}

std::string OMSManager::takeOrderId(int requestId, const char* echoed, size_t size)
{
    {
        std::lock_guard<std::mutex> lock(m_orderIdsMutex);
        auto it = m_orderIdsOfRequests.find(requestId);
        if (it != m_orderIdsOfRequests.end()) {
            std::string id = std::move(it->second);
            m_orderIdsOfRequests.erase(it);
            return id;
        }
    }
    return echoed ? std::string(echoed, strnlen(echoed, size)) : std::string();
}

void OMSManager::onRspOrderUpdate(int requestId, bool, QV::OrderUpdateField* rsp, RspInfoField* info)
{
    const RspInfoField a = answerOf(info);
    const std::string orderId = takeOrderId(requestId, rsp ? rsp->OrdID : nullptr, rsp ? sizeof rsp->OrdID : 0);
    m_sigRspOrderUpdateOf(orderId, requestId, a);
    QV_LOG_INFO(kLog, "onRspOrderUpdate sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
        storedUser().c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    m_sigRspOrderUpdate(a);
    QV_LOG_INFO(kLog, "OMSManager::onRspOrderUpdate successful!!");
}

void OMSManager::onRspOrderCancel(int requestId, bool, QV::OrderCancelField* rsp, RspInfoField* info)
{
    const RspInfoField a = answerOf(info);
    const std::string orderId = takeOrderId(requestId, rsp ? rsp->OrdID : nullptr, rsp ? sizeof rsp->OrdID : 0);
    m_sigRspOrderCancelOf(orderId, requestId, a);
    QV_LOG_INFO(kLog, "onRspOrderCancel sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
        storedUser().c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    m_sigRspOrderCancel(a);
    QV_LOG_INFO(kLog, "OMSManager::onRspOrderCancel successful!!");
}

void OMSManager::onRspCondOrderInsert(int requestId, const RspInfoField* info, const QV::RespCondOrderInsert* rsp)
{
    const RspInfoField a = answerOf(info);
    if (rsp) {
        QV_LOG_INFO(kLog, "onRspCondOrderInsert sequenceid:%d, account:%s, orderid:%s, errorid:%d, errmsg:%s",
            requestId, storedUser().c_str(), txt(rsp->OrdID).c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    } else {
        QV_LOG_INFO(kLog, "onRspCondOrderInsert sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
            storedUser().c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    }
    m_sigRspCondOrderInsert(a);
    m_sigRequestAnswered(requestId, a);
    QV_LOG_INFO(kLog, "OMSManager::onRspCondOrderInsert successful!!");
}

void OMSManager::onRspCondOrderCancel(int requestId, const RspInfoField* info, const QV::RespCondOrderInsert* rsp)
{
    const RspInfoField a = answerOf(info);
    if (rsp) {
        QV_LOG_INFO(kLog, "onRspCondOrderCancel sequenceid:%d, account:%s, orderid:%s, errorid:%d, errmsg:%s",
            requestId, storedUser().c_str(), txt(rsp->OrdID).c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    } else {
        QV_LOG_INFO(kLog, "onRspCondOrderCancel sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
            storedUser().c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    }
    m_sigRspCondOrderCancel(a);
    m_sigRequestAnswered(requestId, a);
    QV_LOG_INFO(kLog, "OMSManager::onRspCondOrderCancel successful!!");
}

void OMSManager::onRspCondOrderUpdate(int requestId, const RspInfoField* info, const QV::RespCondOrderInsert* rsp)
{
    const RspInfoField a = answerOf(info);
    if (rsp) {
        QV_LOG_INFO(kLog, "onRspCondOrderUpdate sequenceid:%d, account:%s, orderid:%s, errorid:%d, errmsg:%s",
            requestId, storedUser().c_str(), txt(rsp->OrdID).c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    } else {
        QV_LOG_INFO(kLog, "onRspCondOrderUpdate sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
            storedUser().c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    }
    m_sigRspCondOrderUpdate(a);
    m_sigRequestAnswered(requestId, a);
    QV_LOG_INFO(kLog, "OMSManager::onRspCondOrderUpdate successful!!");
}

void OMSManager::onRspStockLoanOrderInsert(int requestId, bool, const QV::RespStockLoanOrderInsert*,
                                           const RspInfoField* info)
{
    const RspInfoField a = answerOf(info);
    QV_LOG_INFO(kLog, "onRspStockLoanOrderInsert sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
        storedUser().c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    m_sigRspStockLoanOrderInsert(a);
    m_sigRequestAnswered(requestId, a);
    QV_LOG_INFO(kLog, "OMSManager::onRspStockLoanOrderInsert handled");
}

void OMSManager::onRspStockLoanOrderCancel(int requestId, bool, const QV::RespStockLoanOrderCancel*,
                                           const RspInfoField* info)
{
    const RspInfoField a = answerOf(info);
    QV_LOG_INFO(kLog, "onRspStockLoanOrderCancel sequenceid:%d, account:%s, errorid:%d, errmsg:%s", requestId,
        storedUser().c_str(), a.ErrorID, txt(a.ErrorMsg).c_str());
    m_sigRspStockLoanOrderCancel(a);
    m_sigRequestAnswered(requestId, a);
    QV_LOG_INFO(kLog, "OMSManager::onRspStockLoanOrderCancel handled");
}

// --- Callbacks: pushes ---------------------------------------------------------------------------

void OMSManager::onRtnForcedUserLogout(QV::ForcedUserLogout* push)
{
    if (push) {
        QV_LOG_ERROR(kLog, "onRtnForcedUserLogout user:%s, reason:%s", txt(push->User).c_str(),
            txt(push->Reason).c_str());
    } else {
        QV_LOG_ERROR(kLog, "onRtnForcedUserLogout");
    }
    m_sigRtnForcedUserLogout();
}

void OMSManager::onRtnOrder(QV::OrderField* push)
{
    if (!push) {
        QV_LOG_ERROR(kLog, "onRtnOrder return null");
        return;
    }
    // Orders are reported several times a second all day: a few lines a minute are kept.
    QV_LOG_INFO_FEW(kLog, 2,
        "onRtnOrder, orderID:%s, instrumentID:%s, insertDate:%d, insertTime:%d, direction:%d, status:%d, volume:%d, "
        "price:%f, orderType:%d, InForce:%d, priceLevel:%d, tradeVolume:%d, statusInfo:%s",
        txt(push->OrdID).c_str(), txt(push->Code).c_str(), push->InsertDate, push->InsertTime,
        static_cast<int>(push->Side), static_cast<int>(push->Status), push->Volume, push->Price,
        static_cast<int>(push->OrdType), static_cast<int>(push->TIF), static_cast<int>(push->PriceLevel),
        push->TradeVolume, txt(push->OrdStatusInfo).c_str());
    const QV::OrderStatusType status = push->Status;
    m_sigRtnOrder(*push);
    if (status != QV::ORDER_STATUS_REJECTED && status != QV::ORDER_STATUS_EXPIRED
        && status != QV::ORDER_STATUS_PENDING_REPLACE && status != QV::ORDER_STATUS_PENDING_CANCEL) {
        sendQryPositionAndAccountRequest();
    }
}

void OMSManager::onRtnTrade(QV::TradeField* push)
{
    if (!push) {
        QV_LOG_ERROR(kLog, "onRtnTrade return null");
        return;
    }
    QV_LOG_INFO_FEW(kLog, 2,
        "onRtnTrade accountID:%s, orderID:%s, instrumentID:%s, direction:%d, tradeDate:%d, tradeTime:%d, "
        "tradeVolume:%d, tradePrice:%f",
        txt(push->Acct).c_str(), txt(push->OrdID).c_str(), txt(push->Code).c_str(), static_cast<int>(push->Side),
        push->TradeDate, push->TradeTime, push->TradeVolume, push->Price);
    m_sigRtnTrade(*push);
    sendQryPositionAndAccountRequest();
}

void OMSManager::onRtnIPOOrder(QV::IPOOrderField* push)
{
    if (!push) {
        QV_LOG_ERROR(kLog, "onRtnIPOOrder return null");
        return;
    }
    sendQryPositionAndAccountRequest();
}

void OMSManager::onRtnConditionOrderDetail(const QV::ConditionOrderDetail* push)
{
    if (!push) {
        QV_LOG_ERROR(kLog, "onRtnConditionOrderDetail return null");
        return;
    }
    QV_LOG_INFO_FEW(kLog, 2,
        "onRtnConditionOrderDetail account:%s, orderid:%s, triggerDate:%d, triggerTime:%d, status:%d, cancelInfo:%s, "
        "realOrderId:%s, exchange:%d, instrumentID:%s, openClose:%d, direction:%d, volume:%d, price:%f, orderType:%d, "
        "InForce:%d, priceLevel:%d",
        txt(push->Acct).c_str(), txt(push->OrdID).c_str(), push->TriggerDate, push->TriggerTime,
        static_cast<int>(push->Status), txt(push->CancelInfo).c_str(), txt(push->RealOrdID).c_str(),
        static_cast<int>(push->Exch), txt(push->Code).c_str(), static_cast<int>(push->OpenClose),
        static_cast<int>(push->Dir), push->Vol, push->Price, static_cast<int>(push->OrdType),
        static_cast<int>(push->TIF), static_cast<int>(push->PriceLevel));
    m_sigRtnConditionOrderDetail(*push);
}

void OMSManager::onRtnStockLoanOrder(const QV::StockLoanOrder* push)
{
    if (!push) {
        QV_LOG_ERROR(kLog, "onRtnStockLoanOrder return null");
        return;
    }
    m_sigRtnStockLoanOrder(*push);
}

void OMSManager::onRtnStockLoanPosition(const QV::StockLoanPosition* push)
{
    if (!push) {
        QV_LOG_ERROR(kLog, "onRtnStockLoanPosition return null");
        return;
    }
    m_sigRtnStockLoanPosition(*push);
}

void OMSManager::onRtnStockLoanOrderInsertError(const QV::StockLoanOrderInsertError* push)
{
    if (!push || push->ErrID == 0) return;
    RspInfoField info = zeroInfo();
    info.ErrorID = push->ErrID;
    std::memcpy(info.ErrorMsg, push->ErrMsg, strnlen(push->ErrMsg, sizeof info.ErrorMsg - 1));
    m_sigRspStockLoanOrderInsert(info);
    m_sigRtnStockLoanOrderInsertError(*push);
}

void OMSManager::onRtnStockLoanOrderCancelError(const QV::StockLoanOrderCancelError* push)
{
    if (!push || push->ErrID == 0) return;
    RspInfoField info = zeroInfo();
    info.ErrorID = push->ErrID;
    std::memcpy(info.ErrorMsg, push->ErrMsg, strnlen(push->ErrMsg, sizeof info.ErrorMsg - 1));
    m_sigRspStockLoanOrderCancel(info);
}
