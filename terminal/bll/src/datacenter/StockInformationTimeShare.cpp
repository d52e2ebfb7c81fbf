// Time-share and deal stores of one instrument.
#include <SarvikBLL/datacenter/StockInformation.h>

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/MarketWeb.h>

#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveTimerData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>
#include <SarvikCommon/SendTimerData.h>
#include <SarvikCommon/SendTransactionData.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <cstring>
#include <QV/Base/Common/WallClock.h>

namespace {

using Market::QuoteDef::TimeLine;
using Market::QuoteDef::TimeSharingTrade;
using Market::QuoteDef::Transaction;

constexpr std::int32_t kAvgLineOff = 0x4;

std::int32_t tsDate(const QDate& d)
{
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

// The minute a point belongs to; a date of 0 is today.
std::int64_t minuteKey(std::int32_t date, std::int32_t time)
{
    if (date == 0) date = tsDate(QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date());
    return StockInformation::barKey(date, time / 100000 * 100000);
}

QDateTime dateTimeOfKey(std::int64_t key)
{
    return Utility::IntToQDateTime(static_cast<std::int32_t>(key / 1000000000LL),
                                   static_cast<std::int32_t>(key % 1000000000LL));
}

QString tsCode(const Market::Quote::InstrumentKey& key)
{
    return QString::fromUtf8(key.code, static_cast<int>(strnlen(key.code, sizeof key.code)));
}

// Minute rows of the K-line service as time-share points of past days, with the day's
// running average price.
template <typename Point>
std::vector<std::pair<std::int64_t, Point>> minutePoints(const ResponseListDataTemplate<ReceiveKLineData>& rows,
                                                         bool repurchase)
{
    std::vector<std::pair<std::int64_t, Point>> out;
    out.reserve(static_cast<std::size_t>(rows.size()));
    std::int32_t runningDate = 0;
    double amountSum = 0, volumeSum = 0;
    for (const ReceiveKLineData& row : rows) {
        const QDateTime& t = row.dateTime;
        if (!t.isValid()) continue;
        Point p;
        p.date = tsDate(t.date());
        p.time = t.time().hour() * 10000000 + t.time().minute() * 100000;
        p.price = static_cast<double>(static_cast<float>(row.close_px));
        p.volume = static_cast<std::int64_t>(row.total_volume_trade);
        p.amount = static_cast<std::int64_t>(row.total_value_trade);
        if (repurchase) {
            p.avgPrice = 0;
        } else {
            if (p.date != runningDate) {
                runningDate = p.date;
                amountSum = volumeSum = 0;
            }
            amountSum += static_cast<double>(p.amount);
            volumeSum += static_cast<double>(p.volume);
            p.avgPrice = volumeSum == 0 ? p.price : amountSum / volumeSum;
        }
        out.emplace_back(StockInformation::barKey(p.date, p.time), p);
    }
    return out;
}

template <typename Deal>
void renumber(std::map<std::int32_t, Deal>&, std::int32_t, std::int32_t)
{
}

template <>
void renumber(std::map<std::int32_t, Transaction>& store, std::int32_t lo, std::int32_t hi)
{
    if (store.empty()) return;
    auto first = store.find(lo);
    if (first == store.end()) first = store.begin();
    while (first != store.begin() && std::prev(first)->second.time == first->second.time) --first;
    auto last = store.find(hi);
    if (last == store.end()) last = std::prev(store.end());
    while (std::next(last) != store.end() && std::next(last)->second.time == last->second.time) ++last;
    const Transaction* previous = nullptr;
    for (auto it = first;; ++it) {
        Transaction& d = it->second;
        d.indexInSecond = (!previous || d.time / 1000 != previous->time / 1000) ? 1 : previous->indexInSecond + 1;
        previous = &d;
        if (it == last) break;
    }
}

template <typename Deal>
void storeDeals(std::map<std::int32_t, Deal>& store, const Deal* rows, int count)
{
    if (count <= 0 || !rows) return;
    std::int32_t lo = rows[0].order, hi = 0;
    for (int i = 0; i < count; ++i) {
        store[rows[i].order] = rows[i];
        lo = std::min(lo, rows[i].order);
        hi = std::max(hi, rows[i].order);
    }
    renumber(store, lo, hi);
    // A liquid instrument trades all day: the store keeps the newest deals only.
    while (store.size() > static_cast<std::size_t>(StockInformation::kDealsKept)) store.erase(store.begin());
}

// The first pass of a deal read; tells whether the web must complete it.
template <typename Deal>
bool readDeals(const std::map<std::int32_t, Deal>& store, int start, int count, QList<Deal>& out,
               SendTransactionData& request)
{
    if (start >= 0) {
        std::int64_t firstMissing = -1, lastMissing = -1;
        for (std::int64_t s = start; s < static_cast<std::int64_t>(start) + count; ++s) {
            auto it = s <= INT32_MAX ? store.find(static_cast<std::int32_t>(s)) : store.end();
            if (it != store.end()) {
                out.append(it->second);
            } else {
                Deal placeholder;
                placeholder.order = -1;
                out.append(placeholder);
                if (firstMissing < 0) firstMissing = s;
                lastMissing = s;
            }
        }
        if (firstMissing < 0) return false;
        request.query_num = static_cast<int>(lastMissing - firstMissing + 1);
        request.order = static_cast<int>(firstMissing);
        request.transaction_pagetype = 1;
        return true;
    }
    bool fetch = false;
    if (static_cast<int>(store.size()) < count) {
        std::int32_t previous = 0;
        for (const auto& d : store) {
            if (d.second.order != previous) fetch = true;
            previous = d.second.order;
            out.append(d.second);
        }
    } else {
        const std::int32_t newest = store.rbegin()->second.order;
        int k = 0;
        for (auto it = store.rbegin(); it != store.rend() && k < count; ++it, ++k) {
            if (it->second.order != newest - k) fetch = true;
            out.prepend(it->second);
        }
    }
    if (!fetch) return false;
    request.query_num = count;
    request.order = out.isEmpty() ? 0 : out.last().order;
    request.transaction_pagetype = 0;
    return true;
}

template <typename Deal>
void rereadDeals(const std::map<std::int32_t, Deal>& store, bool latest, int start, int count, QList<Deal>& out)
{
    out.clear();
    out.reserve(count);
    if (latest) {
        if (static_cast<int>(store.size()) < count) {
            for (const auto& d : store) out.append(d.second);
        } else {
            int k = 0;
            for (auto it = store.rbegin(); it != store.rend() && k < count; ++it, ++k) out.prepend(it->second);
        }
        return;
    }
    const std::int64_t end = static_cast<std::int64_t>(start) + count;
    for (auto it = store.lower_bound(start); it != store.end() && it->first < end; ++it) out.append(it->second);
}

} // namespace

// --- Time-share ------------------------------------------------------------------------------

void StockInformation::upDateTimerLine(const Market::QuoteDef::RespPCTimer* push)
{
    if (!push || push->count < 1) return;
    const TimeLine* points = push->points();
    QWriteLocker lock(&m_todayTimeLock);
    std::int64_t firstChanged = INT64_MAX;
    for (int i = 0; i < push->count; ++i) {
        TimeLine p = points[i];
        const std::int64_t key = minuteKey(p.date, p.time);
        firstChanged = std::min(firstChanged, key);
        if (!todayTimeLine.empty()) {
            auto r = todayTimeLine.find(key);
            if (r == todayTimeLine.end()) r = std::prev(todayTimeLine.end());
            p.highPrice = std::max(p.highPrice, r->second.highPrice);
            p.lowPrice = std::min(p.lowPrice, r->second.lowPrice);
            p.highAvgPrice = std::max(p.highAvgPrice, r->second.highAvgPrice);
            p.lowAvgPrice = std::min(p.lowAvgPrice, r->second.lowAvgPrice);
        }
        todayTimeLine[key] = p;
    }
    timeShareChanged(firstChanged);
}

void StockInformation::getTimerFromServer(const TimerKLineSendData& request, int pointsPerDay,
                                          const QDateTime& firstMinute)
{
    const MarketWeb web = MarketWeb::current();
    const QString exchange = Utility::exchangeIntToWebExchange(request.exchange);
    if (request.dayCount == 1) {
        SendTimerData q;
        q.stock_id = 0;
        q.code = request.code;
        q.exchange = exchange;
        ResponseListDataTemplate<ReceiveTimerData> rows;
        if (web.timer) web.timer(q, rows);
        if (rows.isEmpty()) {
            m_todayReloadPending = true;
            return;
        }
        QV_LOG_INFO("", "getTimerFromServer %s:%d size = %d", request.code.toUtf8().constData(), request.exchange,
                    static_cast<int>(rows.size()));
        QWriteLocker lock(&m_todayTimeLock);
        todayTimeLine.clear();
        m_todayReloadPending = false;
        timeShareChanged(kAllMinutes);
        bool first = true;
        double hi = 0, lo = 0, hiAvg = 0, loAvg = 0;
        for (const ReceiveTimerData& row : rows) {
            if (row.data_time_stamp.isEmpty()) continue;
            const QDateTime t = QDateTime::fromString(row.data_time_stamp, QStringLiteral("yyyyMMddHHmmss"));
            if (!t.isValid()) continue;
            TimeLine p;
            p.date = static_cast<std::int32_t>(row.data_time_stamp.toLongLong() / 1000000);
            p.time = (t.time().hour() * 100 + t.time().minute()) * 100000;
            p.price = static_cast<double>(static_cast<float>(row.last_px));
            p.avgPrice = static_cast<double>(static_cast<float>(row.avg_px_for_chart));
            p.volume = static_cast<std::int64_t>(row.total_volume_trade);
            p.amount = static_cast<std::int64_t>(row.total_value_trade);
            if (first) {
                hi = lo = p.price;
                hiAvg = loAvg = p.avgPrice;
                first = false;
            } else {
                hi = std::max(hi, p.price);
                lo = std::min(lo, p.price);
                hiAvg = std::max(hiAvg, p.avgPrice);
                loAvg = std::min(loAvg, p.avgPrice);
            }
            p.highPrice = hi;
            p.lowPrice = lo;
            p.highAvgPrice = hiAvg;
            p.lowAvgPrice = loAvg;
            todayTimeLine[barKey(tsDate(t.date()), p.time)] = p;
        }
        return;
    }
    if (request.dayCount <= 1) return;
    const std::int64_t need = static_cast<std::int64_t>(request.dayCount - 1) * pointsPerDay;
    std::int64_t held = 0;
    std::int64_t oldest = 0;
    {
        QReadLocker lock(&m_multiDayLock);
        held = static_cast<std::int64_t>(multiDayTimeLine.size());
        if (held > 0) oldest = multiDayTimeLine.begin()->first;
    }
    if (need <= held) return;
    SendKLineData q;
    q.code = request.code;
    q.exchange = exchange;
    q.ktype = QStringLiteral("1k");
    q.stock_right = 0;
    q.kcount = static_cast<int>(need - held);
    q.enddate = (held == 0 ? firstMinute.addSecs(-60) : dateTimeOfKey(oldest)).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    ResponseListDataTemplate<ReceiveKLineData> rows;
    if (web.kline) web.kline(q, rows);
    if (rows.isEmpty()) return;
    const auto points = minutePoints<TimeLine>(rows, instrumentKind == 5);
    QWriteLocker lock(&m_multiDayLock);
    for (const auto& p : points) multiDayTimeLine[p.first] = p.second;
    timeShareChanged(kAllMinutes);
}

void StockInformation::todayWalkLocked(std::vector<TimeLine>& out) const
{
    TimeLine previous;
    previous.volume = previous.amount = 0;
    for (const auto& entry : todayTimeLine) {
        TimeLine p = entry.second;
        p.volume = entry.second.volume - previous.volume;
        p.amount = entry.second.amount - previous.amount;
        out.push_back(p);
        previous = entry.second;
    }
}

double StockInformation::recordPreClose(bool& alternative) const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    alternative = (instrumentInfo.instrumentType() & kAltPreCloseFlag) != 0;
    return instrumentInfo.getDouble(alternative ? kAltPreCloseAt : kPreCloseAt);
}

