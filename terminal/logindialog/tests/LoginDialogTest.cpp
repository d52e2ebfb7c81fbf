#include "LoginTestSupport.h"
#include "TextRecorder.h"

#include <SarvikLoglinDilog/AccountSetBase.h>
#include <SarvikLoglinDilog/CustomLogCombox.h>
#include <SarvikChartLib/CustomListView.h>
#include <SarvikLoglinDilog/CustomLogPopu.h>
#include <SarvikLoglinDilog/LinkComboboxItem.h>
#include <SarvikLoglinDilog/LoginController.h>
#include <SarvikLoglinDilog/LoginSettingWidget.h>
#include <SarvikLoglinDilog/LoginWidget.h>
#include <SarvikLoglinDilog/SarvikLoglinDilog.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/LabelComboBox.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/PasswordLineEdit.h>
#include <SharedGlobals/LTranslater.h>

#include <PlatformOs/Protect.h>
#include <SarvikCore/WebBasisSettings.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

using namespace LoginTest;

namespace {

// The dialog as the user sees it: the page widgets found by their names.
struct DialogDriver {
    explicit DialogDriver(bool languageRestart = false) : dialog(std::make_unique<SarvikLoglinDilog>(languageRestart))
    {
        dialog->show();
        login = dialog->loginPage();
        settings = dialog->settingPage();
        account = login->findChild<CustomLogCombox*>(QStringLiteral("userEd"));
        password = login->findChild<PasswordLineEdit*>(QStringLiteral("IdCodeEd"));
        loginButton = login->findChild<QPushButton*>(QStringLiteral("loginButton"));
        message = login->findChild<QLabel*>(QStringLiteral("warnningLb"));
        settingButton = login->findChild<QPushButton*>(QStringLiteral("settingbtn"));
        for (QCheckBox* box : login->findChildren<QCheckBox*>(QStringLiteral("login"))) {
            if (box->text() == LTranslater::getTranstext(44)) remember = box;
            if (box->text() == LTranslater::getTranstext(46)) autoLogin = box;
        }
        connected = QObject::connect(dialog.get(), &QDialog::finished, [this](int r) { result = r; });
    }
    ~DialogDriver() { QObject::disconnect(connected); }

    // The line list has arrived and the area list after it.
    bool ready()
    {
        QPushButton* ok = nullptr;
        for (QPushButton* b : settings->findChildren<QPushButton*>(QStringLiteral("loginButton")))
            if (b->text() == LTranslater::getTranstext(12)) ok = b;
        return waitFor([&] { return ok && ok->isEnabled() && !account->areaInfo().area_country_code.isEmpty(); });
    }
    void type(const QString& user, const QString& pass)
    {
        account->clear();
        QTest::keyClicks(account, user);
        password->clear();
        QTest::keyClicks(password, pass);
    }
    bool endsAccepted() { return waitFor([&] { return result >= 0; }) && result == QDialog::Accepted; }
    // As endsAccepted, for a login that loads the instrument files: the limit counts from the
    // last step the form showed (a file kind loaded, a loading text), so a loaded machine that
    // loads slowly still passes and a login that stops advancing still fails.
    bool endsAcceptedWhileAdvancing()
    {
        auto* progress = login->findChild<QProgressBar*>(QStringLiteral("downloadFile"));
        auto step = [&] {
            QString texts = QString::number(progress ? progress->value() : 0);
            for (QLabel* label : login->findChildren<QLabel*>()) texts += label->text();
            return texts;
        };
        QString last;
        do {
            last = step();
            if (!waitFor([&] { return result >= 0 || step() != last; })) return false;
        } while (result < 0);
        return result == QDialog::Accepted;
    }
    bool showsMessage()
    {
        return waitFor([&] { return message->isVisible() && !message->text().isEmpty(); });
    }

    std::unique_ptr<SarvikLoglinDilog> dialog;
    LoginWidget* login;
    LoginSettingWidget* settings;
    CustomLogCombox* account;
    PasswordLineEdit* password;
    QPushButton* loginButton;
    QPushButton* settingButton;
    QLabel* message;
    QCheckBox* remember = nullptr;
    QCheckBox* autoLogin = nullptr;
    int result = -1;
    QMetaObject::Connection connected;
};

class LoginDialogTest : public UserFolder {
protected:
    void TearDown() override
    {
        LoginController::setAcceptLimit(std::chrono::seconds(60));
        backend().quotes().setSilent(false);
        backend().quotes().setAnswerAuthentication(true);
        UserFolder::TearDown();
    }
};

} // namespace

