// The A+H line of the related strip: the A share's renminbi price converted to Hong Kong
// dollars with the HKD.CNH rate the web service gives, and the pair row's title.

#include "SignalStockFakes.h"

#include "DishRelateWidget.h"
#include "paintReWidget.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

namespace {

TEST(DualListingPremium, TheAPriceIsDividedByTheHkdCnhRateOnBothSides)
{
    // 4.96 CNY at 0.912 CNY per HKD is 5.439 HKD.
    const struct {
        const char* what;
        const char* code;
        int exchange;
        double own, related;
        const char* converted;
        const char* premium;
    } cases[] = {
        {"H share page: the related A share converted", "00001", 7, 5.20, 4.96, "5.439", "+0.239"},
        {"A share page: its own price converted", "600000", 5, 4.96, 5.20, "5.439", "+0.239"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget host;
        DishRelateWidget strip(false, &host);
        strip.resize(410, 100);
        strip.setStockLookup([](const QString&, int) { return StockSearch(); });
        host.show();
        StockRelateInfo r;
        r.relateType = 1;
        r.relateCode = QString::fromLatin1(c.exchange == 7 ? "600000" : "00001");
        r.relateExchange = c.exchange == 7 ? 5 : 7;
        r.lastPrice = c.own;
        r.relateLastPrice = c.related;
        r.exchangeRate = 0.912;
        strip.setData(stockOf(QString::fromLatin1(c.code), c.exchange), nullptr, r);
        EXPECT_EQ(strip.painter()->convertedPrice(), QString::fromLatin1(c.converted));
        EXPECT_EQ(strip.painter()->premiumValue(), QString::fromLatin1(c.premium));
    }
}

TEST(DualListingPremium, ThePairRowNamesTheRelatedListing)
{
    // The row titles the related instrument: text 874 on a Hong Kong page (the A share),
    // 875 on a mainland page (the H share).
    const struct {
        const char* file;
        const char* a;
        const char* h;
    } languages[] = {{"English.ini", "A share", "H share"}, {"Sim_chinese.ini", "A股", "H股"}};
    for (const auto& l : languages) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/") + QString::fromLatin1(l.file)));
        EXPECT_EQ(LTranslater::getTranstext(874), QString::fromUtf8(l.a)) << l.file;
        EXPECT_EQ(LTranslater::getTranstext(875), QString::fromUtf8(l.h)) << l.file;
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
}

} // namespace
