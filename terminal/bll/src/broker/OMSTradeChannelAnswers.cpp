// The orders the channel sent and whose answer has not come: their time limit, the unknown
// outcome past it, and the answer or report that ends the wait.
#include <SarvikBLL/OMSTradeChannel.h>

#include <SarvikBLL/communication/QuoteDef.h>

#include <QV/Base/Common/LogMacros.h>

#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const kLog = "";
// Awaited orders kept at most; the oldest go first past this (their outcome was said unknown).
constexpr size_t kMaxAwaited = 1024;
constexpr int kCheckEveryMs = 200;

// "Buy 00700 100 @ 10.50": what the trader recognises the order by.
QString describe(const reqOrderdata& d)
{
    const QString side = LTranslater::getTranstext(d.side == 2 ? 167 : 166);
    const QString code = QString::fromLocal8Bit(d.code, static_cast<int>(strnlen(d.code, sizeof d.code)));
    QString text = side + QLatin1Char(' ') + code + QLatin1Char(' ') + QString::number(d.volume);
    if (d.price != 0) {
        // Two decimals as the ticket shows them, three where the price has them.
        QString price = QString::number(d.price, 'f', 3);
        if (price.endsWith(QLatin1Char('0'))) price.chop(1);
        text += QStringLiteral(" @ ") + price;
    }
    return text;
}

} // namespace

void OMSTradeChannel::setAnswerLimit(int milliseconds) { m_answerLimitMs = milliseconds; }

void OMSTradeChannel::setAnswerClock(std::function<qint64()> clock)
{
    QMutexLocker lock(&m_awaitedMutex);
    m_answerClock = std::move(clock);
}

qint64 OMSTradeChannel::answerNow() const
{
    // m_awaitedMutex held.
    if (m_answerClock) return m_answerClock();
    static QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}

int OMSTradeChannel::ordersAwaitingAnswer() const
{
    QMutexLocker lock(&m_awaitedMutex);
    return static_cast<int>(m_awaited.size());
}

bool OMSTradeChannel::sameOrder(const AwaitedOrder& a, const TradeEntrustNodeData& row)
{
    return row.code == a.code && row.side == a.side && row.volume == a.volume && std::fabs(row.price - a.price) < 1e-9;
}

bool OMSTradeChannel::awaitsRequest(int requestId) const
{
    QMutexLocker lock(&m_awaitedMutex);
    return m_awaited.count(requestId) != 0;
}

bool OMSTradeChannel::awaitsAnswer(const reqOrderdata& data) const
{
    TradeEntrustNodeData probe;
    probe.code = QString::fromLocal8Bit(data.code, static_cast<int>(strnlen(data.code, sizeof data.code)));
    probe.side = data.side == 2 ? -1 : 1;
    probe.volume = data.volume;
    probe.price = data.price;
    QMutexLocker lock(&m_awaitedMutex);
    for (const auto& entry : m_awaited)
        if (entry.second.plain && sameOrder(entry.second, probe)) return true;
    return false;
}

bool OMSTradeChannel::awaitedOrder(int requestId, TradeEntrustNodeData* row, QSet<QString>* knownIds) const
{
    QMutexLocker lock(&m_awaitedMutex);
    const auto it = m_awaited.find(requestId);
    if (it == m_awaited.end() || !it->second.plain) return false;
    if (row) *row = it->second.row;
    if (knownIds) *knownIds = it->second.knownIds;
    return true;
}

