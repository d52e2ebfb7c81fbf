#include <KLineViewKit/TargetSeries.h>

#include <gtest/gtest.h>

#include <QMap>

namespace {

const QDateTime kDay(QDate(2024, 3, 1), QTime(9, 30));

QDateTime at(int minute)
{
    return kDay.addSecs(60 * minute);
}

QVector<double> valuesOf(const TargetSeries& s)
{
    QVector<double> out;
    for (const TargetData& d : s) out.append(d.value);
    return out;
}

QList<QDateTime> times(std::initializer_list<int> minutes)
{
    QList<QDateTime> out;
    for (int m : minutes) out.append(at(m));
    return out;
}

} // namespace

// Whatever order values are set in, the series reads like a map by time: in time order, one
// value per time, the last one set winning, and the same look-ups a map answers.
TEST(TargetSeriesTest, ReadsLikeAMapByTimeWhateverTheInsertOrder)
{
    const std::vector<std::pair<int, double>> orders[] = {
        {{1, 10}, {2, 20}, {4, 40}, {5, 50}},
        {{5, 50}, {4, 40}, {2, 20}, {1, 10}},
        {{4, 40}, {1, 10}, {5, 50}, {2, 20}},
        {{2, 99}, {4, 40}, {1, 10}, {2, 20}, {5, 50}}, // a time set twice: the later value stays
    };
    for (const auto& order : orders) {
        TargetSeries s;
        QMap<QDateTime, TargetData> reference;
        for (const auto& [minute, value] : order) {
            s.insert(at(minute), value, minute % 2);
            reference.insert(at(minute), TargetData{value, minute % 2});
        }
        EXPECT_EQ(s.keys(), reference.keys());
        EXPECT_EQ(valuesOf(s), QVector<double>({10, 20, 40, 50}));
        EXPECT_EQ(s.size(), 4);
        EXPECT_EQ(s.firstKey(), at(1));
        EXPECT_EQ(s.lastKey(), at(5));
        for (int minute = 0; minute <= 6; ++minute) {
            const bool has = reference.contains(at(minute));
            SCOPED_TRACE(minute);
            EXPECT_EQ(s.contains(at(minute)), has);
            EXPECT_EQ(s.constFind(at(minute)) == s.cend(), !has);
            EXPECT_EQ(s.value(at(minute), TargetData{-1, 0}).value, has ? reference[at(minute)].value : -1);
            const auto lb = s.lowerBound(at(minute));
            const auto refLb = reference.lowerBound(at(minute));
            EXPECT_EQ(lb == s.cend(), refLb == reference.cend());
            if (lb != s.cend()) {
                EXPECT_EQ(lb.key(), refLb.key());
            }
        }
        EXPECT_EQ(s[at(4)].colorType, 0);
        EXPECT_EQ(s[at(5)].colorType, 1);
    }

    TargetSeries s;
    s.insert(at(3), 3);
    s[at(1)].value = 1; // the writable look-up adds a missing time in its place
    s[at(3)].value = 33;
    EXPECT_EQ(s.keys(), times({1, 3}));
    EXPECT_EQ(valuesOf(s), QVector<double>({1, 33}));
    EXPECT_EQ(s.remove(at(2)), 0);
    EXPECT_EQ(s.remove(at(1)), 1);
    EXPECT_EQ(s.keys(), times({3}));
}

// Series on one shared axis read their own stretch of it, and changing one of them leaves
// the axis and the other series as they were.
TEST(TargetSeriesTest, SeriesOnASharedAxisStayIndependent)
{
    QVector<QDateTime> minutes;
    for (int m = 0; m < 6; ++m) minutes.append(at(m));
    TargetTimeAxis axis;
    ASSERT_TRUE(TargetTimeAxis::fromTimes(minutes, axis));

    const TargetSeries whole(axis, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    TargetSeries tail(axis, 3, {{30, 0}, {40, 0}, {50, 0}});
    const TargetSeries clipped(axis, 4, {{4, 0}, {5, 0}, {6, 0}, {7, 0}}); // more values than times
    const TargetSeries past(axis, 9, {{1, 0}});

    EXPECT_EQ(tail.keys(), times({3, 4, 5}));
    EXPECT_EQ(tail.value(at(4)).value, 40);
    EXPECT_FALSE(tail.contains(at(2)));
    EXPECT_EQ(tail.lowerBound(at(0)).key(), at(3));
    EXPECT_EQ(clipped.keys(), times({4, 5}));
    EXPECT_TRUE(past.isEmpty());

    TargetSeries copy = tail;
    tail.insert(at(1), 10);
    tail.insert(at(6), 60);
    tail[at(4)].value = 44;
    EXPECT_EQ(tail.keys(), times({1, 3, 4, 5, 6}));
    EXPECT_EQ(valuesOf(tail), QVector<double>({10, 30, 44, 50, 60}));
    EXPECT_EQ(copy.keys(), times({3, 4, 5}));
    EXPECT_EQ(valuesOf(copy), QVector<double>({30, 40, 50}));
    EXPECT_EQ(whole.keys(), QList<QDateTime>(minutes.begin(), minutes.end()));
    EXPECT_EQ(axis.values(), minutes);

    // Equal content compares equal however it is held.
    TargetSeries plain;
    for (int m = 3; m <= 5; ++m) plain.insert(at(m), 10.0 * m);
    EXPECT_EQ(plain, copy);
    plain.insert(at(5), 50, 1);
    EXPECT_NE(plain, copy);

    QVector<QDateTime> unordered = minutes;
    std::swap(unordered[1], unordered[2]);
    QVector<QDateTime> repeated = minutes;
    repeated[2] = repeated[1];
    TargetTimeAxis rejected;
    EXPECT_FALSE(TargetTimeAxis::fromTimes(unordered, rejected));
    EXPECT_FALSE(TargetTimeAxis::fromTimes(repeated, rejected));
    EXPECT_EQ(rejected.size(), 0);
}

// Points handed over in any order come out in time order, the last of a repeated time kept.
TEST(TargetSeriesTest, FromPointsSortsAndKeepsTheLastOfATime)
{
    const TargetSeries s = TargetSeries::fromPoints(
        {{at(5), {5, 0}}, {at(2), {2, 0}}, {at(4), {4, 0}}, {at(2), {22, 1}}, {at(1), {1, 0}}, {at(4), {44, 0}}});
    EXPECT_EQ(s.keys(), times({1, 2, 4, 5}));
    EXPECT_EQ(valuesOf(s), QVector<double>({1, 22, 44, 5}));
    EXPECT_EQ(s.value(at(2)).colorType, 1);
    EXPECT_TRUE(TargetSeries::fromPoints({}).isEmpty());
}
