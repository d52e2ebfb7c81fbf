// K-line series of one instrument: history pages from the web, live one-minute pushes and the
// longer bars built from them.
#include <SarvikBLL/datacenter/StockInformation.h>

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/MarketWeb.h>

#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

using Market::QuoteDef::KLine;

constexpr int kAdjustKinds[] = {-1, 0, 1};

std::int32_t klineDate(const QDate& d)
{
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

std::int32_t klineTime(const QTime& t)
{
    return t.isValid() ? t.hour() * 10000000 + t.minute() * 100000 + t.second() * 1000 : 0;
}

std::int64_t keyOf(const QDateTime& dt)
{
    return StockInformation::barKey(klineDate(dt.date()), klineTime(dt.time()));
}

QDateTime dateTimeOf(std::int32_t date, std::int32_t time)
{
    return Utility::IntToQDateTime(date, time);
}

QDate dateFromInt(std::int32_t date)
{
    return QDate(date / 10000, date / 100 % 100, date % 100);
}

// Moves (date, HHMMSSmmm) by whole minutes; seconds and milliseconds are dropped.
void addMinutes(std::int32_t& date, std::int32_t& time, int delta)
{
    int m = time / 10000000 * 60 + time / 100000 % 100 + delta;
    if (m < 0 || m >= 1440) {
        QDate d = dateFromInt(date);
        while (m < 0) {
            m += 1440;
            d = d.addDays(-1);
        }
        while (m >= 1440) {
            m -= 1440;
            d = d.addDays(1);
        }
        date = klineDate(d);
    }
    time = m / 60 * 10000000 + m % 60 * 100000;
}

bool isSameWeek(const QDate& a, const QDate& b)
{
    if (!a.isValid() || !b.isValid()) return false;
    const QDate monday = a.addDays(1 - a.dayOfWeek());
    return b >= monday && b <= monday.addDays(6);
}

bool isSameMonth(const QDate& a, const QDate& b)
{
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month();
}

QString changeText(float close, float previous)
{
    if (previous == 0.0f) return QStringLiteral("0.00%");
    const float x = (close / previous - 1.0f) * 100.0f;
    return QStringLiteral("%1%").arg(static_cast<double>(x), 0, 'f', 2);
}

// The change text of the bar at `it` against its predecessor; the first bar's stays.
void setChangeText(StockInformation::KLineSeries& s, StockInformation::KLineSeries::iterator it)
{
    if (it == s.end() || it == s.begin()) return;
    auto prev = std::prev(it);
    it->second.rateText = changeText(it->second.close, prev->second.close);
}

bool isDayPeriod(int period)
{
    return period == KLineMonth || period == KLineDay || period == KLineWeek;
}

SendKLineData klineRequest(const KLineSendData& q, const QString& ktype, const QDateTime& end)
{
    SendKLineData r;
    r.code = q.code;
    r.exchange = Utility::exchangeIntToWebExchange(q.exchange);
    r.ktype = ktype;
    r.kcount = q.count;
    r.stock_right = q.stockRight;
    if (!q.latest)
        r.enddate = end.toString(isDayPeriod(q.type) ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("yyyy/MM/dd HH:mm"));
    return r;
}

KlineInner barOfRow(const ReceiveKLineData& row, int period)
{
    KlineInner b;
    b.time = isDayPeriod(period) ? QDateTime(row.dateTime.date(), QTime(0, 0)) : row.dateTime;
    b.date = klineDate(b.time.date());
    b.timeOfDay = isDayPeriod(period) ? 0 : b.time.time().hour() * 10000000 + b.time.time().minute() * 100000;
    b.preClose = static_cast<float>(row.pre_close_px);
    b.open = static_cast<float>(row.open_px);
    b.high = static_cast<float>(row.high_px);
    b.low = static_cast<float>(row.low_px);
    b.close = static_cast<float>(row.close_px);
    b.volume = row.total_volume_trade;
    b.amount = row.total_value_trade;
    b.rateText = row.rise_and_fall_rate;
    return b;
}

// Adds a bar to the bar being aggregated: the first sets open, high and low.
void aggregate(KlineInner& into, const KlineInner& b, bool first)
{
    if (first) {
        into.open = b.open;
        into.high = b.high;
        into.low = b.low;
    } else {
        into.high = std::max(into.high, b.high);
        into.low = std::min(into.low, b.low);
    }
    into.volume += b.volume;
    into.amount += b.amount;
    into.close = b.close;
    into.extraValue = b.extraValue;
    into.extraQuantity = b.extraQuantity;
}

// Live bars extend only series that hold history; week and month bars have builders of their own.
void processCalcData(StockInformation::KLineSeries& s, const KlineInner& b, int period, std::int64_t k)
{
    if (s.empty() || period < 0 || period > 7 || period == KLineMonth || period == KLineWeek) return;
    s[k] = b;
    auto it = s.find(k);
    if (it == s.begin()) it->second.rateText = QStringLiteral("0.00%");
    else setChangeText(s, it);
}

bool samePeriod(int period, const QDate& a, const QDate& b)
{
    return period == KLineMonth ? isSameMonth(a, b) : isSameWeek(a, b);
}

// A day enough for a session round the clock: the one-minute fill then reaches its first
// minute, which today's day, week and month bars are built from.
int minutesOfTradingDay(std::int32_t start, std::int32_t end)
{
    if (end >= 240000000 || start < 0) return 0;
    int span = (end / 10000000 * 60 + end / 100000 % 100) - (start / 10000000 * 60 + start / 100000 % 100);
    if (span < 0) span += 1440;
    return std::min(span + 1, 1440);
}

} // namespace