TEST_F(LoginDialogTest, DemoUserLogsInOnlyAfterTheQuoteServerAcceptedAndTheFilesLoaded)
{
    const int authenticatedBefore = backend().quotes().authentications(true);
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    Initialize::INITIALIZE(0);
    screenshot(d.dialog.get(), QStringLiteral("login-dark"));
    {
        // The skin's 18-pixel account icon, the area code with its arrow and the typed text do
        // not overlap.
        QFont codeFont = d.account->font();
        codeFont.setPixelSize(15);
        const int codeWidth = QFontMetrics(codeFont).horizontalAdvance(d.account->areaCode());
        ASSERT_FALSE(d.account->areaCode().isEmpty());
        EXPECT_GE(d.account->areaArrowRect().left() - codeWidth, 18);
        d.account->setCursorPosition(0);
        const QRect cursor = d.account->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_GT(cursor.left(), d.account->areaArrowRect().right());
    }
    Initialize::loadLightSkin();
    screenshot(d.dialog.get(), QStringLiteral("login-light"));
    qApp->setStyleSheet(QString());

    d.type(QStringLiteral("13800138000"), QStringLiteral("Demo1234"));
    // The files' last step (the watch list the load waits for) is held beyond the limit on the
    // quote server's answer: the server accepts at once, and the login waits for the files.
    const auto limit = std::chrono::seconds(10);
    LoginController::setAcceptLimit(limit);
    const char* const watchList = "/TorvexStock/stock/getOptionalStockListForPC";
    const bool centreEmpty = !StockDataCenter::getInstance()->getStock(QStringLiteral("00700"), 7);
    const std::size_t watchListAsked = backend().web().received(watchList).size();
    backend().web().holdAnswers(watchList);
    QElapsedTimer pressed;
    pressed.start();
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    EXPECT_FALSE(d.settingButton->isVisible()); // no line change while an attempt runs
    if (centreEmpty) {
        // (An earlier login of this program filled the centre: its acceptance alone ends this one.)
        EXPECT_TRUE(waitFor([&] {
            return d.result >= 0 || (backend().web().received(watchList).size() > watchListAsked &&
                                     pressed.elapsed() > std::chrono::milliseconds(limit).count() + 1000);
        }));
        EXPECT_EQ(d.result, -1) << d.message->text().toStdString();
        EXPECT_TRUE(d.message->text().isEmpty()) << d.message->text().toStdString();
    }
    backend().web().releaseAnswers(watchList);
    ASSERT_TRUE(d.endsAcceptedWhileAdvancing()) << d.message->text().toStdString();
    std::printf("login to close: %lld ms\n", static_cast<long long>(pressed.elapsed()));
    EXPECT_GT(backend().quotes().authentications(true), authenticatedBefore);
    EXPECT_TRUE(StockDataCenter::getInstance()->getStock(QStringLiteral("00700"), 7) ||
                !StockDataCenter::getInstance()->lastFileResults().isEmpty());
    EXPECT_EQ(SystemSingleton::getInstance()->getuser_name(), QStringLiteral("13800138000"));
    // The form's progress reached every file kind.
    auto* progress = d.login->findChild<QProgressBar*>(QStringLiteral("downloadFile"));
    EXPECT_EQ(progress->value(), progress->maximum());
}

TEST_F(LoginDialogTest, RefusedLoginsShowTheInterfacesTextAndKeepTheDialog)
{
    struct Case {
        const char* user;
        const char* password;
    };
    const Case cases[] = {{"13800138000", "Wrong999"}, {"10000000001", "Demo1234"}};
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    for (const Case& c : cases) {
        d.type(QString::fromLatin1(c.user), QString::fromLatin1(c.password));
        QTest::mouseClick(d.loginButton, Qt::LeftButton);
        ASSERT_TRUE(d.showsMessage()) << c.user;
        // The interface's own text for a wrong account or password, not the server's wording.
        EXPECT_EQ(d.message->text(), LTranslater::errorMsg(1001)) << c.user;
        EXPECT_TRUE(waitFor([&] { return d.settingButton->isVisible(); }));
        EXPECT_EQ(d.result, -1);
        d.message->clear();
        d.message->hide();
    }
    // Input checks send nothing.
    d.type(QString(), QString());
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    EXPECT_EQ(d.message->text(), LTranslater::getTranstext(22));
    d.type(QStringLiteral("13800138000"), QString());
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    EXPECT_EQ(d.message->text(), LTranslater::getTranstext(28));
}

