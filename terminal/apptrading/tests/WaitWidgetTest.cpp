// The waiting indicator plays only while shown, and the profit cell's colour follows the sign
// of its value with a dead band around 0.

#include "PositionInfoWidget.h"
#include "WaitWidget.h"

#include <SarvikBLL/Utility.h>

#include <QLabel>
#include <QMovie>

#include <gtest/gtest.h>

namespace {

TEST(WaitWidget, PlaysWhileShownAndStopsWhenHidden)
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    auto* wait = new WaitWidget(&host);
    wait->setGeometry(0, 0, 300, 200);
    EXPECT_FALSE(wait->isRunning());
    wait->show();
    EXPECT_TRUE(wait->isRunning());
    auto* label = wait->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pos(), QPoint((300 - 25) / 2, (200 - 25) / 2)) << "centred";
    ASSERT_NE(label->movie(), nullptr);
    EXPECT_EQ(label->movie()->state(), QMovie::Running);
    wait->hide();
    EXPECT_FALSE(wait->isRunning());
    EXPECT_EQ(label->movie(), nullptr);
    wait->hide();
    EXPECT_FALSE(wait->isRunning());
}

TEST(PositionInfoWidget, ColourFollowsTheSignOutsideADeadBand)
{
    PositionInfoWidget cell;
    const bool redUp = Utility::getRedisUp();
    const QColor rise(redUp ? "#FF2121" : "#28F888");
    const QColor fall(redUp ? "#28F888" : "#FF2121");
    struct Case {
        double value;
        QColor colour;
    };
    const Case cases[] = {{1e-7, rise}, {200, rise}, {1e-9, PositionInfoWidget::neutralColor()},
                          {0, PositionInfoWidget::neutralColor()}, {-1e-9, PositionInfoWidget::neutralColor()},
                          {-1e-7, fall}};
    for (const Case& c : cases) {
        cell.setValueColor(c.value);
        EXPECT_EQ(cell.textColor(), c.colour) << c.value;
    }
    cell.setText(QStringLiteral("+200.00"));
    EXPECT_EQ(cell.text(), QStringLiteral("+200.00"));
}

} // namespace
