#include "SettlementCounts.h"
#include "HandlerGate.h"

#include <SarvikBLL/TimerKLineChannel.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/TargetCompute.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/quotedata/QuoteDataTypes.h>

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/Utils.h>
#include <SharedGlobals/LTranslater.h>

#include <QMetaMethod>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {
void timerChannelLog(const QString& text)
{
    if (QV::Base::Common::Log::isInfoEnabled(""))
        QV::Base::Common::Log::info("", "TimerKLineChannel", __func__, __LINE__, text.toStdString());
}
} // namespace

struct TimerKLineChannel::PushGate : HandlerGate {};

TimerKLineChannel::TimerKLineChannel(QObject* parent, IQuoteDataCenter* centre)
    : QObject(parent), m_centre(centre), m_gate(std::make_shared<PushGate>())
{
    registerQuoteDataTypes();
    m_minuteRequest.count = -1;
    if (OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache()) {
        connect(overlays, &OverlyingStockCache::sigAddKey, this, &TimerKLineChannel::overlingAdd);
        connect(overlays, &OverlyingStockCache::sigClearKey, this, &TimerKLineChannel::overlingClear);
    }
    if (!m_centre) return;
    // Each handler keeps the gate alive: one that passed the signal's check just before the
    // disconnection still finds it.
    using Key = IQuoteDataCenter::Key;
    m_connections.emplace_back(m_centre->sigTimeLineChanged.connect(
        [this, gate = m_gate](const Key& k) { gate->pass([&] { onStockTimeLineChange(k); }); }));
    m_connections.emplace_back(m_centre->sigKLineChanged.connect(
        [this, gate = m_gate](const Key& k, int n) { gate->pass([&] { onStockKLineChange(k, n); }); }));
    m_connections.emplace_back(m_centre->sigBasicInfoRefresh.connect(
        [this, gate = m_gate](int ex) { gate->pass([&] { onRefreshData(ex); }); }));
}

TimerKLineChannel::~TimerKLineChannel()
{
    m_gate->close();
    m_connections.clear();
    disconnect();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_centre) return;
    if (m_timeShareHeld) m_centre->unsubTimerLine(m_timeShareKey);
    // The channel gives back what it took, the minute K-lines included.
    for (; m_klineHeld > 0; --m_klineHeld) m_centre->unsubKLine(m_klineKey);
}

TimerKLineSendData TimerKLineChannel::current()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
}

bool TimerKLineChannel::isCurrent(const IQuoteDataCenter::Key& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_current.code.isEmpty() && key.exchange == m_current.exchange &&
           m_current.code.toUtf8() == QByteArray(key.code, int(strnlen(key.code, sizeof key.code)));
}

QDateTime TimerKLineChannel::minuteOf(int date, int time)
{
    const qint64 key = qint64(date) * 1000000000LL + time;
    std::lock_guard<std::mutex> lock(m_timesMutex);
    const auto found = m_times.constFind(key);
    if (found != m_times.cend()) return found.value();
    // Ten days of every minute is far below this; a long run never grows without end.
    if (m_times.size() > 50000) m_times.clear();
    const QDateTime t = Utility::IntToQDateTime(date, time);
    m_times.insert(key, t);
    return t;
}

void TimerKLineChannel::setTimerChannelType(bool resend)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overlayResend = resend;
}