// The registration and reset dialogs say at once when a number is taken or unknown (no code
// is texted); a registration that went through hands its number to the login form with its
// success text; wrong passwords in a row then meet the service's lock with its own text.
TEST_F(LoginDialogTest, RegisterAndResetTellTheNumbersStateAndANewAccountMeetsTheLock)
{
    auto& web = backend().web();
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    d.message->setText(QStringLiteral("an old error"));
    d.message->show();
    AccountSetBase* acc = d.login->accountDialog();
    auto* phone = acc->findChild<CustomLogCombox*>(QStringLiteral("userEd"));
    auto* code = acc->findChild<QLineEdit*>(QStringLiteral("IdCodeEd"));
    const auto passwords = acc->findChildren<PasswordLineEdit*>(QStringLiteral("IdCodeEd"));
    auto* submit = acc->findChild<QPushButton*>(QStringLiteral("loginButton"));
    auto* said = acc->findChild<QLabel*>(QStringLiteral("warnningLb"));
    LableButton* getCode = nullptr;
    for (LableButton* b : acc->findChildren<LableButton*>(QStringLiteral("blueLableBtn")))
        if (b->text() == LTranslater::getTranstext(21)) getCode = b;
    ASSERT_TRUE(phone && code && passwords.size() == 2 && submit && said && getCode);
    const auto askCode = [&](const QString& number) {
        phone->clear();
        QTest::keyClicks(phone, number);
        said->clear();
        QTest::mouseClick(getCode, Qt::LeftButton);
        return waitFor([&] { return !acc->busy() && !said->text().isEmpty(); });
    };

    acc->setRegistMode();
    acc->show();
    ASSERT_TRUE(askCode(QStringLiteral("13800138000")));
    EXPECT_EQ(said->text(), LTranslater::errorMsg(1004));
    EXPECT_TRUE(web.lastSmsCode("13800138000").empty());
    acc->setResetMode();
    ASSERT_TRUE(askCode(QStringLiteral("13711112222")));
    EXPECT_EQ(said->text(), LTranslater::errorMsg(1007));
    EXPECT_TRUE(web.lastSmsCode("13711112222").empty());

    const QString number = QStringLiteral("13733334444");
    acc->setRegistMode();
    ASSERT_TRUE(askCode(number));
    ASSERT_EQ(said->text(), LTranslater::getTranstext(47));
    QTest::keyClicks(code, QString::fromStdString(web.lastSmsCode(number.toStdString())));
    for (PasswordLineEdit* p : passwords) QTest::keyClicks(p, QStringLiteral("Fresh123"));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !acc->isVisible(); }));
    EXPECT_EQ(d.account->text(), number);
    EXPECT_TRUE(d.password->text().isEmpty());
    EXPECT_TRUE(d.message->isVisible());
    EXPECT_EQ(d.message->text(), LTranslater::getTranstext(48));

    for (int i = 1; i <= QV::Testing::WebServices::kLoginLockAfterFailures + 1; ++i) {
        SCOPED_TRACE(i);
        d.type(number, i <= QV::Testing::WebServices::kLoginLockAfterFailures ? QStringLiteral("Wrong999")
                                                                              : QStringLiteral("Fresh123"));
        d.message->clear();
        QTest::mouseClick(d.loginButton, Qt::LeftButton);
        ASSERT_TRUE(d.showsMessage());
        EXPECT_EQ(d.message->text(), LTranslater::errorMsg(i < QV::Testing::WebServices::kLoginLockAfterFailures ? 1001 : 1006));
        ASSERT_TRUE(waitFor([&] { return d.settingButton->isVisible(); }));
        EXPECT_EQ(d.result, -1);
    }
}

// A message longer than the form is wide (the lock's text, in English) wraps inside the form:
// the form keeps its width beside the picture and the login button stays where it was.
TEST_F(LoginDialogTest, ALongMessageWrapsInsideTheForm)
{
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    d.message->setText(QStringLiteral("short"));
    d.message->show();
    QCoreApplication::processEvents();
    const auto inDialog = [&](QWidget* w) { return QRect(w->mapTo(d.dialog.get(), QPoint(0, 0)), w->size()); };
    const QRect form = inDialog(d.login);
    const QRect button = inDialog(d.loginButton);
    d.message->setText(QStringLiteral("Too many wrong passwords in a row. The account is locked for 15 minutes"));
    QTest::qWait(50);
    EXPECT_EQ(inDialog(d.login), form);
    EXPECT_LE(inDialog(d.message).right(), inDialog(d.loginButton).right());
    EXPECT_EQ(inDialog(d.loginButton).width(), button.width());
    EXPECT_EQ(inDialog(d.loginButton).x(), button.x());
}

