// The related strip's line against the in-process local backend: the A share of an A+H pair
// moves with the A share's own pushed quote while the Hong Kong page is open.

#include "SignalStockFakes.h"

#include "LoggedInCentre.h"

#include "DishRelateWidget.h"
#include "paintReWidget.h"

#include <SarvikSignalStock/DishWidget.h>

#include <QV/Testing/Backend.h>

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class RelatedLineBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
    bool snapshotHeld(const std::string& key)
    {
        const auto all = backend->quotes().snapshotSubscriptions();
        return std::find(all.begin(), all.end(), key) != all.end();
    }
};

TEST_F(RelatedLineBackend, TheAShareOfAnAPlusHPairFollowsItsPushedQuote)
{
    QV::Testing::Backend::Options options;
    options.rates.snapshots = 50;
    ASSERT_TRUE(startBackendAndLogIn("qv-related-line", options, {3, "00700", false}));
    const auto aKey = Utility::convertKey(QStringLiteral("600000"), 5);
    // The A share's price as the terminal holds it from the quote server, in the line's digits.
    const auto aQuoteIn = [&](const QString& shown) {
        ExtQuote q;
        if (!centre->getQuote(aKey, q) || q.tick.last <= 0) return QString();
        const int dot = shown.indexOf(QLatin1Char('.'));
        return QString::number(q.tick.last, 'f', dot < 0 ? 0 : int(shown.size()) - dot - 1);
    };
    {
        DishWidget panel(false, nullptr);
        panel.resize(410, 900);
        panel.setActivate(true);
        StockSearch stock = StockSearchCache::getInstance()->quickGet(QStringLiteral("00001"), 7);
        ASSERT_EQ(stock.code, QStringLiteral("00001"));
        stock.kind = 0;
        panel.customStock(stock);
        panel.show();
        paintReWidget* line = panel.relatePanel()->painter();
        ASSERT_TRUE(waitUntil([&] { return panel.acceptsAnswers() && panel.relatePanel()->isVisible() &&
                                           line->relatedPrice().toDouble() > 0; },
                              20000));
        const QString opening = line->relatedPrice();
        // No page of the A share is open: its pushes come with the pair's subscription.
        ASSERT_TRUE(waitUntil([&] { return line->relatedPrice() != opening; }, 20000))
            << "the A price stays at " << opening.toStdString();
        EXPECT_TRUE(waitUntil([&] { return line->relatedPrice() == aQuoteIn(line->relatedPrice()); }, 20000))
            << line->relatedPrice().toStdString() << " against " << aQuoteIn(line->relatedPrice()).toStdString();
        // The pair trades as twins do: the premium the line shows is a modest one.
        const QString premium = line->premiumRate();
        ASSERT_TRUE(premium.endsWith(QLatin1Char('%'))) << premium.toStdString();
        EXPECT_LE(std::fabs(premium.chopped(1).toDouble()), 30.0) << premium.toStdString();
        EXPECT_TRUE(snapshotHeld("SESH:600000"));
        panel.hide();
        panel.setActivate(false);
    }
    drainEvents();
    EXPECT_TRUE(waitUntil([&] { return !snapshotHeld("SESH:600000") && !snapshotHeld("HKEX:00001"); }, 20000))
        << "the pair's subscription ended with the page";
}

} // namespace
