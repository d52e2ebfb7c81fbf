#include "AdapterCITIC_Trade.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using namespace CITIC;

namespace {
constexpr const char* kSendLogger = "Trades.Citics.send";
}

AdapterCITIC_Trade::AdapterCITIC_Trade(const AdapterParams& params)
    : TradeAdapter(params), m_account(params.m_userID), m_password(params.m_passwordT),
      m_accountType(params.m_accountType), m_sessionCount(params.m_sessionCount),
      m_configFile(params.m_externalFile1), m_opStation(params.m_externalFile2)
{
    std::memset(m_branchNo, 0, sizeof m_branchNo);
    std::memset(m_clientID, 0, sizeof m_clientID);
    std::memset(m_sysnodeID, 0, sizeof m_sysnodeID);
    std::memset(m_assetProp, 0, sizeof m_assetProp);
    std::memset(m_userToken, 0, sizeof m_userToken);
}

AdapterCITIC_Trade::~AdapterCITIC_Trade()
{
    // An owner that forgot stop would leave threads that use this object.
    stop();
    join();
}

void AdapterCITIC_Trade::closeHandles(HSHLPHANDLE recv)
{
    for (HSHLPHANDLE h : m_sendHandles) {
        CITICs_HsHlp_DisConnect(h);
        CITICs_HsHlp_Exit(h);
    }
    m_sendHandles.clear();
    if (recv) {
        CITICs_HsHlp_DisConnect(recv);
        CITICs_HsHlp_Exit(recv);
    }
}

int AdapterCITIC_Trade::start()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (m_started) {
        QV_LOG_ERROR("", "CITIC adapter is already started");
        return -1;
    }
    if (m_accountType < 1 || m_accountType > 3) {
        QV_LOG_ERROR("", "CITIC account type must be equal to 1 or 2 or 3");
        return -1;
    }
    // Without a worker no request would ever run, and stop would wait for them for ever.
    if (m_sessionCount < 1) {
        QV_LOG_ERROR("", "CITIC sessionCount must be at least 1: %d", m_sessionCount);
        return -1;
    }
    HSHLPCFGHANDLE config = nullptr;
    int ret = CITICs_HsHlp_LoadConfig(&config, m_configFile.c_str());
    if (ret != 0) {
        QV_LOG_ERROR("", "CITIC Securities API load config file fail: error id %d", ret);
        return -1;
    }
    char msg[1024];
    auto errorOf = [&msg](HSHLPHANDLE h, int& code) {
        msg[0] = '\0';
        CITICs_HsHlp_GetErrorMsg(h, &code, msg);
        msg[sizeof msg - 1] = '\0';
    };
    for (int i = 0; i < m_sessionCount; ++i) {
        HSHLPHANDLE h = nullptr;
        ret = CITICs_HsHlp_Init(&h, config);
        if (ret != 0) {
            errorOf(h, ret);
            QV_LOG_ERROR("", "CITIC send handle init fail: error id %d， errMsg:%s", ret, msg);
            if (h) m_sendHandles.push_back(h); // freed with the others
            closeHandles(nullptr);
            return -1;
        }
        m_sendHandles.push_back(h);
    }
    HSHLPHANDLE recv = nullptr;
    ret = CITICs_HsHlp_Init(&recv, config);
    if (ret != 0) {
        errorOf(recv, ret);
        QV_LOG_ERROR("", "CITIC m_hHlpRecv handle init fail: error id %d， errMsg:%s", ret, msg);
        closeHandles(recv);
        return -1;
    }
    RequestText login;
    login.add("input_content", "1").add("op_entrust_way", "3").add("account_content", m_account)
        .add("password", m_password).add("op_station", m_opStation);
    if (!login.ok()) {
        QV_LOG_ERROR("", "CITIC login text refused: %s", login.error().c_str());
        closeHandles(recv);
        return -1;
    }
    ret = CITICs_HsHlp_BizCallAndCommit(recv, 331100, login.text().c_str(), 0, nullptr);
    QV_LOG_INFO(kSendLogger, "login,funid:331100,ret:%d,%s", ret, RequestText::forLog(login.text()).c_str());
    if (ret != 0) {
        errorOf(recv, ret);
        QV_LOG_ERROR("", "CITIC Securities API login call and commit fail: error id %d, errMsg :%s", ret, msg);
        closeHandles(recv);
        return -1;
    }
    showMsg(nullptr, recv, -1, CITICs_HsHlp_GetRowCount(recv, nullptr), CITICs_HsHlp_GetColCount(recv, nullptr));
    {
        HelperValues answer(recv, nullptr);
        const char* fields[] = {"branch_no", "sysnode_id", "client_id", "asset_prop", "user_token"};
        for (const char* f : fields)
            if (!answer.present(f)) {
                QV_LOG_ERROR("", "CITIC login answer lacks %s", f);
                closeHandles(recv);
                return -1;
            }
        setText(m_branchNo, answer.text("branch_no"));
        setText(m_sysnodeID, answer.text("sysnode_id"));
        setText(m_clientID, answer.text("client_id"));
        setText(m_assetProp, answer.text("asset_prop"));
        setText(m_userToken, answer.text("user_token"));
    }
    QV_LOG_INFO("", "get branchNo:%s,m_sysnodeID:%s", m_branchNo, m_sysnodeID);
    m_hHlpRecv = recv;
    subscribe(); // a failed subscription is tried again by the receive thread after a notified error

    auto pool = std::make_shared<WorkerPool>();
    for (HSHLPHANDLE h : m_sendHandles) pool->addHandle(h);
    auto io = std::make_shared<SerialQueue>();
    // Started before they are published: whoever finds them under the lock also sees their
    // threads' identities, which stop and join test.
    pool->start();
    io->start();
    {
        std::lock_guard<std::mutex> run(m_runMutex);
        m_pool = pool;
        m_io = io;
    }
    m_isRunning = true;
    m_receiveThread = std::thread([this] { receive(); });
    m_receiveId = m_receiveThread.get_id();
    m_started = true;
    static const char* const modes[] = {"", "stockMode", "optionMode", "creditMode"};
    QV_LOG_INFO("", "CITIC init success in %s", modes[m_accountType]);
    m_status = Online;
    io->post([this] { onLoggedIn(); });
    return 0;
}

