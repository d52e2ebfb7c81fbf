#include <SarvikBLL/StockKLineCache.h>

#include <gtest/gtest.h>

namespace {

ReceiveKLineData webBar(const QDateTime& t, double open, double close, const char* rate = "+1.00%")
{
    ReceiveKLineData b;
    b.dateTime = t;
    b.open_px = open;
    b.high_px = open + 1;
    b.low_px = open - 1;
    b.close_px = close;
    b.rise_and_fall_rate = QString::fromLatin1(rate);
    return b;
}

SendKLineData request(const char* ktype)
{
    SendKLineData r;
    r.code = QStringLiteral("00700");
    r.exchange = QStringLiteral("HKEX");
    r.ktype = QString::fromLatin1(ktype);
    return r;
}

QDateTime dayAt(int d) { return QDateTime(QDate(2024, 5, d), QTime()); }

TEST(StockKLineCache, FirstBarOfATimeWinsAndWindowsNeedAnExactStart)
{
    StockKLineCache cache;
    ResponseListDataTemplate<ReceiveKLineData> first, second;
    first.append(webBar(dayAt(27), 10, 11));
    first.append(webBar(dayAt(28), 11, 12));
    second.append(webBar(dayAt(28), 99, 99));
    second.append(webBar(dayAt(29), 12, 13));
    cache.add(request("dk"), first);
    cache.add(request("dk"), second);

    QList<QDateTime> times{dayAt(1)};
    cache.getTime(request("dk"), times);
    EXPECT_EQ(times, QList<QDateTime>({dayAt(1), dayAt(27), dayAt(28), dayAt(29)}));
    SendKLineData until = request("dk");
    until.enddate = QStringLiteral("x");
    until.dateTime = dayAt(29);
    QList<QDateTime> before;
    cache.getTime(until, before);
    EXPECT_EQ(before, QList<QDateTime>({dayAt(27), dayAt(28)}));

    QMap<QDateTime, KLineData> bars;
    cache.getCurrentMap(request("dk"), dayAt(28), 3, bars);
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars.first().open, 11);  // the first call's bar
    EXPECT_EQ(bars.first().tooltip.title, "2024/05/28");
    EXPECT_EQ(bars.first().tooltip.values.size(), 5);
    QMap<QDateTime, KLineData> none;
    cache.getCurrentMap(request("dk"), QDateTime(QDate(2024, 5, 27), QTime(12, 0)), 3, none);
    EXPECT_TRUE(none.isEmpty());
    cache.getCurrentMap(request("DK"), dayAt(28), 3, none);
    EXPECT_TRUE(none.isEmpty());

    ResponseListDataTemplate<ReceiveKLineData> minutes;
    minutes.append(webBar(QDateTime(QDate(2024, 5, 28), QTime(14, 35)), 10, 11));
    cache.add(request("5k"), minutes);
    QMap<QDateTime, KLineData> five;
    cache.getCurrentMap(request("5k"), QDateTime(QDate(2024, 5, 28), QTime(14, 35)), 1, five);
    EXPECT_EQ(five.first().tooltip.title, "05/28 14:35");
}

TEST(StockKLineCache, PlaceholderSeriesCarryThePrices)
{
    StockKLineCache cache;
    ResponseListDataTemplate<ReceiveKLineData> list;
    list.append(webBar(dayAt(27), 10, 11));
    list.append(webBar(dayAt(28), 11, 12));
    cache.add(request("dk"), list);
    QDateTime start = dayAt(27);
    QList<MapTargetData> macd;
    cache.getTarget(request("dk"), TargetMACD, start, 5, macd);
    ASSERT_EQ(macd.size(), 3);
    EXPECT_EQ(macd[0].getDisplyName(), "macd(12,26,9)");
    EXPECT_EQ(macd[0].getlistData()[dayAt(27)].value, 10);
    EXPECT_EQ(macd[0].getlistData()[dayAt(28)].value, -12);
    QList<MapTargetData> kdj;
    cache.getTarget(request("dk"), TargetKDJ, start, 5, kdj);
    EXPECT_TRUE(kdj.isEmpty());
    QDateTime missing = dayAt(1);
    QList<MapTargetData> empty;
    cache.getTarget(request("dk"), TargetMAVOL, missing, 5, empty);
    ASSERT_EQ(empty.size(), 3);
    for (const auto& s : empty) EXPECT_TRUE(s.getlistData().isEmpty());
}

} // namespace