void StockInformation::getTimerLine(const TimerKLineSendData& request, std::vector<TimeLine>& out, int pointsPerDay,
                                    double& preClose, bool& hasAvgLine, int, int)
{
    if (request.dayCount > 1) {
        const std::int64_t most = static_cast<std::int64_t>(request.dayCount - 1) * pointsPerDay;
        QReadLocker lock(&m_multiDayLock);
        std::int64_t n = 0;
        for (auto it = multiDayTimeLine.rbegin(); it != multiDayTimeLine.rend() && n < most; ++it, ++n)
            out.push_back(it->second);
    }
    {
        QReadLocker lock(&m_todayTimeLock);
        todayWalkLocked(out);
    }
    timeShareReference(preClose, hasAvgLine);
}

void StockInformation::timeShareReference(double& preClose, bool& hasAvgLine) const
{
    bool alternative = false;
    const double recorded = recordPreClose(alternative);
    if (alternative) {
        preClose = recorded;
    } else {
        const double snap = getQuoteSnap()->preClose;
        if (QV::Base::Common::Utils::equals(snap, 0.0)) {
            std::lock_guard<std::mutex> lock(m_recordMutex);
            preClose = instrumentInfo.getDouble(kPreCloseAt);
        } else {
            preClose = snap;
        }
    }
    std::int32_t type;
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        type = instrumentInfo.instrumentType();
    }
    hasAvgLine = instrumentKind != 5 && (type & kAvgLineOff) == 0;
}

