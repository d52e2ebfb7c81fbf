#include <KLineViewKit/ChartData.h>
#include <KLineViewKit/KLineGrade.h>
#include <KLineViewKit/Utility.h>

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(ChartDataTest, TimerDataKeysAreOrderedAndMatchedByNameOnly)
{
    TimerDataKey price;
    price.name = "price";
    price.color = Qt::white;
    price.max = 12;
    TimerDataKey avg;
    avg.name = "avg";
    TimerDataKey priceAgain;
    priceAgain.name = "price";
    priceAgain.color = Qt::red;
    priceAgain.max = 99;

    QMap<TimerDataKey, int> m;
    m.insert(price, 1);
    m.insert(avg, 2);
    m.insert(priceAgain, 3); // same name: replaces the value, keeps the first key
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m.firstKey().name, "avg");
    EXPECT_EQ(m.value(price), 3);
    EXPECT_EQ(m.lastKey().color, QColor(Qt::white));
}

TEST(ChartDataTest, GradeTableAndOrderBookDepth)
{
    EXPECT_EQ(KLineGrade::attr(0).barWidth, KLineGrade::attr(1).barWidth);
    EXPECT_EQ(KLineGrade::attr(0).gap, KLineGrade::attr(1).gap);
    EXPECT_EQ(KLineGrade::attr(7).barWidth, 7);
    EXPECT_EQ(KLineGrade::attr(7).gap, 4);
    EXPECT_EQ(KLineGrade::attr(13).barWidth, 123);
    EXPECT_EQ(KLineGrade::attr(14).barWidth, 0);
    EXPECT_EQ(KLineGrade::attr(14).gap, 0);
    EXPECT_EQ(KLineGrade::gradMap.size(), 14);

    EntrustDataArg book;
    book.setSell(QList<EntrustData>() << EntrustData() << EntrustData() << EntrustData());
    book.setBuy(QList<EntrustData>() << EntrustData() << EntrustData() << EntrustData() << EntrustData()
                                     << EntrustData() << EntrustData() << EntrustData());
    EXPECT_EQ(book.getMaxCount(), 7);
    EXPECT_EQ(EntrustDataArg().getMaxCount(), 0);
}

TEST(ChartDataTest, SignalRecordsAreKnownMetaTypes)
{
    for (const char* name : {"ThreadDrawCompalteArge", "TimerThumbArg", "TargetDataTooltipArg", "InformationNewsData",
                             "QList<InformationNewsData>"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

TEST(UtilityTest, GradesAreStrictAndTextsUseTheGradeUnit)
{
    struct Case {
        double value;
        int grade;
    };
    const Case grades[] = {{0, 0},      {-5e9, 0},  {1e4, 0},        {10001, 1}, {1e8, 1},
                           {1.5e8, 2},  {1e12, 2},  {2e12, 3},       {9999, 0}};
    for (const Case& c : grades) EXPECT_EQ(Utility::getRMBGrade(c.value), c.grade) << c.value;

    struct Shown {
        double value;
        int grade;
        int decimals;
        const char* text;
    };
    // An unknown grade (7) leaves the value undivided.
    const Shown displays[] = {
        {123456789, 2, 2, "1.23"}, {12345, 1, 1, "1.2"}, {12345, 0, 0, "12345"}, {12345, 7, 2, "12345.00"}};
    QString out;
    for (const Shown& c : displays) {
        Utility::getRMBDispaly(c.value, c.grade, c.decimals, out);
        EXPECT_EQ(out, c.text) << c.value << " grade " << c.grade;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("units.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Text]\n62=T\n63=HM\n399=TK\n");
    f.close();
    ASSERT_TRUE(LTranslater::loadFile(path));
    const Shown units[] = {{3e8, 2, 2, "HM"}, {3e12, 3, 2, "T"}, {42.5, 0, 1, "42.5"}};
    for (const Shown& c : units) {
        Utility::getDisplayGrad(c.value, c.grade, c.decimals, out);
        EXPECT_EQ(out, c.text) << c.value << " grade " << c.grade;
    }
}
