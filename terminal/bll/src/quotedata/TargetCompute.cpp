#include <SarvikBLL/TargetCompute.h>

#include <cmath>
#include <deque>

namespace {

int atLeastOne(int n)
{
    return n < 1 ? 1 : n;
}

// Which bars of the series are shown.
struct TargetRange {
    std::size_t i0 = 0;
    int count = 0;
    bool timeShare = false;
    bool empty = false;
    QDateTime start;
    QDateTime end;

    TargetRange(const std::vector<KlineInner>& bars, const TargetCompute::Window& w)
        : count(w.count), timeShare(w.timeShare), start(w.start)
    {
        const std::size_t n = bars.size();
        while (i0 < n && bars[i0].time < w.start) ++i0;
        if (timeShare) return;
        if (w.count <= 0 || i0 >= n) {
            empty = true;
        } else if (i0 + std::size_t(w.count) < n) {
            end = bars[i0 + std::size_t(w.count)].time;
        } else {
            end = bars[n - 1].time.addDays(1);
        }
    }
    bool keeps(const QDateTime& t) const
    {
        if (timeShare) return !(t < start);
        return !empty && !(t < start) && t < end;
    }
};

MapTargetData targetSeries(const char* display, const TargetArg& arg, int decimals, const QMap<QDateTime, TargetData>& values,
                           int type = -1)
{
    MapTargetData series;
    series.setDispplayName(QString::fromLatin1(display));
    series.setTargetDataName(arg.name);
    series.setColor(arg.color);
    series.setFomart(decimals);
    if (type >= 0) series.setType(TargetDataTypeEnum(type));
    series.setListData(values);
    return series;
}

void putValue(QMap<QDateTime, TargetData>& values, const QDateTime& t, double value, int flag = 0)
{
    TargetData d;
    d.value = value;
    d.colorType = flag;
    // Bars come in time order: appending after the last key costs no search.
    values.insert(values.cend(), t, d);
}

const TargetArg* argNamed(const QList<TargetArg>& args, const char* name)
{
    for (const TargetArg& a : args)
        if (a.name == QLatin1String(name)) return &a;
    return nullptr;
}

// The simple averages of the window's bars, by index from i0, placeholders left out.
QMap<QDateTime, TargetData> averageWindow(const std::vector<KlineInner>& bars, const std::vector<double>& avg, int period,
                                          const TargetRange& range)
{
    QMap<QDateTime, TargetData> values;
    if (avg.empty() || range.count <= 0) return values;
    const std::size_t stop = range.i0 + std::size_t(range.count);
    for (std::size_t i = range.i0; i < stop && i < bars.size(); ++i)
        if (i + 1 >= std::size_t(period)) putValue(values, bars[i].time, avg[i]);
    return values;
}

} // namespace

std::vector<double> TargetCompute::sma(const std::vector<double>& x, int n)
{
    n = atLeastOne(n);
    std::vector<double> out;
    if (x.size() < std::size_t(n)) return out;
    out.assign(x.size(), -1.0);
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += x[i];
        if (i >= std::size_t(n)) sum -= x[i - n];
        if (i + 1 >= std::size_t(n)) out[i] = sum / n;
    }
    return out;
}

std::vector<double> TargetCompute::ema(const std::vector<double>& x, int n)
{
    n = atLeastOne(n);
    std::vector<double> out(x.size());
    if (x.empty()) return out;
    out[0] = x[0];
    for (std::size_t i = 1; i < x.size(); ++i) out[i] = (out[i - 1] * (n - 1) + 2 * x[i]) / (n + 1);
    return out;
}

