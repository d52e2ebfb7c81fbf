#include "bottom/BottomStockState.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

int textWidth(const BottomStockState& flags, const QString& text)
{
    QFont font = flags.textLabel(0)->font();
    font.setPixelSize(static_cast<int>(ScreensDpi::getInstance().getNewRate() * 14));
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

TEST(BottomFlags, ShowsTheMarketsWithATextAndHidesWhenNoneHasOne)
{
    QWidget bar;
    auto* flags = new BottomStockState(&bar);
    bar.show();
    const QString a = QStringLiteral("交易中"), hk = QStringLiteral("午间休市"), us = QStringLiteral("已收盘");

    flags->setStates({{0, a}, {1, hk}, {2, us}});
    ASSERT_TRUE(flags->isVisible());
    int expected = 45;
    for (int m = 0; m < 3; ++m) {
        EXPECT_TRUE(flags->flagLabel(m)->isVisible());
        EXPECT_GT(flags->flagLabel(m)->width(), 0);
        expected += flags->flagLabel(m)->width();
    }
    expected += textWidth(*flags, a) + textWidth(*flags, hk) + textWidth(*flags, us);
    EXPECT_EQ(flags->width(), expected);
    EXPECT_EQ(flags->textLabel(1)->text(), hk);

    // The US text empty: its pair goes, the others stay.
    flags->setStates({{0, a}, {1, hk}, {2, QString()}});
    EXPECT_FALSE(flags->flagLabel(2)->isVisible());
    EXPECT_FALSE(flags->textLabel(2)->isVisible());
    EXPECT_TRUE(flags->textLabel(0)->isVisible());

    // A market missing from a later set keeps what the previous one left.
    flags->setStates({{0, QStringLiteral("已收盘")}});
    EXPECT_TRUE(flags->textLabel(1)->isVisible());
    EXPECT_EQ(flags->textLabel(1)->text(), hk);

    for (const QHash<int, QString>& none : {QHash<int, QString>{}, QHash<int, QString>{{0, {}}, {1, {}}, {2, {}}}}) {
        flags->show();
        flags->setStates(none);
        EXPECT_FALSE(flags->isVisible());
    }
}
