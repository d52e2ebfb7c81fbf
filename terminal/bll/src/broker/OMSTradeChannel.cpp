// The channel's life, its requests and the slots of the order manager's signals.
#include <SarvikBLL/OMSTradeChannel.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include "OmsText.h"

#include <QV/Base/Common/LogFew.h>
#include <QV/Base/Common/LogMacros.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstring>

namespace {

const char* const kLog = "";
// Order kinds kept for refusals still to come; the oldest go first past this.
constexpr size_t kMaxOrderKinds = 1024;
// "The order system refused the order (number: its words)", for a number without a table text.
constexpr int kTextRefusedWithWords = 9186;

QString fundsAccount() { return SystemSingleton::getInstance()->getFoundsAccount(); }

// The device description written into order records (a text of numbered items).
QString terminalInfo()
{
    const char* equipment = SystemSingleton::getInstance()->getEquipment();
    return equipment ? QString::fromUtf8(equipment) : QString();
}

template <class T>
T zeroed()
{
    T rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    return rec;
}

bool tradeAccountLoggedIn()
{
    LocalMemoryCache* cache = LocalMemoryCache::getInstance();
    return cache && cache->getAccountLoginStatus();
}

} // namespace

QString OMSTradeChannel::m_code;
int OMSTradeChannel::m_exchange = 0;
qint64 OMSTradeChannel::m_posinum = -1;

OMSTradeChannel* OMSTradeChannel::getInstance()
{
    static OMSTradeChannel channel;
    return &channel;
}

OMSTradeChannel::OMSTradeChannel()
{
    qRegisterMetaType<QV::RspInfoField>("QV::RspInfoField");
    qRegisterMetaType<TradeEntrustNodeData>("TradeEntrustNodeData");
    qRegisterMetaType<TradeOverInfoData>("TradeOverInfoData");
    qRegisterMetaType<TradePositionNodeData>("TradePositionNodeData");
    qRegisterMetaType<TradeConditionNodeData>("TradeConditionNodeData");
    qRegisterMetaType<LoanStockOrder>("LoanStockOrder");
    qRegisterMetaType<LoanStockPosition>("LoanStockPosition");
    qRegisterMetaType<QV::StockLoanOrder>("QV::StockLoanOrder");
    qRegisterMetaType<QV::StockLoanPosition>("QV::StockLoanPosition");
    qRegisterMetaType<AssetsMap>("AssetsMap");
    // Its timers and queued calls run on the application's thread, whichever thread made it.
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());

    OMSManager* m = OMSManager::getInstance();
    auto& c = m_connections;
    c.emplace_back(m->m_sigRtnForcedUserLogout.connect([this] { slotForceLogout(); }));
    c.emplace_back(m->m_sigDisconnected.connect([this] { onDisconnectedServer(); }));
    c.emplace_back(m->m_sigRspUserLogin.connect([this](const QV::RspInfoField& i) { rtnRspLogin(i); }));
    c.emplace_back(m->m_sigRspOrderInsert.connect([this](int id, const QV::RspInfoField& i) { rtnOrderBuySell(id, i); }));
    c.emplace_back(m->m_sigRspOrderUpdate.connect([this](const QV::RspInfoField& i) { respEntrustUpdate(i); }));
    c.emplace_back(m->m_sigRspOrderCancel.connect([this](const QV::RspInfoField& i) { respEntrustCancel(i); }));
    c.emplace_back(m->m_sigRspOrderUpdateOf.connect([this](const std::string& id, int seq, const QV::RspInfoField& i) {
        entrustRequestAnswered(seq);
        emit sigRespEntrustUpdateOf(QString::fromStdString(id), seq, i);
    }));
    c.emplace_back(m->m_sigRspOrderCancelOf.connect([this](const std::string& id, int seq, const QV::RspInfoField& i) {
        entrustRequestAnswered(seq);
        emit sigRespEntrustCancelOf(QString::fromStdString(id), seq, i);
    }));
    c.emplace_back(m->m_sigRspQryOrder.connect(
        [this](const QV::RspInfoField& i, const std::vector<QV::OrderField>& r) { respEntrustList(i, r); }));
    c.emplace_back(m->m_sigRtnOrder.connect([this](const QV::OrderField& r) { respEntrustRtn(r); }));
    c.emplace_back(m->m_sigRtnTrade.connect([this](const QV::TradeField& r) { respTradeOver(r); }));
    c.emplace_back(m->m_sigRspQryPosition.connect(
        [this](const QV::RspInfoField& i, const std::vector<QV::PositionField>& r) { respPositionList(i, r); }));
    c.emplace_back(m->m_sigRspQryAccount.connect(
        [this](const QV::RspInfoField& i, const std::vector<QV::AccountField>& r) { rtnAssetsInfo(i, r); }));
    c.emplace_back(m->m_sigRspQryTrade.connect(
        [this](const QV::RspInfoField& i, const std::vector<QV::TradeField>& r) { respTradeList(i, r); }));
    c.emplace_back(m->m_sigRspCondOrderInsert.connect([this](const QV::RspInfoField& i) { rtnConditionOrder(i); }));
    c.emplace_back(m->m_sigRspCondOrderUpdate.connect([this](const QV::RspInfoField& i) { rtnConditionUpdate(i); }));
    c.emplace_back(m->m_sigRspCondOrderCancel.connect([this](const QV::RspInfoField& i) { respConditionCancel(i); }));
    c.emplace_back(m->m_sigRspQueryCondOrderDetail.connect(
        [this](const QV::RspInfoField& i, const std::vector<QV::ConditionOrderDetail*>& r) { respConditionList(i, r); }));
    c.emplace_back(m->m_sigRtnConditionOrderDetail.connect([this](const QV::ConditionOrderDetail& r) { respConditionRtn(r); }));
    c.emplace_back(m->m_sigRspStockLoanOrderInsert.connect([this](const QV::RspInfoField& i) { rtnInsertStockLoanOrder(i); }));
    c.emplace_back(m->m_sigRspStockLoanOrderCancel.connect([this](const QV::RspInfoField& i) { rtnCancelStockLoanOrder(i); }));
    c.emplace_back(m->m_sigRspQueryStockLoanOrder.connect(
        [this](const QV::RspInfoField& i, const std::vector<QV::StockLoanOrder>& r) { respLoanStockList(i, r); }));
    c.emplace_back(m->m_sigRtnStockLoanOrder.connect([this](const QV::StockLoanOrder& r) { rtnLoanStockOrder(r); }));
    c.emplace_back(m->m_sigRspQueryStockLoanPosition.connect(
        [this](const QV::RspInfoField& i, const std::vector<QV::StockLoanPosition>& r) { respLoanStockPosition(i, r); }));
    c.emplace_back(m->m_sigRtnStockLoanPosition.connect([this](const QV::StockLoanPosition& r) { rtnLoanStockPosition(r); }));
    c.emplace_back(m->m_sigRequestAnswered.connect([this](int id, const QV::RspInfoField& i) { requestAnswered(id, i); }));
    c.emplace_back(m->m_sigRtnStockLoanOrderInsertError.connect(
        [this](const QV::StockLoanOrderInsertError& r) { loanRefused(r); }));
}

