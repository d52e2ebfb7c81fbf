// The trade login dialog and the device binding, driven with the answers the web-API trading
// channel delivers: the order of the steps, the picture code and its limits, the countdown,
// and that the password leaves the edits once it is sent.

#include "BindDialog.h"
#include "TradePswDialog.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

QString lt(int n) { return LTranslater::getTranstext(n); }

QVector<QString> answer(const char* transport, const char* code, const QString& data, const char* request)
{
    return {QString::fromLatin1(transport), QString::fromLatin1(code), data, QString::fromLatin1(request)};
}

QString pngBase64(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

struct LoginFixture {
    LoginFixture()
    {
        ReceiveLoginData data = SystemSingleton::getInstance()->getUserInfo();
        data.funds_info.funds_account = QStringLiteral("80012345");
        SystemSingleton::getInstance()->setUserInfo(data);
        SystemSingleton::getInstance()->setFristLogin(false);
        dialog = new TradePswDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->inform = [this](const QString& title, const QString& text) { boxes << title + "|" + text; };
        dialog->omsLogin = [this](const QString& account, const QString& password) {
            omsLogins << account + "/" + password;
            return omsAnswer;
        };
        dialog->userIni = dir.path() + QStringLiteral("/user.ini");
        dialog->giveUpOmsLogin = [this] { ++givenUp; };
        dialog->resetInput();
        dialog->setDeviceBound(true);
    }
    ~LoginFixture() { delete dialog; }
    // Records each login request as "account/password/code".
    QStringList watchLogins()
    {
        QObject::connect(dialog, &TradePswDialog::SigTradeLogin, dialog,
                         [this](QString& a, QString& p, QString& c) { sent << a + "/" + p + "/" + c; });
        return sent;
    }
    QStringList sent;
    QTemporaryDir dir;
    TradePswDialog* dialog;
    QStringList boxes;
    QStringList omsLogins;
    int omsAnswer = 0;
    int givenUp = 0;
};

TEST(TradeLogin, WebLoginThenOrderSystemLoginAndThePasswordLeavesTheEdit)
{
    LoginFixture f;
    f.watchLogins();
    QSignalSpy closes(f.dialog, &TradePswDialog::sigClose);
    QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
    QTest::keyClick(f.dialog->passwordEdit(), Qt::Key_Return);
    ASSERT_EQ(f.sent.size(), 1);
    EXPECT_EQ(f.sent.at(0), QStringLiteral("80012345/Secret99/"));
    EXPECT_TRUE(f.dialog->passwordEdit()->text().isEmpty()) << "the sent password stayed in the edit";
    EXPECT_FALSE(f.dialog->okButton()->isEnabled());
    // A second press while the login is under way sends nothing.
    f.dialog->onLoginClicked();
    EXPECT_EQ(f.sent.size(), 1);

    f.dialog->slotLoginInfo(answer("0", "0", QString(), "tradeLogin"));
    ASSERT_EQ(f.omsLogins.size(), 1);
    EXPECT_EQ(f.omsLogins.at(0), QStringLiteral("80012345/Secret99"));
    ASSERT_EQ(closes.count(), 1);
    EXPECT_FALSE(closes.at(0).at(0).toBool());
    // A refusal without a configured text says the order system's own, or at least its code.
    f.boxes.clear();
    f.dialog->onOmsLogin(1091, QStringLiteral("invalid user or password"));
    EXPECT_TRUE(f.dialog->okButton()->isEnabled());
    EXPECT_EQ(closes.count(), 1);
    ASSERT_EQ(f.boxes.size(), 1);
    EXPECT_EQ(f.boxes.at(0), lt(394) + "|invalid user or password");
    QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
    f.dialog->onLoginClicked();
    f.dialog->slotLoginInfo(answer("0", "0", QString(), "tradeLogin"));
    f.boxes.clear();
    f.dialog->onOmsLogin(1091, QString());
    ASSERT_EQ(f.boxes.size(), 1);
    EXPECT_EQ(f.boxes.at(0), lt(394) + "|" + lt(9660).arg(1091));
    EXPECT_EQ(closes.count(), 2);
    // An answer that no login of this dialog waits for does nothing.
    f.dialog->onOmsLogin(0, QString());
    EXPECT_EQ(closes.count(), 2);
    QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
    f.dialog->onLoginClicked();
    f.dialog->slotLoginInfo(answer("0", "0", QString(), "tradeLogin"));
    EXPECT_EQ(closes.count(), 3);
    f.dialog->onOmsLogin(0, QString());
    ASSERT_EQ(closes.count(), 4);
    EXPECT_TRUE(closes.at(3).at(0).toBool());
    EXPECT_TRUE(SystemSingleton::getInstance()->getFristLogin());
    SystemSingleton::getInstance()->setFristLogin(false);
}

TEST(TradeLogin, RefusalsReenableTheButtonAndSayWhy)
{
    const struct {
        const char* transport;
        const char* code;
        const char* message;
        QString box;
    } cases[] = {
        // A server that refuses or cuts the connection is not reachable; the network is fine.
        {"7", "", "", lt(593) + "|" + lt(9747)},
        {"56", "", "", lt(593) + "|" + lt(9747)},
        {"6", "", "", lt(593) + "|" + lt(525)},
        // No answer in time, and a server whose identity failed the check: each says so.
        {"28", "-99999", "", lt(593) + "|" + lt(9740)},
        {"60", "-99999", "", lt(593) + "|" + lt(9741)},
        {"0", "2001", "wrong trade password", lt(394) + "|wrong trade password"},
        {"0", "1002", "", lt(394) + "|" + LTranslater::errorMsg(1002)},
    };
    for (const auto& c : cases) {
        LoginFixture f;
        QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
        f.dialog->onLoginClicked();
        f.dialog->slotLoginInfo(answer(c.transport, c.code, QString::fromLatin1(c.message), "tradeLogin"));
        EXPECT_TRUE(f.dialog->okButton()->isEnabled()) << c.code;
        ASSERT_EQ(f.boxes.size(), 1) << c.code;
        EXPECT_EQ(f.boxes.at(0), c.box);
        EXPECT_TRUE(f.omsLogins.isEmpty()) << "a refused web login went on to the order system";
    }
}

TEST(TradeLogin, MalformedLoginAnswersNeverLogInAndNeverShowAnEmptyBox)
{
    const QVector<QString> full = {QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("tradeLogin")};
    struct Case {
        QVector<QString> answer;
        bool refused; // a box is shown and the button comes back
    };
    std::vector<Case> cases;
    // Cut answers: nothing can be told about them, so nothing happens.
    for (int n = 0; n < 4; ++n) cases.push_back({full.mid(0, n), false});
    // An element left empty, or of another type than the service's.
    cases.push_back({{"", "0", "", "tradeLogin"}, true});
    cases.push_back({{"0", "", "", "tradeLogin"}, true});
    cases.push_back({{"0", " ", " ", "tradeLogin"}, true});
    cases.push_back({{"0", "2001", "", "tradeLogin"}, true});
    cases.push_back({{"0", "abc", "", "tradeLogin"}, true});
    cases.push_back({{"0", "0.0", "", "tradeLogin"}, true});
    cases.push_back({{"0", "99999999999999999999", "", "tradeLogin"}, true});
    cases.push_back({{"zero", "0", "", "tradeLogin"}, true});
    cases.push_back({{"true", "true", "{}", "tradeLogin"}, true});
    cases.push_back({{"0", "0", "", ""}, false});
    cases.push_back({{"0", "0", "", "TRADELOGIN"}, false});
    for (const auto& c : cases) {
        const std::string what = QStringList(c.answer.toList()).join(',').toStdString();
        LoginFixture f;
        QSignalSpy closes(f.dialog, &TradePswDialog::sigClose);
        QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
        f.dialog->onLoginClicked();
        f.dialog->slotLoginInfo(c.answer);
        EXPECT_TRUE(f.omsLogins.isEmpty()) << what << ": went on to the order system";
        EXPECT_EQ(closes.count(), 0) << what;
        if (!c.refused) {
            EXPECT_TRUE(f.boxes.isEmpty()) << what;
            continue;
        }
        EXPECT_TRUE(f.dialog->okButton()->isEnabled()) << what;
        ASSERT_EQ(f.boxes.size(), 1) << what;
        const QString text = f.boxes.at(0).section('|', 1);
        EXPECT_FALSE(text.trimmed().isEmpty()) << what << ": a box without a reason";
        const QString code = c.answer.at(1).trimmed();
        if (c.answer.at(0) == QLatin1String("0") && !code.isEmpty() && LTranslater::errorMsg(code.toInt()).isEmpty()) {
            EXPECT_TRUE(text.contains(code.left(16))) << what << ": " << text.toStdString();
        }
    }
}

TEST(TradeLogin, RefusalTextsOfTheWebServiceAreNeverEmpty)
{
    const struct {
        const char* message;
        const char* code;
        QString text;
    } cases[] = {
        {"device not bound", "2004", QStringLiteral("device not bound")},
        // A web session that ended (a restarted server): what to do, in the interface's language.
        {"not logged in", "1003", lt(BindDialog::kTextSessionEnded)},
        {"", "", lt(9660).arg(QStringLiteral("--"))},
        {"  ", "  ", lt(9660).arg(QStringLiteral("--"))},
        {"", "x1", lt(9660).arg(QStringLiteral("x1"))},
        {"", "123456789012345678901234", lt(9660).arg(QStringLiteral("1234567890123456"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BindDialog::webRefusalText(QString::fromLatin1(c.message), QString::fromLatin1(c.code)), c.text)
            << c.code;
    // A code the error table knows gives its text.
    for (int code : {1002, 2001, 2004}) {
        const QString text = BindDialog::webRefusalText(QString(), QString::number(code));
        EXPECT_FALSE(text.trimmed().isEmpty()) << code;
        if (!LTranslater::errorMsg(code).isEmpty()) {
            EXPECT_EQ(text, LTranslater::errorMsg(code));
        }
    }
}

TEST(TradeLogin, PictureCodeRowAppearsOnlyForAnImageWithinTheLimits)
{
    LoginFixture f;
    QSignalSpy pictures(f.dialog, &TradePswDialog::SigPicture);
    QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
    f.dialog->onLoginClicked();
    f.dialog->slotLoginInfo(answer("0", "10061", QString(), "tradeLogin"));
    ASSERT_EQ(pictures.count(), 1);
    EXPECT_EQ(pictures.at(0).at(1).toString(), QStringLiteral("Dqwxi8"));
    const int heightBefore = f.dialog->height();

    const QString refused[] = {
        QString::fromLatin1(QByteArray(20 << 20, 'A')),                      // 20 MiB of Base64
        QString::fromLatin1(QByteArray("not an image at all").toBase64()), // decodes, is no image
        pngBase64(2001, 10),                                                // wider than allowed
    };
    for (const QString& data : refused) {
        f.boxes.clear();
        f.dialog->slotLoginInfo(answer("0", "0", data, "getTradeVerifyCode"));
        EXPECT_TRUE(f.dialog->codeEdit()->isHidden());
        EXPECT_EQ(f.boxes.size(), 1);
    }
    f.dialog->show();
    f.dialog->slotLoginInfo(answer("0", "0", pngBase64(80, 30), "getTradeVerifyCode"));
    EXPECT_FALSE(f.dialog->codeEdit()->isHidden());
    EXPECT_GT(f.dialog->height(), heightBefore);
    EXPECT_FALSE(f.dialog->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
    // Return in the password edit now moves to the code.
    f.dialog->passwordEdit()->setFocus();
    QTest::keyClick(f.dialog->passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(f.dialog->focusWidget(), f.dialog->codeEdit());
}

TEST(TradeLogin, UnboundDeviceIsBoundFirstAndTheFlagIsWrittenOnce)
{
    LoginFixture f;
    f.dialog->setDeviceBound(false);
    f.watchLogins();
    QSignalSpy sms(f.dialog, &TradePswDialog::SigSms);
    QSignalSpy binds(f.dialog, &TradePswDialog::SigBind);
    f.dialog->runBind = [&](BindDialog* bind) {
        QTest::mouseClick(bind->codeButton(), Qt::LeftButton);
        f.dialog->slotLoginInfo(answer("0", "0", QString(), "getSmsVerifyCode"));
        EXPECT_FALSE(bind->codeButton()->isEnabled());
        bind->countdownStep();
        EXPECT_EQ(bind->codeButton()->text(), QStringLiteral("60s"));
        for (int i = 0; i < 60; ++i) bind->countdownStep();
        EXPECT_EQ(bind->codeButton()->text(), lt(21));
        EXPECT_TRUE(bind->codeButton()->isEnabled());
        QTest::keyClicks(bind->codeEdit(), QStringLiteral("1234"));
        QTest::mouseClick(bind->bindButton(), Qt::LeftButton);
        f.dialog->slotLoginInfo(answer("0", "0", QString(), "bindTradeUserDevice"));
        EXPECT_EQ(bind->result(), int(QDialog::Accepted));
    };
    QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
    f.dialog->onLoginClicked();
    EXPECT_TRUE(f.sent.isEmpty()) << "an unbound device logged in";
    EXPECT_EQ(sms.count(), 1);
    ASSERT_EQ(binds.count(), 1);
    EXPECT_EQ(binds.at(0).at(1).toString(), QStringLiteral("Dqwxi8"));
    EXPECT_EQ(binds.at(0).at(3).toString(), QStringLiteral("1234"));
    EXPECT_TRUE(f.dialog->deviceBound());
    EXPECT_TRUE(TradePswDialog::readDeviceBound(f.dialog->userIni));
    // The user is told the device is bound and what to do; bound now, the next OK logs in.
    EXPECT_EQ(f.boxes.filter(lt(394) + "|" + lt(TradePswDialog::kTextDeviceBound)).size(), 1);
    f.dialog->onLoginClicked();
    EXPECT_EQ(f.sent.size(), 1);
}

// After the binding the keyboard is back in this window's password, where Enter logs in.
TEST(TradeLogin, AfterTheBindingThePasswordHasTheKeyboard)
{
    LoginFixture f;
    f.dialog->setDeviceBound(false);
    f.watchLogins();
    f.dialog->show();
    f.dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.dialog));
    f.dialog->runBind = [&](BindDialog* bind) {
        bind->show();
        bind->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(bind));
        QTest::keyClicks(bind->codeEdit(), QStringLiteral("1234"));
        QTest::mouseClick(bind->bindButton(), Qt::LeftButton);
        f.dialog->slotLoginInfo(answer("0", "0", QString(), "bindTradeUserDevice"));
        bind->hide();
    };
    QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
    QTest::keyClick(f.dialog->passwordEdit(), Qt::Key_Return);
    ASSERT_TRUE(f.dialog->deviceBound());
    EXPECT_TRUE(QTest::qWaitForWindowActive(f.dialog));
    EXPECT_EQ(QApplication::focusWidget(), f.dialog->passwordEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(f.sent.size(), 1) << "Enter in the password logs in";
}

// The prompt for the SMS code is drawn whole, beside the edit and not under it, in both
// languages.
TEST(TradeLogin, TheBindPromptIsNotCutByTheCodeEdit)
{
    for (const char* file : {"/Sim_chinese.ini", "/English.ini"}) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR) + QLatin1String(file)));
        BindDialog bind;
        bind.m_account = QStringLiteral("80012345");
        bind.m_userName = QStringLiteral("13800138000");
        const QRect prompt = bind.promptRect();
        const QRect edit = bind.codeEdit()->geometry();
        EXPECT_FALSE(prompt.intersects(edit)) << file;
        EXPECT_TRUE(bind.rect().contains(prompt)) << file;
        EXPECT_TRUE(bind.rect().contains(edit)) << file;
        EXPECT_TRUE(bind.rect().contains(bind.bindButton()->geometry())) << file;
        EXPECT_FALSE(edit.intersects(bind.bindButton()->geometry())) << file;
        QFont font;
        font.setPixelSize(12);
        EXPECT_GE(prompt.width(), QFontMetrics(font).horizontalAdvance(lt(597))) << file;
    }
}