void AdapterCITIC_Trade::onLoggedIn()
{
    sigConnected(std::string(), std::string());
    UserLoginRsp rsp;
    std::memset(&rsp, 0, sizeof rsp);
    setText(rsp.m_userID, m_account);
    setText(rsp.m_accountID, m_account);
    RspInfo info;
    std::memset(&info, 0, sizeof info);
    sigUserLogin(&rsp, &info);
}

int AdapterCITIC_Trade::stop()
{
    const auto me = std::this_thread::get_id();
    std::shared_ptr<WorkerPool> pool;
    std::shared_ptr<SerialQueue> io;
    {
        std::lock_guard<std::mutex> run(m_runMutex);
        pool = m_pool;
        io = m_io;
    }
    // A thread cannot wait for itself: the adapter's own threads may not stop it.
    if ((pool && pool->isWorker(me)) || me == m_receiveId.load() || (io && me == io->id())) {
        QV_LOG_ERROR("", "CITIC adapter stop called from one of its own threads");
        return -1;
    }
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (!m_started) {
        m_status = Initial;
        return 0;
    }
    // Every accepted request runs and answers before the handles close.
    pool->stop();
    pool->join();
    for (HSHLPHANDLE h : m_sendHandles) {
        CITICs_HsHlp_DisConnect(h);
        CITICs_HsHlp_Exit(h);
    }
    m_sendHandles.clear();
    {
        std::lock_guard<std::mutex> lock(m_backoffMutex);
        m_isRunning = false;
    }
    m_backoffWake.notify_all();
    if (m_receiveThread.joinable()) m_receiveThread.join();
    CITICs_HsHlp_DisConnect(m_hHlpRecv);
    CITICs_HsHlp_Exit(m_hHlpRecv);
    m_hHlpRecv = nullptr;
    io->stop();
    io->join();
    m_started = false;
    m_status = Initial;
    sigDisconnected(std::string(), std::string(), 0);
    return 0;
}

