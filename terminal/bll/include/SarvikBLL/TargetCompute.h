#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/KlineInner.h>
#include <SarvikBLL/TargetArgCache.h>

#include <KLineViewKit/TargetRecords.h>

#include <QDateTime>
#include <QList>

#include <vector>

// The chart indicators (MA, BOLL, MAVOL, KDJ, MACD, RSI) over a series of bars: pure
// functions, any thread. Periods below 1 are taken as 1, so a bad stored parameter gives
// a plain series instead of a negative index or a division by zero.
class SARVIKBLL_API TargetCompute {
public:
    // Which values are output. Chart: from the first bar not before `start`, `count` bars
    // (MA by index, the others by the time of the bar after them). TimeShare: MA keeps
    // `count` bars from `start`, the others every value not before `start`.
    struct Window {
        QDateTime start;
        int count = 0;
        bool timeShare = false;
    };

    // Simple average: empty when x is shorter than n; −1 for the first n − 1 entries.
    static std::vector<double> sma(const std::vector<double>& x, int n);
    // Exponential average: out[0] = x[0], out[i] = (out[i−1]·(n−1) + 2·x[i]) / (n+1).
    static std::vector<double> ema(const std::vector<double>& x, int n);

    // Appends the kind's series to `out`; nothing for an unknown kind or no bars.
    static void compute(TargetTypeEnum kind, const QList<TargetArg>& args, const std::vector<KlineInner>& bars,
                        int decimals, const Window& window, QList<MapTargetData>& out);
};
