#include <SarvikBLL/TargetArgCache.h>

#include <gtest/gtest.h>

namespace {

std::vector<TargetArgData> rows(std::initializer_list<TargetArgData> list)
{
    return std::vector<TargetArgData>(list);
}

QStringList namesAndValues(const QList<TargetArg>& list)
{
    QStringList out;
    for (const TargetArg& a : list) out << QStringLiteral("%1=%2").arg(a.name).arg(a.value);
    return out;
}

TEST(TargetArgCache, DefaultsWithAnEmptyTable)
{
    TargetArgCache cache;
    EXPECT_TRUE(cache.getTargetArg(TargetMACD).isEmpty());
    cache.loadData();
    const QList<TargetArg>& macd = cache.getTargetArg(TargetMACD);
    EXPECT_EQ(namesAndValues(macd), QStringList({"DIF=19", "DEA=26", "MACD=9"}));
    EXPECT_EQ(macd[0].color, QColor("#e28d26"));
    EXPECT_EQ(macd[1].color, QColor("#4fadff"));
    EXPECT_EQ(macd[2].color, QColor("#cf66c4"));
    EXPECT_EQ(namesAndValues(cache.getTargetArg(TargetMAVOL)),
              QStringList({"VOL=-1", "MAVOL15=15", "MAVOL10=10", "MAVOL20=20"}));
    EXPECT_EQ(cache.getTargetArg(TargetMA)[3].color, QColor("#0bff52"));
    // Kinds outside 1 to 6 give the empty list and create nothing.
    EXPECT_TRUE(cache.getTargetArg(TargetTypeEnum(0)).isEmpty());
    EXPECT_TRUE(cache.getTargetArg(TargetTypeEnum(7)).isEmpty());
    EXPECT_EQ(cache.getAllMap().size(), 6);
}

TEST(TargetArgCache, StoredValuesOverrideAndTheLaterRowWins)
{
    TargetArgCache cache;
    auto stored = rows({{"MA", "MA5", 5, 6}, {"MA", "MA5", 5, 7}, {"MAVOL", "VOL", -1, 3}, {"BOLL", "LOWER", -1, 4}});
    cache.getUserData(stored);
    cache.loadData();
    EXPECT_EQ(namesAndValues(cache.getTargetArg(TargetMA)), QStringList({"MA7=7", "MA10=10", "MA20=20", "MA60=60"}));
    EXPECT_EQ(cache.getTargetArg(TargetMAVOL)[0].value, 3);
    EXPECT_EQ(cache.getTargetArg(TargetBOLL)[2].value, 4);
    EXPECT_EQ(cache.getTargetArg(TargetBOLL)[2].name, "LOWER");
}

TEST(TargetArgCache, SetDefaultSticksForItsKindOnly)
{
    TargetArgCache cache;
    auto stored = rows({{"MA", "MA5", 5, 7}, {"RSI", "RSI1", 6, 8}});
    cache.getUserData(stored);
    cache.loadData();
    QList<TargetArg>& ma = cache.getTargetArg(TargetMA);
    cache.setDefaultMA();
    EXPECT_EQ(ma[0].value, 5);  // the reference sees the reloaded list
    cache.loadData();
    EXPECT_EQ(namesAndValues(cache.getTargetArg(TargetMA)), QStringList({"MA5=5", "MA10=10", "MA20=20", "MA60=60"}));
    EXPECT_EQ(cache.getTargetArg(TargetRSI)[0].value, 8);
}

TEST(TargetArgCache, EditsReachCopiesWhole)
{
    TargetArgCache cache;
    cache.loadData();
    const QList<TargetArg> before = cache.copyTargetArg(TargetMA);
    cache.setArgValue(TargetMA, 1, 12);
    EXPECT_EQ(before[1].name, "MA10");  // a copy taken earlier is unchanged
    const QList<TargetArg> after = cache.copyTargetArg(TargetMA);
    EXPECT_EQ(after[1].value, 12);
    EXPECT_EQ(after[1].name, "MA12");
    cache.setArgValue(TargetMA, 9, 1);  // out of range: ignored
    EXPECT_EQ(cache.copyTargetArg(TargetMA).size(), 4);
}

} // namespace