namespace {
std::atomic<std::uint64_t> timeShareRevisions{0};
}

void StockInformation::timeShareChanged(std::int64_t firstMinute)
{
    std::lock_guard<std::mutex> lock(m_timeShareLogMutex);
    timeShareLog.emplace_back(++timeShareRevisions, firstMinute);
    // A caller further behind than this gets every point.
    if (timeShareLog.size() > 64) timeShareLog.erase(timeShareLog.begin());
}

void StockInformation::getTimerLineChanges(const TimerKLineSendData& request, int pointsPerDay, std::uint64_t& revision,
                                           std::size_t& from, std::size_t& total, std::vector<TimeLine>& out,
                                           double& preClose, bool& hasAvgLine)
{
    out.clear();
    {
        // Both read locks at once: the points and the log of their changes agree.
        QReadLocker multiLock(&m_multiDayLock);
        QReadLocker todayLock(&m_todayTimeLock);
        std::size_t earlier = 0;
        if (request.dayCount > 1) {
            const std::uint64_t most = std::uint64_t(request.dayCount - 1) * std::uint64_t(std::max(pointsPerDay, 0));
            earlier = std::size_t(std::min<std::uint64_t>(multiDayTimeLine.size(), most));
        }
        std::uint64_t current = 0;
        std::int64_t firstMinute = INT64_MAX;
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(m_timeShareLogMutex);
            // Points never changed yet still get a revision to come back with.
            if (timeShareLog.empty()) timeShareLog.emplace_back(++timeShareRevisions, kAllMinutes);
            {
                current = timeShareLog.back().first;
                known = revision != 0 && revision + 1 >= timeShareLog.front().first && revision <= current;
                for (const auto& entry : timeShareLog)
                    if (entry.first > revision) firstMinute = std::min(firstMinute, entry.second);
            }
        }
        total = earlier + todayTimeLine.size();
        if (!known || current == 0 || firstMinute == kAllMinutes) {
            auto it = multiDayTimeLine.rbegin();
            for (std::size_t n = 0; n < earlier; ++n, ++it) out.push_back(it->second);
            todayWalkLocked(out);
            from = 0;
        } else {
            // Only the minutes from the first changed one on; each takes its volume and amount
            // from the minute before it, as in the full walk.
            auto it = todayTimeLine.lower_bound(firstMinute);
            const std::size_t tail = std::size_t(std::distance(it, todayTimeLine.end()));
            from = total - tail;
            TimeLine previous;
            previous.volume = previous.amount = 0;
            if (it != todayTimeLine.begin()) previous = std::prev(it)->second;
            for (; it != todayTimeLine.end(); ++it) {
                TimeLine p = it->second;
                p.volume = it->second.volume - previous.volume;
                p.amount = it->second.amount - previous.amount;
                out.push_back(p);
                previous = it->second;
            }
        }
        revision = current;
    }
    timeShareReference(preClose, hasAvgLine);
}