OMSTradeChannel::~OMSTradeChannel() = default;

bool OMSTradeChannel::isomsConnect() { return OMSManager::getInstance()->isConnected(); }

void OMSTradeChannel::saveCodeEx(const QString& code, int exchange)
{
    m_code = code;
    m_exchange = exchange;
}

QList<TradePositionNodeData> OMSTradeChannel::getPositionList()
{
    QMutexLocker lock(&m_positionMutex);
    return m_positionList;
}

QList<TradeEntrustNodeData> OMSTradeChannel::getEntrustList()
{
    QMutexLocker lock(&m_entrustMutex);
    return m_entrustList;
}

QList<TradeOverInfoData> OMSTradeChannel::getTradeList()
{
    QMutexLocker lock(&m_tradeMutex);
    return m_tradeList;
}

QList<TradeConditionNodeData> OMSTradeChannel::getCondition()
{
    QMutexLocker lock(&m_conditionMutex);
    return m_conditionList;
}

QList<LoanStockOrder> OMSTradeChannel::getStockLoanList()
{
    QMutexLocker lock(&m_loanOrderMutex);
    return m_loanOrderList;
}

QMap<QString, LoanStockPosition> OMSTradeChannel::getLoanPositionMap()
{
    QMutexLocker lock(&m_loanPositionMutex);
    return m_loanPositionMap;
}

AssetsMap OMSTradeChannel::getAssets()
{
    QMutexLocker lock(&m_assetsMutex);
    return m_assets;
}

void OMSTradeChannel::clearCaches()
{
    {
        QMutexLocker lock(&m_assetsMutex);
        m_assets.clear();
    }
    {
        QMutexLocker lock(&m_positionMutex);
        m_positionList.clear();
        m_positionListAnswered = false;
    }
    m_positionsMoved = true;
    {
        QMutexLocker lock(&m_entrustMutex);
        m_entrustList.clear();
    }
    {
        QMutexLocker lock(&m_tradeMutex);
        m_tradeList.clear();
    }
    {
        QMutexLocker lock(&m_conditionMutex);
        m_conditionList.clear();
    }
    {
        QMutexLocker lock(&m_loanOrderMutex);
        m_loanOrderList.clear();
    }
    {
        QMutexLocker lock(&m_loanPositionMutex);
        m_loanPositionMap.clear();
    }
    {
        QMutexLocker lock(&m_orderKindMutex);
        m_orderKinds.clear();
    }
}