double StockInformation::adjustFactor() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    const double f = instrumentInfo.getDouble(kAdjustFactorAt);
    // A record without a factor scales nothing.
    return std::isfinite(f) && f != 0.0 ? f : 1.0;
}

std::int32_t StockInformation::currentTradingDate() const
{
    std::shared_lock<std::shared_mutex> lock(m_klineLock);
    return tradingDate;
}

void StockInformation::weekBase(double& volume, double& amount) const
{
    std::shared_lock<std::shared_mutex> lock(m_klineLock);
    volume = weekBaseVolume;
    amount = weekBaseAmount;
}

void StockInformation::monthBase(double& volume, double& amount) const
{
    std::shared_lock<std::shared_mutex> lock(m_klineLock);
    volume = monthBaseVolume;
    amount = monthBaseAmount;
}

void StockInformation::updateTodyKLine1(int count, const KLine* bars)
{
    if (count <= 0 || !bars) return;
    std::vector<KLine> kept;
    kept.reserve(static_cast<std::size_t>(count));
    std::unique_lock<std::shared_mutex> lock(m_klineLock);
    markKLineWrite();
    for (int i = 0; i < count; ++i) {
        if (bars[i].date == 0) continue;
        if (bars[i].date != tradingDate) tradingDate = bars[i].date;
        kept.push_back(bars[i]);
    }
    updateM1KLineLocked(kept);
    updateMKLineLocked(kept, KLineMinute5, 5);
    updateMKLineLocked(kept, KLineMinute15, 15);
    updateMKLineLocked(kept, KLineMinute30, 30);
    updateMKLineLocked(kept, KLineMinute60, 60);
    updateDayKLineLocked();
    updateWeekMonthLocked(KLineWeek);
    updateWeekMonthLocked(KLineMonth);
    // A minute bar carries the last price of its own moment, which the snapshot shown in the
    // header may have passed: the bar built from it takes the snapshot's again.
    quoteIntoTodayBarsLocked();
}

bool StockInformation::quoteIntoTodayBars()
{
    std::unique_lock<std::shared_mutex> lock(m_klineLock);
    if (!quoteIntoTodayBarsLocked()) return false;
    markKLineWrite();
    return true;
}

