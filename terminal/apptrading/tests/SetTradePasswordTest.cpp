// The first trade password: the checks in their order, and what leaves the window.

#include "SetTradePassword.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QString pt(int n) { return LTranslater::getTranstext(n); }

TEST(SetTradePassword, ChecksInOrderAndHandsOverOnlyAMixedPassword)
{
    const struct {
        const char* first;
        const char* second;
        int message; // 0: accepted
    } cases[] = {
        {"", "", 530},        {"abc1", "", 531},     {"abc1", "abc2", 532}, {"abc", "abd", 532},
        {"abcdef", "abcdef", 533}, {"123456", "123456", 534}, {"abc123", "abc123", 0}, {"A1", "A1", 0},
    };
    for (const auto& c : cases) {
        SetTradePassword window;
        QSignalSpy handed(&window, &SetTradePassword::sigSetPwd);
        QTest::keyClicks(window.passwordEdit(), QString::fromLatin1(c.first));
        QTest::keyClicks(window.repeatEdit(), QString::fromLatin1(c.second));
        QTest::mouseClick(window.confirmButton(), Qt::LeftButton);
        if (c.message == 0) {
            ASSERT_EQ(handed.count(), 1) << c.first;
            EXPECT_EQ(handed.at(0).at(0).toString(), QString::fromLatin1(c.first));
            EXPECT_TRUE(window.passwordEdit()->text().isEmpty()) << "the password stayed in the window";
            EXPECT_TRUE(window.repeatEdit()->text().isEmpty());
            EXPECT_TRUE(window.messageText().isEmpty());
        } else {
            EXPECT_EQ(handed.count(), 0) << c.first;
            EXPECT_EQ(window.messageText(), pt(c.message)) << c.first << " / " << c.second;
        }
    }
}

TEST(SetTradePassword, OnlyLettersAndDigitsCanBeTypedAndTypingClearsTheMessage)
{
    SetTradePassword window;
    QTest::keyClicks(window.passwordEdit(), QStringLiteral("a-b c_1!"));
    EXPECT_EQ(window.passwordEdit()->text(), QStringLiteral("abc1"));
    QTest::mouseClick(window.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(window.messageText(), pt(531));
    QTest::keyClicks(window.repeatEdit(), QStringLiteral("a"));
    EXPECT_TRUE(window.messageText().isEmpty());
}

} // namespace
