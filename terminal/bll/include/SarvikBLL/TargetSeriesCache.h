#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/KlineInner.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/TargetCompute.h>

#include <KLineViewKit/TargetRecords.h>

#include <QList>
#include <QString>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

// The chart indicators of one K-line series held for every bar, per kind, together with the
// running sums and averages behind each value. A window is cut from what is held; when bars
// change or are added (a pushed bar), only the bars from the first one that differs are
// computed again, continuing from the state the bar before it left. The series are the ones
// TargetCompute::compute gives for the same bars and chart window. No lock: the owner
// serialises its calls.
class SARVIKBLL_API TargetSeriesCache {
public:
    // Which series the bars are: values of another stock, period or mode are never reused.
    struct Source {
        QString code;
        int exchange = 0;
        int type = 0;
        int stockRight = 0;
        bool operator==(const Source& o) const
        {
            return code == o.code && exchange == o.exchange && type == o.type && stockRight == o.stockRight;
        }
    };

    TargetSeriesCache();
    ~TargetSeriesCache();
    TargetSeriesCache(const TargetSeriesCache&) = delete;
    TargetSeriesCache& operator=(const TargetSeriesCache&) = delete;

    // Brings the kind's values up to `bars` (all bars of the series, in the store's order) and
    // appends the chart window's series to `out`. A time-share window is computed in full.
    void getTarget(const Source& source, TargetTypeEnum kind, const QList<TargetArg>& args,
                   const std::vector<KlineInner>& bars, int decimals, const TargetCompute::Window& window,
                   QList<MapTargetData>& out);

    // How many bars the last getTarget computed again (0 when nothing had changed).
    std::size_t lastComputed() const { return m_lastComputed; }
    void clear();

private:
    struct Entry;
    std::map<int, std::unique_ptr<Entry>> m_entries;  // by kind
    std::size_t m_lastComputed = 0;
};
