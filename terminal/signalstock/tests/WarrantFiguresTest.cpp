// Warrant figures of the lower tab area's channel against values worked out by hand: each kind,
// the underlying's price missing, ratios that are no usable number and maturities across month
// and year ends.

#include "NewsTestSupport.h"

#include "NewsWidgetChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QDate kFiguresToday(2026, 12, 1);

TEST(WarrantFigures, EachKindAgainstHandComputedValues)
{
    const struct {
        int kind;
        const char* strike;
        double last;
        double underlying;
        const char* breakEven;
        const char* premium;
        const char* gearing;
    } cases[] = {
        // call: 300 + 0.5 x 10; (5 + 300 - 290) / 290; 290 / 5
        {1, "300.000", 0.5, 290, "305.00", "5.17%", "58.00"},
        // put: 300 - 0.5 x 10; (310 - 295) / 310; 310 / 5
        {2, "300.000", 0.5, 310, "295.00", "4.84%", "62.00"},
        // bull: 280 + 2.5 x 10; (25 + 280 - 300) / 300; 300 / 25
        {3, "280.000", 2.5, 300, "305.00", "1.67%", "12.00"},
        // bear: 320 - 2.5 x 10; (300 - 295) / 300
        {4, "320.000", 2.5, 300, "295.00", "1.67%", "12.00"},
    };
    for (const auto& c : cases) {
        RTdata row = warrantRowOf(QStringLiteral("10001"), c.kind, QString::fromLatin1(c.strike));
        const ExtQuote q = newsQuoteOf(QStringLiteral("10001"), 7, c.last, c.last, 93000000);
        NewsWidgetChannel::applyWarrantQuote(row, q.tick, c.underlying, kFiguresToday);
        EXPECT_EQ(row.texts[20].toStdString(), c.breakEven) << "kind " << c.kind;
        EXPECT_EQ(row.texts[10].toStdString(), c.premium) << "kind " << c.kind;
        EXPECT_EQ(row.texts[14].toStdString(), c.gearing) << "kind " << c.kind;
        EXPECT_NE(row.texts[15].toStdString(), "--") << "kind " << c.kind;
    }
}

TEST(WarrantFigures, WhatCannotBeComputedShowsDashes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        const char* ratio;
        double last;
        double underlying;
        const char* maturity;
        bool breakEven, premium, gearing, leverage; // shown (true) or "--"
    } cases[] = {
        {"underlying without a price", "10", 0.5, 0, "20270302", true, false, false, false},
        {"underlying not a number", "10", 0.5, nan, "20270302", true, false, false, false},
        {"ratio 0", "0", 0.5, 290, "20270302", false, false, false, false},
        {"negative ratio", "-10", 0.5, 290, "20270302", false, false, false, false},
        {"ratio no number", "--", 0.5, 290, "20270302", false, false, false, false},
        {"warrant price 0", "10", 0, 290, "20270302", true, true, false, false},
        {"maturity no date", "10", 0.5, 290, "2027-03-02", true, true, true, false},
        {"maturity 20261399", "10", 0.5, 290, "20261399", true, true, true, false},
        {"matured", "10", 0.5, 290, "20261130", true, true, true, false},
    };
    for (const auto& c : cases) {
        RTdata row = warrantRowOf(QStringLiteral("10013"), 1, QStringLiteral("300.000"), QString::fromLatin1(c.ratio),
                                  QString::fromLatin1(c.maturity));
        const ExtQuote q = newsQuoteOf(QStringLiteral("10013"), 7, c.last, 0.4, 93000000);
        NewsWidgetChannel::applyWarrantQuote(row, q.tick, c.underlying, kFiguresToday);
        EXPECT_EQ(row.texts[20] != "--", c.breakEven) << c.what << ": " << row.texts[20].toStdString();
        EXPECT_EQ(row.texts[10] != "--", c.premium) << c.what << ": " << row.texts[10].toStdString();
        EXPECT_EQ(row.texts[14] != "--", c.gearing) << c.what << ": " << row.texts[14].toStdString();
        EXPECT_EQ(row.texts[15] != "--", c.leverage) << c.what << ": " << row.texts[15].toStdString();
    }
}

TEST(WarrantFigures, MaturityCountsCalendarDays)
{
    // 91 calendar days each; the difference of the eight-digit numbers would be far more.
    const struct {
        QDate today;
        const char* maturity;
    } cases[] = {
        {QDate(2026, 12, 1), "20270302"},  // across the year end
        {QDate(2026, 1, 31), "20260502"},  // across month ends
        {QDate(2028, 2, 1), "20280502"},   // a leap February
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.today.daysTo(QDate::fromString(QString::fromLatin1(c.maturity), QStringLiteral("yyyyMMdd"))), 91);
        RTdata row = warrantRowOf(QStringLiteral("10001"), 1, QStringLiteral("300.000"), QStringLiteral("10"),
                                  QString::fromLatin1(c.maturity));
        const ExtQuote q = newsQuoteOf(QStringLiteral("10001"), 7, 2.0, 2.0, 93000000);
        NewsWidgetChannel::applyWarrantQuote(row, q.tick, 295, c.today);
        EXPECT_EQ(row.texts[15], Utility::getLeverageRatio(295, 300, 2.0, 10, 91 / 365.0, 1)) << c.maturity;
    }
}

TEST(WarrantFigures, PriceTextsFlashAndBookSides)
{
    RTdata row = warrantRowOf(QStringLiteral("10001"), 1);
    // The first price after "--" never flashes; then a rise, a fall and an unchanged price.
    const struct {
        double last;
        int flash;
    } steps[] = {{0.5, 0}, {0.6, 1}, {0.55, 2}, {0.55, 0}};
    int time = 93000000;
    for (const auto& s : steps) {
        const ExtQuote q = newsQuoteOf(QStringLiteral("10001"), 7, s.last, 0.5, ++time, 0.54, 0.56);
        NewsWidgetChannel::applyWarrantQuote(row, q.tick, 290, kFiguresToday);
        EXPECT_EQ(row.numbers[2], s.flash) << s.last;
        EXPECT_EQ(row.numbers[3], time);
    }
    EXPECT_EQ(row.texts[0].toStdString(), "0.550");
    EXPECT_EQ(row.texts[23].toStdString(), "0.540");
    EXPECT_EQ(row.texts[24].toStdString(), "0.560");
    EXPECT_EQ(row.numbers[1], Utility::PriceToColor(0.55, 0.5, 3));
    // A side without a level shows 0 in the price's form.
    const ExtQuote bare = newsQuoteOf(QStringLiteral("10001"), 7, 0.55, 0.5, ++time);
    NewsWidgetChannel::applyWarrantQuote(row, bare.tick, 290, kFiguresToday);
    EXPECT_EQ(row.texts[23].toStdString(), "0.000");
    EXPECT_EQ(row.texts[26].toStdString(), "0");
    // A price that is no number changes nothing.
    const RTdata before = row;
    const ExtQuote broken = newsQuoteOf(QStringLiteral("10001"), 7, std::numeric_limits<double>::quiet_NaN(), 0.5, ++time);
    NewsWidgetChannel::applyWarrantQuote(row, broken.tick, 290, kFiguresToday);
    EXPECT_EQ(row.texts[0], before.texts[0]);
    EXPECT_EQ(row.numbers[3], before.numbers[3]);
}

} // namespace
