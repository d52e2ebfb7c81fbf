#pragma once

// An indicator series: one value per time, in time order, held as flat, implicitly shared
// arrays of times and values. Series computed from one run of bars share one time axis, so
// a series costs one array of values; a series that is changed takes its own copy of its
// times first. Adding after the last time, the common case, costs no search.

#include <KLineViewKit/KLineViewKitExport.h>
#include <KLineViewKit/TargetData.h>
#include <KLineViewKit/TargetTimeAxis.h>

#include <QDateTime>
#include <QList>
#include <QVector>

#include <cstddef>
#include <iterator>

struct KLINEVIEWKIT_API TargetPoint {
    QDateTime time;
    TargetData data;
};
Q_DECLARE_TYPEINFO(TargetPoint, Q_MOVABLE_TYPE);

class KLINEVIEWKIT_API TargetSeries {
public:
    // Walks the series in time order; key() is the time, the value is the TargetData.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TargetData;
        using difference_type = std::ptrdiff_t;
        using pointer = const TargetData*;
        using reference = const TargetData&;

        const_iterator() = default;
        const_iterator(const QDateTime* t, const TargetData* v) : time(t), data(v) {}
        const QDateTime& key() const { return *time; }
        const TargetData& value() const { return *data; }
        const TargetData& operator*() const { return *data; }
        const TargetData* operator->() const { return data; }
        const_iterator& operator++() { ++time; ++data; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++*this; return t; }
        const_iterator& operator--() { --time; --data; return *this; }
        const_iterator operator--(int) { const_iterator t = *this; --*this; return t; }
        const_iterator& operator+=(difference_type n) { time += n; data += n; return *this; }
        const_iterator operator+(difference_type n) const { return const_iterator(time + n, data + n); }
        const_iterator operator-(difference_type n) const { return const_iterator(time - n, data - n); }
        difference_type operator-(const const_iterator& o) const { return data - o.data; }
        bool operator==(const const_iterator& o) const { return data == o.data; }
        bool operator!=(const const_iterator& o) const { return data != o.data; }
        bool operator<(const const_iterator& o) const { return data < o.data; }

    private:
        const QDateTime* time = nullptr;
        const TargetData* data = nullptr;
    };
    using iterator = const_iterator;

    TargetSeries() = default;
    // The values of consecutive times of `axis`, the first at index `first`; values beyond the
    // axis are dropped.
    TargetSeries(const TargetTimeAxis& axis, int first, QVector<TargetData> values);
    // A series of points in any order; of points with one time the last one given is kept.
    static TargetSeries fromPoints(QVector<TargetPoint> points);

    int size() const { return values.size(); }
    int count() const { return values.size(); }
    bool isEmpty() const { return values.isEmpty(); }
    void clear();
    void reserve(int n);

    // Sets the value at t, adding the time if the series lacks it. Constant time when t comes
    // after every time held; otherwise a search and a move of the later entries.
    void insert(const QDateTime& t, const TargetData& d);
    void insert(const QDateTime& t, double value, int colorType = 0) { insert(t, TargetData{value, colorType}); }
    // Removes the value at t; the count removed (0 or 1).
    int remove(const QDateTime& t);

    const_iterator begin() const { return const_iterator(times.constData() + offset, values.constData()); }
    const_iterator end() const { return begin() + values.size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // The first entry not before t.
    const_iterator lowerBound(const QDateTime& t) const { return begin() + indexAtOrAfter(t); }
    // The entry at t, or end().
    const_iterator constFind(const QDateTime& t) const;
    const_iterator find(const QDateTime& t) const { return constFind(t); }
    bool contains(const QDateTime& t) const { return constFind(t) != end(); }
    // The value at t, or `fallback` when the series lacks t.
    TargetData value(const QDateTime& t, const TargetData& fallback = TargetData()) const;
    TargetData operator[](const QDateTime& t) const { return value(t); }
    // The value at t, added as a zero value when missing.
    TargetData& operator[](const QDateTime& t);

    // The first and last values and times; the series must not be empty.
    const TargetData& first() const { return values.constFirst(); }
    const TargetData& last() const { return values.constLast(); }
    const QDateTime& firstKey() const { return times.at(offset); }
    const QDateTime& lastKey() const { return times.at(offset + values.size() - 1); }
    QList<QDateTime> keys() const;

    // Same times and same values and colour codes.
    bool operator==(const TargetSeries& o) const;
    bool operator!=(const TargetSeries& o) const { return !(*this == o); }

private:
    int indexAtOrAfter(const QDateTime& t) const;
    // Makes the times this series' own, exactly one per value, before a change.
    void ownTimes();

    // The i-th value belongs to times[offset + i]; `times` may be an axis shared with other
    // series and reach beyond this one's values.
    QVector<QDateTime> times;
    int offset = 0;
    QVector<TargetData> values;
};
