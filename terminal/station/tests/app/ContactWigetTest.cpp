#include "StationTestSupport.h"

#include "app/ContactWiget.h"

#include <SarvikChartLib/Initialize.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

TEST(ContactWigetTest, ShowsBothNumbersWithTheirCaptionsInBothSkins)
{
    StationTest::QtMessages messages;
    ContactWiget dialog;
    dialog.show();
    // Both telephone pictures are there (a missing one is a null pixmap and a warning).
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    int pictures = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().isEmpty() && !label->pixmap(Qt::ReturnByValue).isNull()) ++pictures;
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(dialog.size(), QSize(332, 200));
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("T211")));
    EXPECT_TRUE(texts.contains(QStringLiteral("T212")));
    EXPECT_TRUE(texts.contains(QStringLiteral("T213")));
    // Both number labels exist, also when a number is empty.
    int numbers = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->styleSheet().contains(QStringLiteral("#3183ad"))) ++numbers;
    EXPECT_EQ(numbers, 2);
    Initialize::INITIALIZE(0);
    StationTest::screenshot(&dialog, QStringLiteral("contact-dark"));
    Initialize::loadLightSkin();
    StationTest::screenshot(&dialog, QStringLiteral("contact-light"));
    qApp->setStyleSheet(QString());
}