// --- Requests -------------------------------------------------------------------------------------

int OMSTradeChannel::reqLogin(const QString& account, const QString& password)
{
    {
        // Another account must never see this one's orders or funds.
        QMutexLocker lock(&m_accountMutex);
        if (!m_loggedAccount.isEmpty() && m_loggedAccount != account) {
            clearCaches();
            forgetAwaitedOrders();
        }
        m_loggedAccount = account;
    }
    m_sessionClosed = false;
    m_loginAbandoned = false;
    QByteArray user = OmsText::encode(account, 31);
    QByteArray pass = OmsText::encode(password, 40);
    const int result = OMSManager::getInstance()->login(user.constData(), pass.constData(), QV::BOOL_TRUE);
    pass.fill('\0');
    return result;
}

void OMSTradeChannel::abandonLogin()
{
    if (tradeAccountLoggedIn()) return;
    m_loginAbandoned = true;
}

void OMSTradeChannel::reqLogout()
{
    m_sessionClosed = true;
    m_posinum = -1;
    OMSManager::getInstance()->logout();
    clearCaches();
    forgetAwaitedOrders();
}

int OMSTradeChannel::reqAssets()
{
    m_positionsMoved = true;
    auto rec = zeroed<QV::QryAccountField>();
    OmsText::write(rec.Acct, fundsAccount());
    return OMSManager::getInstance()->reqQryAccount(&rec);
}

int OMSTradeChannel::reqPositionList(const TradePositionReqData& data)
{
    auto rec = zeroed<QV::QryPositionField>();
    OmsText::write(rec.Acct, data.account);
    return OMSManager::getInstance()->reqQryPosition(&rec);
}

int OMSTradeChannel::repEntrushList(const TradeEntrustReqData& data)
{
    auto rec = zeroed<QV::QryOrderField>();
    OmsText::write(rec.Acct, data.account);
    return OMSManager::getInstance()->reqQryOrder(&rec);
}

int OMSTradeChannel::reqTradeList(const TradeEntrustReqData& data)
{
    auto rec = zeroed<QV::QryTradeField>();
    OmsText::write(rec.Acct, data.account);
    return OMSManager::getInstance()->reqQryTrade(&rec);
}

int OMSTradeChannel::newRequestId() { return OMSManager::getInstance()->getNewSequenceId(); }

int OMSTradeChannel::reqOrderBuySell(const reqOrderdata& data, bool, int* requestId)
{
    auto rec = zeroed<QV::OrderInsertField>();
    OmsText::write(rec.Acct, fundsAccount());
    rec.Exch = static_cast<QV::ExchangeIDType>(data.exchange);
    OmsText::copy(rec.Code, data.code);
    rec.OpenClose = static_cast<QV::OffsetFlagType>(data.openClose);
    rec.Side = static_cast<QV::DirectionType>(data.side);
    rec.Volume = data.volume;
    rec.Price = data.price;
    rec.OrdType = static_cast<QV::OrderTypeType>(data.orderType);
    rec.TIF = static_cast<QV::TimeInForceType>(data.timeInForce);
    rec.PriceLevel = static_cast<QV::PriceLevelType>(data.priceLevel);
    rec.OrderFlag = data.orderOption;
    OmsText::write(rec.TerminalInfo, terminalInfo());
    m_lastOrderExchange = data.exchange;
    m_lastOrderMarketFlag = data.marketFlag;
    m_lastOrderKind = data.securityKind;
    OMSManager* m = OMSManager::getInstance();
    // The refusal of this order names this order's market, whatever was sent after it.
    const int seq = m->getNewSequenceId();
    {
        QMutexLocker lock(&m_orderKindMutex);
        m_orderKinds[seq] = OrderKind{data.exchange, data.marketFlag, data.securityKind};
        while (m_orderKinds.size() > kMaxOrderKinds) m_orderKinds.erase(m_orderKinds.begin());
    }
    // Awaited before it leaves, so that an answer however quick finds it.
    awaitOrder(seq, data);
    if (requestId) *requestId = seq;
    const int result = m->reqOrder(&rec, seq);
    if (result != 0) {
        {
            QMutexLocker lock(&m_orderKindMutex);
            m_orderKinds.erase(seq);
        }
        // Not sent: the caller says so at once; there is no answer to wait for.
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        m_awaited.erase(seq);
    }
    return result;
}

