#include <SarvikBLL/TargetCompute.h>

#include "TargetSeriesParts.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <utility>

namespace {

using namespace TargetParts;

// The times of the bars as an axis for their series, or null when they are out of order. A
// chart computes its indicators over the same bars one kind after another, so the axis of the
// last bars of this thread is kept; it is taken again when every time is held in the very same
// representation (a copy of a QDateTime repeats or shares its bits, so equal bits are one value).
const TargetTimeAxis* axisOf(const std::vector<KlineInner>& bars)
{
    thread_local TargetTimeAxis last;
    const QVector<QDateTime>& held = last.values();
    if (held.size() == int(bars.size()) && !bars.empty()) {
        bool same = true;
        for (std::size_t i = 0; i < bars.size() && same; ++i)
            same = std::memcmp(reinterpret_cast<const char*>(&held.at(int(i))),
                               reinterpret_cast<const char*>(&bars[i].time), sizeof(QDateTime)) == 0;
        if (same) return &last;
    }
    QVector<QDateTime> times;
    times.reserve(int(bars.size()));
    for (const KlineInner& b : bars) times.append(b.time);
    return TargetTimeAxis::fromTimes(std::move(times), last) ? &last : nullptr;
}

// Calls put(i, mean) from i = n − 1 on with the mean of x[i − n + 1 .. i], summed as sma()
// sums, so the values are sma()'s without an array for them.
template <typename Put>
void slidingMean(const std::vector<double>& x, int n, Put put)
{
    if (x.size() < std::size_t(n)) return;
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += x[i];
        if (i >= std::size_t(n)) sum -= x[i - n];
        if (i + 1 >= std::size_t(n)) put(i, sum / n);
    }
}

// The simple averages of the window's bars, by index from i0, placeholders left out.
TargetSeries averageWindow(const std::vector<KlineInner>& bars, const TargetTimeAxis* axis, const std::vector<double>& x,
                           int period, const TargetRange& range)
{
    SeriesOut values(bars, axis, range);
    if (range.count <= 0) return values.take();
    const std::size_t stop = range.i0 + std::size_t(range.count);
    slidingMean(x, period, [&](std::size_t i, double mean) {
        if (i >= range.i0 && i < stop) values.put(i, mean);
    });
    return values.take();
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
    const TargetTimeAxis* axis = axisOf(bars);
    const TargetRange range(bars, window, axis != nullptr);
    std::vector<double> close(n);
    for (std::size_t i = 0; i < n; ++i) close[i] = bars[i].close;

    switch (kind) {
    case TargetMA:
        for (const TargetArg& arg : args) {
            const int period = atLeastOne(arg.value);
            out.append(targetSeries("MA", arg, decimals, averageWindow(bars, axis, close, period, range), 1));
        }
        return;

    case TargetBOLL: {
        if (args.size() < 3) return;
        const int N = atLeastOne(args[0].value);
        const double k = args[1].value;
        SeriesOut mid(bars, axis, range), upper(bars, axis, range), lower(bars, axis, range);
        // Running sums around the first close keep the deviation exact enough for any
        // price level, so each point costs the same whatever N is. The middle line is the
        // plain running mean, as sma() gives it.
        const double shift = close[0];
        double plain = 0, sum = 0, sumSq = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = close[i] - shift;
            plain += close[i];
            sum += v;
            sumSq += v * v;
            if (i >= std::size_t(N)) {
                const double old = close[i - N] - shift;
                plain -= close[i - N];
                sum -= old;
                sumSq -= old * old;
            }
            if (i + 1 < std::size_t(N) || !range.keeps(i, bars)) continue;
            const double avg = plain / N;
            const double m = sum / N;
            const double var = sumSq / N - m * m;
            const double s = var > 0 ? std::sqrt(var) : 0.0;
            mid.put(i, avg);
            upper.put(i, avg + k * s);
            lower.put(i, avg - k * s);
        }
        out.append(targetSeries("BOLL", args[0], decimals, mid.take()));
        out.append(targetSeries("BOLL", args[1], decimals, upper.take()));
        out.append(targetSeries("BOLL", args[2], decimals, lower.take()));
        return;
    }

    case TargetMAVOL: {
        std::vector<double> volume(n);
        for (std::size_t i = 0; i < n; ++i) volume[i] = bars[i].volume;
        for (const TargetArg& arg : args) {
            SeriesOut values(bars, axis, range);
            if (arg.name == QLatin1String("VOL")) {
                for (std::size_t i = 0; i < n; ++i)
                    if (range.keeps(i, bars))
                        values.put(i, volume[i], bars[i].close <= bars[i].open ? 1 : 0);
                out.append(targetSeries("MAVOL", arg, 0, values.take(), 0));
                continue;
            }
            const int period = atLeastOne(arg.value);
            slidingMean(volume, period, [&](std::size_t i, double mean) {
                if (range.keeps(i, bars)) values.put(i, mean);
            });
            out.append(targetSeries("MAVOL", arg, 0, values.take(), 1));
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
        SeriesOut kv(bars, axis, range), dv(bars, axis, range), jv(bars, axis, range);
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
            kdjStep(K, D, J, rsv, i + 1 == std::size_t(N), M1, M2);
            if (!range.keeps(i, bars)) continue;
            kv.put(i, K);
            dv.put(i, D);
            jv.put(i, J);
        }
        out.append(targetSeries("KDJ", args[0], 2, kv.take()));
        out.append(targetSeries("KDJ", args[1], 2, dv.take()));
        out.append(targetSeries("KDJ", args[2], 2, jv.take()));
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
        SeriesOut difv(bars, axis, range), deav(bars, axis, range), macdv(bars, axis, range);
        for (std::size_t i = 0; i < n; ++i) {
            if (!range.keeps(i, bars)) continue;
            difv.put(i, dif[i]);
            deav.put(i, dea[i]);
            macdv.put(i, 2 * (dif[i] - dea[i]));
        }
        out.append(targetSeries("MACD", args[0], 2, difv.take()));
        out.append(targetSeries("MACD", args[1], 2, deav.take()));
        out.append(targetSeries("MACD", args[2], 2, macdv.take(), 2));
        return;
    }

    case TargetRSI: {
        if (n < 2) return;
        for (const TargetArg& arg : args) {
            const int N = atLeastOne(arg.value);
            SeriesOut values(bars, axis, range);
            double G = 0, A = 0;
            for (std::size_t i = 1; i < n; ++i) {
                rsiStep(G, A, bars[i].close, bars[i - 1].close, i, N);
                if (A > 1e-6 && range.keeps(i, bars)) values.put(i, G / A * 100);
            }
            out.append(targetSeries("RSI", arg, decimals, values.take(), 1));
        }
        return;
    }
    }
}