// The account box as a first user meets it: a press on the area code opens the area list, whose
// rows name their regions readably and light up under the mouse; picking another area keeps
// the typed number; correcting a field clears an old error; the account forms keep their
// layout when an error line appears.
TEST_F(LoginDialogTest, AccountBoxListsReadablyAndKeepsWhatWasTyped)
{
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    d.type(QStringLiteral("13612345678"), QStringLiteral("Secret77"));
    QCoreApplication::processEvents();
    d.account->repaint();
    CustomLogPopu* areas = d.account->areaPopup();
    ASSERT_FALSE(areas->isVisible());
    QTest::mouseClick(d.account, Qt::LeftButton, Qt::NoModifier, QPoint(30, d.account->height() / 2));
    ASSERT_TRUE(areas->isVisible());
    EXPECT_TRUE(d.account->areaArrowUp());

    // A row painted as the list shows it in the dark skin: light text on the dark list, the
    // hovered row lit.
    Initialize::INITIALIZE(0);
    CustomListView* view = areas->view();
    view->ensurePolished();
    ASSERT_GT(view->model()->rowCount(), 1);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = QRect(0, 0, 200, 24);
    option.state |= QStyle::State_MouseOver;
    QImage row(200, 24, QImage::Format_RGB32);
    row.fill(QColor(0x2a, 0x30, 0x39));
    {
        QPainter painter(&row);
        view->itemDelegate()->paint(&painter, option, view->model()->index(0, 0));
    }
    EXPECT_NE(row.pixelColor(199, 1), QColor(0x2a, 0x30, 0x39));
    // The row writes its area's name with its calling code, alone, in a light colour.
    const ReceiveAreaInfoData first = view->model()->index(0, 0).data(Qt::UserRole).value<ReceiveAreaInfoData>();
    EXPECT_FALSE(first.tax_name.isEmpty() && first.area_name.isEmpty());
    EXPECT_FALSE(first.area_country_code.isEmpty());
    apptradingtest::TextRecorder written(row.size());
    {
        QPainter painter(&written);
        view->itemDelegate()->paint(&painter, option, view->model()->index(0, 0));
    }
    const QString name = LTranslater::lg == 1 ? (first.tax_name_us.isEmpty() ? first.area_name_us : first.tax_name_us)
                                              : (first.tax_name.isEmpty() ? first.area_name : first.tax_name);
    ASSERT_EQ(written.strings().size(), 1) << apptradingtest::shown(written.texts());
    EXPECT_EQ(written.strings().at(0).text.toStdString(), QStringLiteral("%1(%2)").arg(name, first.area_country_code).toStdString());
    EXPECT_GT(written.strings().at(0).colour.lightness(), 150) << written.strings().at(0).colour.name().toStdString();
    qApp->setStyleSheet(QString());

    // Another area keeps the number and the password typed.
    view->setCurrentIndex(view->model()->index(1, 0));
    areas->hide();
    // The closed list's arrow points down again at once.
    EXPECT_FALSE(d.account->areaArrowUp());
    EXPECT_EQ(d.account->text(), QStringLiteral("13612345678"));
    EXPECT_EQ(d.password->text(), QStringLiteral("Secret77"));

    // An old error goes once a field is corrected.
    d.message->setText(LTranslater::errorMsg(1001));
    d.message->show();
    QTest::keyClicks(d.password, QStringLiteral("8"));
    EXPECT_TRUE(d.message->isHidden());

    AccountSetBase* acc = d.login->accountDialog();
    acc->setRegistMode();
    acc->show();
    QCoreApplication::processEvents();
    auto* submit = acc->findChild<QPushButton*>(QStringLiteral("loginButton"));
    ASSERT_NE(submit, nullptr);
    const QRect before = submit->geometry();
    QTest::mouseClick(submit, Qt::LeftButton);  // empty number: an error line
    QCoreApplication::processEvents();
    EXPECT_TRUE(acc->findChild<QLabel*>(QStringLiteral("warnningLb"))->isVisible());
    EXPECT_EQ(submit->geometry(), before);
    acc->hide();
}

