#include <SarvikBLL/TargetSeriesCache.h>

#include "TargetSeriesParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>

using namespace TargetParts;

namespace {

// One output line: a value per bar, or none where the indicator has none yet.
struct Line {
    std::vector<double> value;
    std::vector<signed char> flag;  // the colour code; -1: no value at this bar
    void resize(std::size_t n)
    {
        value.resize(n);
        flag.resize(n, -1);
    }
    void set(std::size_t i, double v, int f = 0)
    {
        value[i] = v;
        flag[i] = static_cast<signed char>(f);
    }
    void unset(std::size_t i) { flag[i] = -1; }
};

// Everything a computation reads of a bar; compared bit for bit, so a value that looks equal
// but computes differently (−0, NaN) is computed again.
bool sameBar(const KlineInner& a, const KlineInner& b)
{
    // Copies of a time share its bits, so equal bits are the common, cheap case.
    return sameBits(a.open, b.open) && sameBits(a.high, b.high) && sameBits(a.low, b.low) &&
           sameBits(a.close, b.close) && sameBits(a.volume, b.volume) && (sameBits(a.time, b.time) || a.time == b.time);
}

bool sameArgs(const QList<TargetArg>& a, const QList<TargetArg>& b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].value != b[i].value || a[i].color != b[i].color) return false;
    return true;
}

} // namespace

struct TargetSeriesCache::Entry {
    Source source;
    QList<TargetArg> args;
    std::vector<KlineInner> bars;
    TargetTimeAxis axis;
    bool ordered = false;
    std::vector<Line> lines;
    // The running state after each bar, `stride` values a bar.
    std::vector<double> state;
    std::size_t stride = 0;
    std::size_t computed = 0;  // bars whose values are held

    double* stateAt(std::size_t i) { return state.data() + i * stride; }

    // Computes bars p .. n − 1 from the state bar p − 1 left.
    void computeFrom(TargetTypeEnum kind, std::size_t p);
    void window(TargetTypeEnum kind, int decimals, const TargetCompute::Window& w, QList<MapTargetData>& out) const;
    // The lines and state the kind's parameters need; false when the kind shows nothing.
    bool shape(TargetTypeEnum kind);
};

bool TargetSeriesCache::Entry::shape(TargetTypeEnum kind)
{
    std::size_t lineCount = 0;
    switch (kind) {
    case TargetMA:
    case TargetMAVOL:
        lineCount = std::size_t(args.size());
        stride = lineCount;
        break;
    case TargetBOLL:
        if (args.size() < 3) return false;
        lineCount = 3;
        stride = 3;
        break;
    case TargetKDJ:
        if (!argNamed(args, "K") || !argNamed(args, "D") || !argNamed(args, "J") || args.size() < 3) return false;
        lineCount = 3;
        stride = 2;
        break;
    case TargetMACD:
        if (!argNamed(args, "DIF") || !argNamed(args, "DEA") || !argNamed(args, "MACD") || args.size() < 3)
            return false;
        lineCount = 3;
        stride = 3;
        break;
    case TargetRSI:
        lineCount = std::size_t(args.size());
        stride = 2 * lineCount;
        break;
    default:
        return false;
    }
    lines.assign(lineCount, Line());
    return true;
}