// Only the answer to a dialog's own web login moves it on: an answer to a closed dialog's
// request, or to an earlier request of its own, never starts an order-system login (with an
// empty password) nor unlocks trading through the first-login flag.
TEST(TradeLogin, ADialogActsOnlyOnTheAnswerToItsOwnRequest)
{
    for (bool firstLogin : {false, true}) {
        LoginFixture f;
        SystemSingleton::getInstance()->setFristLogin(firstLogin);
        QSignalSpy closes(f.dialog, &TradePswDialog::sigClose);
        // A success nobody in this dialog asked for.
        f.dialog->slotLoginInfo(answer("0", "0", QString(), "tradeLogin"));
        EXPECT_TRUE(f.omsLogins.isEmpty()) << firstLogin;
        EXPECT_EQ(closes.count(), 0) << firstLogin;
        // Numbered answers: another request's number is dropped, its own is taken.
        QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
        f.dialog->onLoginClicked();
        const quint64 mine = f.dialog->webRequest();
        ASSERT_NE(mine, 0u);
        QVector<QString> stale = answer("0", "0", QString(), "tradeLogin");
        stale.append(QString::number(mine - 1));
        f.dialog->slotLoginInfo(stale);
        EXPECT_TRUE(f.omsLogins.isEmpty()) << firstLogin;
        EXPECT_EQ(closes.count(), 0) << firstLogin;
        EXPECT_FALSE(f.dialog->okButton()->isEnabled()) << "the stale answer ended the login in hand";
        QVector<QString> own = answer("0", "0", QString(), "tradeLogin");
        own.append(QString::number(mine));
        f.dialog->slotLoginInfo(own);
        EXPECT_EQ(closes.count(), 1) << firstLogin;
        if (!firstLogin) EXPECT_EQ(f.omsLogins, QStringList{QStringLiteral("80012345/Secret99")});
        // The same answer once more is no longer this dialog's.
        f.dialog->slotLoginInfo(own);
        EXPECT_EQ(closes.count(), 1) << firstLogin;
        EXPECT_LE(f.omsLogins.size(), 1) << firstLogin;
    }
    SystemSingleton::getInstance()->setFristLogin(false);
}