bool StockInformation::quoteIntoTodayBarsLocked()
{
    // Most instruments a list pushes have no chart: they cost a look at the store.
    if (klineStore.empty()) return false;
    const boost::shared_ptr<TickInner> snap = getQuoteSnap();
    if (!snap || snap->date <= 0 || !(snap->last > 0)) return false;
    const QDate quoteDay = dateFromInt(snap->date);
    if (!quoteDay.isValid()) return false;
    const double adjust = adjustFactor();
    bool changed = false;
    for (int kind : kAdjustKinds) {
        const double factor = kind == 1 ? adjust : 1.0;
        const auto price = [factor](double p) { return static_cast<float>(p * factor); };
        const float last = price(snap->last);
        for (int period : {KLineDay, KLineWeek, KLineMonth}) {
            auto series = klineStore.find(KLineSendDataKey{kind, period});
            if (series == klineStore.end() || series->second.empty()) continue;
            KLineSeries& s = series->second;
            auto newest = std::prev(s.end());
            KlineInner& b = newest->second;
            const QDate barDay = dateFromInt(b.date);
            KlineInner was = b;
            if (period == KLineDay) {
                // Today's bar is the day's figures the quote gives.
                if (b.date != snap->date) continue;
                if (snap->open > 0) b.open = price(snap->open);
                b.high = snap->high > 0 ? std::max(price(snap->high), last) : std::max(b.high, last);
                b.low = snap->low > 0 ? std::min(price(snap->low), last) : std::min(b.low, last);
            } else {
                // The current week's or month's bar holds other days too: today's range widens it.
                if (!barDay.isValid() || quoteDay < barDay || !samePeriod(period, barDay, quoteDay)) continue;
                b.high = std::max(b.high, snap->high > 0 ? std::max(price(snap->high), last) : last);
                b.low = std::min(b.low, snap->low > 0 ? std::min(price(snap->low), last) : last);
            }
            b.close = last;
            if (b.open == was.open && b.high == was.high && b.low == was.low && b.close == was.close) continue;
            if (newest == s.begin()) b.rateText = QStringLiteral("0.00%");
            else setChangeText(s, newest);
            changed = true;
        }
    }
    return changed;
}

void StockInformation::updateM1KLineLocked(const std::vector<KLine>& bars)
{
    const double pre = getpreSettlement();
    const double adjust = adjustFactor();
    std::vector<QDateTime> times;
    times.reserve(bars.size());
    for (const KLine& k : bars) {
        if (k.time > tradeEndTime) break;
        times.push_back(dateTimeOf(k.date, k.time));
    }
    for (int kind : kAdjustKinds) {
        KLineSeries& s = klineStore[KLineSendDataKey{kind, KLineMinute1}];
        const double factor = kind == 1 ? adjust : 1.0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const KLine& k = bars[i];
            KlineInner b;
            b.time = times[i];
            b.date = k.date;
            b.timeOfDay = k.time;
            b.preClose = static_cast<float>(pre * factor);
            b.open = static_cast<float>(k.open * factor);
            b.high = static_cast<float>(k.high * factor);
            b.low = static_cast<float>(k.low * factor);
            b.close = static_cast<float>(k.close * factor);
            b.volume = k.volume;
            b.amount = k.amount;
            b.extraValue = static_cast<float>(k.extraValue);
            b.extraQuantity = static_cast<float>(k.extraQuantity);
            auto it = s.insert_or_assign(barKey(k.date, k.time), b).first;
            // Only the written bar and the one after it can have a new change.
            setChangeText(s, it);
            setChangeText(s, std::next(it));
        }
    }
}

void StockInformation::updateMKLineLocked(const std::vector<KLine>& bars, int period, int minutes)
{
    // The newest bar by its (date, time) pair, so a bar past midnight is not missed.
    bool found = false;
    std::int32_t date = 0, time = 0;
    for (const KLine& k : bars) {
        if (k.time > tradeEndTime) continue;
        if (!found || k.date > date || (k.date == date && k.time >= time)) {
            date = k.date;
            time = k.time;
            found = true;
        }
    }
    if (!found) return;
    // Integer minutes throughout: a bar is found and walked without time-zone arithmetic.
    const int r = (time / 100000 % 100) % minutes;
    std::int32_t startDate = date, startTime = time, endDate = date, endTime = time;
    addMinutes(startDate, startTime, r == 0 ? -(minutes - 1) : -(r - 1));
    addMinutes(endDate, endTime, r == 0 ? 0 : minutes - r);
    const QDateTime end = dateTimeOf(endDate, endTime);
    if (!end.isValid()) return;
    const std::int64_t endKey = barKey(endDate, endTime);
    const double pre = getpreSettlement();
    const double adjust = adjustFactor();
    for (int kind : kAdjustKinds) {
        KLineSeries& target = klineStore[KLineSendDataKey{kind, period}];
        const KLineSeries& m1 = klineStore[KLineSendDataKey{kind, KLineMinute1}];
        if (target.empty()) continue; // live bars only extend a series with history
        KlineInner b;
        b.time = end;
        b.date = endDate;
        b.timeOfDay = endTime;
        // The bar runs from its first held minute (the minutes before it may not have been
        // loaded or pushed) until a gap; with no minute of its own it is not written, since a
        // bar of zero prices would stand on the chart as a fall to 0.
        bool first = true;
        auto from = m1.lower_bound(barKey(startDate, startTime));
        if (from == m1.end() || from->first > endKey) continue;
        std::int32_t d = from->second.date, t = from->second.timeOfDay;
        for (int step = 0; step <= 1440; ++step, addMinutes(d, t, 1)) {
            const std::int64_t k = barKey(d, t);
            if (k > endKey) break;
            auto it = m1.find(k);
            if (it == m1.end()) break;
            aggregate(b, it->second, first);
            first = false;
        }
        if (first) continue;
        b.preClose = static_cast<float>(pre * (kind == 1 ? adjust : 1.0));
        processCalcData(target, b, period, endKey);
    }
}

