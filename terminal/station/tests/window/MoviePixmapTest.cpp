#include "StationTestSupport.h"

#include "window/MoviePixmap.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>

namespace {

QLabel* textLabel(MoviePixmap& icon)
{
    // The state text is the second label of the layout (the icon label comes first).
    const auto labels = icon.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return labels.size() == 2 ? labels[1] : nullptr;
}

} // namespace

TEST(MoviePixmap, LinkStatesSwitchIconColourAndText)
{
    MoviePixmap icon;
    ASSERT_NE(textLabel(icon), nullptr);
    EXPECT_EQ(icon.linkText(), LTranslater::getTranstext(192));
    EXPECT_FALSE(icon.isAnimating());

    // Link down: the animation runs (the resource is a real animation) and the text turns orange.
    icon.setLinkState(LTranslater::getTranstext(191));
    EXPECT_TRUE(icon.isAnimating());
    EXPECT_EQ(textLabel(icon)->styleSheet(), QStringLiteral("color:#ff9900"));
    auto* movie = icon.findChild<QMovie*>();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->isValid());
    EXPECT_GT(movie->frameCount(), 1);

    // A second "down" keeps the running animation (started once).
    const int frame = movie->currentFrameNumber();
    icon.setLinkState(LTranslater::getTranstext(191));
    EXPECT_TRUE(icon.isAnimating());
    EXPECT_GE(movie->currentFrameNumber(), frame);

    // Another text changes only the label: colour and animation stay.
    icon.setLinkState(QStringLiteral("switching"));
    EXPECT_EQ(icon.linkText(), QStringLiteral("switching"));
    EXPECT_TRUE(icon.isAnimating());
    EXPECT_EQ(textLabel(icon)->styleSheet(), QStringLiteral("color:#ff9900"));

    // Link up: the still icon is back and the text grey.
    icon.setLinkState(LTranslater::getTranstext(192));
    EXPECT_FALSE(icon.isAnimating());
    EXPECT_EQ(textLabel(icon)->styleSheet(), QStringLiteral("color:#b9b9b9"));
    const auto labels = icon.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_FALSE(labels[0]->pixmap(Qt::ReturnByValue).isNull());
}

TEST(MoviePixmap, PressAsksForTheLinePopup)
{
    MoviePixmap icon;
    QSignalSpy clicked(&icon, &MoviePixmap::sigClicked);
    QTest::mouseClick(&icon, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}