void TimerKLineChannel::asynGetAllTime(TimerKLineSendData request)
{
    if (request.code.isEmpty() || !m_centre) return;
    QDateTime first;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        timerChannelLog(QStringLiteral("%1 asynGetAllTime oldStock: %2 %3 newStock: %4 %5")
                            .arg(objectName(), m_current.code)
                            .arg(m_current.exchange)
                            .arg(request.code)
                            .arg(request.exchange));
        if (m_timeShareHeld) m_centre->unsubTimerLine(m_timeShareKey);
        m_timeShareHeld = false;
        for (; m_klineHeld > 0; --m_klineHeld) m_centre->unsubKLine(m_klineKey);
        m_current = request;
        m_minuteRequest = KLineSendData();
        m_minuteRequest.code = request.code;
        m_minuteRequest.exchange = request.exchange;
        m_minuteRequest.webType = QStringLiteral("1K");
        m_minuteRequest.type = KLineMinute1;
        m_minuteRequest.count = 500;
        if (request.exchange == Market::Quote::SSE || request.exchange == Market::Quote::SZSE) {
            m_volumeUnit = LTranslater::getTranstext(385);
            m_volumeDivisor = 100;
        } else {
            m_volumeUnit.clear();
            m_volumeDivisor = 1;
        }
    }
    Market::QuoteDef::QuoteInstrumentInfo info;
    const bool known = m_centre->getInstrumentInfo(request.code, request.exchange, info);
    if (known) {
        m_centre->processTimerLine(request, first);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_minuteRequest.startTime = first;
        m_timeShareHeld = true;
        m_timeShareKey = Utility::convertKey(request.code, request.exchange);
    }
    emit sendAllTimeComplate(request);
}

void TimerKLineChannel::asynGetAllKLine(TimerKLineSendData request)
{
    const TimerKLineSendData now = current();
    if (!m_centre || now.code.isEmpty() || request.code != now.code || request.exchange != now.exchange) return;
    std::vector<QDateTime> axis;
    m_centre->getTimerAllTime(now, axis);
    const IQuoteDataCenter::Key key = Utility::convertKey(now.code, now.exchange);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!axis.empty()) {
            m_minuteRequest.startTime = axis.front();
            m_minuteRequest.count = int(axis.size());
        }
        // One K-line subscription per stock, however often the page asks.
        if (m_klineHeld > 0) return;
    }
    Market::QuoteDef::QuoteInstrumentInfo info;
    if (!m_centre->getInstrumentInfo(now.code, now.exchange, info)) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_klineHeld = 1;
        m_klineKey = key;
    }
    m_centre->subKLine(key, true);
}

void TimerKLineChannel::getAllTime(const TimerKLineSendData& request, std::vector<QDateTime>& axis)
{
    axis.clear();
    if (m_centre) m_centre->getTimerAllTime(request, axis);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slotCount = int(axis.size());
}

void TimerKLineChannel::reGetAllTime(std::vector<QDateTime>& axis)
{
    timerChannelLog(QStringLiteral("%1 TimerKLineChannel::reGetAllTime start").arg(objectName()));
    getAllTime(current(), axis);
    timerChannelLog(QStringLiteral("%1 TimerKLineChannel::reGetAllTime end").arg(objectName()));
}

void TimerKLineChannel::slotGetAlltime(const TimerKLineSendData& request)
{
    std::vector<QDateTime> axis;
    getAllTime(request, axis);
    emit sigSetTime(axis);
    emit sendTimerDataChanged(current());
}

void TimerKLineChannel::getTimerData(const TimerKLineSendData& request, SeriesMap& series, bool& empty, double& preClose)
{
    buildSeries(request, series, empty, preClose, false);
}

void TimerKLineChannel::getTimerDataChanges(const TimerKLineSendData& request, TimerSeriesPatch& patch, bool& empty,
                                            double& preClose, std::uint64_t& mark)
{
    SeriesMap series;
    std::uint64_t read = NoMark;
    buildSeries(request, series, empty, preClose, false, &patch, &read);
    if (read == NoMark) {
        // Nothing built (an instrument the centre does not know): the reader holds nothing.
        patch = TimerSeriesPatch();
        mark = NoMark;
        return;
    }
    if (read != mark) {
        // Changes since a read this reader did not apply would leave it behind.
        patch.series = series;
        patch.partial.clear();
        patch.removed.clear();
    }
    mark = read + 1;
}

