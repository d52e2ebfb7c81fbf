// The market page's own texts in both language files, as a user reads them beside each other.
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

namespace {

// The notice bar reads "<no real-time right>, <button>": the button offers the purchase of the
// quote right, so its caption is not a trading state.
TEST(MarketTexts, TheNoticeBarsButtonOffersThePurchase)
{
    const struct {
        const char* file;
        const char* caption;
    } languages[] = {{"English.ini", "Buy now"}, {"Sim_chinese.ini", "立即购买"}};
    for (const auto& l : languages) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/") + QString::fromLatin1(l.file)));
        EXPECT_EQ(LTranslater::getTranstext(912), QString::fromUtf8(l.caption)) << l.file;
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
}

} // namespace