// Each formula is TargetCompute::compute's, written as a step from one bar's state to the
// next, so that the values are the same to the last bit whichever bar the run starts at.
void TargetSeriesCache::Entry::computeFrom(TargetTypeEnum kind, std::size_t p)
{
    const std::size_t n = bars.size();
    for (Line& l : lines) l.resize(n);
    state.resize(n * stride);
    if (p >= n) return;
    auto close = [&](std::size_t i) { return double(bars[i].close); };

    switch (kind) {
    case TargetMA:
    case TargetMAVOL: {
        const bool volume = kind == TargetMAVOL;
        auto x = [&](std::size_t i) { return volume ? bars[i].volume : close(i); };
        for (int a = 0; a < args.size(); ++a) {
            Line& line = lines[std::size_t(a)];
            if (volume && args[a].name == QLatin1String("VOL")) {
                for (std::size_t i = p; i < n; ++i) line.set(i, bars[i].volume, bars[i].close <= bars[i].open ? 1 : 0);
                continue;
            }
            const std::size_t N = std::size_t(atLeastOne(args[a].value));
            double sum = p > 0 ? stateAt(p - 1)[a] : 0.0;
            for (std::size_t i = p; i < n; ++i) {
                sum += x(i);
                if (i >= N) sum -= x(i - N);
                stateAt(i)[a] = sum;
                if (i + 1 >= N) line.set(i, sum / double(int(N)));
                else line.unset(i);
            }
        }
        return;
    }

    case TargetBOLL: {
        const int N = atLeastOne(args[0].value);
        const double k = args[1].value;
        const double shift = close(0);
        double plain = 0, sum = 0, sumSq = 0;
        if (p > 0) {
            const double* s = stateAt(p - 1);
            plain = s[0];
            sum = s[1];
            sumSq = s[2];
        }
        for (std::size_t i = p; i < n; ++i) {
            const double v = close(i) - shift;
            plain += close(i);
            sum += v;
            sumSq += v * v;
            if (i >= std::size_t(N)) {
                const double old = close(i - N) - shift;
                plain -= close(i - N);
                sum -= old;
                sumSq -= old * old;
            }
            double* s = stateAt(i);
            s[0] = plain;
            s[1] = sum;
            s[2] = sumSq;
            if (i + 1 < std::size_t(N)) {
                for (Line& l : lines) l.unset(i);
                continue;
            }
            const double avg = plain / N;
            const double m = sum / N;
            const double var = sumSq / N - m * m;
            const double sd = var > 0 ? std::sqrt(var) : 0.0;
            lines[0].set(i, avg);
            lines[1].set(i, avg + k * sd);
            lines[2].set(i, avg - k * sd);
        }
        return;
    }

    case TargetKDJ: {
        const int N = atLeastOne(argNamed(args, "K")->value);
        const int M1 = atLeastOne(argNamed(args, "D")->value);
        const int M2 = atLeastOne(argNamed(args, "J")->value);
        // The extremes of the window ending at p need the N − 1 bars before it.
        const std::size_t from = p + 1 >= std::size_t(N) ? p + 1 - std::size_t(N) : 0;
        std::deque<std::size_t> highs, lows;
        double K = 0, D = 0;
        if (p > 0) {
            K = stateAt(p - 1)[0];
            D = stateAt(p - 1)[1];
        }
        for (std::size_t i = from; i < n; ++i) {
            while (!highs.empty() && bars[highs.back()].high <= bars[i].high) highs.pop_back();
            highs.push_back(i);
            while (!lows.empty() && bars[lows.back()].low >= bars[i].low) lows.pop_back();
            lows.push_back(i);
            if (i < p) continue;
            if (i + 1 < std::size_t(N)) {
                stateAt(i)[0] = K;
                stateAt(i)[1] = D;
                for (Line& l : lines) l.unset(i);
                continue;
            }
            const std::size_t first = i + 1 - N;
            while (highs.front() < first) highs.pop_front();
            while (lows.front() < first) lows.pop_front();
            const double hn = bars[highs.front()].high;
            const double ln = bars[lows.front()].low;
            const double rsv = hn - ln > 1e-9 ? (close(i) - ln) * 100 / (hn - ln) : 50.0;
            double J;
            kdjStep(K, D, J, rsv, i + 1 == std::size_t(N), M1, M2);
            stateAt(i)[0] = K;
            stateAt(i)[1] = D;
            lines[0].set(i, K);
            lines[1].set(i, D);
            lines[2].set(i, J);
        }
        return;
    }

    case TargetMACD: {
        const int s = atLeastOne(argNamed(args, "DIF")->value);
        const int l = atLeastOne(argNamed(args, "DEA")->value);
        const int m = atLeastOne(argNamed(args, "MACD")->value);
        for (std::size_t i = p; i < n; ++i) {
            const double x = close(i);
            double shortAvg, longAvg;
            if (i == 0) {
                shortAvg = longAvg = x;
            } else {
                const double* prev = stateAt(i - 1);
                shortAvg = (prev[0] * (s - 1) + 2 * x) / (s + 1);
                longAvg = (prev[1] * (l - 1) + 2 * x) / (l + 1);
            }
            const double dif = shortAvg - longAvg;
            const double dea = i == 0 ? dif : (stateAt(i - 1)[2] * (m - 1) + 2 * dif) / (m + 1);
            double* st = stateAt(i);
            st[0] = shortAvg;
            st[1] = longAvg;
            st[2] = dea;
            lines[0].set(i, dif);
            lines[1].set(i, dea);
            lines[2].set(i, 2 * (dif - dea));
        }
        return;
    }

    case TargetRSI: {
        for (Line& line : lines) line.unset(0);
        for (int a = 0; a < args.size(); ++a) {
            const int N = atLeastOne(args[a].value);
            Line& line = lines[std::size_t(a)];
            const std::size_t begin = std::max<std::size_t>(p, 1);
            double G = 0, A = 0;
            if (begin > 1) {
                G = stateAt(begin - 1)[2 * a];
                A = stateAt(begin - 1)[2 * a + 1];
            }
            for (std::size_t i = begin; i < n; ++i) {
                rsiStep(G, A, bars[i].close, bars[i - 1].close, i, N);
                stateAt(i)[2 * a] = G;
                stateAt(i)[2 * a + 1] = A;
                if (A > 1e-6) line.set(i, G / A * 100);
                else line.unset(i);
            }
        }
        return;
    }
    }
}