void TargetCompute::compute(TargetTypeEnum kind, const QList<TargetArg>& args, const std::vector<KlineInner>& bars,
                            int decimals, const Window& window, QList<MapTargetData>& out)
{
    if (bars.empty()) return;
    const std::size_t n = bars.size();
    const TargetRange range(bars, window);
    std::vector<double> close(n);
    for (std::size_t i = 0; i < n; ++i) close[i] = bars[i].close;

    switch (kind) {
    case TargetMA:
        for (const TargetArg& arg : args) {
            const int period = atLeastOne(arg.value);
            out.append(targetSeries("MA", arg, decimals, averageWindow(bars, sma(close, period), period, range), 1));
        }
        return;

    case TargetBOLL: {
        if (args.size() < 3) return;
        const int N = atLeastOne(args[0].value);
        const double k = args[1].value;
        QMap<QDateTime, TargetData> mid, upper, lower;
        const std::vector<double> avg = sma(close, N);
        // Running sums around the first close keep the deviation exact enough for any
        // price level, so each point costs the same whatever N is.
        const double shift = close[0];
        double sum = 0, sumSq = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = close[i] - shift;
            sum += v;
            sumSq += v * v;
            if (i >= std::size_t(N)) {
                const double old = close[i - N] - shift;
                sum -= old;
                sumSq -= old * old;
            }
            if (i + 1 < std::size_t(N) || !range.keeps(bars[i].time)) continue;
            const double m = sum / N;
            const double var = sumSq / N - m * m;
            const double s = var > 0 ? std::sqrt(var) : 0.0;
            putValue(mid, bars[i].time, avg[i]);
            putValue(upper, bars[i].time, avg[i] + k * s);
            putValue(lower, bars[i].time, avg[i] - k * s);
        }
        out.append(targetSeries("BOLL", args[0], decimals, mid));
        out.append(targetSeries("BOLL", args[1], decimals, upper));
        out.append(targetSeries("BOLL", args[2], decimals, lower));
        return;
    }

    case TargetMAVOL: {
        std::vector<double> volume(n);
        for (std::size_t i = 0; i < n; ++i) volume[i] = bars[i].volume;
        for (const TargetArg& arg : args) {
            QMap<QDateTime, TargetData> values;
            if (arg.name == QLatin1String("VOL")) {
                for (std::size_t i = 0; i < n; ++i)
                    if (range.keeps(bars[i].time))
                        putValue(values, bars[i].time, volume[i], bars[i].close <= bars[i].open ? 1 : 0);
                out.append(targetSeries("MAVOL", arg, 0, values, 0));
                continue;
            }
            const int period = atLeastOne(arg.value);
            const std::vector<double> avg = sma(volume, period);
            for (std::size_t i = 0; i < avg.size(); ++i)
                if (i + 1 >= std::size_t(period) && range.keeps(bars[i].time)) putValue(values, bars[i].time, avg[i]);
            out.append(targetSeries("MAVOL", arg, 0, values, 1));
        }
        return;
    }

    case TargetKDJ: {
        const TargetArg* kArg = argNamed(args, "K");
        const TargetArg* dArg = argNamed(args, "D");
        const TargetArg* jArg = argNamed(args, "J");
        if (!kArg || !dArg || !jArg || args.size() < 3) return;
        const int N = atLeastOne(kArg->value);
        const int M1 = atLeastOne(dArg->value);
        const int M2 = atLeastOne(jArg->value);
        if (n < std::size_t(N)) return;
        QMap<QDateTime, TargetData> kv, dv, jv;
        // Monotonic queues of indices give the window's extremes in amortised O(1).
        std::deque<std::size_t> highs, lows;
        double K = 0, D = 0;
        for (std::size_t i = 0; i < n; ++i) {
            while (!highs.empty() && bars[highs.back()].high <= bars[i].high) highs.pop_back();
            highs.push_back(i);
            while (!lows.empty() && bars[lows.back()].low >= bars[i].low) lows.pop_back();
            lows.push_back(i);
            if (i + 1 < std::size_t(N)) continue;
            const std::size_t first = i + 1 - N;
            while (highs.front() < first) highs.pop_front();
            while (lows.front() < first) lows.pop_front();
            const double hn = bars[highs.front()].high;
            const double ln = bars[lows.front()].low;
            const double rsv = hn - ln > 1e-9 ? (close[i] - ln) * 100 / (hn - ln) : 50.0;
            double J;
            if (i + 1 == std::size_t(N)) {
                K = D = J = rsv;
            } else {
                K = (rsv + (M1 - 1) * K) / M1;
                D = ((M2 - 1) * D + K) / M2;
                J = 3 * K - 2 * D;
            }
            if (!range.keeps(bars[i].time)) continue;
            putValue(kv, bars[i].time, K);
            putValue(dv, bars[i].time, D);
            putValue(jv, bars[i].time, J);
        }
        out.append(targetSeries("KDJ", args[0], 2, kv));
        out.append(targetSeries("KDJ", args[1], 2, dv));
        out.append(targetSeries("KDJ", args[2], 2, jv));
        return;
    }

    case TargetMACD: {
        const TargetArg* s = argNamed(args, "DIF");
        const TargetArg* l = argNamed(args, "DEA");
        const TargetArg* m = argNamed(args, "MACD");
        if (!s || !l || !m || args.size() < 3) return;
        const std::vector<double> shortAvg = ema(close, s->value);
        const std::vector<double> longAvg = ema(close, l->value);
        std::vector<double> dif(n);
        for (std::size_t i = 0; i < n; ++i) dif[i] = shortAvg[i] - longAvg[i];
        const std::vector<double> dea = ema(dif, m->value);
        QMap<QDateTime, TargetData> difv, deav, macdv;
        for (std::size_t i = 0; i < n; ++i) {
            if (!range.keeps(bars[i].time)) continue;
            putValue(difv, bars[i].time, dif[i]);
            putValue(deav, bars[i].time, dea[i]);
            putValue(macdv, bars[i].time, 2 * (dif[i] - dea[i]));
        }
        out.append(targetSeries("MACD", args[0], 2, difv));
        out.append(targetSeries("MACD", args[1], 2, deav));
        out.append(targetSeries("MACD", args[2], 2, macdv, 2));
        return;
    }

    case TargetRSI: {
        if (n < 2) return;
        for (const TargetArg& arg : args) {
            const int N = atLeastOne(arg.value);
            QMap<QDateTime, TargetData> values;
            double G = 0, A = 0;
            for (std::size_t i = 1; i < n; ++i) {
                // The change is taken at the feed's single precision, as the bars hold it.
                const double d = double(float(bars[i].close - bars[i - 1].close));
                const double gain = d > 0 ? d : 0.0;
                const double move = std::fabs(d);
                if (i == 1) {
                    G = gain;
                    A = move;
                } else {
                    G = (G * (N - 1) + gain) / N;
                    A = (A * (N - 1) + move) / N;
                }
                if (A > 1e-6 && range.keeps(bars[i].time)) putValue(values, bars[i].time, G / A * 100);
            }
            out.append(targetSeries("RSI", arg, decimals, values, 1));
        }
        return;
    }
    }
}
