#include "LoginTestSupport.h"

#include <SarvikLoglinDilog/AccountSetBase.h>
#include <SarvikLoglinDilog/CustomLogCombox.h>

#include <SarvikBLL/UserService.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/PasswordLineEdit.h>
#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace LoginTest;

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened = url; }

public:
    QUrl opened;
};

struct AccountDriver {
    AccountDriver()
    {
        account = dialog.findChild<CustomLogCombox*>(QStringLiteral("userEd"));
        code = dialog.findChild<QLineEdit*>(QStringLiteral("IdCodeEd"));
        auto edits = dialog.findChildren<PasswordLineEdit*>(QStringLiteral("IdCodeEd"));
        password = edits.at(0);
        confirm = edits.at(1);
        submit = dialog.findChild<QPushButton*>(QStringLiteral("loginButton"));
        message = dialog.findChild<QLabel*>(QStringLiteral("warnningLb"));
        agree = dialog.findChild<QCheckBox*>(QStringLiteral("login"));
        for (LableButton* b : dialog.findChildren<LableButton*>(QStringLiteral("blueLableBtn")))
            (b->text() == LTranslater::getTranstext(21) ? getCode : agreeLink) = b;
    }
    void fill(const QString& phone, const QString& c, const QString& p, const QString& p2)
    {
        for (QLineEdit* e : {static_cast<QLineEdit*>(account), code, static_cast<QLineEdit*>(password),
                             static_cast<QLineEdit*>(confirm)})
            e->clear();
        QTest::keyClicks(account, phone);
        QTest::keyClicks(code, c);
        QTest::keyClicks(password, p);
        QTest::keyClicks(confirm, p2);
    }
    bool idle()
    {
        return waitFor([&] { return !dialog.busy(); });
    }

    AccountSetBase dialog;
    CustomLogCombox* account;
    QLineEdit* code;
    PasswordLineEdit* password;
    PasswordLineEdit* confirm;
    QPushButton* submit;
    QLabel* message;
    QCheckBox* agree;
    LableButton* getCode = nullptr;
    LableButton* agreeLink = nullptr;
};

QString md5Upper(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()).toUpper();
}

class AccountDialogTest : public UserFolder {};

} // namespace

TEST_F(AccountDialogTest, InputChecksInOrder)
{
    AccountDriver d;
    d.dialog.setRegistMode();
    d.dialog.show();
    EXPECT_TRUE(d.agree->isChecked());
    struct Case {
        const char *phone, *code, *password, *confirm;
        bool agree;
        int text; // 0: passes
    };
    const Case cases[] = {
        {"", "1", "abcdef", "abcdef", true, 22},        {"139", "", "abcdef", "abcdef", true, 23},
        {"139", "1", "", "abcdef", true, 28},           {"139", "1", "abcde", "abcde", true, 24},
        {"139", "1", "abcdefghijklmno", "x", true, 24}, {"139", "1", "abcdef", "", true, 29},
        {"139", "1", "abcdef", "abcdeg", true, 30},     {"139", "1", "abcdef", "abcdef", false, 31},
    };
    for (const Case& c : cases) {
        d.fill(c.phone, c.code, c.password, c.confirm);
        d.agree->setChecked(c.agree);
        QTest::mouseClick(d.submit, Qt::LeftButton);
        EXPECT_EQ(d.message->text(), LTranslater::getTranstext(c.text)) << c.password;
        EXPECT_FALSE(d.dialog.busy());
    }
    // Reset mode hides the agreement and does not ask for it.
    d.dialog.setResetMode();
    EXPECT_FALSE(d.agree->isVisible());
    EXPECT_TRUE(d.account->text().isEmpty());
    // The skin is chosen before the modal dialog opens: a mode switch places the code link anew.
    Initialize::INITIALIZE(0);
    d.dialog.setResetMode();
    screenshot(&d.dialog, QStringLiteral("reset-dark"));
    Initialize::loadLightSkin();
    d.dialog.setResetMode();
    screenshot(&d.dialog, QStringLiteral("reset-light"));
    d.dialog.setRegistMode();
    screenshot(&d.dialog, QStringLiteral("register-light"));
    Initialize::INITIALIZE(0);
    d.dialog.setRegistMode();
    screenshot(&d.dialog, QStringLiteral("register-dark"));
    qApp->setStyleSheet(QString());

    // The agreement link opens the user web page in the browser.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QTest::mouseClick(d.agreeLink, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_TRUE(catcher.opened.path().endsWith(QStringLiteral("/torvex_fe/user")));
}