void StockInformation::getmultiTimerTime(int count, std::vector<QDateTime>& out) const
{
    QReadLocker lock(&m_multiDayLock);
    int n = 0;
    for (auto it = multiDayTimeLine.rbegin(); it != multiDayTimeLine.rend() && n < count; ++it, ++n)
        out.push_back(dateTimeOfKey(it->first));
}

void StockInformation::getTodyTimerLine(std::vector<TimeLine>& out, double& preClose) const
{
    {
        QReadLocker lock(&m_todayTimeLock);
        todayWalkLocked(out);
    }
    bool alternative = false;
    preClose = recordPreClose(alternative);
}

void StockInformation::getHistoryTodyTimerLine(std::vector<TimeLine>& out, double& preClose, bool& flag) const
{
    bool alternative = false;
    {
        QReadLocker lock(&m_todayTimeLock);
        todayWalkLocked(out);
    }
    preClose = recordPreClose(alternative);
    flag = !alternative;
}

bool StockInformation::todayTimeLineEmpty() const
{
    QReadLocker lock(&m_todayTimeLock);
    return todayTimeLine.empty();
}

void StockInformation::subHistoryTimerLine(const TimerKLineSendData& request, const QDate& day, int pointsPerDay)
{
    const std::int32_t date = tsDate(day);
    {
        QReadLocker lock(&m_historyTimeLock);
        if (historyTimeLine.count(date)) return;
    }
    const QString dayText = day.toString(QStringLiteral("yyyy/MM/dd"));
    SendKLineData q;
    q.code = request.code;
    q.exchange = Utility::exchangeIntToWebExchange(request.exchange);
    q.ktype = QStringLiteral("1k");
    q.kcount = pointsPerDay;
    q.stock_right = 0;
    q.strdate = QStringLiteral("%1 00:01").arg(dayText);
    q.enddate = QStringLiteral("%1 23:59").arg(dayText);
    ResponseListDataTemplate<ReceiveKLineData> rows;
    if (auto web = MarketWeb::current().kline) web(q, rows);
    if (rows.isEmpty()) return;
    auto points = minutePoints<HistoryTimeLine>(rows, instrumentKind == 5);
    std::vector<HistoryTimeLine> day_;
    day_.reserve(points.size());
    int i = 0;
    for (auto& p : points) {
        // Rows without a time were dropped; the previous close follows its own row.
        while (i < rows.size() && !rows[i].dateTime.isValid()) ++i;
        p.second.preClose = i < rows.size() ? static_cast<double>(static_cast<float>(rows[i].pre_close_px)) : 0.0;
        ++i;
        p.second.highPrice = p.second.lowPrice = p.second.highAvgPrice = p.second.lowAvgPrice = 0;
        day_.push_back(p.second);
    }
    QWriteLocker lock(&m_historyTimeLock);
    historyTimeLine[date] = std::move(day_);
}