int AdapterCITIC_Trade::join()
{
    const auto me = std::this_thread::get_id();
    std::shared_ptr<SerialQueue> io;
    {
        std::lock_guard<std::mutex> run(m_runMutex);
        io = m_io;
    }
    if (me == m_receiveId.load() || (io && me == io->id())) {
        QV_LOG_ERROR("", "CITIC adapter join called from one of its own threads");
        return -1;
    }
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (m_receiveThread.joinable() && !m_started) m_receiveThread.join();
    if (io && !m_started) io->join();
    return 0;
}

int AdapterCITIC_Trade::subscribe()
{
    RequestText text;
    text.add("issue_type", m_accountType == OptionMode ? "33011" : "12")
        .add("acc_info", textOf(m_branchNo) + "~" + m_account)
        .add("op_station", m_opStation);
    if (!text.ok()) {
        QV_LOG_FATAL("", "subscribe text refused: %s", text.error().c_str());
        return -1;
    }
    const int ret = CITICs_HsHlp_BizCallAndCommit(m_hHlpRecv, 620001, text.text().c_str(), 3, nullptr);
    QV_LOG_INFO(kSendLogger, "subscribe,funid:620001,ret:%d,%s", ret, RequestText::forLog(text.text()).c_str());
    if (ret != 0) {
        QV_LOG_FATAL("", "subscribe fail:%d", ret);
        return -1;
    }
    showMsg(nullptr, m_hHlpRecv, -1, CITICs_HsHlp_GetRowCount(m_hHlpRecv, nullptr),
            CITICs_HsHlp_GetColCount(m_hHlpRecv, nullptr));
    char value[CITICS_HLP_VALUE_BUFFER];
    value[0] = '\0';
    const int read = CITICs_HsHlp_GetValue(m_hHlpRecv, "subscibe_result", value, nullptr);
    if (read != 0) {
        QV_LOG_FATAL("", "subscribe fail: subscribe_result: %d", read);
        return -1;
    }
    QV_LOG_INFO("", "CITIC subscribe success");
    return 0;
}

void AdapterCITIC_Trade::receive()
{
    while (m_isRunning) receiveLoop();
}

void AdapterCITIC_Trade::waitBackoff()
{
    std::unique_lock<std::mutex> lock(m_backoffMutex);
    m_backoffWake.wait_for(lock, m_backoff, [this] { return !m_isRunning; });
}

void AdapterCITIC_Trade::receiveLoop()
{
    while (m_isRunning) {
        MSG_CTRL msg;
        std::memset(&msg, 0, sizeof msg);
        const int ret = CITICs_HsHlp_QueueGetMsg(m_hHlpRecv, &msg, 1);
        if (ret == CITICS_HLP_QUEUE_EMPTY) return;
        if (ret != 0) {
            QV_LOG_FATAL("", "queue get msg fail, ret: %d", ret);
            CITICs_HsHlp_QueueEraseMsg(m_hHlpRecv, &msg);
            waitBackoff();
            return;
        }
        msg.szErrorInfo[sizeof msg.szErrorInfo - 1] = '\0';
        if (msg.nErrorNo < 0) {
            QV_LOG_WARN("", "CITICSAPI notify error--func id %d, error id:%d, error info:%s", msg.nFuncID,
                        msg.nErrorNo, msg.szErrorInfo);
            CITICs_HsHlp_QueueEraseMsg(m_hHlpRecv, &msg);
            waitBackoff();
            if (m_isRunning) subscribe();
            return;
        }
        if (msg.nFlags != 0) {
            QV_LOG_WARN("", "CITIC Securities API QueueGetMsg abnormal msg flag:%d", msg.nFlags);
            CITICs_HsHlp_QueueEraseMsg(m_hHlpRecv, &msg);
            waitBackoff();
            if (m_isRunning) subscribe();
            continue;
        }
        if (msg.lpData) {
            const int rows = CITICs_HsHlp_GetRowCount(m_hHlpRecv, &msg);
            const int cols = CITICs_HsHlp_GetColCount(m_hHlpRecv, &msg);
            if (msg.nIssueType > 0) handlePush(rows, cols, &msg);
        }
        CITICs_HsHlp_QueueEraseMsg(m_hHlpRecv, &msg);
    }
}

