// The order book's amplitude row against the in-process local backend: it agrees with the
// high, low and previous close shown above it, for an index as for stocks; the profile's other
// rates show as percents.

#include "SignalStockFakes.h"

#include "LoggedInCentre.h"

#include "DishOnStock.h"

#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class DishAmplitudeBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    // Well into the day's trading on the quote server: just after midnight the day has hardly
    // traded, its range and turnover rate still (near) nothing.
    void SetUp() override { clock->set(beijingToday(14, 0)); }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
};

TEST_F(DishAmplitudeBackend, AmplitudeIsTheDaysRangeOverThePreviousClose)
{
    QV::Testing::Backend::Options options;
    ASSERT_TRUE(startBackendAndLogIn("qv-dish-amplitude", options, {3, "00700", false}));
    const struct {
        const char* code;
        int exchange;
    } stocks[] = {{"HSI", 7}, {"00700", 7}, {"600000", 5}};
    for (const auto& s : stocks) {
        SCOPED_TRACE(s.code);
        QV::Testing::DishOnStock dish(s.code, s.exchange);
        ASSERT_TRUE(dish.found);
        const auto row = [&](int text) { return dish.row(text); };
        const auto number = [](const QString& t) { return t.toDouble(); };
        ASSERT_TRUE(waitUntil([&] { return number(row(107)) > 0 && number(row(108)) > 0 && number(row(109)) > 0 &&
                                           row(891).endsWith(QLatin1Char('%')); },
                              20000))
            << "amplitude " << row(891).toStdString() << ", previous close " << row(107).toStdString() << ", low "
            << row(108).toStdString() << ", high " << row(109).toStdString();
        QString shown = row(891);
        shown.chop(1);
        bool ok = false;
        const double amplitude = shown.toDouble(&ok);
        ASSERT_TRUE(ok) << row(891).toStdString();
        const double expected = (number(row(109)) - number(row(108))) / number(row(107)) * 100.0;
        // The rows are one snapshot's: equal at the two places shown.
        EXPECT_GT(amplitude, 0.0);
        EXPECT_NEAR(amplitude, expected, 0.011)
            << row(109).toStdString() << " " << row(108).toStdString() << " " << row(107).toStdString();
    }
}

} // namespace

namespace {

// The profile's rates the unfolded summary shows, turnover rate and bid ratio, read as the
// service's percent texts rather than a dash.
TEST_F(DishAmplitudeBackend, TurnoverRateAndBidRatioShowThePercentsOfTheProfile)
{
    QV::Testing::Backend::Options options;
    ASSERT_TRUE(startBackendAndLogIn("qv-dish-rates", options, {3, "00700", false}));
    const QRegularExpression percent(QStringLiteral("^-?\\d+\\.\\d\\d%$"));
    for (const auto& s : {std::make_pair("00700", 7), std::make_pair("600000", 5)}) {
        SCOPED_TRACE(s.first);
        QV::Testing::DishOnStock dish(s.first, s.second);
        ASSERT_TRUE(dish.found);
        DishWidget& panel = dish.panel;
        const auto row = [&](int text) { return dish.row(text); };
        // Unfolded, the summary asks for the profile; its P/E shows once it is in.
        ASSERT_TRUE(waitUntil([&] { return !row(112).isEmpty(); }, 20000));
        if (!panel.summaryPanel()->isExpanded()) panel.summaryPanel()->expandButton()->click();
        ASSERT_TRUE(waitUntil([&] { return row(112).toDouble() > 0; }, 20000)) << row(112).toStdString();
        for (int text : {888, 890}) {
            SCOPED_TRACE(text);
            const QString shown = row(text);
            ASSERT_TRUE(percent.match(shown).hasMatch()) << shown.toStdString();
            const double value = shown.left(shown.size() - 1).toDouble();
            EXPECT_LE(std::abs(value), 100.0) << shown.toStdString();
            if (text == 890) EXPECT_GT(value, 0.0) << "the day has traded";
        }
    }
}

} // namespace