void StockInformation::getHistoryAllTime(const QDate& day, std::vector<QDateTime>& out) const
{
    QReadLocker lock(&m_historyTimeLock);
    auto it = historyTimeLine.find(tsDate(day));
    if (it == historyTimeLine.end()) return;
    for (const HistoryTimeLine& p : it->second) out.push_back(Utility::IntToQDateTime(p.date, p.time));
}

void StockInformation::getHistoryTimerLine(const QDate& day, std::vector<TimeLine>& out, double& preClose,
                                           bool& /*flag*/) const
{
    QReadLocker lock(&m_historyTimeLock);
    auto it = historyTimeLine.find(tsDate(day));
    if (it == historyTimeLine.end()) return;
    bool found = false;
    for (const HistoryTimeLine& p : it->second) {
        TimeLine t = p;
        t.highPrice = 0.0;
        t.lowPrice = 10000000.0;
        t.highAvgPrice = 0.0;
        t.lowAvgPrice = 10000000.0;
        out.push_back(t);
        if (!found && p.preClose != 0.0) {
            preClose = p.preClose;
            found = true;
        }
    }
}

// --- Deals ------------------------------------------------------------------------------------

void StockInformation::tcpPushTransaction(const Market::QuoteDef::RespTransaction* push)
{
    if (!push || push->count <= 0) return;
    storeTransactions(push->rows(), push->count);
}

