#pragma once

// The pieces that turn computed indicator values into the chart's series: which bars a window
// shows, and how consecutive values share the bars' time axis. Shared by the full computation
// and the series cache, so both give the very same series.

#include <SarvikBLL/KlineInner.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/TargetCompute.h>

#include <KLineViewKit/TargetRecords.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace TargetParts {

// Equal bits are one value; used where a copy is checked against what was computed from it.
template <typename T>
bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline int atLeastOne(int n)
{
    return n < 1 ? 1 : n;
}

// One step of KDJ at bar i from its raw stochastic value: the first full window (bar N - 1)
// starts all three lines at it, later bars smooth K over M1 and D over M2.
inline void kdjStep(double& K, double& D, double& J, double rsv, bool firstWindow, int M1, int M2)
{
    if (firstWindow) {
        K = D = J = rsv;
    } else {
        K = (rsv + (M1 - 1) * K) / M1;
        D = ((M2 - 1) * D + K) / M2;
        J = 3 * K - 2 * D;
    }
}

// One step of RSI's smoothed gain G and smoothed move A at bar i (from 1) over N bars. The
// change is taken at the feed's single precision, as the bars hold it.
inline void rsiStep(double& G, double& A, float close, float previousClose, std::size_t i, int N)
{
    const double d = double(float(close - previousClose));
    const double gain = d > 0 ? d : 0.0;
    const double move = std::fabs(d);
    if (i == 1) {
        G = gain;
        A = move;
    } else {
        G = (G * (N - 1) + gain) / N;
        A = (A * (N - 1) + move) / N;
    }
}

// Which bars of the series are shown. Bars come in time order, so the shown ones are a run
// of indices found with a few comparisons; bars out of order fall back to comparing each
// bar's time, as the window is defined by time.
struct TargetRange {
    std::size_t i0 = 0;
    std::size_t iEnd = 0; // first index after the run, for ordered bars
    int count = 0;
    bool timeShare = false;
    bool empty = false;
    bool ordered = true;
    QDateTime start;
    QDateTime end;

    TargetRange(const std::vector<KlineInner>& bars, const TargetCompute::Window& w, bool inOrder)
        : count(w.count), timeShare(w.timeShare), ordered(inOrder), start(w.start)
    {
        const std::size_t n = bars.size();
        if (inOrder)
            i0 = std::size_t(std::partition_point(bars.begin(), bars.end(),
                                                  [&](const KlineInner& b) { return b.time < w.start; }) -
                             bars.begin());
        else
            while (i0 < n && bars[i0].time < w.start) ++i0;
        iEnd = n;
        if (timeShare) return;
        if (w.count <= 0 || i0 >= n) {
            empty = true;
            iEnd = i0;
        } else if (i0 + std::size_t(w.count) < n) {
            end = bars[i0 + std::size_t(w.count)].time;
            iEnd = i0 + std::size_t(w.count);
        } else {
            end = bars[n - 1].time.addDays(1);
        }
    }
    bool keeps(std::size_t i, const std::vector<KlineInner>& bars) const
    {
        if (ordered) return i >= i0 && i < iEnd;
        const QDateTime& t = bars[i].time;
        if (timeShare) return !(t < start);
        return !empty && !(t < start) && t < end;
    }
    // Room for the values of one series.
    int shown() const { return ordered && iEnd > i0 ? int(iEnd - i0) : 0; }
};

// Collects one series. Values of consecutive bars lie on the axis of all the bars' times,
// which every series of the computation shares; a gap, or bars out of time order, turn it
// into a series of its own.
class SeriesOut {
public:
    SeriesOut(const std::vector<KlineInner>& b, const TargetTimeAxis* a, const TargetRange& range) : bars(b), axis(a)
    {
        // Ordered bars put at most the window's values: written in place, no growth checks.
        if (axis) {
            values.resize(range.shown());
            room = values.size();
            at = values.data();
        }
    }
    void put(std::size_t i, double value, int flag = 0)
    {
        if (axis && (used == room || (used != 0 && i != first + std::size_t(used)))) spill();
        if (!axis) {
            own.insert(bars[i].time, TargetData{value, flag});
            return;
        }
        if (used == 0) first = i;
        at[used].value = value;
        at[used].colorType = flag;
        ++used;
    }
    TargetSeries take()
    {
        if (!axis) return std::move(own);
        values.resize(used);
        return TargetSeries(*axis, int(first), std::move(values));
    }

private:
    void spill()
    {
        values.resize(used);
        own = TargetSeries(*axis, int(first), std::move(values));
        values = QVector<TargetData>();
        axis = nullptr;
    }

    const std::vector<KlineInner>& bars;
    const TargetTimeAxis* axis;
    std::size_t first = 0;
    QVector<TargetData> values;
    TargetData* at = nullptr;
    int used = 0;
    int room = 0;
    TargetSeries own;
};

inline MapTargetData targetSeries(const char* display, const TargetArg& arg, int decimals, TargetSeries&& values, int type = -1)
{
    MapTargetData series;
    series.setDispplayName(QString::fromLatin1(display));
    series.setTargetDataName(arg.name);
    series.setColor(arg.color);
    series.setFomart(decimals);
    if (type >= 0) series.setType(TargetDataTypeEnum(type));
    series.setListData(std::move(values));
    return series;
}

inline const TargetArg* argNamed(const QList<TargetArg>& args, const char* name)
{
    for (const TargetArg& a : args)
        if (a.name == QLatin1String(name)) return &a;
    return nullptr;
}

} // namespace TargetParts