void TimerKLineChannel::slotGetTimerData(const TimerKLineSendData& request, bool push)
{
    SeriesMap series;
    bool empty = false;
    double preClose = 0;
    if (push) {
        // The changes are gathered only for a receiver of them.
        static const QMetaMethod changes = QMetaMethod::fromSignal(&TimerKLineChannel::sigPtimedataChanges);
        TimerSeriesPatch patch;
        const bool wanted = isSignalConnected(changes);
        buildSeries(request, series, empty, preClose, true, wanted ? &patch : nullptr);
        emit sigPtimedata(series);
        if (wanted) emit sigPtimedataChanges(patch);
        return;
    }
    buildSeries(request, series, empty, preClose, true);
    emit sigTimedata(series, empty, preClose);
}

void TimerKLineChannel::buildSeries(const TimerKLineSendData& request, SeriesMap& series, bool& emptyOut, double& preCloseOut,
                                    bool panel, TimerSeriesPatch* patch, std::uint64_t* readNumber)
{
    using QV::Base::Common::Utils;
    Market::QuoteDef::QuoteInstrumentInfo info;
    if (!m_centre || !m_centre->getInstrumentInfo(request.code, request.exchange, info)) {
        // The reader is given nothing: the changes of the next build are not against what it holds.
        std::lock_guard<std::mutex> built(m_builtMutex);
        m_built[panel ? 0 : 1].valid = false;
        return;
    }
    int perDay, divisor;
    QString unit;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        perDay = m_slotCount;
        divisor = m_volumeDivisor > 0 ? m_volumeDivisor : 1;
        unit = m_volumeUnit;
    }
    std::lock_guard<std::mutex> built(m_builtMutex);
    Built& c = m_built[panel ? 0 : 1];
    if (readNumber) *readNumber = c.reads;
    ++c.reads;
    // Only what changed since the last call, when the centre can tell: the held points before
    // `from` stand, the answer's points follow them.
    const bool sameRequest = c.valid && c.code == request.code && c.exchange == request.exchange &&
                             c.dayCount == request.dayCount && c.perDay == perDay;
    IQuoteDataCenter::TimeLineChanges changes;
    changes.revision = sameRequest ? c.revision : 0;
    m_centre->getTimerLineChanges(request, perDay, changes);
    std::size_t base = 0;             // points before it are unchanged
    std::vector<Market::QuoteDef::TimeLine> old; // the held points from `base` on
    if (changes.revision != 0 && sameRequest && changes.from <= c.points.size() &&
        changes.from + changes.points.size() == changes.total) {
        base = changes.from;
        old.assign(c.points.begin() + std::ptrdiff_t(base), c.points.end());
        c.points.resize(base);
        c.points.insert(c.points.end(), changes.points.begin(), changes.points.end());
    } else {
        old.swap(c.points);
        c.points.swap(changes.points);
    }
    c.revision = changes.revision;
    c.dayCount = request.dayCount;
    c.perDay = perDay;
    const std::vector<Market::QuoteDef::TimeLine>& points = c.points;
    const double preClose = changes.preClose;
    const bool hasAverage = changes.hasAverage;
    const int decimals = Utility::getPrecision(info.exchange(), info.instrumentType(), info.preClose());
    TimerDataKey priceKey;
    priceKey.name = LTranslater::getTranstext(134);
    priceKey.decimals = decimals;
    priceKey.isMain = true;
    priceKey.color = panel ? QColor(72, 158, 236, 255) : QColor(QStringLiteral("#3e8cfd"));
    priceKey.preClose = preClose;
    TimerDataKey avgKey;
    if (hasAverage) {
        avgKey.name = LTranslater::getTranstext(135);
        avgKey.decimals = decimals;
        avgKey.color = panel ? QColor(250, 157, 0, 255) : QColor(QStringLiteral("#ffa301"));
        avgKey.preClose = preClose;  // the reference of the price series serves this one too
    }
    preCloseOut = preClose;
    emptyOut = points.empty();
    if (!points.empty()) {
        priceKey.max = points.back().highPrice;
        priceKey.min = points.back().lowPrice;
        avgKey.max = points.back().highAvgPrice;
        avgKey.min = points.back().lowAvgPrice;
        // Several days: the last point's extremes are today's alone, and the earlier days would
        // run off the plot; the range holds every point shown.
        if (request.dayCount > 1) {
            auto take = [](TimerDataKey& k, double v) {
                if (!(v > 0)) return;
                k.max = std::max(k.max, v);
                k.min = k.min > 0 ? std::min(k.min, v) : v;
            };
            for (const auto& p : points) {
                take(priceKey, p.price);
                if (hasAverage) take(avgKey, p.avgPrice);
            }
        }
    }
    const Market::Quote::InstrumentKey key = Utility::convertKey(request.code, request.exchange);
    const bool withAverages = hasAverage && preClose != 0;
    // The points built again while the held series are reused: what a push changed.
    bool recording = false;
    QMap<QDateTime, TimerData> setPrices, setAverages;
    QVector<QDateTime> gone;
    // One point into the series (or out of them, when it is not shown).
    auto buildPoint = [&](const Market::QuoteDef::TimeLine& p, QMap<QDateTime, TimerData>& prices,
                          QMap<QDateTime, TimerData>& averages) {
        const QDateTime t = minuteOf(p.date, p.time);
        if (panel && Utils::equals(preClose, 0) && Utils::equals(p.price, 0)) {
            prices.remove(t);
            averages.remove(t);
            if (recording) {
                setPrices.remove(t);
                setAverages.remove(t);
                gone.append(t);
            }
            return;
        }
        const double change = p.price - preClose;
        bool fund = false;
        const int d = Utility::getPrecision(key, fund, p.price);
        TimerData point;
        point.time = t;
        point.price = p.price;
        point.rate = preClose != 0 ? change / preClose : 0;
        point.tooltip.title = t.toString(QStringLiteral("MM/dd"));
        const int colour = Utility::PriceToColor(p.price, preClose, d);
        auto add = [&](int label, const QString& value, int c) {
            KLineTooltipValue v;
            v.name = LTranslater::getTranstext(label);
            v.value = value;
            v.color = c;
            point.tooltip.values.append(v);
        };
        add(136, t.toString(QStringLiteral("HH:mm")), 0);
        add(137, Utility::doubleToQString(p.price, d), colour);
        if (hasAverage) add(138, Utility::doubleToQString(p.avgPrice, d), colour);
        if (!panel) {
            add(374, Utility::getUdValue(change, fund ? d - 1 : d), colour);
            add(375, Utility::getUdRate(change, preClose), colour);
        }
        add(380, Utility::shortenVolume(double(p.volume / divisor), unit), 0);
        add(381, Utility::getTextByPrecision(false, double(p.amount), decimals, true, QString()), 0);
        prices.insert(t, point);
        if (recording) setPrices.insert(t, point);
        if (withAverages) {
            TimerData avg;
            avg.time = t;
            avg.price = p.avgPrice;
            averages.insert(t, avg);
            if (recording) setAverages.insert(t, avg);
        }
    };
    auto sameShown = [](const Market::QuoteDef::TimeLine& a, const Market::QuoteDef::TimeLine& b) {
        return a.date == b.date && a.time == b.time && a.price == b.price && a.avgPrice == b.avgPrice &&
               a.volume == b.volume && a.amount == b.amount;
    };
    QMap<QDateTime, TimerData> prices, averages;
    bool partial = false; // the held series were reused: the patch carries the points built again
    {
        const QString language = LTranslater::getTranstext(136);
        const bool redUp = Utility::getRedisUp();
        bool reuse = c.valid && c.code == request.code && c.exchange == request.exchange && c.decimals == decimals &&
                     c.divisor == divisor && c.unit == unit && c.language == language && c.preClose == preClose &&
                     c.hasAverage == hasAverage && c.redUp == redUp && old.size() <= points.size() - base;
        // Points only change or are added at the end; anything else (a new day, a fetched
        // history) builds every point again. The last point carries the time of its latest
        // deal, which moves with every push: a point whose time moved past the one it replaces
        // replaces it under its own time.
        for (std::size_t i = 0; reuse && i < old.size(); ++i) {
            const auto& now = points[base + i];
            const bool moved = now.date != old[i].date || now.time != old[i].time;
            const bool later = now.date > old[i].date || (now.date == old[i].date && now.time > old[i].time);
            if (moved && !(later && i + 1 == old.size())) reuse = false;
        }
        std::size_t shown = points.size();
        if (panel && Utils::equals(preClose, 0))
            for (const auto& p : points)
                if (Utils::equals(p.price, 0)) --shown;
        if (reuse) {
            recording = patch != nullptr;
            if (!old.empty()) {
                const auto& last = old.back();
                const auto& now = points[base + old.size() - 1];
                const QDateTime t = minuteOf(last.date, last.time);
                if ((now.date != last.date || now.time != last.time) && minuteOf(now.date, now.time) != t) {
                    c.prices.remove(t);
                    c.averages.remove(t);
                    if (recording) {
                        setPrices.remove(t);
                        setAverages.remove(t);
                        gone.append(t);
                    }
                }
            }
            for (std::size_t i = base; i < points.size(); ++i)
                if (i - base >= old.size() || !sameShown(points[i], old[i - base])) buildPoint(points[i], c.prices, c.averages);
            // Two points of one minute: the later must win, as in a full build.
            reuse = shown == static_cast<std::size_t>(c.prices.size());
            recording = false;
        }
        partial = reuse;
        if (!reuse) {
            c.prices.clear();
            c.averages.clear();
            for (const auto& p : points) buildPoint(p, c.prices, c.averages);
            c.code = request.code;
            c.exchange = request.exchange;
            c.decimals = decimals;
            c.divisor = divisor;
            c.unit = unit;
            c.language = language;
            c.preClose = preClose;
            c.hasAverage = hasAverage;
            c.redUp = redUp;
        }
        // Two points of one minute would make a later reuse depend on which was built last.
        c.valid = shown == static_cast<std::size_t>(c.prices.size());
        if (!c.valid) c.revision = 0;
        prices = c.prices;
        averages = c.averages;
    }
    if (priceKey.max == 0) priceKey.min = 0;
    if (avgKey.max == 0) avgKey.min = 0;
    series.insert(priceKey, prices);
    if (withAverages) series.insert(avgKey, averages);
    getAllKeysTimerData(request, series, preClose, decimals);
    if (!patch) return;
    patch->series = series;
    if (!partial) return;
    patch->series.insert(priceKey, setPrices);
    patch->partial.insert(priceKey.name);
    patch->removed.insert(priceKey.name, gone);
    if (withAverages) {
        patch->series.insert(avgKey, setAverages);
        patch->partial.insert(avgKey.name);
        patch->removed.insert(avgKey.name, gone);
    }
}