bool StockInformation::todayBarLocked(int kind, KlineInner& b) const
{
    if (tradingDate == 0) return false;
    auto m1 = klineStore.find(KLineSendDataKey{kind, KLineMinute1});
    if (m1 == klineStore.end()) return false;
    std::int32_t firstDate = tradingDate, firstTime = tradeStartTime;
    addMinutes(firstDate, firstTime, 1);
    auto it = m1->second.find(barKey(tradingDate, firstTime));
    b = KlineInner();
    bool first = true;
    for (; it != m1->second.end() && it->second.date == tradingDate && it->second.timeOfDay <= tradeEndTime; ++it) {
        aggregate(b, it->second, first);
        b.timeOfDay = it->second.timeOfDay;
        first = false;
    }
    if (first) return false;
    b.date = tradingDate;
    b.time = dateTimeOf(tradingDate, 0);
    b.preClose = static_cast<float>(getpreSettlement() * (kind == 1 ? adjustFactor() : 1.0));
    return true;
}

void StockInformation::updateDayKLineLocked()
{
    if (tradingDate == 0) return;
    for (int kind : kAdjustKinds) {
        KlineInner b;
        if (!todayBarLocked(kind, b)) continue;
        processCalcData(klineStore[KLineSendDataKey{kind, KLineDay}], b, KLineDay, barKey(tradingDate, 0));
    }
}

void StockInformation::updatePeriodBarLocked(int kind, int period)
{
    auto series = klineStore.find(KLineSendDataKey{kind, period});
    if (series == klineStore.end() || series->second.empty()) return;
    auto base = periodBases.find(KLineSendDataKey{kind, period});
    if (base == periodBases.end() || !base->second.known || base->second.date != tradingDate) return;
    KlineInner b;
    if (!todayBarLocked(kind, b)) return;
    const PeriodBase& days = base->second;
    if (days.any) {
        b.open = days.open;
        b.preClose = days.preClose;
        b.high = std::max(b.high, days.high);
        b.low = std::min(b.low, days.low);
        b.volume += days.volume;
        b.amount += days.amount;
    }
    KLineSeries& s = series->second;
    const std::int64_t key = barKey(tradingDate, 0);
    const QDate today = dateFromInt(tradingDate);
    // The period's history bar, dated by its newest day, gives way to the live one.
    while (!s.empty()) {
        auto last = std::prev(s.end());
        if (last->first == key || !samePeriod(period, dateFromInt(last->second.date), today)) break;
        s.erase(last);
    }
    auto it = s.insert_or_assign(key, b).first;
    if (it == s.begin()) it->second.rateText = QStringLiteral("0.00%");
    else setChangeText(s, it);
}

void StockInformation::updateWeekMonthLocked(int period)
{
    if (tradingDate == 0) return;
    for (int kind : kAdjustKinds)
        updatePeriodBarLocked(kind, period);
}

void StockInformation::getTodayKLine1(const Market::Quote::InstrumentKey& key, int& count)
{
    count = 0;
    SendKLineData r;
    r.code = QString::fromUtf8(key.code, static_cast<int>(strnlen(key.code, sizeof key.code)));
    r.exchange = Utility::exchangeIntToWebExchange(key.exchange);
    r.ktype = QStringLiteral("1k");
    r.kcount = std::max(500, minutesOfTradingDay(tradeStartTime, tradeEndTime));
    r.stock_right = 0;
    ResponseListDataTemplate<ReceiveKLineData> rows;
    if (auto web = MarketWeb::current().kline) web(r, rows);
    if (rows.isEmpty()) return;
    std::vector<KLine> bars;
    bars.reserve(static_cast<std::size_t>(rows.size()));
    for (const ReceiveKLineData& row : rows) {
        KLine k;
        k.date = klineDate(row.dateTime.date());
        k.time = (row.dateTime.time().hour() * 100 + row.dateTime.time().minute()) * 100000;
        k.open = row.open_px;
        k.high = row.high_px;
        k.low = row.low_px;
        k.close = row.close_px;
        k.volume = row.total_volume_trade;
        k.amount = row.total_value_trade;
        bars.push_back(k);
    }
    std::unique_lock<std::shared_mutex> lock(m_klineLock);
    markKLineWrite();
    updateM1KLineLocked(bars);
    count = static_cast<int>(rows.size());
}