void OMSTradeChannel::awaitOrder(int requestId, const reqOrderdata& data)
{
    AwaitedOrder a;
    a.code = QString::fromLocal8Bit(data.code, static_cast<int>(strnlen(data.code, sizeof data.code)));
    a.side = data.side == 2 ? -1 : 1;
    a.volume = data.volume;
    a.price = data.price;
    a.description = describe(data);
    {
        // The row as a report of it would be turned (name, kind text, market), sent now and
        // in no state of the order system's yet.
        QV::OrderField sent;
        std::memset(static_cast<void*>(&sent), 0, sizeof sent);
        sent.Exch = static_cast<QV::ExchangeIDType>(data.exchange);
        std::memcpy(sent.Code, data.code, std::min(sizeof sent.Code - 1, strnlen(data.code, sizeof data.code)));
        sent.OpenClose = static_cast<QV::OffsetFlagType>(data.openClose);
        sent.Side = static_cast<QV::DirectionType>(data.side);
        sent.Volume = data.volume;
        sent.Vol = data.volume;
        sent.Price = data.price;
        sent.OrdType = static_cast<QV::OrderTypeType>(data.orderType);
        sent.TIF = static_cast<QV::TimeInForceType>(data.timeInForce);
        sent.PriceLevel = static_cast<QV::PriceLevelType>(data.priceLevel);
        const QTime now = QTime::currentTime();
        sent.InsertTime = ((now.hour() * 100 + now.minute()) * 100 + now.second()) * 1000 + now.msec();
        omsEntrustToTradeData(sent, a.row);
        a.row.status = 0;
        a.row.statusText.clear();
        a.row.orderId.clear();
    }
    {
        // Rows alike already on the list are other orders: the report of this one is a row
        // with another id.
        QMutexLocker lock(&m_entrustMutex);
        for (const auto& row : m_entrustList)
            if (sameOrder(a, row)) a.knownIds.insert(row.orderId);
    }
    {
        QMutexLocker lock(&m_awaitedMutex);
        a.sentMs = answerNow();
        m_awaited[requestId] = a;
        while (m_awaited.size() > kMaxAwaited) m_awaited.erase(m_awaited.begin());
    }
    emit sigOrderAwaiting(requestId, a.description);
    armAnswerTimer();
}

void OMSTradeChannel::awaitRequest(int requestId, const QString& key, const QString& description, bool conditionCancel)
{
    AwaitedOrder a;
    a.plain = false;
    a.key = key;
    a.description = description;
    if (conditionCancel) {
        QMutexLocker lock(&m_cancelIdsMutex);
        m_conditionCancels[requestId] = key;
        while (m_conditionCancels.size() > kMaxAwaited) m_conditionCancels.erase(m_conditionCancels.begin());
    }
    {
        QMutexLocker lock(&m_awaitedMutex);
        a.sentMs = answerNow();
        m_awaited[requestId] = a;
        while (m_awaited.size() > kMaxAwaited) m_awaited.erase(m_awaited.begin());
    }
    emit sigOrderAwaiting(requestId, a.description);
    armAnswerTimer();
}

void OMSTradeChannel::requestAnswered(int requestId, const QV::RspInfoField& info)
{
    // Ids of 0 or less are the answers a request gives itself while not connected.
    if (requestId <= 0) return;
    heard();
    orderAnswered(requestId, info.ErrorID);
    QString cancelled;
    {
        QMutexLocker lock(&m_cancelIdsMutex);
        const auto it = m_conditionCancels.find(requestId);
        if (it == m_conditionCancels.end()) return;
        cancelled = it->second;
        m_conditionCancels.erase(it);
    }
    emit sigConditionCancelAnswered(cancelled, info.ErrorID);
}

void OMSTradeChannel::conditionReported(const QV::ConditionOrderDetail& row)
{
    // A report of a condition order ends the wait of its change or cancel (its id) and of the
    // order that made it (the remark the ticket gave it).
    const QString id = QString::fromLocal8Bit(row.OrdID, static_cast<int>(strnlen(row.OrdID, sizeof row.OrdID)));
    const QString remark = QString::fromLocal8Bit(row.RefID, static_cast<int>(strnlen(row.RefID, sizeof row.RefID)));
    const bool waiting = row.Status == QV::COND_STATUS_WAITING;
    QList<int> reported;
    QList<int> cancels;
    {
        QMutexLocker lock(&m_awaitedMutex);
        for (const auto& entry : m_awaited) {
            const AwaitedOrder& a = entry.second;
            if (a.plain || a.key.isEmpty()) continue;
            if (a.key == remark || (a.key == id && !id.isEmpty())) reported.append(entry.first);
        }
    }
    {
        QMutexLocker lock(&m_cancelIdsMutex);
        const QList<int> matched = reported;
        for (int r : matched) {
            const auto it = m_conditionCancels.find(r);
            if (it == m_conditionCancels.end()) continue;
            // A cancel is answered by the report of the order that is no longer waiting.
            if (waiting) {
                reported.removeOne(r);
                continue;
            }
            cancels.append(r);
            m_conditionCancels.erase(it);
        }
    }
    for (int r : reported) orderAnswered(r, 0);
    for (int r : cancels) emit sigConditionCancelAnswered(id, 0);
}

void OMSTradeChannel::armAnswerTimer()
{
    // The timer lives on the channel's thread; a request may come from any thread.
    QMetaObject::invokeMethod(this, [this] {
        if (!m_answerTimer) {
            m_answerTimer = new QTimer(this);
            m_answerTimer->setInterval(kCheckEveryMs);
            connect(m_answerTimer, &QTimer::timeout, this, &OMSTradeChannel::checkAnswerDeadlines);
        }
        if (!m_answerTimer->isActive()) m_answerTimer->start();
    }, Qt::QueuedConnection);
}