// This build's version text carries "Beta": the account is checked for the test version
// before the login, and a refusal ends the attempt with the server's text, without a login.
// (An accepted check followed by the login is every successful login test.)
TEST_F(LoginDialogTest, BetaBuildChecksTheAccountBeforeTheLogin)
{
    ASSERT_TRUE(SettingSingleton::getInstance()->getVersions().contains(QStringLiteral("Beta")));
    QV::Testing::WebServices& web = backend().web();
    const char* const kCheck = "/TorvexStock/user/validUser";
    const char* const kLogin = "/TorvexStock/auth/userlogin";
    DialogDriver d;
    ASSERT_TRUE(d.ready());

    const std::size_t checksBefore = web.received(kCheck).size();
    const std::size_t loginsBefore = web.received(kLogin).size();
    // A code the interface has no text for: the server's text is shown.
    web.setFault(kCheck, QV::Testing::WebServices::Fault::ErrorCode, 20001);
    d.type(QStringLiteral("13800138000"), QStringLiteral("Demo1234"));
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    const bool shown = d.showsMessage();
    web.clearFaults();
    ASSERT_TRUE(shown);
    EXPECT_EQ(d.message->text(), QStringLiteral("server error 20001"));
    EXPECT_TRUE(waitFor([&] { return d.settingButton->isVisible(); }));
    EXPECT_EQ(d.result, -1);
    EXPECT_EQ(web.received(kCheck).size(), checksBefore + 1);
    EXPECT_EQ(web.received(kLogin).size(), loginsBefore);
}

// A frozen web service: the form says the server did not answer; a login the user started
// without the automatic box waits for the user, the automatic one tries again by itself and
// goes on once the service answers.
TEST_F(LoginDialogTest, AnUnansweredLoginSaysSoAndTheAutomaticOneGoesOnWhenTheServerAnswers)
{
    QV::Testing::WebServices& web = backend().web();
    // This build checks the account first (a Beta build): that is the first call to stall.
    const char* const kCheck = "/TorvexStock/user/validUser";
    const WebBasisSettings::Limits before = WebBasisSettings::limits();
    WebBasisSettings::Limits quick = before;
    quick.postTotalTimeoutMs = 1500;
    WebBasisSettings::setLimits(quick); // taken by the controller thread's first connection
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    d.login->setAutoRetry(50);
    web.holdAnswers(kCheck);
    const std::size_t asked = web.received(kCheck).size();

    d.type(QStringLiteral("13800138000"), QStringLiteral("Demo1234"));
    d.autoLogin->setChecked(false);
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    ASSERT_TRUE(d.showsMessage());
    EXPECT_EQ(d.message->text(), LTranslater::getTranstext(LoginController::kTextNoAnswerInTime));
    EXPECT_TRUE(waitFor([&] { return d.settingButton->isVisible(); }));
    EXPECT_FALSE(waitFor([&] { return web.received(kCheck).size() > asked + 1; }, 500))
        << "a login the user started is not tried again by itself";

    d.autoLogin->setChecked(true);
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return web.received(kCheck).size() >= asked + 3; }))
        << "the automatic login tries again";
    EXPECT_EQ(d.message->text(), LTranslater::getTranstext(LoginController::kTextNoAnswerInTime));
    web.releaseAnswers(kCheck);
    const bool accepted = d.endsAcceptedWhileAdvancing();
    WebBasisSettings::setLimits(before);
    EXPECT_TRUE(accepted) << d.message->text().toStdString();
}

// A form that logs in by itself behind a server that holds its answers (here the area list,
// which the automatic login waits for) says so at its limit, and logs in once they come.
TEST_F(LoginDialogTest, TheAutomaticLoginSaysWhenTheServerKeepsItWaiting)
{
    {
        LoginController saved;
        saved.saveLogin(QStringLiteral("13800138000"), QStringLiteral("Demo1234"), QStringLiteral("+86"), true, true);
    }
    QV::Testing::WebServices& web = backend().web();
    const char* const kAreas = "/TorvexStock/stock/findAreaInfo";
    web.holdAnswers(kAreas);
    LoginWidget::setAutoNoticeLimit(200);
    DialogDriver d;
    LoginWidget::setAutoNoticeLimit(LoginWidget::kAutoNoticeMs);
    ASSERT_TRUE(d.autoLogin->isChecked());
    const bool told = waitFor([&] {
        return d.message->isVisible() && d.message->text() == LTranslater::getTranstext(LoginController::kTextNoAnswerInTime);
    }, 10000);
    web.releaseAnswers(kAreas);
    EXPECT_TRUE(told) << d.message->text().toStdString();
    EXPECT_TRUE(d.endsAcceptedWhileAdvancing()) << d.message->text().toStdString();
}

