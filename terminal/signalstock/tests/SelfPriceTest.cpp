// The own price window: the boxes' rounding and limits, and what each way of closing says.

#include "SelfPriceWindow.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

TEST(SelfPriceWindow, BoxesRoundToThreeDecimalsAndClampToTheirRanges)
{
    struct Case {
        double price;
        int number;
        double shownPrice;
        int shownNumber;
    };
    const Case cases[] = {
        {12.3456, 100, 12.346, 100}, {0, 0, 0, 0},          {-3.5, -20, 0, 0},
        {250000.0, 500000, 100000.0, 100000}, {99999.9994, 99999, 99999.999, 99999},
    };
    SelfPriceWindow window;
    QSignalSpy changed(&window, &SelfPriceWindow::sendSelfPriceChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        window.show();
        window.setSelfPrice(c.price, c.number);
        EXPECT_EQ(changed.count(), 0) << "filling the boxes announces nothing";
        EXPECT_DOUBLE_EQ(window.priceBox()->value(), c.shownPrice);
        EXPECT_EQ(window.quantityBox()->value(), c.shownNumber);
        window.confirmButton()->click();
        ASSERT_EQ(changed.count(), 1);
        EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), c.shownPrice);
        EXPECT_EQ(changed.at(0).at(1).toInt(), c.shownNumber);
        EXPECT_FALSE(window.isVisible());
        changed.clear();
    }
}

TEST(SelfPriceWindow, ResetSendsZeroAndTheTitleBarCloseSendsNothing)
{
    SelfPriceWindow window;
    QSignalSpy changed(&window, &SelfPriceWindow::sendSelfPriceChanged);
    window.setSelfPrice(8.5, 300);
    window.show();
    window.resetButton()->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 0.0);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 0);
    EXPECT_FALSE(window.isVisible());

    window.show();
    window.onClose();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(changed.count(), 1);
    // Closing only hides: the boxes keep what they held.
    EXPECT_DOUBLE_EQ(window.priceBox()->value(), 8.5);
}
