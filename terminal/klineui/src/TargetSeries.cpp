#include <KLineViewKit/TargetSeries.h>

#include <algorithm>
#include <utility>

TargetSeries::TargetSeries(const TargetTimeAxis& axis, int first, QVector<TargetData> v)
    : times(axis.values()), values(std::move(v))
{
    if (first < 0 || first > times.size()) first = times.size();
    offset = first;
    if (values.size() > times.size() - first) values.resize(times.size() - first);
}

TargetSeries TargetSeries::fromPoints(QVector<TargetPoint> given)
{
    bool ordered = true;
    for (int i = 1; i < given.size() && ordered; ++i) ordered = given.at(i - 1).time < given.at(i).time;
    if (!ordered) {
        // Stable, so that of equal times the last one given comes last and is kept.
        std::stable_sort(given.begin(), given.end(),
                         [](const TargetPoint& a, const TargetPoint& b) { return a.time < b.time; });
    }
    TargetSeries out;
    out.reserve(given.size());
    for (const TargetPoint& p : qAsConst(given)) {
        if (!out.values.isEmpty() && out.times.constLast() == p.time) {
            out.values.last() = p.data;
        } else {
            out.times.append(p.time);
            out.values.append(p.data);
        }
    }
    return out;
}

void TargetSeries::clear()
{
    times.clear();
    offset = 0;
    values.clear();
}

void TargetSeries::reserve(int n)
{
    ownTimes();
    times.reserve(n);
    values.reserve(n);
}

void TargetSeries::ownTimes()
{
    if (offset != 0 || times.size() != values.size()) {
        times = times.mid(offset, values.size());
        offset = 0;
    }
}

int TargetSeries::indexAtOrAfter(const QDateTime& t) const
{
    const QDateTime* first = times.constData() + offset;
    const QDateTime* last = first + values.size();
    return int(std::lower_bound(first, last, t) - first);
}

void TargetSeries::insert(const QDateTime& t, const TargetData& d)
{
    ownTimes();
    if (values.isEmpty() || times.constLast() < t) {
        times.append(t);
        values.append(d);
        return;
    }
    const int i = indexAtOrAfter(t);
    if (i < values.size() && times.at(i) == t) {
        values[i] = d;
    } else {
        times.insert(i, t);
        values.insert(i, d);
    }
}

int TargetSeries::remove(const QDateTime& t)
{
    const int i = indexAtOrAfter(t);
    if (i >= values.size() || !(times.at(offset + i) == t)) return 0;
    ownTimes();
    times.remove(i);
    values.remove(i);
    return 1;
}

TargetSeries::const_iterator TargetSeries::constFind(const QDateTime& t) const
{
    const int i = indexAtOrAfter(t);
    return i < values.size() && times.at(offset + i) == t ? begin() + i : end();
}

TargetData TargetSeries::value(const QDateTime& t, const TargetData& fallback) const
{
    const auto it = constFind(t);
    return it == end() ? fallback : *it;
}

TargetData& TargetSeries::operator[](const QDateTime& t)
{
    ownTimes();
    const int i = indexAtOrAfter(t);
    if (i >= values.size() || !(times.at(i) == t)) {
        times.insert(i, t);
        values.insert(i, TargetData());
    }
    return values[i];
}

QList<QDateTime> TargetSeries::keys() const
{
    QList<QDateTime> out;
    out.reserve(values.size());
    for (auto it = begin(); it != end(); ++it) out.append(it.key());
    return out;
}

bool TargetSeries::operator==(const TargetSeries& o) const
{
    if (values.size() != o.values.size()) return false;
    for (auto a = begin(), b = o.begin(); a != end(); ++a, ++b)
        if (!(a.key() == b.key()) || a->value != b->value || a->colorType != b->colorType) return false;
    return true;
}