TEST_F(LoginDialogTest, SilentQuoteServerEndsTheAttemptAtTheTimeLimit)
{
    LoginController::setAcceptLimit(std::chrono::milliseconds(1500));
    backend().quotes().setAnswerAuthentication(false);
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    d.type(QStringLiteral("13800138000"), QStringLiteral("Demo1234"));
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    ASSERT_TRUE(d.showsMessage());
    EXPECT_TRUE(d.message->text().endsWith(LTranslater::getTranstext(41)));
    EXPECT_EQ(d.result, -1);
    // A later acceptance of the abandoned attempt does not close the dialog.
    backend().quotes().setAnswerAuthentication(true);
    QTest::qWait(0);
    EXPECT_EQ(d.result, -1);
}

// The web login went through and the quote server then stayed silent (cut off, restarting): the
// form says so and, as the start-up's outage window, tries again by itself until it is back,
// though the user started the login and it is not an automatic one.
TEST_F(LoginDialogTest, ALoginCutAtTheQuoteServerResumesByItselfOnceItIsBack)
{
    LoginController::setAcceptLimit(std::chrono::milliseconds(1500));
    backend().quotes().setAnswerAuthentication(false);
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    d.login->setAutoRetry(100);
    d.type(QStringLiteral("13800138000"), QStringLiteral("Demo1234"));
    d.autoLogin->setChecked(false);
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    ASSERT_TRUE(d.showsMessage());
    EXPECT_TRUE(d.message->text().endsWith(LTranslater::getTranstext(41))) << d.message->text().toStdString();
    EXPECT_EQ(d.result, -1);
    backend().quotes().setAnswerAuthentication(true);
    EXPECT_TRUE(d.endsAcceptedWhileAdvancing()) << d.message->text().toStdString();
}

TEST_F(LoginDialogTest, DeadLineFailsAndAnotherLineChosenOnTheServerPageLogsIn)
{
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    auto pickLine = [&](const QString& name) {
        QTest::mouseClick(d.settingButton, Qt::LeftButton);
        EXPECT_EQ(d.dialog->currentPage(), 1);
        QListWidget* list = d.settings->lineList();
        for (int i = 0; i < list->count(); ++i) {
            auto* row = qobject_cast<LinkComboboxItem*>(list->itemWidget(list->item(i)));
            if (row && row->linkName() == name) QTest::mouseClick(row, Qt::LeftButton);
        }
        for (QPushButton* b : d.settings->findChildren<QPushButton*>(QStringLiteral("loginButton")))
            if (b->text() == LTranslater::getTranstext(12)) QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(d.dialog->currentPage(), 0);
    };
    ASSERT_EQ(d.settings->lineList()->count(), 3);
    pickLine(QStringLiteral("停用线路"));
    EXPECT_EQ(d.settings->combo()->currentText(), QStringLiteral("127.0.0.3"));
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    EXPECT_EQ(app.value(QStringLiteral("User/LinkName")).toString(), QStringLiteral("停用线路"));
    d.type(QStringLiteral("13800138000"), QStringLiteral("Demo1234"));
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    ASSERT_TRUE(d.showsMessage());
    EXPECT_EQ(d.message->text(), QStringLiteral("停用线路") + LTranslater::getTranstext(41));

    pickLine(QStringLiteral("备用线路"));
    QTest::mouseClick(d.loginButton, Qt::LeftButton);
    ASSERT_TRUE(d.endsAccepted()) << d.message->text().toStdString();
    EXPECT_EQ(SystemSingleton::getInstance()->getCurrentLinkName(), QStringLiteral("备用线路"));
}