void AdapterCITIC_Trade::handlePush(int rowCount, int colCount, LPMSG_CTRL msg)
{
    for (int i = 0; i < rowCount; ++i) {
        if (CITICs_HsHlp_GetNextRow(m_hHlpRecv, msg) != 0) continue;
        showMsg(msg, m_hHlpRecv, i + 1, rowCount, colCount);
        CiticOrderPush order;
        std::shared_ptr<CiticTradePush> trade;
        // A row that raises no report does not end the message: the rows after it are handled.
        if (readPushRow(HelperValues(m_hHlpRecv, msg), m_accountType, order, trade) == PushRow::Skip) continue;
        reportPush(order, trade);
    }
}

void AdapterCITIC_Trade::reportPush(const CiticOrderPush& order, const std::shared_ptr<CiticTradePush>& trade)
{
    std::lock_guard<std::recursive_mutex> report(m_reportMutex);
    OrderRtn orderCopy;
    TradeRtn tradeCopy;
    bool haveTrade = false;
    {
        std::lock_guard<std::mutex> lock(m_ordersMutex);
        auto it = m_orders.find(textOf(order.batchNo));
        if (it == m_orders.end()) return; // an order this adapter did not place
        OrderState& state = *it->second;
        OrderRtn& rtn = state.rtn;
        const OrderInsert& in = rtn.m_orderInsert;
        if (in.m_direction == Direction::ETFPur || in.m_direction == Direction::ETFRed) {
            // The rows of the fund's component codes are not the order's own.
            if (order.exchangeID != in.m_instrumentKey.m_exchangeID ||
                textOf(order.code) != textOf(in.m_instrumentKey.m_instrumentID))
                return;
        }
        if (trade) {
            const std::string no = textOf(trade->businessNo);
            // A message delivered twice must not count its fills twice.
            if (!no.empty() && !state.fills.insert(no).second) return;
        }
        if (order.status != OrderStatus::NA) rtn.m_status = order.status;
        if (trade) {
            rtn.m_remainVolume -= trade->businessAmount;
            rtn.m_tradeVolume += trade->businessAmount;
            rtn.m_tradeVolumeOne = trade->businessAmount;
            rtn.m_tradePrice = leadingDecimal(textOf(trade->businessPrice));
            std::memset(&tradeCopy, 0, sizeof tradeCopy);
            tradeCopy.m_orderInsert = in;
            tradeCopy.m_tradePrice = rtn.m_tradePrice;
            tradeCopy.m_tradeVolume = trade->businessAmount;
            tradeCopy.m_tradeDay = in.m_tradingDay;
            tradeCopy.m_tradeTime = clampInt(leadingInteger(textOf(trade->businessTime)));
            setText(tradeCopy.m_tradeID, textOf(trade->businessNo));
            haveTrade = true;
        }
        if (rtn.m_status == OrderStatus::AllTraded && rtn.m_remainVolume > 0)
            rtn.m_status = OrderStatus::PartTradedQueueing;
        orderCopy = rtn;
    }
    if (haveTrade) sigTradeRtn(&tradeCopy);
    sigOrderRtn(&orderCopy);
}

int AdapterCITIC_Trade::post(WorkerPool::PoolTask task)
{
    std::shared_ptr<WorkerPool> pool;
    {
        std::lock_guard<std::mutex> run(m_runMutex);
        pool = m_pool;
    }
    return pool ? pool->post(std::move(task)) : -1;
}

bool AdapterCITIC_Trade::postAnswer(Answer answer)
{
    std::shared_ptr<SerialQueue> io;
    {
        std::lock_guard<std::mutex> run(m_runMutex);
        io = m_io;
    }
    return io && io->post(std::move(answer));
}

} // namespace Adapter
} // namespace Base
} // namespace QV