void TimerKLineChannel::getAllKeysTimerData(const TimerKLineSendData&, SeriesMap& series, double, int decimals)
{
    OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    if (!overlays || !m_centre) return;
    const auto keys = overlays->getAllKeys();
    const QList<QColor>& palette = SettingSingleton::getInstance()->getOverlayColor();
    QSet<QByteArray> shownIds;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::vector<Market::QuoteDef::TimeLine> points;
        double pc = 0;
        if (!m_centre->getTodayTimerLine(keys[i], points, pc)) pc = 0;
        const QString name = m_centre->getInstrumentName(keys[i]);
        TimerDataKey key;
        key.name = QStringLiteral("[%1]").arg(name);
        key.decimals = decimals;
        // An empty palette leaves the overlay in the key's default colour.
        if (!palette.isEmpty()) key.color = palette[int(i % std::size_t(palette.size()))];
        key.preClose = pc;
        if (!points.empty()) {
            key.max = points.back().highPrice;
            key.min = points.back().lowPrice;
        }
        const QByteArray id = QByteArray::number(keys[i].exchange) + '.' +
                              QByteArray(keys[i].code, int(strnlen(keys[i].code, sizeof keys[i].code)));
        shownIds.insert(id);
        OverlayBuilt& o = m_overlays[id];
        auto same = [](const Market::QuoteDef::TimeLine& a, const Market::QuoteDef::TimeLine& b) {
            return a.date == b.date && a.time == b.time && a.price == b.price;
        };
        // Points before `from` stand as built. Only a line that grew or whose last point moved
        // is built in part; anything else (another reference, a shorter line, an earlier point
        // changed, two points of one minute) builds anew.
        std::size_t from = 0;
        bool rebuild = !o.distinct || o.preClose != pc || points.size() < o.points.size();
        if (!rebuild) {
            while (from < o.points.size() && same(points[from], o.points[from])) ++from;
            if (from + 1 == o.points.size()) {
                o.values.remove(minuteOf(o.points[from].date, o.points[from].time));
                // The last price may have been the dropped point's: found again before it.
                o.lastPrice = 0;
                o.lastRate = 0;
                for (std::size_t k = from; k-- > 0;) {
                    const auto& p = points[k];
                    if (pc == 0 && p.price == 0) continue;
                    o.lastPrice = p.price;
                    o.lastRate = pc != 0 ? (p.price - pc) / pc : 0;
                    break;
                }
            } else if (from < o.points.size()) {
                rebuild = true;
            }
        }
        if (rebuild) {
            from = 0;
            o.values.clear();
            o.lastPrice = 0;
            o.lastRate = 0;
        }
        if (from < points.size() || from < o.points.size()) {
            for (std::size_t k = from; k < points.size(); ++k) {
                const auto& p = points[k];
                if (pc == 0 && p.price == 0) continue;
                TimerData d;
                d.time = minuteOf(p.date, p.time);
                d.price = p.price;
                d.rate = pc != 0 ? (p.price - pc) / pc : 0;
                o.values.insert(d.time, d);
                o.lastPrice = p.price;
                o.lastRate = d.rate;
            }
            std::size_t shown = 0;
            for (const auto& p : points)
                if (!(pc == 0 && p.price == 0)) ++shown;
            o.distinct = shown == std::size_t(o.values.size());
            o.points.swap(points);
        }
        o.preClose = pc;
        const QMap<QDateTime, TimerData>& values = o.values;
        const double lastPrice = o.lastPrice, lastRate = o.lastRate;
        if (lastPrice != 0)
            key.name = QStringLiteral("[%1 %2 %3]")
                           .arg(name, Utility::doubleToQString(lastPrice, decimals),
                                Utility::doubleToPercentage(lastRate, 2, QStringLiteral("%")));
        series.insert(key, values);
    }
    // Instruments no longer overlaid are let go.
    if (m_overlays.size() > shownIds.size())
        for (auto it = m_overlays.begin(); it != m_overlays.end();)
            it = shownIds.contains(it.key()) ? std::next(it) : m_overlays.erase(it);
}