TEST_F(LoginDialogTest, RememberAndAutoLoginCarryToTheNextRunAndASecondUserFollows)
{
    {
        DialogDriver first;
        ASSERT_TRUE(first.ready());
        first.type(QStringLiteral("13800138000"), QStringLiteral("Demo1234"));
        first.remember->setChecked(true);
        first.autoLogin->setChecked(true);
        QTest::mouseClick(first.loginButton, Qt::LeftButton);
        ASSERT_TRUE(first.endsAccepted()) << first.message->text().toStdString();
    }
    // The stored password is the protected form and fits its column.
    QVector<LoginUserData> rows;
    LocalMemoryCache::getInstance()->getUser()->selectdataBase(rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].password, QStringLiteral("Demo1234"));
    std::string stored;
    ASSERT_TRUE(PlatformOs::protect("Demo1234567890", stored));
    EXPECT_LE(stored.size(), 64u);
    StockDataCenter::getInstance()->logOut();
    CommunicationManager::getInstance().waitRetired();
    {
        // The second run fills the form and logs in by itself once the area list is in.
        DialogDriver second;
        EXPECT_EQ(second.account->text(), QStringLiteral("13800138000"));
        EXPECT_EQ(second.password->text(), QStringLiteral("Demo1234"));
        EXPECT_TRUE(second.remember->isChecked());
        ASSERT_TRUE(second.endsAccepted()) << second.message->text().toStdString();
    }
    StockDataCenter::getInstance()->logOut();
    CommunicationManager::getInstance().waitRetired();
    {
        // Restarted to switch user: the form is filled but waits for the user.
        DialogDriver switched;
        switched.login->holdAutoLogin();
        ASSERT_TRUE(switched.ready());
        EXPECT_EQ(switched.account->text(), QStringLiteral("13800138000"));
        EXPECT_TRUE(switched.autoLogin->isChecked());
        EXPECT_TRUE(switched.settingButton->isVisible()) << "no attempt started";
        EXPECT_EQ(switched.result, -1);
        EXPECT_TRUE(switched.dialog->isVisible());
    }
    LocalMemoryCache::getInstance()->getUser()->updateData(QStringLiteral("13800138000"), 0);
    {
        // Another user, neither remembered nor automatic: no password is kept for him.
        DialogDriver third;
        ASSERT_TRUE(third.ready());
        third.type(QStringLiteral("13700137000"), QStringLiteral("Demo5678"));
        third.remember->setChecked(false);
        third.autoLogin->setChecked(false);
        QTest::mouseClick(third.loginButton, Qt::LeftButton);
        ASSERT_TRUE(third.endsAccepted()) << third.message->text().toStdString();
        EXPECT_EQ(SystemSingleton::getInstance()->getuser_name(), QStringLiteral("13700137000"));
    }
    rows.clear();
    LocalMemoryCache::getInstance()->getUser()->selectdataBase(rows);
    ASSERT_EQ(rows.size(), 2);
    for (const LoginUserData& row : rows) {
        if (row.number == QStringLiteral("13700137000")) {
            EXPECT_TRUE(row.password.isEmpty());
        }
    }
    // The picture of the user who has one is in his folder, under its plain name.
    EXPECT_TRUE(SystemSingleton::getInstance()->getUserImageUrl().endsWith(QStringLiteral("/Images/13700137000.png")));
}