TEST_F(AccountDialogTest, RegistersWithTheSmsCodeAndCountsDown)
{
    auto& web = backend().web();
    AccountDriver d;
    d.dialog.setRegistMode();
    d.dialog.show();
    // No phone number: nothing is sent.
    QTest::mouseClick(d.getCode, Qt::LeftButton);
    EXPECT_EQ(d.message->text(), LTranslater::getTranstext(22));

    const QString phone = QStringLiteral("13612345678");
    d.fill(phone, QString(), QString(), QString());
    QTest::mouseClick(d.getCode, Qt::LeftButton);
    ASSERT_TRUE(d.idle());
    ASSERT_TRUE(waitFor([&] { return d.message->text() == LTranslater::getTranstext(47); }));
    EXPECT_FALSE(d.getCode->isEnabled());
    const std::string sms = web.lastSmsCode(phone.toStdString());
    ASSERT_FALSE(sms.empty());
    d.dialog.tick();
    EXPECT_EQ(d.getCode->text(), QStringLiteral("60") + LTranslater::getTranstext(32));

    // A wrong code: the server's text, the countdown stops and the dialog is free again.
    d.fill(phone, QStringLiteral("000000"), QStringLiteral("Secret77"), QStringLiteral("Secret77"));
    QTest::mouseClick(d.submit, Qt::LeftButton);
    ASSERT_TRUE(d.idle());
    ASSERT_TRUE(waitFor([&] { return d.getCode->isEnabled(); }));
    EXPECT_EQ(d.getCode->text(), LTranslater::getTranstext(21));
    EXPECT_FALSE(d.message->text().isEmpty());
    EXPECT_TRUE(d.dialog.isVisible());

    // A new code, the right one: registered, the dialog closes; the password left as its digest.
    QTest::mouseClick(d.getCode, Qt::LeftButton);
    ASSERT_TRUE(d.idle());
    ASSERT_TRUE(waitFor([&] { return !web.lastSmsCode(phone.toStdString()).empty() && !d.getCode->isEnabled(); }));
    d.fill(phone, QString::fromStdString(web.lastSmsCode(phone.toStdString())), QStringLiteral("Secret77"),
           QStringLiteral("Secret77"));
    QTest::mouseClick(d.submit, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !d.dialog.isVisible(); }));
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    const auto sent = web.received("/TorvexStock/user/registeruser");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().body.find("Secret77"), std::string::npos);
    // The server keeps what the dialog sent (the upper-case MD5); a login with the password
    // proves it, as the login hashes the same digest.
    EXPECT_EQ(md5Upper(QStringLiteral("Secret77")).size(), 32);
    EXPECT_EQ(UserService::Login(phone, QStringLiteral("Secret77"), QStringLiteral("+86"), 1), 0);
    EXPECT_NE(UserService::Login(phone, QStringLiteral("secret77"), QStringLiteral("+86"), 1), 0);

    // Reopened: empty fields and a free get-code button.
    d.dialog.setRegistMode();
    EXPECT_TRUE(d.code->text().isEmpty());
    EXPECT_TRUE(d.getCode->isEnabled());
    // The countdown frees the button after its 61st tick.
    d.dialog.setResetMode();
    d.dialog.show();
    d.fill(phone, QString(), QString(), QString());
    QTest::mouseClick(d.getCode, Qt::LeftButton);
    ASSERT_TRUE(d.idle());
    ASSERT_TRUE(waitFor([&] { return !d.getCode->isEnabled() && d.message->isVisible(); }));
    for (int i = 0; i < 60; ++i) d.dialog.tick();
    EXPECT_FALSE(d.getCode->isEnabled());
    EXPECT_EQ(d.getCode->text(), QStringLiteral("1") + LTranslater::getTranstext(32));
    d.dialog.tick();
    EXPECT_TRUE(d.getCode->isEnabled());
}