void TimerKLineChannel::getTarget(const TimerKLineSendData& request, QList<MapTargetData>& out)
{
    Market::QuoteDef::QuoteInstrumentInfo info;
    if (!m_centre || !m_centre->getInstrumentInfo(request.code, request.exchange, info)) return;
    int perDay;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        perDay = m_slotCount;
    }
    std::vector<Market::QuoteDef::TimeLine> points;
    double preClose = 0;
    bool hasAverage = true;
    m_centre->getTimerLine(request, points, perDay, preClose, hasAverage);
    const int d = Utility::getPrecision(info.exchange(), info.instrumentType(), info.preClose());
    MapTargetData volume;
    volume.setDispplayName(LTranslater::getTranstext(380));
    volume.setTargetDataName(LTranslater::getTranstext(380));
    // Counts: written whole until a unit shortens them.
    volume.setFomart(0);
    volume.setType(TargetDataRect);
    volume.setColor(QColor(255, 255, 0, 255));
    QVector<TargetPoint> values;
    values.reserve(int(points.size()));
    double previous = preClose;
    for (const auto& p : points) {
        TargetData v;
        v.value = double(p.volume);
        v.colorType = Utility::PriceToColor(p.price, previous, d);
        values.append(TargetPoint{minuteOf(p.date, p.time), v});
        previous = p.price;
    }
    // Earlier days come newest first: the series puts them in time order.
    volume.setListData(TargetSeries::fromPoints(std::move(values)));
    out.append(volume);
    appendSettlementCounts(info, points, d, out);
}