TEST_F(LoginDialogTest, ClosingFromEitherPageRejectsAndTheSettingsButtonSwitchesPages)
{
    for (int page : {0, 1}) {
        DialogDriver d;
        ASSERT_TRUE(d.ready());
        if (page == 1) QTest::mouseClick(d.settingButton, Qt::LeftButton);
        EXPECT_EQ(d.dialog->currentPage(), page);
        QWidget* owner = page == 0 ? static_cast<QWidget*>(d.login) : static_cast<QWidget*>(d.settings);
        auto* close = owner->findChild<QPushButton*>(QStringLiteral("loginclosebtn"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_EQ(d.result, QDialog::Rejected) << page;
        EXPECT_EQ(d.dialog->closeReason(), QStringLiteral("close button"));
        // The dialog asked the application to leave its loops, which keeps every later local
        // loop of this thread from running; one pass of the application's own loop clears it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    // Escape and a rejection from outside (the termination signals) end it too, each named.
    {
        DialogDriver escape;
        ASSERT_TRUE(escape.ready());
        QTest::keyClick(escape.dialog.get(), Qt::Key_Escape);
        EXPECT_EQ(escape.result, QDialog::Rejected);
        EXPECT_EQ(escape.dialog->closeReason(), QStringLiteral("Escape"));
        DialogDriver outside;
        ASSERT_TRUE(outside.ready());
        outside.dialog->reject();
        EXPECT_EQ(outside.result, QDialog::Rejected);
        EXPECT_EQ(outside.dialog->closeReason(), QStringLiteral("closed by the program"));
    }
    // Cancel on the server-line page goes back to the form and stores nothing.
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    QTest::mouseClick(d.settingButton, Qt::LeftButton);
    for (QPushButton* b : d.settings->findChildren<QPushButton*>(QStringLiteral("loginButton")))
        if (b->text() == LTranslater::getTranstext(7)) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(d.dialog->currentPage(), 0);
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    EXPECT_FALSE(app.contains(QStringLiteral("User/LinkName")));
}

// The keyboard alone between the form and the line page: the title's buttons are no Tab
// stops; on the line page Enter is its OK and Escape its Cancel; back on the form the focus is
// in the form (never on the gear, where Enter would open the page again).
TEST_F(LoginDialogTest, EnterAndEscapeOnTheLinePageReturnToTheFormWithItsFocus)
{
    DialogDriver d;
    ASSERT_TRUE(d.ready());
    for (QWidget* w = d.dialog->nextInFocusChain(); w != d.dialog.get(); w = w->nextInFocusChain())
        if (w->objectName() == QLatin1String("loginclosebtn") || w->objectName() == QLatin1String("settingbtn"))
            EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();
    struct Case {
        const char* what;
        Qt::Key key;
    } cases[] = {{"Enter is OK", Qt::Key_Return}, {"Escape is Cancel", Qt::Key_Escape}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(d.settingButton, Qt::LeftButton);
        ASSERT_EQ(d.dialog->currentPage(), 1);
        QTest::keyClick(d.settings->combo()->lineEdit(), c.key);
        EXPECT_EQ(d.dialog->currentPage(), 0);
        EXPECT_EQ(d.result, -1) << "the dialog stays";
        QWidget* focus = d.dialog->focusWidget();
        EXPECT_TRUE(focus == d.account || focus == d.password || (focus && focus->parentWidget() == d.account))
            << (focus ? focus->objectName().toStdString() : "none");
        EXPECT_TRUE(d.loginButton->isDefault());
    }
}

// Milliseconds the call takes.
long long timed(const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// A worker whose thread ends by itself once the held answer has come.
::testing::AssertionResult endsLater(const std::atomic<bool>& workerGone, const QPointer<QThread>& thread)
{
    if (waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return workerGone.load() && thread.isNull();
        }, 20000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "worker or thread left behind";
}

// Closing the dialog while the login's web request is held, with the area list queued
// behind it: closing returns within its wait, the area list is never asked for, and the
// attempt goes no further (no quote-server login) once the held answer has come.
TEST_F(LoginDialogTest, ClosingDuringAHeldLoginReturnsAndSendsNoQueuedRequest)
{
    const std::string login = "/TorvexStock/auth/userlogin";
    const std::string areas = "/TorvexStock/stock/findAreaInfo";
    auto d = std::make_unique<DialogDriver>();
    ASSERT_TRUE(d->ready());
    d->login->setCloseWait(200);
    const std::size_t logins = backend().web().received(login).size();
    const int authenticated = backend().quotes().authentications(true);
    backend().web().holdAnswers(login, std::chrono::seconds(3));
    d->type(QStringLiteral("13800138000"), QStringLiteral("Demo1234"));
    QTest::mouseClick(d->loginButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return backend().web().received(login).size() == logins + 1; }));
    const std::size_t areasAsked = backend().web().received(areas).size();
    emit d->login->sendLoadArea();
    LoginController* controller = d->login->controller();
    std::atomic<bool> gone{false};
    QObject::connect(controller, &QObject::destroyed, [&gone] { gone = true; });
    QPointer<QThread> thread(controller->thread());

    EXPECT_LT(timed([&] { d.reset(); }), 2000);
    EXPECT_FALSE(gone.load()) << "the login was still held";
    EXPECT_TRUE(endsLater(gone, thread));
    EXPECT_EQ(backend().web().received(areas).size(), areasAsked);
    EXPECT_EQ(backend().web().received(login).size(), logins + 1);
    EXPECT_EQ(backend().quotes().authentications(true), authenticated);
    backend().web().releaseAnswers(login);
}

// The greeting and the no-account question take the punctuation of the chosen language: an
// English dialog reads "Hi, welcome back", not a Chinese comma inside English words.
TEST_F(LoginDialogTest, GreetingAndQuestionTakeTheLanguagesPunctuation)
{
    struct Case {
        LTranslater::Language language;
        const char* greeting;
        const char* question;
        const char* registration;
    };
    const Case cases[] = {
        {LTranslater::English, "Hi, T718", "T45? ", "Hi, T17"},
        {LTranslater::Chinese, "Hi，T718", "T45？", "Hi，T17"},
    };
    const LTranslater::Language before = LTranslater::lg;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        LTranslater::lg = c.language;
        LoginWidget login(false);
        QStringList texts;
        for (QLabel* label : login.findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.greeting))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.question))) << texts.join(QLatin1Char('|')).toStdString();
        AccountSetBase account;
        account.setRegistMode();
        auto* title = account.findChild<QLabel*>(QStringLiteral("loginTitleLb"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QString::fromUtf8(c.registration));
    }
    LTranslater::lg = before;
}