// The order system's login has a limit: past it the user is told and may press OK again; a
// late answer completes the login while the dialog is open; closing the dialog gives the
// login up, so that a success after that is logged out instead of left behind.
TEST(TradeLogin, TheOrderSystemLoginHasALimitAndALateAnswerIsHandled)
{
    {
        LoginFixture f;
        f.dialog->setOmsLoginLimit(30);
        QSignalSpy closes(f.dialog, &TradePswDialog::sigClose);
        QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
        f.dialog->onLoginClicked();
        f.dialog->slotLoginInfo(answer("0", "0", QString(), "tradeLogin"));
        ASSERT_EQ(f.omsLogins.size(), 1);
        EXPECT_FALSE(f.dialog->okButton()->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.dialog->okButton()->isEnabled(); }, 5000))
            << "the login waited without end";
        // (A box about starting the order system may come first, where none is configured.)
        EXPECT_EQ(f.boxes.filter(lt(394) + "|" + lt(TradePswDialog::kTextOmsLoginLate)).size(), 1) << f.boxes.join(" / ").toStdString();
        f.dialog->onOmsLogin(0, QString());
        ASSERT_EQ(closes.count(), 2);
        EXPECT_TRUE(closes.at(1).at(0).toBool()) << "the late success did not complete the login";
        EXPECT_EQ(f.givenUp, 0);
    }
    {
        LoginFixture f;
        QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
        f.dialog->onLoginClicked();
        f.dialog->slotLoginInfo(answer("0", "0", QString(), "tradeLogin"));
        f.dialog->close();
        EXPECT_EQ(f.givenUp, 1) << "a closed dialog left its login to complete unseen";
    }
    SystemSingleton::getInstance()->setFristLogin(false);
}