void StockInformation::tcpPushTimerTransaction(const Market::QuoteDef::RespTimerTransaction* push)
{
    if (!push || push->count <= 0) return;
    storeTimerTransactions(push->rows(), push->count);
}

void StockInformation::storeTransactions(const Transaction* rows, int count)
{
    QWriteLocker lock(&m_transactionLock);
    storeDeals(transactions, rows, count);
}

void StockInformation::storeTimerTransactions(const TimeSharingTrade* rows, int count)
{
    QWriteLocker lock(&m_timerTransactionLock);
    storeDeals(timerTransactions, rows, count);
}

int StockInformation::getTransactionTotal() const
{
    QReadLocker lock(&m_transactionLock);
    return static_cast<int>(transactions.size());
}

int StockInformation::getTimerTransactionTotal() const
{
    QReadLocker lock(&m_timerTransactionLock);
    return static_cast<int>(timerTransactions.size());
}

void StockInformation::getTransaction(const Market::Quote::InstrumentKey& key, int start, int count,
                                      QList<Transaction>& out)
{
    if (count < 1 || start < -1) return;
    out.clear();
    out.reserve(count);
    SendTransactionData request;
    bool fetch;
    {
        QReadLocker lock(&m_transactionLock);
        fetch = readDeals(transactions, start, count, out, request);
    }
    if (!fetch || (start == -1 && !dealCompletionDue(m_lastDealCompletion))) return;
    request.code = tsCode(key);
    request.exchange = Utility::exchangeIntToWebExchange(key.exchange);
    getTodayTra(request, start == -1, start, count, out);
}

void StockInformation::getTimerTransaction(const Market::Quote::InstrumentKey& key, int start, int count,
                                           QList<TimeSharingTrade>& out)
{
    if (count < 1 || start < -1) return;
    out.clear();
    out.reserve(count);
    SendTransactionData request;
    bool fetch;
    {
        QReadLocker lock(&m_timerTransactionLock);
        fetch = readDeals(timerTransactions, start, count, out, request);
    }
    if (!fetch || (start == -1 && !dealCompletionDue(m_lastTimerDealCompletion))) return;
    request.code = tsCode(key);
    request.exchange = Utility::exchangeIntToWebExchange(key.exchange);
    getTodayTimertra(request, start == -1, start, count, out);
}

void StockInformation::setDealCompletionPace(std::function<std::int64_t()> clock, std::int64_t intervalMs)
{
    m_dealClock = std::move(clock);
    m_dealCompletionInterval = intervalMs;
}

bool StockInformation::dealCompletionDue(std::atomic<std::int64_t>& last)
{
    const std::int64_t now = m_dealClock ? m_dealClock()
                                         : std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count();
    std::int64_t previous = last.load();
    if (previous != INT64_MIN && now - previous < m_dealCompletionInterval) return false;
    // Of two readers at once, one asks.
    return last.compare_exchange_strong(previous, now);
}

void StockInformation::getTodayTra(const SendTransactionData& request, bool latest, int start, int count,
                                   QList<Transaction>& out)
{
    QVector<Transaction> rows;
    if (auto web = MarketWeb::current().deals) web(request, rows);
    if (rows.isEmpty()) return;
    storeTransactions(rows.constData(), rows.size());
    QReadLocker lock(&m_transactionLock);
    rereadDeals(transactions, latest, start, count, out);
}

void StockInformation::getTodayTimertra(const SendTransactionData& request, bool latest, int start, int count,
                                        QList<TimeSharingTrade>& out)
{
    QVector<TimeSharingTrade> rows;
    if (auto web = MarketWeb::current().timerDeals) web(request, rows);
    if (rows.isEmpty()) return;
    storeTimerTransactions(rows.constData(), rows.size());
    QReadLocker lock(&m_timerTransactionLock);
    rereadDeals(timerTransactions, latest, start, count, out);
}