int OMSTradeChannel::reqEntrustUpdate(const TradeEntrustUpdateData& data)
{
    auto rec = zeroed<QV::OrderUpdateField>();
    OmsText::write(rec.Acct, data.account);
    OmsText::write(rec.OrdID, data.orderId);
    rec.Price = data.price;
    rec.Volume = data.volume;
    OmsText::write(rec.TerminalInfo, terminalInfo());
    // Awaited before it leaves, so that an answer however quick finds it; each change under its
    // own number, so that the answer of one never ends the wait of the next.
    const int seq = data.requestId > 0 ? data.requestId : newRequestId();
    awaitEntrustRequest(seq);
    const int result = OMSManager::getInstance()->reqOrderUpdate(&rec, seq);
    if (result != 0) entrustRequestAnswered(seq);
    return result;
}

int OMSTradeChannel::reqEntrustCacnel(const TradeEntrustCancelData& data)
{
    if (data.orderIds.isEmpty()) return -99999;
    const QString info = terminalInfo();
    int first = 0;
    for (const QString& id : data.orderIds) {
        auto rec = zeroed<QV::OrderCancelField>();
        OmsText::write(rec.Acct, data.account);
        OmsText::write(rec.OrdID, id);
        OmsText::write(rec.TerminalInfo, info);
        const int seq = data.orderIds.size() == 1 && data.requestId > 0 ? data.requestId : newRequestId();
        awaitEntrustRequest(seq);
        const int result = OMSManager::getInstance()->reqOrderCancel(&rec, seq);
        if (result != 0) {
            entrustRequestAnswered(seq);
            QV_LOG_ERROR(kLog, "reqEntrustCacnel orderid:%s not sent, result:%d", id.toUtf8().constData(), result);
            if (first == 0) first = result;
        }
    }
    return first;
}

void OMSTradeChannel::fillCondRecord(const reqCondOrderdata& d, QV::ReqCondOrderInsert& rec)
{
    OmsText::write(rec.Acct, fundsAccount());
    rec.Vol = d.volume;
    rec.Price = d.price;
    OmsText::copy(rec.Code, d.code);
    rec.Exch = static_cast<QV::ExchangeIDType>(d.exchange);
    rec.OrdType = static_cast<QV::OrderTypeType>(d.orderType);
    rec.TIF = static_cast<QV::TimeInForceType>(d.timeInForce);
    rec.PriceLevel = static_cast<QV::PriceLevelType>(d.priceLevel);
    rec.Dir = static_cast<QV::DirectionType>(d.side);
    rec.OpenClose = static_cast<QV::OffsetFlagType>(d.openClose);
    rec.CondOrdType = static_cast<QV::CondOrderTypeType>(d.conditionType);
    rec.PriceType = static_cast<QV::CondPriceType>(d.priceReference);
    rec.CompareOp = static_cast<QV::CompareOperatorType>(d.compareOperator);
    rec.BeginDate = d.startDate;
    rec.BeginTime = d.startTime;
    rec.EndDate = d.endDate;
    rec.EndTime = d.endTime;
    rec.TargetPrice = d.triggerPrice;
    rec.Trailing = d.trailing;
    rec.OffsetType = d.offsetType;
    rec.OffsetVal = d.offsetValue;
    // The remark field starts at byte 96 (the reference id's place) in this request.
    OmsText::copy(rec.RefID, d.remark);
}

namespace {

QString channelFieldText(const char* field, size_t size)
{
    return QString::fromLocal8Bit(field, static_cast<int>(strnlen(field, size)));
}

} // namespace

// "Sell AAPL 1": what the trader recognises a condition order by; its change says so first.
QString OMSTradeChannel::describeCondition(const reqCondOrderdata& d, bool change)
{
    const QString order = LTranslater::getTranstext(d.side == 2 ? 167 : 166) + QLatin1Char(' ')
                          + channelFieldText(d.code, sizeof d.code) + QLatin1Char(' ') + QString::number(d.volume);
    return change ? LTranslater::getTranstext(457) + QLatin1Char(' ') + order : order;
}

int OMSTradeChannel::sendAwaited(int sequence, int result)
{
    // Not sent: the caller says so at once; there is no answer to wait for.
    if (result != 0) {
        {
            std::lock_guard<std::mutex> lock(m_awaitedMutex);
            m_awaited.erase(sequence);
        }
        std::lock_guard<std::mutex> lock(m_cancelIdsMutex);
        m_conditionCancels.erase(sequence);
    }
    return result;
}

int OMSTradeChannel::reqConditionOrder(ConditionOrder origin, const reqCondOrderdata& data, int* requestId)
{
    m_conditionOrigin = origin;
    auto rec = zeroed<QV::ReqCondOrderInsert>();
    fillCondRecord(data, rec);
    OMSManager* m = OMSManager::getInstance();
    const int seq = m->getNewSequenceId();
    // Awaited before it leaves, so that an answer however quick finds it; its report carries
    // the remark the ticket gave it.
    awaitRequest(seq, RequestKind::Condition, channelFieldText(data.remark, sizeof data.remark),
                 describeCondition(data, false));
    if (requestId) *requestId = seq;
    return sendAwaited(seq, m->reqCondOrder(&rec, seq));
}