void OMSTradeChannel::checkAnswerDeadlines()
{
    QList<QPair<int, QString>> late;
    bool waiting = false;
    {
        QMutexLocker lock(&m_awaitedMutex);
        const qint64 now = answerNow();
        for (auto& entry : m_awaited) {
            AwaitedOrder& a = entry.second;
            if (!a.overdue && now - a.sentMs >= m_answerLimitMs.load()) {
                a.overdue = true;
                late.append({entry.first, a.description});
            }
        }
        // Orders said unknown are followed by their reports; only the limit needs the timer.
        for (const auto& entry : m_awaited) waiting = waiting || !entry.second.overdue;
    }
    if (!waiting && m_answerTimer && QThread::currentThread() == thread()) m_answerTimer->stop();
    if (late.isEmpty()) return;
    if (!m_linkSilent.exchange(true)) {
        QV_LOG_WARN(kLog, "OMSTradeChannel the order system left an answer overdue: the trade link is silent");
        MsgServiceStatus status;
        status.type = 2;
        status.state = 3;
        m_serviceStatusSignal(status);
        emit sigTradeLinkSilent(true);
    }
    for (const auto& l : late) {
        QV_LOG_WARN(kLog, "OMSTradeChannel order sequenceid:%d has no answer in time: outcome unknown", l.first);
        emit sigOrderOutcomeUnknown(l.first, l.second);
    }
}

void OMSTradeChannel::heard()
{
    if (!m_linkSilent.exchange(false)) return;
    QV_LOG_INFO(kLog, "OMSTradeChannel the order system answers again");
    MsgServiceStatus status;
    status.type = 2;
    status.state = 2;
    m_serviceStatusSignal(status);
    emit sigTradeLinkSilent(false);
}

void OMSTradeChannel::orderAnswered(int requestId, int errorId)
{
    AwaitedOrder a;
    {
        QMutexLocker lock(&m_awaitedMutex);
        auto it = m_awaited.find(requestId);
        if (it == m_awaited.end()) return;
        a = it->second;
        m_awaited.erase(it);
    }
    emit sigOrderAnswered(requestId, errorId, a.overdue, a.description);
}

void OMSTradeChannel::rowsArrived(const QList<TradeEntrustNodeData>& rows, bool wholeList)
{
    QList<int> reported;
    QList<int> absent;
    {
        QMutexLocker lock(&m_awaitedMutex);
        if (m_awaited.empty()) return;
        // Each new row ends the wait of the oldest awaited order it can be.
        for (const auto& row : rows) {
            for (auto& entry : m_awaited) {
                AwaitedOrder& a = entry.second;
                if (!a.plain || reported.contains(entry.first) || a.knownIds.contains(row.orderId) || !sameOrder(a, row))
                    continue;
                reported.append(entry.first);
                break;
            }
        }
        // The order system's whole list, read after an order said unknown and without it: that
        // order never reached it (its answer would have come before the list). Nothing more will
        // report it, and it must not take the report of a later order alike.
        if (wholeList) {
            for (auto it = m_awaited.begin(); it != m_awaited.end();) {
                if (it->second.plain && it->second.overdue && !reported.contains(it->first)) {
                    absent.append(it->first);
                    it = m_awaited.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    for (int id : absent)
        QV_LOG_WARN(kLog, "OMSTradeChannel order sequenceid:%d of unknown outcome is not on the order list", id);
    for (int id : reported) orderAnswered(id, 0);
}

void OMSTradeChannel::allAwaitedUnknown()
{
    QList<QPair<int, QString>> cut;
    {
        QMutexLocker lock(&m_awaitedMutex);
        for (auto& entry : m_awaited) {
            if (entry.second.overdue) continue;
            entry.second.overdue = true;
            cut.append({entry.first, entry.second.description});
        }
    }
    // The loss took their answers; the lists read after the login again show them.
    m_linkSilent = false;
    for (const auto& c : cut) {
        QV_LOG_WARN(kLog, "OMSTradeChannel order sequenceid:%d unanswered when the link was lost: outcome unknown", c.first);
        emit sigOrderOutcomeUnknown(c.first, c.second);
    }
}

void OMSTradeChannel::forgetAwaitedOrders()
{
    {
        QMutexLocker lock(&m_awaitedMutex);
        m_awaited.clear();
    }
    QMutexLocker lock(&m_cancelIdsMutex);
    m_conditionCancels.clear();
}
