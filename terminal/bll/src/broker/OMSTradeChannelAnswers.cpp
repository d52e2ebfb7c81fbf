// The orders the channel sent and whose answer has not come: their time limit, the unknown
// outcome past it, and the answer or report that ends the wait.
#include <SarvikBLL/OMSTradeChannel.h>

#include <SarvikBLL/communication/QuoteDef.h>

#include "OmsText.h"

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

namespace {

const char* const kLog = "";
// Awaited orders kept at most; the oldest go first past this (their outcome was said unknown).
constexpr size_t kMaxAwaited = 1024;
// Far above a day's orders of one trader; past it the oldest knowledge goes all at once.
constexpr int kMaxOwnOrders = 20000;
constexpr int kCheckEveryMs = 200;

} // namespace

// "Buy 00700 100 @ 10.50": what the trader recognises the order by.
QString OMSTradeChannel::describeOrder(const reqOrderdata& d)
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

void OMSTradeChannel::setAnswerLimit(int milliseconds) { m_answerLimitMs = milliseconds; }

void OMSTradeChannel::setAnswerClock(std::function<qint64()> clock)
{
    std::lock_guard<std::mutex> lock(m_awaitedMutex);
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
    std::lock_guard<std::mutex> lock(m_awaitedMutex);
    return static_cast<int>(m_awaited.size());
}

bool OMSTradeChannel::sameOrder(const AwaitedOrder& a, const TradeEntrustNodeData& row)
{
    return row.code == a.code && row.side == a.side && row.volume == a.volume && std::fabs(row.price - a.price) < 1e-9;
}

bool OMSTradeChannel::awaitsRequest(int requestId) const
{
    std::lock_guard<std::mutex> lock(m_awaitedMutex);
    return m_awaited.count(requestId) != 0;
}

bool OMSTradeChannel::awaitsAnswer(const reqOrderdata& data) const
{
    TradeEntrustNodeData probe;
    probe.code = QString::fromLocal8Bit(data.code, static_cast<int>(strnlen(data.code, sizeof data.code)));
    probe.side = data.side == 2 ? -1 : 1;
    probe.volume = data.volume;
    probe.price = data.price;
    std::lock_guard<std::mutex> lock(m_awaitedMutex);
    for (const auto& entry : m_awaited)
        if (entry.second.plain && sameOrder(entry.second, probe)) return true;
    return false;
}

bool OMSTradeChannel::awaitedOrder(int requestId, TradeEntrustNodeData* row, QSet<QString>* knownIds) const
{
    std::lock_guard<std::mutex> lock(m_awaitedMutex);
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
    a.description = describeOrder(data);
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
        const QDateTime wall = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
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
        // Said to be sent before anything can say it was answered.
        std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
        {
            std::lock_guard<std::mutex> lock(m_awaitedMutex);
            a.sentMs = answerNow();
            m_awaited[requestId] = a;
            while (m_awaited.size() > kMaxAwaited) m_awaited.erase(m_awaited.begin());
        }
        emit sigOrderAwaiting(requestId, a.description);
    }
    armAnswerTimer();
}

bool OMSTradeChannel::isTableRequest(int requestId) const
{
    std::lock_guard<std::mutex> lock(m_awaitedMutex);
    return m_tableRequests.count(requestId) != 0;
}

void OMSTradeChannel::awaitRequest(int requestId, RequestKind kind, const QString& key, const QString& description)
{
    AwaitedOrder a;
    a.plain = false;
    a.kind = kind;
    a.key = key;
    a.description = description;
    if (kind == RequestKind::ConditionCancel) {
        std::lock_guard<std::mutex> lock(m_cancelIdsMutex);
        m_conditionCancels[requestId] = key;
        while (m_conditionCancels.size() > kMaxAwaited) m_conditionCancels.erase(m_conditionCancels.begin());
    }
    {
        std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
        const bool table = kind == RequestKind::ConditionChange || kind == RequestKind::ConditionCancel;
        {
            std::lock_guard<std::mutex> lock(m_awaitedMutex);
            a.sentMs = answerNow();
            m_awaited[requestId] = a;
            while (m_awaited.size() > kMaxAwaited) m_awaited.erase(m_awaited.begin());
            if (table) {
                m_tableRequests.insert(requestId);
                while (m_tableRequests.size() > kMaxAwaited) m_tableRequests.erase(m_tableRequests.begin());
            }
        }
        emit sigOrderAwaiting(requestId, a.description);
        if (table) emit sigConditionRequestAwaiting(requestId, key, kind == RequestKind::ConditionChange);
    }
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
        std::lock_guard<std::mutex> lock(m_cancelIdsMutex);
        const auto it = m_conditionCancels.find(requestId);
        if (it == m_conditionCancels.end()) return;
        cancelled = it->second;
        m_conditionCancels.erase(it);
    }
    emit sigConditionCancelAnswered(cancelled, info.ErrorID);
}