int OMSTradeChannel::reqConditionUpdate(const reqCondOrderdata& data, int* requestId)
{
    auto rec = zeroed<QV::ReqCondOrderInsert>();
    fillCondRecord(data, rec);
    OmsText::copy(rec.OrdID, data.conditionOrderId);
    OMSManager* m = OMSManager::getInstance();
    const int seq = m->getNewSequenceId();
    const QString id = channelFieldText(data.conditionOrderId, sizeof data.conditionOrderId);
    awaitRequest(seq, RequestKind::ConditionChange, id, describeCondition(data, true));
    if (requestId) *requestId = seq;
    return sendAwaited(seq, m->reqCondOrderUpdate(&rec, seq));
}

int OMSTradeChannel::reqConditionList(const TradeConditionReqData& data)
{
    auto rec = zeroed<QV::ReqQueryCondOrderDetail>();
    OmsText::write(rec.Acct, data.account);
    return OMSManager::getInstance()->reqQueryCondOrderDetail(&rec);
}

int OMSTradeChannel::reqConditionCancel(const TradeConditionCancelData& data, int* requestId)
{
    auto rec = zeroed<QV::RespCondOrderInsert>();
    OmsText::write(rec.Acct, data.account);
    OmsText::write(rec.OrdID, data.conditionOrderId);
    OMSManager* m = OMSManager::getInstance();
    const int seq = m->getNewSequenceId();
    awaitRequest(seq, RequestKind::ConditionCancel, data.conditionOrderId,
                 LTranslater::getTranstext(458) + QLatin1Char(' ') + data.conditionOrderId);
    if (requestId) *requestId = seq;
    return sendAwaited(seq, m->reqCondOrderCancel(&rec, seq));
}

int OMSTradeChannel::reqInsertStockLoanOrder(QV::ReqStockLoanOrderInsert record, int* requestId)
{
    OMSManager* m = OMSManager::getInstance();
    const int seq = m->getNewSequenceId();
    // The order's reports and its refusal carry its client order id back: one of the day's
    // own (the moment to the millisecond and the request's number) when the caller gave none.
    QString clientId = channelFieldText(record.ClOrdID, sizeof record.ClOrdID);
    if (clientId.isEmpty()) {
        clientId = QDateTime::currentDateTimeUtc().toString(QStringLiteral("'L'yyMMddhhmmsszzz")) + QString::number(seq);
        OmsText::write(record.ClOrdID, clientId);
        clientId = channelFieldText(record.ClOrdID, sizeof record.ClOrdID);
    }
    awaitRequest(seq, RequestKind::Loan, clientId,
                 LTranslater::getTranstext(1000) + QLatin1Char(' ') + channelFieldText(record.Code, sizeof record.Code)
                     + QLatin1Char(' ') + QString::number(record.Vol));
    if (requestId) *requestId = seq;
    return sendAwaited(seq, m->reqInsertStockLoanOrder(&record, seq));
}

int OMSTradeChannel::reqCancelStockLoanOrder(QV::ReqStockLoanOrderCancel record, int* requestId)
{
    OmsText::write(record.Acct, fundsAccount());
    OMSManager* m = OMSManager::getInstance();
    const int seq = m->getNewSequenceId();
    // Ended by the report of the order leaving the queue, or by the answer.
    awaitRequest(seq, RequestKind::LoanCancel, channelFieldText(record.OrdID, sizeof record.OrdID),
                 LTranslater::getTranstext(458) + QLatin1Char(' ') + channelFieldText(record.OrdID, sizeof record.OrdID));
    if (requestId) *requestId = seq;
    return sendAwaited(seq, m->reqCancelStockLoanOrder(&record, seq));
}

int OMSTradeChannel::reqQueryLoanStockOrder(QV::ReqQueryStockLoanOrder record)
{
    return OMSManager::getInstance()->reqQueryLoanStockOrder(&record);
}

int OMSTradeChannel::reqQueryLoanStockPosition(QV::ReqQueryStockLoanPosition record)
{
    return OMSManager::getInstance()->reqQueryLoanStockPosition(&record);
}

void OMSTradeChannel::askLoansCut()
{
    bool cut = false;
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        for (const auto& entry : m_awaited)
            cut = cut || (entry.second.cut && (entry.second.kind == RequestKind::Loan
                                               || entry.second.kind == RequestKind::LoanCancel));
    }
    if (!cut) return;
    QV::ReqQueryStockLoanOrder query;
    std::memset(static_cast<void*>(&query), 0, sizeof query);
    OmsText::write(query.Acct, fundsAccount());
    reqQueryLoanStockOrder(query);
}

// --- Slots ----------------------------------------------------------------------------------------