void TimerKLineChannel::getTargetOther(const TimerKLineSendData& request, TargetTypeEnum kind, QList<MapTargetData>& out)
{
    KLineSendData minute;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_current.code.isEmpty() || request.code != m_current.code || request.exchange != m_current.exchange) return;
        m_minuteRequest.code = m_current.code;
        m_minuteRequest.exchange = m_current.exchange;
        minute = m_minuteRequest;
    }
    Market::QuoteDef::QuoteInstrumentInfo info;
    if (!m_centre || !m_centre->getInstrumentInfo(minute.code, minute.exchange, info)) return;
    std::vector<KlineInner> bars;
    m_centre->getKLineTarget(minute, bars);
    TargetArgCache* cache = LocalMemoryCache::getInstance()->getTargetCache();
    TargetCompute::Window window;
    window.start = minute.startTime;
    window.count = minute.count;
    window.timeShare = true;
    TargetCompute::compute(kind, cache ? cache->copyTargetArg(kind) : QList<TargetArg>(), bars, Utility::getPrecision(info.exchange(), info.instrumentType(), info.preClose()), window, out);
}

void TimerKLineChannel::unSubStockData(TimerKLineSendData request, bool timeShare, bool minuteKLine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (request.code.isEmpty() || request.code != m_current.code || request.exchange != m_current.exchange || !m_centre) return;
    if (timeShare && m_timeShareHeld) {
        m_centre->unsubTimerLine(m_timeShareKey);
        m_timeShareHeld = false;
    }
    if (minuteKLine)
        for (; m_klineHeld > 0; --m_klineHeld) m_centre->unsubKLine(m_klineKey);
    if (timeShare && minuteKLine) m_current.code.clear();
}