// A frozen server (or a channel busy with earlier calls): one limit from the press for the web
// login, then the user is told, may press OK again, and the late answer logs nobody in.
TEST(TradeLogin, AWebLoginWithoutAnAnswerEndsAtOneLimitFromThePress)
{
    LoginFixture f;
    f.watchLogins();
    f.dialog->setWebLoginLimit(40);
    QSignalSpy closes(f.dialog, &TradePswDialog::sigClose);
    QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
    QTest::keyClick(f.dialog->passwordEdit(), Qt::Key_Return);
    ASSERT_EQ(f.sent.size(), 1);
    const quint64 request = f.dialog->webRequest();
    EXPECT_FALSE(f.dialog->okButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.dialog->okButton()->isEnabled(); }, 5000)) << "the login waited without end";
    EXPECT_EQ(f.boxes.filter(lt(394) + "|" + lt(TradePswDialog::kTextNoAnswerInTime)).size(), 1) << f.boxes.join(" / ").toStdString();
    QVector<QString> late = answer("0", "0", QString(), "tradeLogin");
    late.append(QString::number(request));
    f.dialog->slotLoginInfo(late);
    EXPECT_TRUE(f.omsLogins.isEmpty()) << "a late answer logged in";
    EXPECT_EQ(closes.count(), 0);
    // OK works again: the next login is a new request.
    QTest::keyClicks(f.dialog->passwordEdit(), QStringLiteral("Secret99"));
    QTest::keyClick(f.dialog->passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(f.sent.size(), 2);
    EXPECT_NE(f.dialog->webRequest(), request);
}

TEST(TradeLogin, RefusedSmsCountsDownFromFive)
{
    BindDialog bind;
    QStringList boxes;
    bind.inform = [&](const QString& title, const QString& text) { boxes << title + "|" + text; };
    bind.onSmsResult(answer("0", "1002", QString(), "getSmsVerifyCode"));
    EXPECT_EQ(bind.countdown(), 5);
    EXPECT_FALSE(bind.codeButton()->isEnabled());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0), lt(394) + "|" + lt(592) + lt(556) + ":1002");
    bind.onBindClicked();
    EXPECT_EQ(boxes.last(), lt(394) + "|" + lt(23));
}

TEST(TradeLogin, OnlyOneDialogAtATime)
{
    EXPECT_FALSE(TradePswDialog::isOpen());
    {
        LoginFixture f;
        EXPECT_TRUE(TradePswDialog::isOpen());
    }
    EXPECT_FALSE(TradePswDialog::isOpen());
}

} // namespace