void StockInformation::getKLineListTime(const KLineSendData& q, QList<QDateTime>& times)
{
    const KLineSendDataKey key{q.stockRight, q.type};
    QDateTime fetchTime = q.startTime;
    bool fetch = false;
    {
        std::unique_lock<std::shared_mutex> lock(m_klineLock);
        markKLineWrite();
        lastListRequestTime = q.startTime;
        auto it = klineStore.find(key);
        if (it == klineStore.end() || it->second.empty()) {
            fetch = true;
        } else if (it->second.size() < static_cast<std::size_t>(static_cast<unsigned>(q.count))) {
            fetch = true;
            // Month and week series are replaced whole by the answer, so they end at the
            // request's time; the others are completed backwards from their oldest bar.
            if (!(q.type == KLineMonth || q.type == KLineWeek)) fetchTime = it->second.begin()->second.time;
        } else {
            times.clear();
            for (const auto& b : it->second) times.append(b.second.time);
        }
    }
    if (fetch) {
        times.clear();
        ResponseListDataTemplate<ReceiveKLineData> rows;
        if (auto web = MarketWeb::current().kline) web(klineRequest(q, KLineSendData::webTypeOf(q.type), fetchTime), rows);
        const bool periodBars = q.type == KLineMonth || q.type == KLineWeek;
        bool splitToday = false;
        QDate reference;
        {
            std::unique_lock<std::shared_mutex> lock(m_klineLock);
            markKLineWrite();
            KLineSeries& s = klineStore[key];
            // A failed or empty answer keeps what the series held.
            if (!rows.isEmpty() && periodBars) s.clear();
            for (const ReceiveKLineData& row : rows) {
                KlineInner b = barOfRow(row, q.type);
                if (!periodBars && b.time > lastListRequestTime) continue;
                times.append(b.time);
                s[keyOf(b.time)] = b;
            }
            // The history's bar of today is as old as the answer; the quote held is newer.
            if (!rows.isEmpty()) quoteIntoTodayBarsLocked();
            if (periodBars && !rows.isEmpty()) {
                // The history's bar of the current period holds the days before today, and
                // today's minutes as far as they were when it was asked: today is split off.
                reference = tradingDate != 0 ? dateFromInt(tradingDate) : lastListRequestTime.date();
                PeriodBase days;
                days.date = klineDate(reference);
                const KlineInner& newest = std::prev(s.end())->second;
                const QDate newestDay = dateFromInt(newest.date);
                if (!samePeriod(q.type, newestDay, reference)) {
                    days.known = true;
                } else if (newestDay < reference) {
                    days.known = days.any = true;
                    days.preClose = newest.preClose;
                    days.open = newest.open;
                    days.high = newest.high;
                    days.low = newest.low;
                    days.volume = newest.volume;
                    days.amount = newest.amount;
                } else {
                    splitToday = true;
                }
                periodBases[key] = days;
                if (days.known) {
                    (q.type == KLineWeek ? weekBaseVolume : monthBaseVolume) = days.volume;
                    (q.type == KLineWeek ? weekBaseAmount : monthBaseAmount) = days.amount;
                    updatePeriodBarLocked(q.stockRight, q.type);
                    quoteIntoTodayBarsLocked();
                }
            }
        }
        if (splitToday) {
            // The period's days before today, from the day bars that end yesterday.
            KLineSendData dayRequest = q;
            dayRequest.type = KLineDay;
            dayRequest.count = 25;
            dayRequest.latest = false;
            ResponseListDataTemplate<ReceiveKLineData> dayRows;
            if (auto web = MarketWeb::current().kline)
                web(klineRequest(dayRequest, KLineSendData::webTypeOf(KLineDay), QDateTime(reference.addDays(-1), QTime(0, 0))),
                    dayRows);
            PeriodBase days;
            days.date = klineDate(reference);
            // Without an answer the days cannot be told apart: the history's bar stays as it came.
            days.known = !dayRows.isEmpty();
            for (const ReceiveKLineData& row : dayRows) {
                const KlineInner b = barOfRow(row, KLineDay);
                const QDate d = b.time.date();
                if (!(d < reference) || !samePeriod(q.type, d, reference)) continue;
                if (!days.any) {
                    days.any = true;
                    days.preClose = b.preClose;
                    days.open = b.open;
                    days.high = b.high;
                    days.low = b.low;
                } else {
                    days.high = std::max(days.high, b.high);
                    days.low = std::min(days.low, b.low);
                }
                days.volume += b.volume;
                days.amount += b.amount;
            }
            std::unique_lock<std::shared_mutex> lock(m_klineLock);
            markKLineWrite();
            periodBases[key] = days;
            if (days.known) {
                (q.type == KLineWeek ? weekBaseVolume : monthBaseVolume) = days.volume;
                (q.type == KLineWeek ? weekBaseAmount : monthBaseAmount) = days.amount;
                updatePeriodBarLocked(q.stockRight, q.type);
                quoteIntoTodayBarsLocked();
            }
        }
    }
    if (q.stockRight != 1) return;
    double value = 0;
    {
        std::shared_lock<std::shared_mutex> lock(m_klineLock);
        auto it = klineStore.find(KLineSendDataKey{1, q.type});
        if (it == klineStore.end() || it->second.empty()) return;
        const KlineInner& newest = std::prev(it->second.end())->second;
        value = newest.date == tradingDate ? newest.preClose : newest.close;
    }
    std::lock_guard<std::mutex> lock(m_recordMutex);
    const double pre = instrumentInfo.getDouble(kPreCloseAt);
    instrumentInfo.setDouble(kAdjustFactorAt, pre != 0.0 ? value / pre : 1.0);
}