void TimerKLineChannel::onStockTimeLineChange(const IQuoteDataCenter::Key& key)
{
    if (isCurrent(key) || isShownOverlay(key)) emit sendTimerDataChanged(current());
}

bool TimerKLineChannel::isShownOverlay(const IQuoteDataCenter::Key& key)
{
    // An overlay's line often arrives after it was added; without this the chart showed it only
    // at the next push of the stock shown, and never while that stock stood still.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_overlayResend || m_current.code.isEmpty()) return false;
    }
    OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    if (!overlays) return false;
    for (const auto& k : overlays->getAllKeys())
        if (k.exchange == key.exchange && strncmp(k.code, key.code, sizeof key.code) == 0) return true;
    return false;
}

void TimerKLineChannel::onStockKLineChange(const IQuoteDataCenter::Key& key, int)
{
    if (isCurrent(key)) emit sigSendKLineChange(current());
}

void TimerKLineChannel::onRefreshData(int exchange)
{
    if (exchange != 5 && exchange != 6 && exchange != 7 && exchange != 9 && exchange != 10) return;
    const TimerKLineSendData now = current();
    if (now.code.isEmpty() || now.exchange != exchange) return;
    // The switch subscribes at the centre: run it on the channel's thread, not the producer's,
    // and only for the stock still held then (an unsubscription queued before it gave it up).
    QMetaObject::invokeMethod(this, [this, now] {
        const TimerKLineSendData held = current();
        if (held.code != now.code || held.exchange != now.exchange) return;
        asynGetAllTime(now);
    }, Qt::QueuedConnection);
}

void TimerKLineChannel::overlingAdd()
{
    bool resend;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        resend = m_overlayResend;
    }
    if (resend) emit sendTimerDataChanged(current());
}

void TimerKLineChannel::overlingClear()
{
    overlingAdd();
}