void TargetSeriesCache::Entry::window(TargetTypeEnum kind, int decimals, const TargetCompute::Window& w,
                                      QList<MapTargetData>& out) const
{
    const std::size_t n = bars.size();
    const TargetTimeAxis* ax = ordered ? &axis : nullptr;
    const TargetRange range(bars, w, ordered);
    auto cut = [&](const Line& line) {
        SeriesOut values(bars, ax, range);
        const std::size_t begin = ordered ? range.i0 : 0;
        const std::size_t end = ordered ? range.iEnd : n;
        for (std::size_t i = begin; i < end; ++i)
            if (line.flag[i] >= 0 && range.keeps(i, bars)) values.put(i, line.value[i], line.flag[i]);
        return values.take();
    };
    switch (kind) {
    case TargetMA:
        for (int a = 0; a < args.size(); ++a) {
            // By index from the window's first bar, as the full computation takes it.
            SeriesOut values(bars, ax, range);
            const Line& line = lines[std::size_t(a)];
            if (range.count > 0) {
                const std::size_t stop = std::min(n, range.i0 + std::size_t(range.count));
                for (std::size_t i = range.i0; i < stop; ++i)
                    if (line.flag[i] >= 0) values.put(i, line.value[i]);
            }
            out.append(targetSeries("MA", args[a], decimals, values.take(), 1));
        }
        return;
    case TargetBOLL:
        for (int j = 0; j < 3; ++j) out.append(targetSeries("BOLL", args[j], decimals, cut(lines[std::size_t(j)])));
        return;
    case TargetMAVOL:
        for (int a = 0; a < args.size(); ++a) {
            const bool volumeBars = args[a].name == QLatin1String("VOL");
            out.append(targetSeries("MAVOL", args[a], 0, cut(lines[std::size_t(a)]), volumeBars ? 0 : 1));
        }
        return;
    case TargetKDJ:
        if (n < std::size_t(atLeastOne(argNamed(args, "K")->value))) return;
        for (int j = 0; j < 3; ++j) out.append(targetSeries("KDJ", args[j], 2, cut(lines[std::size_t(j)])));
        return;
    case TargetMACD:
        for (int j = 0; j < 3; ++j)
            out.append(targetSeries("MACD", args[j], 2, cut(lines[std::size_t(j)]), j == 2 ? 2 : -1));
        return;
    case TargetRSI:
        if (n < 2) return;
        for (int a = 0; a < args.size(); ++a)
            out.append(targetSeries("RSI", args[a], decimals, cut(lines[std::size_t(a)]), 1));
        return;
    }
}

TargetSeriesCache::TargetSeriesCache() = default;
TargetSeriesCache::~TargetSeriesCache() = default;

void TargetSeriesCache::clear()
{
    m_entries.clear();
}

void TargetSeriesCache::getTarget(const Source& source, TargetTypeEnum kind, const QList<TargetArg>& args,
                                  const std::vector<KlineInner>& bars, int decimals, const TargetCompute::Window& window,
                                  QList<MapTargetData>& out)
{
    m_lastComputed = 0;
    if (bars.empty()) return;
    if (window.timeShare) {
        m_lastComputed = bars.size();
        TargetCompute::compute(kind, args, bars, decimals, window, out);
        return;
    }
    std::unique_ptr<Entry>& held = m_entries[int(kind)];
    std::size_t p = 0;
    if (held && held->source == source && sameArgs(held->args, args)) {
        const std::size_t common = std::min(held->bars.size(), bars.size());
        while (p < common && sameBar(held->bars[p], bars[p])) ++p;
    } else {
        held = std::make_unique<Entry>();
        held->source = source;
        held->args = args;
        if (!held->shape(kind)) {
            held.reset();
            return;
        }
    }
    Entry& e = *held;
    p = std::min(p, e.computed);
    if (p == bars.size() && bars.size() == e.computed) {
        // Nothing changed: the bars just fetched are the ones computed.
    } else {
        // Unchanged times keep the axis that earlier series share.
        bool sameTimes = bars.size() == e.bars.size();
        for (std::size_t i = p; i < bars.size() && sameTimes; ++i)
            sameTimes = sameBits(bars[i].time, e.bars[i].time) || bars[i].time == e.bars[i].time;
        // Only the bars from the first changed one are taken over.
        e.bars.resize(bars.size());
        std::copy(bars.begin() + std::ptrdiff_t(p), bars.end(), e.bars.begin() + std::ptrdiff_t(p));
        if (!sameTimes || e.axis.size() != int(e.bars.size())) {
            QVector<QDateTime> times;
            times.reserve(int(e.bars.size()));
            for (const KlineInner& b : e.bars) times.append(b.time);
            e.ordered = TargetTimeAxis::fromTimes(std::move(times), e.axis);
        }
        e.computeFrom(kind, p);
        e.computed = e.bars.size();
        m_lastComputed = e.bars.size() - p;
    }
    e.window(kind, decimals, window, out);
}