void OMSTradeChannel::onConnectedServer()
{
    MsgServiceStatus status;
    status.type = 2;
    status.state = 2;
    m_serviceStatusSignal(status);
    QV_LOG_FATAL(kLog, "OMSTradeChannel onConnectedServer type: %d, state: %d", status.type, status.state);
}

void OMSTradeChannel::slotForceLogout()
{
    m_posinum = -1;
    OMSManager::getInstance()->logout();
    clearCaches();
    forgetAwaitedOrders();
    emit sigForceLogout();
}

void OMSTradeChannel::onDisconnectedServer()
{
    // What was cached belongs to a session that has ended; the re-login asks for it again.
    clearCaches();
    allAwaitedUnknown();
    if (!tradeAccountLoggedIn()) return;
    MsgServiceStatus status;
    status.type = 2;
    status.state = 1;
    m_serviceStatusSignal(status);
    QV_LOG_FATAL(kLog, "OMSTradeChannel onDisconnectedServer type: %d, state: %d", status.type, status.state);
}

void OMSTradeChannel::rtnRspLogin(const QV::RspInfoField& info)
{
    heard();
    const bool loggedIn = tradeAccountLoggedIn();
    if (!loggedIn && m_loginAbandoned.exchange(false)) {
        // Nobody waits for this answer any more; a success must not stay logged in unseen.
        QV_LOG_WARN(kLog, "OMSTradeChannel login answer %d after the login was given up", info.ErrorID);
        if (info.ErrorID == 0) reqLogout();
        return;
    }
    if (info.ErrorID == 0) {
        onConnectedServer();
        // The login asks for today's orders and the condition orders again; the loan list is
        // asked here when it holds the outcome of a request the link cut.
        askLoansCut();
        if (loggedIn) {
            emit sigTradeLoggedInAgain();
        } else {
            emit sigRtnLoginOMS(0, QString());
        }
        return;
    }
    const QString message = QString::fromUtf8(info.ErrorMsg, static_cast<int>(strnlen(info.ErrorMsg, sizeof info.ErrorMsg)));
    if (loggedIn) {
        emit sigRtnReLoginOMS(info.ErrorID, message);
    } else {
        emit sigRtnLoginOMS(info.ErrorID, message);
    }
}

void OMSTradeChannel::rtnOrderBuySell(int requestId, const QV::RspInfoField& info)
{
    // Ids of 0 or less are the answers a request gives itself while not connected.
    if (requestId > 0) {
        heard();
        orderAnswered(requestId, info.ErrorID);
    }
    OrderKind kind;
    bool known = false;
    {
        QMutexLocker lock(&m_orderKindMutex);
        auto it = m_orderKinds.find(requestId);
        if (it != m_orderKinds.end()) {
            kind = it->second;
            known = true;
            m_orderKinds.erase(it);
        }
    }
    if (info.ErrorID == 0) return;
    if (!known) kind = OrderKind{m_lastOrderExchange.load(), m_lastOrderMarketFlag.load(), m_lastOrderKind.load()};
    QString key = QString::number(info.ErrorID);
    if (info.ErrorID == 3006) {
        if (kind.marketFlag) {
            key += QLatin1Char('6');
        } else {
            switch (kind.exchange) {
            case QV::EXCHANGE_HKEX: key += QLatin1Char('2'); break;
            case QV::EXCHANGE_US: key += kind.kind == 0x20000 ? QLatin1Char('5') : QLatin1Char('3'); break;
            case QV::EXCHANGE_SSE:
            case QV::EXCHANGE_SZSE: key += QLatin1Char('1'); break;
            default: break;
            }
        }
    }
    emit sigRtnOrder(refusalText(key, info));
}

QString OMSTradeChannel::refusalText(const QString& key, const QV::RspInfoField& info)
{
    // The order system's text for the market's key, else for the bare number, else its own
    // message, else a text that names the number; the number follows, as the broker quotes it.
    QString text = OmsErrorMessage::errorMsg(key);
    if (text.trimmed().isEmpty()) text = OmsErrorMessage::errorMsg(QString::number(info.ErrorID));
    if (info.ErrorID == -2) {
        // The terminal's own "not connected" answer: no number of the order system's.
        return text.trimmed().isEmpty() ? LTranslater::getTranstext(85) : text;
    }
    if (!text.trimmed().isEmpty()) return QStringLiteral("%1 (%2)").arg(text.trimmed()).arg(info.ErrorID);
    // A number the table lacks: the refusal is said in the interface's language, with the
    // number and the order system's own words beside it, and no meaning made up for it.
    const QString words = OmsText::read(info.ErrorMsg).trimmed();
    if (words.isEmpty()) {
        const QString named = LTranslater::getTranstext(9660);
        return named.contains(QLatin1String("%1")) ? named.arg(info.ErrorID) : QString::number(info.ErrorID);
    }
    const QString said = LTranslater::getTranstext(kTextRefusedWithWords);
    if (!said.contains(QLatin1String("%2"))) return QStringLiteral("%1 (%2)").arg(words, QString::number(info.ErrorID));
    return said.arg(info.ErrorID).arg(words);
}