void OMSTradeChannel::conditionReported(const QV::ConditionOrderDetail& row, bool listed)
{
    // A report of a condition order ends the wait of the order that made it (the remark the
    // ticket gave it) and of its change or cancel (its id): a change by any report of it, a
    // cancel by the report of the order no longer waiting. A row of the list read after a lost
    // link also ends the change and the cancel the link cut, as the row shows them: a cancel of
    // an order still waiting did not happen.
    const QString id = QString::fromLocal8Bit(row.OrdID, static_cast<int>(strnlen(row.OrdID, sizeof row.OrdID)));
    const QString remark = QString::fromLocal8Bit(row.RefID, static_cast<int>(strnlen(row.RefID, sizeof row.RefID)));
    const bool waiting = row.Status == QV::COND_STATUS_WAITING;
    QList<QPair<int, int>> settled; // request id, error id
    QList<QPair<int, int>> cancels;
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        for (const auto& entry : m_awaited) {
            const AwaitedOrder& a = entry.second;
            if (a.plain || a.key.isEmpty()) continue;
            switch (a.kind) {
            case RequestKind::Condition:
                if (a.key == remark) settled.append({entry.first, 0});
                break;
            case RequestKind::ConditionChange:
                // A list read in the same session may be older than the change.
                if (a.key == id && !id.isEmpty() && (!listed || a.cut)) settled.append({entry.first, 0});
                break;
            case RequestKind::ConditionCancel:
                if (a.key != id || id.isEmpty()) break;
                if (!waiting) cancels.append({entry.first, 0});
                else if (listed && a.cut) cancels.append({entry.first, kNotOnOrderList});
                break;
            default: break;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_cancelIdsMutex);
        for (const auto& c : cancels) m_conditionCancels.erase(c.first);
    }
    for (const auto& r : settled) orderAnswered(r.first, r.second, true);
    for (const auto& c : cancels) {
        orderAnswered(c.first, c.second, true);
        emit sigConditionCancelAnswered(id, c.second);
    }
}

void OMSTradeChannel::conditionsListed(const std::vector<QV::ConditionOrderDetail*>& rows)
{
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    QSet<QString> ids;
    QSet<QString> remarks;
    for (const auto* r : rows) {
        if (!r) continue;
        conditionReported(*r, true);
        ids.insert(QString::fromLocal8Bit(r->OrdID, static_cast<int>(strnlen(r->OrdID, sizeof r->OrdID))));
        remarks.insert(QString::fromLocal8Bit(r->RefID, static_cast<int>(strnlen(r->RefID, sizeof r->RefID))));
    }
    // What the link cut and the whole list lacks: a condition order that never reached the
    // order system, a change or cancel of an order that is gone.
    QList<QPair<int, int>> settled;
    QList<QPair<int, QString>> cancels;
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        for (const auto& entry : m_awaited) {
            const AwaitedOrder& a = entry.second;
            if (!a.cut) continue;
            if (a.kind == RequestKind::Condition && !remarks.contains(a.key)) settled.append({entry.first, kNotOnOrderList});
            if (a.kind == RequestKind::ConditionChange && !ids.contains(a.key)) settled.append({entry.first, 0});
            if (a.kind == RequestKind::ConditionCancel && !ids.contains(a.key)) cancels.append({entry.first, a.key});
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_cancelIdsMutex);
        for (const auto& c : cancels) m_conditionCancels.erase(c.first);
    }
    for (const auto& r : settled) orderAnswered(r.first, r.second, true);
    for (const auto& c : cancels) {
        orderAnswered(c.first, 0, true);
        emit sigConditionCancelAnswered(c.second, 0);
    }
}

void OMSTradeChannel::loansReported(const std::vector<QV::StockLoanOrder>& rows, bool wholeList)
{
    // A loan order is known by the client order id it was sent with; its cancel ends with the
    // order leaving the queue, or, cut by a lost link, as the whole list shows the order.
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    QList<QPair<int, int>> settled;
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        if (m_awaited.empty()) return;
        QHash<QString, int> statusOf;
        QSet<QString> clientIds;
        for (const auto& r : rows) {
            clientIds.insert(OmsText::read(r.ClOrdID));
            statusOf.insert(OmsText::read(r.OrdID), r.Status);
        }
        for (const auto& entry : m_awaited) {
            const AwaitedOrder& a = entry.second;
            if (a.key.isEmpty()) continue;
            if (a.kind == RequestKind::Loan) {
                if (clientIds.contains(a.key)) settled.append({entry.first, 0});
                else if (wholeList && a.cut) settled.append({entry.first, kNotOnOrderList});
            } else if (a.kind == RequestKind::LoanCancel) {
                const auto it = statusOf.constFind(a.key);
                const bool queued = it != statusOf.constEnd()
                                    && (it.value() == QV::ORDER_STATUS_PENDING || it.value() == QV::ORDER_STATUS_NEW);
                if (it != statusOf.constEnd() && !queued) settled.append({entry.first, 0});
                else if (wholeList && a.cut) settled.append({entry.first, queued ? kNotOnOrderList : 0});
            }
        }
    }
    for (const auto& r : settled) orderAnswered(r.first, r.second, true);
}

