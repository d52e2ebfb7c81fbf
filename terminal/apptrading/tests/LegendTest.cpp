#include "RiskWidget.h"
#include "TotalMoneyWidget.h"

#include <SharedGlobals/ScreensDpi.h>

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The legend switches to its large form from a screen rate of 1.5 on.
TEST(RiskWidget, SizeFollowsTheScreenRate)
{
    auto& dpi = ScreensDpi::getInstance();
    const int previous = dpi.getCurrentIndex();
    for (int index = 0; index < 8; ++index) {
        dpi.setCurrentIndex(index);
        if (dpi.getCurrentIndex() != index) break;
        RiskWidget legend;
        const bool large = dpi.getRealRate() >= 1.5;
        EXPECT_EQ(legend.size(), large ? QSize(300, 220) : QSize(200, 165)) << dpi.getRealRate();
        EXPECT_EQ(legend.legendFont().pixelSize(), large ? 16 : 12);
        EXPECT_FALSE(legend.grab().isNull());
    }
    dpi.setCurrentIndex(previous);
}

TEST(TotalMoneyWidget, AnEmptyTextPaintsOnlyTheBackground)
{
    TotalMoneyWidget label;
    label.resize(120, 24);
    label.setFontPixelSize(14);
    QImage empty(label.size(), QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    label.render(&empty);
    QImage written = empty.copy();
    written.fill(Qt::transparent);
    label.setText(QStringLiteral("1,234.00"));
    label.render(&written);
    EXPECT_NE(empty, written);
    QImage blank(label.size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    EXPECT_EQ(empty, blank);
}

} // namespace