void OMSTradeChannel::respEntrustUpdate(const QV::RspInfoField& info)
{
    heard();
    emit sigRespEntrustUpdate(info);
}

void OMSTradeChannel::respEntrustCancel(const QV::RspInfoField& info)
{
    heard();
    emit sigRespEntrustCancel(info);
}

void OMSTradeChannel::respEntrustList(const QV::RspInfoField& info, const std::vector<QV::OrderField>& rows)
{
    heard();
    if (m_sessionClosed) return;
    if (info.ErrorID != 0) return;
    QList<TradeEntrustNodeData> list;
    list.reserve(static_cast<int>(rows.size()));
    for (const auto& r : rows) {
        TradeEntrustNodeData d;
        omsEntrustToTradeData(r, d);
        list.append(d);
    }
    rowsArrived(list, true, OMSManager::getInstance()->orderListAnswering());
    {
        QMutexLocker lock(&m_entrustMutex);
        m_entrustList.swap(list);
    }
    emit sigRespEntrustList(info);
}

namespace {

// Replaces the first row with the same key, or appends.
template <class Row>
void mergeFirst(QList<Row>& list, const Row& row)
{
    const int at = list.indexOf(row);
    if (at >= 0) {
        list[at] = row;
    } else {
        list.append(row);
    }
}

} // namespace

void OMSTradeChannel::respEntrustRtn(const QV::OrderField& row)
{
    heard();
    if (m_sessionClosed) return;
    TradeEntrustNodeData d;
    omsEntrustToTradeData(row, d);
    // A sell order holds its shares while it works and frees them when it ends.
    if (row.Side == QV::DIRECTION_SELL && row.Status != QV::ORDER_STATUS_PENDING_REPLACE
        && row.Status != QV::ORDER_STATUS_PENDING_CANCEL)
        m_positionsMoved = true;
    rowsArrived({d}, false);
    {
        QMutexLocker lock(&m_entrustMutex);
        mergeFirst(m_entrustList, d);
    }
    emit sigRespEntrustRtn(d);
}

void OMSTradeChannel::respTradeOver(const QV::TradeField& row)
{
    heard();
    if (m_sessionClosed) return;
    TradeOverInfoData d;
    omsTradeOverToTradeData(row, d);
    m_positionsMoved = true;
    {
        QMutexLocker lock(&m_tradeMutex);
        mergeFirst(m_tradeList, d);
    }
    emit sigRespTradeOver(d);
}

void OMSTradeChannel::respTradeList(const QV::RspInfoField& info, const std::vector<QV::TradeField>& rows)
{
    if (m_sessionClosed) return;
    if (info.ErrorID != 0) return;
    QList<TradeOverInfoData> list;
    list.reserve(static_cast<int>(rows.size()));
    for (const auto& r : rows) {
        TradeOverInfoData d;
        omsTradeOverToTradeData(r, d);
        list.append(d);
    }
    {
        QMutexLocker lock(&m_tradeMutex);
        m_tradeList.swap(list);
    }
    emit sigRespTradeList(info);
}

void OMSTradeChannel::rtnConditionOrder(const QV::RspInfoField& info)
{
    if (info.ErrorID == 0) return;
    const QString text = OmsErrorMessage::errorMsg(QString::number(info.ErrorID));
    if (m_conditionOrigin.load() == 1) {
        emit sigRtnConTable(text);
    } else {
        emit sigRtnConPanel(text);
    }
}

void OMSTradeChannel::rtnConditionUpdate(const QV::RspInfoField& info)
{
    if (info.ErrorID != 0) emit sigRespConditionUpdate(info);
}

void OMSTradeChannel::respConditionCancel(const QV::RspInfoField& info) { emit sigRespConditionCancel(info); }

void OMSTradeChannel::respConditionList(const QV::RspInfoField& info, const std::vector<QV::ConditionOrderDetail*>& rows)
{
    if (m_sessionClosed) return;
    if (info.ErrorID != 0) return;
    QList<TradeConditionNodeData> list;
    for (const auto* r : rows) {
        if (!r) continue;
        TradeConditionNodeData d;
        omsConditionToTradeData(*r, d);
        list.append(d);
    }
    {
        QMutexLocker lock(&m_conditionMutex);
        m_conditionList.swap(list);
    }
    conditionsListed(rows);
    emit sigRespConditionList(info);
}

void OMSTradeChannel::respConditionRtn(const QV::ConditionOrderDetail& row)
{
    heard();
    conditionReported(row);
    TradeConditionNodeData d;
    omsConditionToTradeData(row, d);
    {
        QMutexLocker lock(&m_conditionMutex);
        mergeFirst(m_conditionList, d);
    }
    emit sigRespConditionRtn(d);
}

