#pragma once

// Helpers of the bottom bar's tests: waiting on the GUI thread with a generous limit, and the
// usual index layout (A-share, Hong Kong and US indices the fake centre knows).

#include "FakeBottomFeed.h"
#include "StationTestSupport.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>
#include <memory>

namespace BottomTest {

// The bar's cases read the placeholder texts in Chinese; an earlier test of the program may
// have loaded a language file or switched the language. Each case starts from those and puts
// back the language it found.
class PlaceholderTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        language = LTranslater::lg;
        LTranslater::lg = LTranslater::Chinese;
        ASSERT_TRUE(StationTest::loadPlaceholderTexts());
    }
    void TearDown() override
    {
        LTranslater::lg = language;
        ASSERT_TRUE(StationTest::loadPlaceholderTexts());
    }

private:
    LTranslater::Language language = LTranslater::Chinese;
};

// Runs the GUI thread's events until the condition holds or 20 s have passed.
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 20000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Six indices, two per market, all known to the centre, values as the web list gives them.
inline std::shared_ptr<FakeBottomFeed> standardFeed()
{
    auto feed = std::make_shared<FakeBottomFeed>();
    feed->addInstrument(QStringLiteral("000001"), 5, QStringLiteral("上证指数"), 3000.0);
    feed->addInstrument(QStringLiteral("399001"), 6, QStringLiteral("深证成指"), 9800.0);
    feed->addInstrument(QStringLiteral("HSI"), 7, QStringLiteral("恒生指数"), 17800.0);
    feed->addInstrument(QStringLiteral("HSCEI"), 7, QStringLiteral("国企指数"), 6300.0);
    feed->addInstrument(QStringLiteral(".DJI"), 10, QStringLiteral("道琼斯"), 38900.0);
    feed->addInstrument(QStringLiteral(".IXIC"), 9, QStringLiteral("纳斯达克"), 16200.0);
    feed->setWebList(0, {{QStringLiteral("000001"), QStringLiteral("SESH"), 3050.8, 12.2, QStringLiteral("0.40%")},
                         {QStringLiteral("399001"), QStringLiteral("SESZ"), 9820.4, -39.3, QStringLiteral("-0.40%")},
                         {QStringLiteral("HSI"), QStringLiteral("HKEX"), 17850.3, 71.4, QStringLiteral("0.40%")},
                         {QStringLiteral("HSCEI"), QStringLiteral("HKEX"), 6310.2, 0.0, QStringLiteral("0.00%")},
                         {QStringLiteral(".DJI"), QStringLiteral("NYSE"), 38900.1, 155.6, QStringLiteral("0.40%")},
                         {QStringLiteral(".IXIC"), QStringLiteral("NASDAQ"), 16200.7, -64.8, QStringLiteral("-0.40%")}});
    feed->setStates({{0, QStringLiteral("交易中")}, {1, QStringLiteral("午间休市")}, {2, QStringLiteral("已收盘")}});
    return feed;
}

} // namespace BottomTest
