#pragma once

// A live push changes the newest bar of a K-line window and little else. When the window,
// the scale and every other bar and value are what the panel last painted, the picture can
// differ only in the columns of that bar and of the line segments that end in it, so the
// panel repaints those columns alone and the rest of what it painted stays valid. GUI thread.

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/TargetRecords.h>

#include "ChartMath.h"

#include <QList>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace NewestBarRepaint {

// Two values paint alike; "no value" markers and NaN paint nothing either way.
inline bool sameValue(double a, double b)
{
    const bool va = ChartMath::isValid(a);
    return va == ChartMath::isValid(b) && (!va || a == b);
}

inline bool sameWindow(const ThreadDrawCompalteArge& a, const ThreadDrawCompalteArge& b)
{
    return a.curX == b.curX && a.curTime == b.curTime && a.startTime == b.startTime && a.keyStep == b.keyStep &&
           a.count == b.count && a.grade == b.grade && a.stockType == b.stockType && a.barX == b.barX &&
           a.gridX == b.gridX && a.timeX == b.timeX;
}

// How two states of a panel's data compare against the newest time of the window.
enum class Change {
    None,        // nothing that paints differs
    NewestOnly,  // only entries at the newest time differ
    Other,       // something else differs: paint it all
};

inline Change combine(Change a, Change b)
{
    if (a == Change::Other || b == Change::Other) return Change::Other;
    return a == Change::NewestOnly || b == Change::NewestOnly ? Change::NewestOnly : Change::None;
}

// Entries compared in key order; `same` compares two values at one key.
template <typename Map, typename Same>
Change compareByTime(const Map& painted, const Map& now, const QDateTime& newest, Same same)
{
    if (painted.size() != now.size()) return Change::Other;
    Change c = Change::None;
    auto a = painted.cbegin();
    auto b = now.cbegin();
    for (; a != painted.cend(); ++a, ++b) {
        if (!(a.key() == b.key())) return Change::Other;
        if (same(a.value(), b.value())) continue;
        if (!(a.key() == newest)) return Change::Other;
        c = Change::NewestOnly;
    }
    return c;
}

inline Change compareSeries(const QList<MapTargetData>& painted, const QList<MapTargetData>& now,
                            const QDateTime& newest)
{
    if (painted.size() != now.size()) return Change::Other;
    Change c = Change::None;
    for (int i = 0; i < painted.size(); ++i) {
        const MapTargetData& a = painted[i];
        const MapTargetData& b = now[i];
        if (a.getType() != b.getType() || a.getColor() != b.getColor()) return Change::Other;
        c = combine(c, compareByTime(a.getlistData(), b.getlistData(), newest, [](const TargetData& x, const TargetData& y) {
                        return x.colorType == y.colorType && sameValue(x.value, y.value);
                    }));
        if (c == Change::Other) return c;
    }
    return c;
}

// The columns to repaint, widened to whole pixels on either side.
struct Columns {
    int left = 0;
    int right = 0;
    bool any = false;
    void add(int l, int r)
    {
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        any = true;
    }
    QRect rect(int height) const { return QRect(QPoint(left - 2, 0), QPoint(right + 2, height - 1)); }
};

// The x of the newest point of `s` before `at` that has an x in `timeX` and a value: where a
// polyline's segment into `at` starts. `fallback` when there is none.
inline int previousPlacedX(const TargetSeries& s, const std::map<QDateTime, int>& timeX, const QDateTime& at,
                           int fallback)
{
    auto it = s.lowerBound(at);
    while (it != s.cbegin()) {
        --it;
        const auto x = timeX.find(it.key());
        if (x == timeX.end()) continue;
        if (ChartMath::isValid(it.value().value)) return x->second;
    }
    return fallback;
}

// Adds the columns each series paints at `newest`: a bar of width `barWidth` around its x, and
// for a polyline also the segment from its previous point, before and after the change.
inline void addSeriesColumns(Columns& c, const QList<MapTargetData>& painted, const QList<MapTargetData>& now,
                             const std::map<QDateTime, int>& timeX, const QDateTime& newest, int x, int barWidth)
{
    c.add(x - barWidth / 2 - 1, x - barWidth / 2 + barWidth);
    for (const QList<MapTargetData>* list : {&painted, &now})
        for (const MapTargetData& s : *list)
            if (s.getType() == TargetDataPath) c.add(previousPlacedX(s.getlistData(), timeX, newest, x), x);
}

// The newest time of the window and its x, when the window has one.
inline std::optional<std::pair<QDateTime, int>> newestOf(const ThreadDrawCompalteArge& w)
{
    if (w.timeX.empty()) return std::nullopt;
    const auto last = std::prev(w.timeX.end());
    return std::make_pair(last->first, last->second);
}

} // namespace NewestBarRepaint