void StockInformation::dyUpdateTime(const KLineSendData& q, QList<QDateTime>& times)
{
    const QString ktype = q.webType.isEmpty() ? KLineSendData::webTypeOf(q.type) : q.webType;
    ResponseListDataTemplate<ReceiveKLineData> rows;
    if (auto web = MarketWeb::current().kline) web(klineRequest(q, ktype, q.startTime), rows);
    if (rows.isEmpty()) return;
    std::unique_lock<std::shared_mutex> lock(m_klineLock);
    markKLineWrite();
    KLineSeries& s = klineStore[KLineSendDataKey{q.stockRight, q.type}];
    for (const ReceiveKLineData& row : rows) {
        KlineInner b = barOfRow(row, q.type);
        if (!(q.type == KLineMonth || q.type == KLineWeek) && !(b.time < lastListRequestTime)) continue;
        times.append(b.time);
        s[keyOf(b.time)] = b;
    }
}

void StockInformation::markKLineWrite()
{
    // One counter for every store, so that no two writes anywhere share a revision.
    static std::atomic<std::uint64_t> writes{0};
    klineRevision = ++writes;
}

std::uint64_t StockInformation::getKLineRevision() const
{
    std::shared_lock<std::shared_mutex> lock(m_klineLock);
    return klineRevision;
}

void StockInformation::getKLine1(const KLineSendData& q, std::vector<KlineInner>& bars) const
{
    bars.clear();
    if (q.count <= 0) return;
    std::shared_lock<std::shared_mutex> lock(m_klineLock);
    auto it = klineStore.find(KLineSendDataKey{q.stockRight, q.type});
    if (it == klineStore.end()) return;
    for (auto b = it->second.lower_bound(q.startTime.isValid() ? keyOf(q.startTime) : 0);
         b != it->second.end() && static_cast<int>(bars.size()) < q.count; ++b)
        bars.push_back(b->second);
}

void StockInformation::getKLineTarget(const KLineSendData& q, std::vector<KlineInner>& bars) const
{
    bars.clear();
    std::shared_lock<std::shared_mutex> lock(m_klineLock);
    auto it = klineStore.find(KLineSendDataKey{q.stockRight, q.type});
    if (it == klineStore.end()) return;
    bars.reserve(it->second.size());
    for (const auto& b : it->second) bars.push_back(b.second);
}

void StockInformation::getDyKLineTime(const KLineSendData& q, int n, QList<QDateTime>& times) const
{
    if (n <= 0) return;
    std::shared_lock<std::shared_mutex> lock(m_klineLock);
    auto it = klineStore.find(KLineSendDataKey{q.stockRight, q.type});
    if (it == klineStore.end()) return;
    for (auto b = it->second.rbegin(); b != it->second.rend() && n > 0; ++b, --n) times.append(b->second.time);
}
