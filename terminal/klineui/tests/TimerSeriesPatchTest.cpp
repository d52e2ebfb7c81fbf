#include <KLineViewKit/TimerSeriesPatch.h>

#include <gtest/gtest.h>

// A named namespace: in a unity batch its helpers' short names meet no neighbour's.
namespace timerseriespatchtest {

using SeriesMap = TimerSeriesPatch::SeriesMap;

QDateTime at(int m)
{
    return QDateTime(QDate(2024, 5, 20), QTime(9, 30).addSecs(60 * m));
}

TimerDataKey key(const char* name, double max = 0)
{
    TimerDataKey k;
    k.name = QString::fromLatin1(name);
    k.max = max;
    return k;
}

// name -> "minute:price ..." with the key's max, to compare series in one line.
QString text(const SeriesMap& s)
{
    QStringList out;
    for (auto it = s.cbegin(); it != s.cend(); ++it) {
        QString line = QStringLiteral("%1/%2:").arg(it.key().name).arg(it.key().max);
        for (const TimerData& d : it.value()) line += QStringLiteral(" %1=%2").arg(at(0).secsTo(d.time) / 60).arg(d.price);
        out << line;
    }
    return out.join(QLatin1Char('|'));
}

QMap<QDateTime, TimerData> points(std::initializer_list<std::pair<int, double>> list)
{
    QMap<QDateTime, TimerData> m;
    for (const auto& p : list) {
        TimerData d;
        d.time = at(p.first);
        d.price = p.second;
        m.insert(d.time, d);
    }
    return m;
}

SeriesMap held()
{
    SeriesMap s;
    s.insert(key("avg", 1), points({{0, 5}, {1, 5}, {2, 5}}));
    s.insert(key("price", 1), points({{0, 10}, {1, 11}, {2, 12}}));
    s.insert(key("[overlay]", 1), points({{0, 1}}));
    return s;
}

TEST(TimerSeriesPatch, AppliedGivesTheSeriesThePushStandsFor)
{
    struct Case {
        const char* what;
        TimerSeriesPatch patch;
        const char* expected;
    };
    auto patch = [](SeriesMap series, QStringList partial, QMap<QString, QVector<QDateTime>> removed = {}) {
        TimerSeriesPatch p;
        p.series = std::move(series);
        p.partial = QSet<QString>(partial.begin(), partial.end());
        p.removed = std::move(removed);
        return p;
    };
    const Case cases[] = {
        {"a point moves and one is added; the key's range follows",
         patch({{key("avg", 1), points({})}, {key("price", 2), points({{2, 13}, {3, 14}})}, {key("[overlay]", 1), points({{0, 2}})}},
               {"avg", "price"}),
         "[overlay]/1: 0=2|avg/1: 0=5 1=5 2=5|price/2: 0=10 1=11 2=13 3=14"},
        {"a point goes and is set again; another goes",
         patch({{key("avg", 1), points({})}, {key("price", 1), points({{1, 20}})}}, {"avg", "price"},
               {{"price", {at(1), at(2)}}, {"avg", {at(0)}}}),
         "avg/1: 1=5 2=5|price/1: 0=10 1=20"},
        {"series given whole replace what is held",
         patch({{key("price", 3), points({{7, 1}})}}, {}), "price/3: 7=1"},
        {"a partial series not held starts from nothing",
         patch({{key("new", 1), points({{4, 4}})}}, {"new"}), "new/1: 4=4"},
        {"nothing at all", TimerSeriesPatch(), ""},
    };
    for (const Case& c : cases) {
        SeriesMap target = held();
        const SeriesMap copy = target; // held elsewhere too: it must not change
        c.patch.applyTo(target);
        EXPECT_EQ(text(target).toStdString(), c.expected) << c.what;
        EXPECT_EQ(text(copy), text(held())) << c.what;
    }
}

TEST(TimerSeriesPatch, ChangesASeriesHeldOnlyByTheTargetInPlace)
{
    SeriesMap target = held();
    const TimerData* before = &target.find(key("price")).value().find(at(0)).value();
    TimerSeriesPatch p;
    p.series.insert(key("price", 1), points({{2, 13}}));
    p.partial.insert(QStringLiteral("price"));
    p.applyTo(target);
    EXPECT_EQ(&target.find(key("price")).value().find(at(0)).value(), before);
}

} // namespace timerseriespatchtest