TEST_F(AccountDialogTest, ResetChecksTheCodeWithTheServerFirst)
{
    auto& web = backend().web();
    AccountDriver d;
    d.dialog.setResetMode();
    d.dialog.show();
    const QString phone = QStringLiteral("13900139000");
    d.fill(phone, QString(), QString(), QString());
    QTest::mouseClick(d.getCode, Qt::LeftButton);
    ASSERT_TRUE(d.idle());
    ASSERT_TRUE(waitFor([&] { return !web.lastSmsCode(phone.toStdString()).empty(); }));
    const size_t resetsBefore = web.received("/TorvexStock/user/updateuserpassword").size();
    d.fill(phone, QStringLiteral("999999"), QStringLiteral("Plain999"), QStringLiteral("Plain999"));
    QTest::mouseClick(d.submit, Qt::LeftButton);
    ASSERT_TRUE(d.idle());
    ASSERT_TRUE(waitFor([&] { return d.message->isVisible(); }));
    // The service's own words for the refused code, in the language the request named.
    EXPECT_EQ(d.message->text(), QStringLiteral("验证码错误"));
    // The refused code ended it before the reset was asked for.
    EXPECT_EQ(web.received("/TorvexStock/user/updateuserpassword").size(), resetsBefore);
    EXPECT_TRUE(d.dialog.isVisible());
    d.fill(phone, QString::fromStdString(web.lastSmsCode(phone.toStdString())), QStringLiteral("Plain999"),
           QStringLiteral("Plain999"));
    QTest::mouseClick(d.submit, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !d.dialog.isVisible(); }));
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(web.received("/TorvexStock/user/updateuserpassword").size(), resetsBefore + 1);
}

// The keyboard alone on both forms: Enter in the last field sends the filled form (a wrong
// code, so the server's refusal comes back into the open form), the × is no Tab stop, and
// Escape closes the form.
TEST_F(AccountDialogTest, EnterSendsTheFormAndEscapeClosesIt)
{
    auto& web = backend().web();
    for (const bool regist : {true, false}) {
        SCOPED_TRACE(regist ? "register" : "reset");
        AccountDriver d;
        if (regist) d.dialog.setRegistMode();
        else d.dialog.setResetMode();
        d.dialog.show();
        const size_t sentBefore = web.received("/TorvexStock/user/registeruser").size();
        d.fill(QStringLiteral("13900139000"), QStringLiteral("000000"), QStringLiteral("Plain999"),
               QStringLiteral("Plain999"));
        QTest::keyClick(d.confirm, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return d.message->isVisible() || !d.dialog.isVisible(); }));
        ASSERT_TRUE(d.idle());
        EXPECT_TRUE(d.dialog.isVisible()) << "Enter closed the form";
        EXPECT_FALSE(d.message->text().isEmpty());
        EXPECT_EQ(d.code->text(), QStringLiteral("000000")) << "the input is kept";
        if (regist) EXPECT_EQ(web.received("/TorvexStock/user/registeruser").size(), sentBefore + 1);
        for (QWidget* w = d.dialog.nextInFocusChain(); w != &d.dialog; w = w->nextInFocusChain())
            if (w->objectName() == QLatin1String("loginclosebtn")) EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(d.password, Qt::Key_Escape);
        EXPECT_FALSE(d.dialog.isVisible());
        EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    }
}

// The keyboard follows the form as a user fills it: the number, then the code button (its
// space asks for the code), then the code and the passwords.
TEST_F(AccountDialogTest, TabGoesFromTheNumberToTheCodeButtonAndOnToTheCode)
{
    auto& web = backend().web();
    AccountDriver d;
    d.dialog.setRegistMode();
    d.dialog.show();
    d.dialog.activateWindow();
    ASSERT_TRUE(waitFor([&] { return d.dialog.isActiveWindow(); }));
    const QString phone = QStringLiteral("13722223333");
    d.account->setFocus();
    QTest::keyClicks(d.account, phone);
    QTest::keyClick(d.account, Qt::Key_Tab);
    ASSERT_EQ(d.dialog.focusWidget(), d.getCode);
    QTest::keyClick(d.getCode, Qt::Key_Space);
    ASSERT_TRUE(d.idle());
    EXPECT_TRUE(waitFor([&] { return !web.lastSmsCode(phone.toStdString()).empty(); })) << "no code was asked for";
    // The button counts down, disabled: the keyboard is in the code, where the user goes on.
    EXPECT_FALSE(d.getCode->isEnabled());
    EXPECT_EQ(d.dialog.focusWidget(), d.code);
    QTest::keyClick(d.code, Qt::Key_Tab);
    EXPECT_EQ(d.dialog.focusWidget(), d.password);
}

#include "AccountDialogTest.moc"
