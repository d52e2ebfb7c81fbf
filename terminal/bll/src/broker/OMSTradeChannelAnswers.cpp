// The orders the channel sent and whose answer has not come: their time limit, the unknown
// outcome past it, and the answer or report that ends the wait.
#include <SarvikBLL/OMSTradeChannel.h>

#include <SarvikBLL/communication/QuoteDef.h>

#include <QV/Base/Common/LogMacros.h>

#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QV/Base/Common/WallClock.h>

namespace {

const char* const kLog = "";
// Awaited orders kept at most; the oldest go first past this (their outcome was said unknown).
constexpr size_t kMaxAwaited = 1024;
// Far above a day's orders of one trader; past it the oldest knowledge goes all at once.
constexpr int kMaxOwnOrders = 20000;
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
        // Stamped as the order system stamps its reports, so the row reads the clock of its
        // neighbours: its wall clock, UTC+8 all year, whatever zone the machine is in.
        const QDateTime wall = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).addSecs(8 * 3600);
        const QDate day = wall.date();
        const QTime now = wall.time();
        sent.InsertDate = (day.year() * 100 + day.month()) * 100 + day.day();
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
    bool lateRequest = false;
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
        // A change or cancel left without answer tells a silent link as an order does.
        for (auto& entry : m_awaitedRequests) {
            if (!entry.second.overdue && now - entry.second.sentMs >= m_answerLimitMs.load()) {
                entry.second.overdue = true;
                lateRequest = true;
            }
            waiting = waiting || !entry.second.overdue;
        }
    }
    if (!waiting && m_answerTimer && QThread::currentThread() == thread()) m_answerTimer->stop();
    if (late.isEmpty() && !lateRequest) return;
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

void OMSTradeChannel::orderAnswered(int requestId, int errorId, bool reported)
{
    AwaitedOrder a;
    {
        QMutexLocker lock(&m_awaitedMutex);
        auto it = m_awaited.find(requestId);
        if (it == m_awaited.end()) return;
        a = it->second;
        m_awaited.erase(it);
        // Accepted before its report: the report that follows is this terminal's order.
        if (!reported && errorId == 0) {
            m_acceptedUnreported.push_back(a);
            while (m_acceptedUnreported.size() > kMaxAwaited) m_acceptedUnreported.pop_front();
        }
    }
    emit sigOrderAnswered(requestId, errorId, a.overdue, a.description);
}

void OMSTradeChannel::awaitRequest(const QString& key)
{
    {
        QMutexLocker lock(&m_awaitedMutex);
        AwaitedRequest r;
        r.sentMs = answerNow();
        m_awaitedRequests[key] = r;
        while (m_awaitedRequests.size() > kMaxAwaited) m_awaitedRequests.erase(m_awaitedRequests.begin());
    }
    armAnswerTimer();
}

void OMSTradeChannel::requestAnswered(const QString& key)
{
    QMutexLocker lock(&m_awaitedMutex);
    m_awaitedRequests.erase(key);
}

void OMSTradeChannel::rowsArrived(const QList<TradeEntrustNodeData>& rows, bool wholeList, int listAsked)
{
    QList<int> reported;
    QList<QPair<int, QString>> absent;
    {
        QMutexLocker lock(&m_awaitedMutex);
        if (m_awaited.empty() && m_acceptedUnreported.empty()) return;
        const auto own = [this](const QString& orderId) {
            if (m_ownOrderIds.size() >= kMaxOwnOrders) m_ownOrderIds.clear();
            m_ownOrderIds.insert(orderId);
        };
        // Each new row ends the wait of the oldest awaited order it can be.
        for (const auto& row : rows) {
            if (m_ownOrderIds.contains(row.orderId)) continue;
            bool matched = false;
            for (auto& entry : m_awaited) {
                AwaitedOrder& a = entry.second;
                if (!a.plain || reported.contains(entry.first) || a.knownIds.contains(row.orderId) || !sameOrder(a, row))
                    continue;
                reported.append(entry.first);
                own(row.orderId);
                matched = true;
                break;
            }
            if (matched) continue;
            // The first report of an order whose acceptance came before it.
            for (auto it = m_acceptedUnreported.begin(); it != m_acceptedUnreported.end(); ++it) {
                if (it->knownIds.contains(row.orderId) || !sameOrder(*it, row)) continue;
                own(row.orderId);
                m_acceptedUnreported.erase(it);
                break;
            }
        }
        // The order system's whole list, asked after an order said unknown was sent, and without
        // it: that order never reached it (its answer would have come before the list). Nothing
        // more will report it, and it must not take the report of a later order alike. A list
        // asked before the order left says nothing of it. Request ids only grow.
        if (wholeList) {
            for (auto it = m_awaited.begin(); it != m_awaited.end();) {
                if (it->second.plain && it->second.overdue && !reported.contains(it->first) && it->first < listAsked) {
                    absent.append({it->first, it->second.description});
                    it = m_awaited.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    for (const auto& a : absent) {
        QV_LOG_WARN(kLog, "OMSTradeChannel order sequenceid:%d of unknown outcome is not on the order list", a.first);
        // Its unknown box and its row go with it.
        emit sigOrderAnswered(a.first, kNotOnOrderList, true, a.second);
    }
    for (int id : reported) orderAnswered(id, 0, true);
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
    {
        // The page follows its changes and cancels past the loss; no silence to tell of them.
        QMutexLocker lock(&m_awaitedMutex);
        m_awaitedRequests.clear();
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
        m_acceptedUnreported.clear();
        m_ownOrderIds.clear();
        m_awaitedRequests.clear();
    }
    QMutexLocker lock(&m_cancelIdsMutex);
    m_conditionCancels.clear();
}

bool OMSTradeChannel::isOwnOrder(const QString& orderId) const
{
    QMutexLocker lock(&m_awaitedMutex);
    return m_ownOrderIds.contains(orderId);
}