void OMSTradeChannel::loanRefused(const QV::StockLoanOrderInsertError& push)
{
    heard();
    const QString clientId = OmsText::read(push.ClOrdID);
    if (clientId.isEmpty()) return;
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    int refused = 0;
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        for (const auto& entry : m_awaited)
            if (entry.second.kind == RequestKind::Loan && entry.second.key == clientId) refused = entry.first;
    }
    if (refused != 0) orderAnswered(refused, push.ErrID != 0 ? push.ErrID : -1);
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
    // An answer that comes while this runs is said after the unknown outcome, never before it.
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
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
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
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
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        auto it = m_awaited.find(requestId);
        if (it == m_awaited.end()) return;
        a = it->second;
        m_awaited.erase(it);
        // Accepted before its report: the report that follows is this terminal's order. Only
        // a plain order's report is a row of today's orders.
        if (a.plain && !reported && errorId == 0) {
            m_acceptedUnreported.push_back(a);
            while (m_acceptedUnreported.size() > kMaxAwaited) m_acceptedUnreported.pop_front();
        }
    }
    emit sigOrderAnswered(requestId, errorId, a.overdue, a.description);
}

void OMSTradeChannel::awaitEntrustRequest(int sequence)
{
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        AwaitedRequest r;
        r.sentMs = answerNow();
        m_awaitedRequests[sequence] = r;
        while (m_awaitedRequests.size() > kMaxAwaited) m_awaitedRequests.erase(m_awaitedRequests.begin());
    }
    armAnswerTimer();
}

void OMSTradeChannel::entrustRequestAnswered(int sequence)
{
    std::lock_guard<std::mutex> lock(m_awaitedMutex);
    m_awaitedRequests.erase(sequence);
}

void OMSTradeChannel::rowsArrived(const QList<TradeEntrustNodeData>& rows, bool wholeList, int listAsked)
{
    QList<int> reported;
    QList<QPair<int, QString>> absent;
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        if (m_awaited.empty() && m_acceptedUnreported.empty()) return;
        const auto own = [this](const QString& orderId) {
            if (m_ownOrderIds.size() >= kMaxOwnOrders) m_ownOrderIds.clear();
            m_ownOrderIds.insert(orderId);
        };
        // Each new row is the report of the oldest order it can be: one accepted before it,
        // whose report comes first, else one still awaited.
        for (const auto& row : rows) {
            if (m_ownOrderIds.contains(row.orderId)) continue;
            bool matched = false;
            for (auto it = m_acceptedUnreported.begin(); it != m_acceptedUnreported.end(); ++it) {
                if (it->knownIds.contains(row.orderId) || !sameOrder(*it, row)) continue;
                own(row.orderId);
                m_acceptedUnreported.erase(it);
                matched = true;
                break;
            }
            if (matched) continue;
            for (auto& entry : m_awaited) {
                AwaitedOrder& a = entry.second;
                if (!a.plain || reported.contains(entry.first) || a.knownIds.contains(row.orderId) || !sameOrder(a, row))
                    continue;
                reported.append(entry.first);
                own(row.orderId);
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
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        for (auto& entry : m_awaited) {
            entry.second.cut = true;
            if (entry.second.overdue) continue;
            entry.second.overdue = true;
            cut.append({entry.first, entry.second.description});
        }
    }
    {
        // The page follows its changes and cancels past the loss; no silence to tell of them.
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        m_awaitedRequests.clear();
    }
    // The loss took their answers; the lists read after the login again show them. A link said
    // silent is silent no more: it is gone, which the trader is told otherwise.
    if (m_linkSilent.exchange(false)) emit sigTradeLinkSilent(false);
    for (const auto& c : cut) {
        QV_LOG_WARN(kLog, "OMSTradeChannel order sequenceid:%d unanswered when the link was lost: outcome unknown", c.first);
        emit sigOrderOutcomeUnknown(c.first, c.second);
    }
}

void OMSTradeChannel::forgetAwaitedOrders()
{
    std::lock_guard<std::recursive_mutex> tell(m_tellMutex);
    {
        std::lock_guard<std::mutex> lock(m_awaitedMutex);
        m_awaited.clear();
        m_acceptedUnreported.clear();
        m_ownOrderIds.clear();
        m_awaitedRequests.clear();
    }
    std::lock_guard<std::mutex> lock(m_cancelIdsMutex);
    m_conditionCancels.clear();
}

bool OMSTradeChannel::isOwnOrder(const QString& orderId) const
{
    std::lock_guard<std::mutex> lock(m_awaitedMutex);
    return m_ownOrderIds.contains(orderId);
}
