#include <SarvikBLL/StockKLineCache.h>

#include <SharedGlobals/LTranslater.h>

StockKLineCache::Lines* StockKLineCache::linesOf(const QString& ktype)
{
    if (ktype == QLatin1String("dk")) return &m_dayLines;
    if (ktype == QLatin1String("mk")) return &m_monthLines;
    if (ktype == QLatin1String("wk")) return &m_weekLines;
    if (ktype == QLatin1String("1k")) return &m_min1Lines;
    if (ktype == QLatin1String("5k")) return &m_min5Lines;
    if (ktype == QLatin1String("15k")) return &m_min15Lines;
    if (ktype == QLatin1String("30k")) return &m_min30Lines;
    if (ktype == QLatin1String("60k")) return &m_min60Lines;
    return nullptr;
}

const StockKLineCache::Bars* StockKLineCache::barsOf(const SendKLineData& request)
{
    Lines* lines = linesOf(request.ktype);
    if (!lines) return nullptr;
    const auto it = lines->find(request.getCodeAndExchange());
    return it == lines->end() ? nullptr : &it->second;
}

void StockKLineCache::add(const SendKLineData& request, const ResponseListDataTemplate<ReceiveKLineData>& response)
{
    Lines* lines = linesOf(request.ktype);
    if (!lines) return;
    Bars& bars = (*lines)[request.getCodeAndExchange()];
    // The first record of a time wins; a stored bar is never replaced.
    for (const ReceiveKLineData& bar : response) bars.emplace(bar.dateTime, bar);
}

void StockKLineCache::getTime(const SendKLineData& request, QList<QDateTime>& times)
{
    const Bars* bars = barsOf(request);
    if (!bars) return;
    const bool all = request.enddate.isEmpty();
    for (const auto& b : *bars) {
        if (!all && !(b.first < request.dateTime)) break;
        times.append(b.first);
    }
}

void StockKLineCache::getCurrentMap(const SendKLineData& request, QDateTime start, int count, QMap<QDateTime, KLineData>& out)
{
    const Bars* bars = barsOf(request);
    if (!bars || count <= 0) return;
    auto it = bars->find(start);
    const bool daily = request.ktype == QLatin1String("dk") || request.ktype == QLatin1String("wk") ||
                       request.ktype == QLatin1String("mk");
    for (int n = 0; it != bars->end() && n < count; ++it, ++n) {
        const ReceiveKLineData& r = it->second;
        KLineData k;
        k.time = it->first;
        k.open = float(r.open_px);
        k.low = float(r.low_px);
        k.high = float(r.high_px);
        k.close = float(r.close_px);
        k.decimals = 2;
        k.tooltip.title = it->first.toString(daily ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("MM/dd hh:mm"));
        auto add = [&](int color, int label, const QString& value) {
            KLineTooltipValue v;
            v.color = color;
            v.name = LTranslater::getTranstext(label);
            v.value = value;
            k.tooltip.values.append(v);
        };
        add(0, 691, QString::number(k.open, 'f', 2));
        add(1, 157, QString::number(k.high, 'f', 2));
        add(0, 158, QString::number(k.low, 'f', 2));
        add(2, 140, QString::number(k.close, 'f', 2));
        add(0, 375, r.rise_and_fall_rate);
        out.insert(it->first, k);
    }
}

void StockKLineCache::getTarget(const SendKLineData& request, TargetTypeEnum type, QDateTime& start, int count,
                                QList<MapTargetData>& series)
{
    const Bars* bars = barsOf(request);
    if (!bars) return;
    struct Spec {
        const char* name;
        Qt::GlobalColor color;
        int type;
    };
    const char* display = nullptr;
    Spec specs[3];
    if (type == TargetMA) {
        display = "ma(10,20,60)";
        specs[0] = {"ma10", Qt::red, 1};
        specs[1] = {"ma20", Qt::green, 1};
        specs[2] = {"ma60", Qt::gray, 1};
    } else if (type == TargetMACD) {
        display = "macd(12,26,9)";
        specs[0] = {"MACd", Qt::red, 2};
        specs[1] = {"dif", Qt::green, 1};
        specs[2] = {"dea", Qt::gray, 1};
    } else if (type == TargetMAVOL) {
        display = "MAVOL(10,15,20)";
        specs[0] = {"vol", Qt::red, 0};
        specs[1] = {"mavol10", Qt::green, 1};
        specs[2] = {"mavol15", Qt::gray, 1};
    } else {
        return;
    }
    TargetSeries values[3];
    auto it = bars->find(start);
    for (int index = 0; it != bars->end() && index < count; ++it, ++index) {
        const ReceiveKLineData& r = it->second;
        const bool even = index % 2 == 0;
        double v[3];
        int flag0 = 0;
        // Placeholder values: the bar's own prices (see the class comment).
        if (type == TargetMA) {
            v[0] = float(r.open_px);
            v[1] = float(r.high_px);
            v[2] = float(r.low_px);
        } else if (type == TargetMACD) {
            v[0] = even ? float(r.open_px) : -float(r.close_px);
            v[1] = float(r.high_px);
            v[2] = float(r.low_px);
        } else {
            v[0] = even ? float(r.high_px) * 100.0f : float(r.low_px) * 100.0f;
            flag0 = even ? 0 : 1;
            v[1] = float(r.close_px) * 100.0f;
            v[2] = float(r.open_px) * 100.0f;
        }
        for (int s = 0; s < 3; ++s) {
            TargetData d;
            d.value = v[s];
            d.colorType = s == 0 ? flag0 : 0;
            values[s].insert(it->first, d);
        }
    }
    for (int s = 0; s < 3; ++s) {
        MapTargetData m;
        m.setDispplayName(QString::fromLatin1(display));
        m.setTargetDataName(QString::fromLatin1(specs[s].name));
        m.setColor(QColor(specs[s].color));
        m.setFomart(2);
        m.setType(TargetDataTypeEnum(specs[s].type));
        m.setListData(std::move(values[s]));
        series.append(m);
    }
}