void OMSTradeChannel::rtnInsertStockLoanOrder(const QV::RspInfoField& info)
{
    heard();
    if (info.ErrorID != 0) emit sigRtnInsertStockLoanOrder(info);
}

void OMSTradeChannel::rtnCancelStockLoanOrder(const QV::RspInfoField& info)
{
    if (info.ErrorID != 0) emit sigRtnCancelStockLoanOrder(info);
}

void OMSTradeChannel::respLoanStockList(const QV::RspInfoField& info, const std::vector<QV::StockLoanOrder>& rows)
{
    if (info.ErrorID != 0) return;
    QList<LoanStockOrder> list;
    for (const auto& r : rows) {
        LoanStockOrder d;
        omsLoanOrderToTradeData(r, d);
        list.append(d);
    }
    {
        QMutexLocker lock(&m_loanOrderMutex);
        m_loanOrderList.swap(list);
    }
    loansReported(rows, true);
    emit sigRespLoanStockList(info);
}

void OMSTradeChannel::rtnLoanStockOrder(const QV::StockLoanOrder& row)
{
    heard();
    loansReported({row}, false);
    LoanStockOrder d;
    omsLoanOrderToTradeData(row, d);
    {
        QMutexLocker lock(&m_loanOrderMutex);
        bool found = false;
        for (auto& r : m_loanOrderList) {
            if (r == d) {
                r = d;
                found = true;
            }
        }
        if (!found) m_loanOrderList.append(d);
    }
    emit sigRespLoanStockList(zeroed<QV::RspInfoField>());
}

namespace {

QString loanKey(const LoanStockPosition& p) { return QStringLiteral("%1_%2").arg(p.code).arg(p.exchange); }

} // namespace

void OMSTradeChannel::respLoanStockPosition(const QV::RspInfoField& info, const std::vector<QV::StockLoanPosition>& rows)
{
    if (info.ErrorID != 0) return;
    {
        QMutexLocker lock(&m_loanPositionMutex);
        m_loanPositionMap.clear();
        for (const auto& r : rows) {
            LoanStockPosition d;
            omsLoanPositionToTradeData(r, d);
            m_loanPositionMap.insert(loanKey(d), d);
        }
    }
    emit sigRespLoanStockList(info);
}

void OMSTradeChannel::rtnLoanStockPosition(const QV::StockLoanPosition& row)
{
    LoanStockPosition d;
    omsLoanPositionToTradeData(row, d);
    {
        QMutexLocker lock(&m_loanPositionMutex);
        m_loanPositionMap.insert(loanKey(d), d);
    }
    emit sigUpdateLoanStockPosition(d.code, d.exchange);
}

void OMSTradeChannel::respPositionList(const QV::RspInfoField& info, const std::vector<QV::PositionField>& rows)
{
    heard();
    if (m_sessionClosed) return;
    // Asked again after order events all day: a few lines a minute are kept.
    QV_LOG_INFO_FEW(kLog, 2, "OMSTradeChannel respPositionList errorId = %d", info.ErrorID);
    if (info.ErrorID != 0) return;
    QList<TradePositionNodeData> list;
    double totalValue = 0;
    double totalProfit = 0;
    for (const auto& r : rows) {
        TradePositionNodeData d;
        omsPositionToTradeData(r, d);
        totalValue += d.marketValue * d.exchangeRate;
        totalProfit += d.profit * d.exchangeRate;
        list.append(d);
    }
    for (auto& d : list) {
        d.totalMarketValue = totalValue;
        d.share = totalValue == 0 ? 0 : std::abs(d.marketValue) * d.exchangeRate / totalValue;
    }
    AssetsMap copy;
    {
        QMutexLocker lock(&m_assetsMutex);
        assetsOf(StockMarketHKTotal).positionProfit = totalProfit;
        const double usd = assetsOf(StockMarketUSD).currencyExchangeRate;
        const double cny = assetsOf(StockMarketCNY).currencyExchangeRate;
        // A rate not known yet (0) leaves the converted profit at 0 instead of dividing by it.
        assetsOf(StockMarketUSTotal).positionProfit = usd != 0 ? totalProfit / usd : 0;
        assetsOf(StockMarketCNTotal).positionProfit = cny != 0 ? totalProfit / cny : 0;
        copy = m_assets;
    }
    emit sigRtnAssets(copy);
    const int size = list.size();
    {
        QMutexLocker lock(&m_positionMutex);
        m_positionList.swap(list);
        m_positionListAnswered = true;
    }
    QV_LOG_INFO_FEW(kLog, 2, "OMSTradeChannel send PositionList size = %d", size);
    emit sigRespPositionList(info);
}
