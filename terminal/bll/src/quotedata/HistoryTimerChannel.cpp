#include "SettlementCounts.h"

#include <SarvikBLL/HistoryTimerChannel.h>

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/quotedata/QuoteDataTypes.h>

#include <SharedGlobals/LTranslater.h>

#include <QMutexLocker>

#include <cmath>
#include <cstring>

HistoryTimerChannel::HistoryTimerChannel(QObject* parent, IQuoteDataCenter* centre) : QObject(parent), m_centre(centre)
{
    registerQuoteDataTypes();
    if (m_centre)
        m_connection = m_centre->sigTimeLineChanged.connect([this](const IQuoteDataCenter::Key& k) { onStockTimeLineChange(k); });
}

HistoryTimerChannel::~HistoryTimerChannel()
{
    m_connection.disconnect();
    disconnect(this, nullptr, nullptr, nullptr);
}

int HistoryTimerChannel::direction(double x, double y, int d)
{
    const long long m = (long long)std::pow(10.0, d);
    const long long diff = (long long)(x * m + 0.5) - (long long)(y * m + 0.5);
    if (diff == 0) return 0;
    const bool up = diff > 0;
    return Utility::getRedisUp() ? (up ? 1 : 2) : (up ? 2 : 1);
}

void HistoryTimerChannel::asynGetAllTime(TimerKLineSendData request)
{
    if (!request.code.isEmpty()) {
        {
            QMutexLocker lock(&m_mutex);
            m_points.clear();
            m_reload = true;
            m_basePrice = 0;
            m_hasAverage = true;
        }
        if (m_centre) m_centre->subHistoryTimerLine(request);
        QMutexLocker lock(&m_mutex);
        m_current = request;
    }
    emit sendAllTimeComplate(request);
}

void HistoryTimerChannel::getAllTime(const TimerKLineSendData& request, std::vector<QDateTime>& axis)
{
    axis.clear();
    if (m_centre) m_centre->getHistoryAllTimer(request, axis);
    emit sendTimerDataChanged(request);
}

void HistoryTimerChannel::getTimerInfo(const TimerKLineSendData& request,
                                       QMap<TimerDataKey, QMap<QDateTime, TimerData>>& series, QList<MapTargetData>& targets)
{
    Market::QuoteDef::QuoteInstrumentInfo info;
    if (!m_centre || !m_centre->getInstrumentInfo(request.code, request.exchange, info)) return;
    std::vector<Market::QuoteDef::TimeLine> points;
    double base = 0;
    bool average = true;
    bool fetch = false;
    {
        QMutexLocker lock(&m_mutex);
        fetch = m_reload || m_points.empty();
        m_reload = false;
        base = m_basePrice;
        average = m_hasAverage;
    }
    if (fetch) {
        // Filled outside the lock, then swapped in whole.
        std::vector<Market::QuoteDef::TimeLine> fresh;
        m_centre->getHistoryTimerLine(request, fresh, base, average);
        QMutexLocker lock(&m_mutex);
        m_points.swap(fresh);
        m_basePrice = base;
        m_hasAverage = average;
        points = m_points;
    } else {
        QMutexLocker lock(&m_mutex);
        points = m_points;
    }
    // A mainland stock's other volumes count lots: these, counted in shares, say so.
    const QString volumeUnit = request.exchange == Market::Quote::SSE || request.exchange == Market::Quote::SZSE
                                   ? LTranslater::getTranstext(210)
                                   : QString();
    processTimer(Utility::getPrecision(info.exchange(), info.instrumentType(), info.preClose()), points, base, average, volumeUnit, series);
    processTarget(info, points, base, targets);
}

void HistoryTimerChannel::onStockTimeLineChange(const IQuoteDataCenter::Key& key)
{
    TimerKLineSendData current;
    {
        QMutexLocker lock(&m_mutex);
        if (m_current.code.isEmpty() || key.exchange != m_current.exchange ||
            QString::fromUtf8(key.code, int(strnlen(key.code, sizeof key.code))) != m_current.code)
            return;
        m_reload = true;
        current = m_current;
    }
    emit sendTimerDataChanged(current);
}

void HistoryTimerChannel::processTimer(int d, const std::vector<Market::QuoteDef::TimeLine>& points, double b, bool a,
                                       const QString& volumeUnit,
                                       QMap<TimerDataKey, QMap<QDateTime, TimerData>>& series)
{
    TimerDataKey mainKey;
    mainKey.name = LTranslater::getTranstext(134);
    mainKey.decimals = d;
    mainKey.isMain = true;
    mainKey.color = QColor(72, 158, 236, 255);
    mainKey.preClose = b;
    mainKey.max = 0;
    mainKey.min = 10000000.0;
    TimerDataKey avgKey;
    avgKey.preClose = b;
    avgKey.max = 0;
    avgKey.min = 10000000.0;
    if (a) {
        avgKey.name = LTranslater::getTranstext(135);
        avgKey.decimals = d;
        avgKey.color = QColor(250, 157, 0, 255);
    }
    QMap<QDateTime, TimerData> prices, averages;
    bool first = true, firstAvg = true;
    auto follow = [](TimerDataKey& k, double v, bool& isFirst) {
        if (isFirst) {
            k.max = k.min = v;
            isFirst = false;
        } else if (v > k.max) {
            k.max = v;
        } else if (v < k.min) {
            k.min = v;
        }
    };
    for (const auto& p : points) {
        if (b == 0 && p.price == 0) continue;
        const QDateTime t = Utility::IntToQDateTime(p.date, p.time);
        TimerData point;
        point.time = t;
        point.price = p.price;
        // A base of 0 has no rate.
        point.rate = b != 0 ? (p.price - b) / b : 0;
        point.tooltip.title = t.toString(QStringLiteral("MM/dd"));
        auto add = [&](int label, const QString& value, int color) {
            KLineTooltipValue v;
            v.name = LTranslater::getTranstext(label);
            v.value = value;
            v.color = color;
            point.tooltip.values.append(v);
        };
        add(136, t.toString(QStringLiteral("HH:mm")), 0);
        add(137, Utility::doubleToQString(p.price, d), direction(p.price, b, d));
        if (a) add(138, Utility::doubleToQString(p.avgPrice, d), direction(p.avgPrice, b, d));
        // No volume reads "--", which has no unit.
        add(380, Utility::shortenVolume(double(p.volume), volumeUnit), 0);
        add(381, Utility::shortenByPrecision(double(p.amount), d), 0);
        prices.insert(t, point);
        follow(mainKey, p.price, first);
        if (b != 0 && a) {
            TimerData avg;
            avg.time = t;
            avg.price = p.avgPrice;
            averages.insert(t, avg);
            follow(avgKey, p.avgPrice, firstAvg);
        }
    }
    series.insert(mainKey, prices);
    if (b != 0 && a) series.insert(avgKey, averages);
}

void HistoryTimerChannel::processTarget(const Market::QuoteDef::QuoteInstrumentInfo& info,
                                        const std::vector<Market::QuoteDef::TimeLine>& points, double b,
                                        QList<MapTargetData>& targets)
{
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
    double previous = b;
    for (const auto& p : points) {
        TargetData v;
        v.value = double(p.volume);
        v.colorType = direction(p.price, previous, d);
        values.append(TargetPoint{Utility::IntToQDateTime(p.date, p.time), v});
        previous = p.price;
    }
    // Earlier days come newest first: the series puts them in time order.
    volume.setListData(TargetSeries::fromPoints(std::move(values)));
    targets.append(volume);
    appendSettlementCounts(info, points, d, targets);
}
