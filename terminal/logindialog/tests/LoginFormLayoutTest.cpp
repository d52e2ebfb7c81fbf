// The login form and its account forms as the user meets them: controls that stay where the
// mouse aims while messages come and go, the history of remembered accounts, what the reset
// form takes from the login form, the colours that tell success from failure, and the code
// link's room in both languages.

#include "LoginTestSupport.h"

#include <SarvikLoglinDilog/AccountSetBase.h>
#include <SarvikLoglinDilog/CustomLogCombox.h>
#include <SarvikLoglinDilog/CustomLogPopu.h>
#include <SarvikLoglinDilog/LoginSettingWidget.h>
#include <SarvikLoglinDilog/LoginWidget.h>
#include <SarvikLoglinDilog/SarvikLoglinDilog.h>

#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/LabelComboBox.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/PasswordLineEdit.h>
#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

using namespace LoginTest;

namespace {

struct Form {
    explicit Form() : dialog(std::make_unique<SarvikLoglinDilog>(false))
    {
        dialog->show();
        login = dialog->loginPage();
        account = login->findChild<CustomLogCombox*>(QStringLiteral("userEd"));
        password = login->findChild<PasswordLineEdit*>(QStringLiteral("IdCodeEd"));
        loginButton = login->findChild<QPushButton*>(QStringLiteral("loginButton"));
        message = login->findChild<QLabel*>(QStringLiteral("warnningLb"));
        for (LableButton* b : login->findChildren<LableButton*>(QStringLiteral("colorLabelBtn")))
            (b->text() == LTranslater::getTranstext(19) ? registerLink : forgotLink) = b;
        for (QCheckBox* box : login->findChildren<QCheckBox*>(QStringLiteral("login")))
            if (box->text() == LTranslater::getTranstext(44)) remember = box;
        QObject::connect(dialog.get(), &QDialog::finished, [this](int r) { result = r; });
    }
    bool ready()
    {
        return waitFor([&] { return !account->areaInfo().area_country_code.isEmpty(); });
    }
    void type(const QString& user, const QString& pass)
    {
        account->clear();
        QTest::keyClicks(account, user);
        password->clear();
        QTest::keyClicks(password, pass);
    }
    QRect inDialog(QWidget* w) const { return QRect(w->mapTo(dialog.get(), QPoint(0, 0)), w->size()); }

    std::unique_ptr<SarvikLoglinDilog> dialog;
    LoginWidget* login;
    CustomLogCombox* account;
    PasswordLineEdit* password;
    QPushButton* loginButton;
    QLabel* message;
    LableButton* registerLink = nullptr;
    LableButton* forgotLink = nullptr;
    QCheckBox* remember = nullptr;
    int result = -1;
};

class LoginFormTest : public UserFolder {
protected:
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        UserFolder::TearDown();
    }
};

// The numbered test texts ("T<n>", "E<n>") with some numbers given their shipped wording.
bool loadTexts(const std::map<int, std::string>& shipped)
{
    const std::string path = ::testing::TempDir() + "qv-login-form-texts-" + std::to_string(::getpid()) + ".ini";
    {
        std::ofstream out(path, std::ios::trunc);
        out << "[Text]\n";
        for (int i = 0; i <= 1000; ++i) {
            const auto it = shipped.find(i);
            out << i << "=" << (it != shipped.end() ? it->second : "T" + std::to_string(i)) << "\n";
        }
        for (int i = 9000; i <= 9999; ++i) out << i << "=T" << i << "\n";
        out << "[Error]\n";
        for (int i = 1000; i <= 10000; ++i) out << i << "=E" << i << "\n";
    }
    const bool ok = LTranslater::loadFile(QString::fromStdString(path));
    std::remove(path.c_str());
    return ok;
}

// The colour a label's text is drawn in under the skin.
QColor textColour(QLabel* label)
{
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// A message appearing, growing to two lines or going leaves every control of the form where it
// was: a click aimed at 注册 before the message lands on 注册 after it.
TEST_F(LoginFormTest, MessagesLeaveTheButtonsAndLinksWhereTheyWere)
{
    Form f;
    ASSERT_TRUE(f.ready());
    ASSERT_TRUE(f.registerLink && f.forgotLink && f.remember);
    f.account->clear();
    f.password->clear();
    QCoreApplication::processEvents();
    const std::vector<QWidget*> still{f.loginButton, f.registerLink, f.forgotLink, f.remember, f.password};
    std::vector<QRect> before;
    for (QWidget* w : still) before.push_back(f.inDialog(w));

    const auto unmoved = [&](const char* when) {
        QCoreApplication::processEvents();
        for (size_t i = 0; i < still.size(); ++i)
            EXPECT_EQ(f.inDialog(still[i]), before[i]) << when << ": " << i;
    };
    QTest::mouseClick(f.loginButton, Qt::LeftButton); // no number: text 22
    ASSERT_TRUE(f.message->isVisible());
    EXPECT_EQ(f.message->text(), LTranslater::getTranstext(22));
    unmoved("one line");
    // The message keeps inside the room it was given: nothing of it lies under the button.
    EXPECT_LE(f.inDialog(f.message).bottom(), f.inDialog(f.loginButton).top());
    f.login->findChild<QLabel*>(QStringLiteral("warnningLb"))
        ->setText(QStringLiteral("Too many wrong passwords in a row. The account is locked for 15 minutes"));
    unmoved("two lines");
    EXPECT_LE(f.inDialog(f.message).bottom(), f.inDialog(f.loginButton).top());
    EXPECT_GE(f.message->height(), 2 * QFontMetrics(f.message->font()).lineSpacing());
    QTest::keyClicks(f.account, QStringLiteral("1"));
    EXPECT_TRUE(f.message->isHidden());
    unmoved("gone");

    // The click aimed at 注册 before any message opens the registration form.
    const QPoint aim = f.inDialog(f.registerLink).center();
    f.account->clear();
    QTest::mouseClick(f.loginButton, Qt::LeftButton);
    ASSERT_TRUE(f.message->isVisible());
    QWidget* hit = f.dialog->childAt(aim);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(f.dialog.get(), aim));
    EXPECT_TRUE(f.login->accountDialog()->isVisible());
    EXPECT_EQ(f.login->accountDialog()->mode(), 1);
    f.login->accountDialog()->hide();
}

// Two numbers logged in one after the other with 记住密码: the next start lists both in the
// account history, the last one first, each with its own password.
TEST_F(LoginFormTest, TheHistoryKeepsEveryRememberedAccount)
{
    const struct {
        const char* phone;
        const char* password;
    } logins[] = {{"13800138000", "Demo1234"}, {"13700137000", "Demo5678"}};
    for (const auto& l : logins) {
        SCOPED_TRACE(l.phone);
        Form f;
        ASSERT_TRUE(f.ready());
        f.type(QString::fromLatin1(l.phone), QString::fromLatin1(l.password));
        f.remember->setChecked(true);
        QTest::mouseClick(f.loginButton, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return f.result >= 0; })) << f.message->text().toStdString();
        ASSERT_EQ(f.result, QDialog::Accepted) << f.message->text().toStdString();
        StockDataCenter::getInstance()->logOut();
        CommunicationManager::getInstance().waitRetired();
    }
    Form next;
    ASSERT_TRUE(next.ready());
    EXPECT_EQ(next.account->text(), QStringLiteral("13700137000"));
    EXPECT_EQ(next.password->text(), QStringLiteral("Demo5678"));
    QAbstractItemModel* history = next.account->accountPopup()->view()->model();
    ASSERT_EQ(history->rowCount(), 2);
    EXPECT_EQ(history->index(0, 0).data().toString(), QStringLiteral("13700137000"));
    EXPECT_EQ(history->index(1, 0).data().toString(), QStringLiteral("13800138000"));
    // Picking the other one fills its own password.
    const LoginUserData other = history->index(1, 0).data(Qt::UserRole).value<LoginUserData>();
    EXPECT_EQ(other.password, QStringLiteral("Demo1234"));
    // So does the list after the area was picked again.
    emit next.account->sigResetData(next.account->areaCode());
    EXPECT_EQ(next.account->accountPopup()->view()->model()->rowCount(), 2);
}

// 忘记密码 opens the reset form with the number (and its area) the login form holds; 注册
// opens an empty one.
TEST_F(LoginFormTest, TheResetFormTakesTheLoginsNumber)
{
    Form f;
    ASSERT_TRUE(f.ready());
    f.type(QStringLiteral("13900139000"), QString());
    AccountSetBase* acc = f.login->accountDialog();
    auto* phone = acc->findChild<CustomLogCombox*>(QStringLiteral("userEd"));
    ASSERT_NE(phone, nullptr);
    QTest::mouseClick(f.forgotLink, Qt::LeftButton);
    ASSERT_TRUE(acc->isVisible());
    EXPECT_EQ(acc->mode(), 2);
    EXPECT_EQ(phone->text(), QStringLiteral("13900139000"));
    EXPECT_EQ(phone->areaCode(), f.account->areaCode());
    EXPECT_EQ(phone->areaInfo().area_country_code, f.account->areaInfo().area_country_code);
    // Typing goes on in the code field, the number being there.
    auto* code = acc->findChild<QLineEdit*>(QStringLiteral("IdCodeEd"));
    EXPECT_EQ(acc->focusWidget(), code);
    // Left in the last field, the next form still starts at its first.
    acc->findChildren<PasswordLineEdit*>(QStringLiteral("IdCodeEd")).last()->setFocus();
    acc->hide();
    QTest::mouseClick(f.registerLink, Qt::LeftButton);
    EXPECT_EQ(acc->mode(), 1);
    EXPECT_TRUE(phone->text().isEmpty());
    EXPECT_EQ(acc->focusWidget(), phone);
    acc->hide();
}

// Success is told in a colour of its own in both skins: the code sent in the account form, the
// registration done in the login form; an error after it is in the error colour again.
TEST_F(LoginFormTest, SuccessTextsAreInTheSuccessColour)
{
    auto& web = backend().web();
    for (const int skin : {0, 1}) {
        SCOPED_TRACE(skin);
        if (skin == 0) Initialize::INITIALIZE(0);
        else Initialize::loadLightSkin();
        Form f;
        ASSERT_TRUE(f.ready());
        f.account->clear();
        QTest::mouseClick(f.loginButton, Qt::LeftButton);
        ASSERT_TRUE(f.message->isVisible());
        const QColor error = textColour(f.message);

        AccountSetBase* acc = f.login->accountDialog();
        auto* phone = acc->findChild<CustomLogCombox*>(QStringLiteral("userEd"));
        auto* code = acc->findChild<QLineEdit*>(QStringLiteral("IdCodeEd"));
        const auto passwords = acc->findChildren<PasswordLineEdit*>(QStringLiteral("IdCodeEd"));
        auto* said = acc->findChild<QLabel*>(QStringLiteral("warnningLb"));
        auto* submit = acc->findChild<QPushButton*>(QStringLiteral("loginButton"));
        LableButton* getCode = nullptr;
        for (LableButton* b : acc->findChildren<LableButton*>(QStringLiteral("blueLableBtn")))
            if (b->text() == LTranslater::getTranstext(21)) getCode = b;
        ASSERT_TRUE(phone && code && passwords.size() == 2 && said && submit && getCode);
        QTest::mouseClick(f.registerLink, Qt::LeftButton);
        ASSERT_TRUE(acc->isVisible());
        QTest::mouseClick(submit, Qt::LeftButton); // empty: an error
        ASSERT_EQ(said->text(), LTranslater::getTranstext(22));
        EXPECT_EQ(textColour(said), error);

        const QString number = QStringLiteral("1355501000") + QString::number(skin);
        QTest::keyClicks(phone, number);
        QTest::mouseClick(getCode, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !acc->busy() && said->text() == LTranslater::getTranstext(47); }));
        const QColor success = textColour(said);
        EXPECT_NE(success, error);
        EXPECT_GT(success.green(), success.red()) << success.name().toStdString();

        QTest::keyClicks(code, QString::fromStdString(web.lastSmsCode(number.toStdString())));
        for (PasswordLineEdit* p : passwords) QTest::keyClicks(p, QStringLiteral("Fresh123"));
        QTest::mouseClick(submit, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !acc->isVisible(); }));
        ASSERT_EQ(f.message->text(), LTranslater::getTranstext(48));
        EXPECT_EQ(textColour(f.message), success);
        // The next error is an error again.
        f.password->clear();
        QTest::mouseClick(f.loginButton, Qt::LeftButton);
        ASSERT_EQ(f.message->text(), LTranslater::getTranstext(28));
        EXPECT_EQ(textColour(f.message), error);
        screenshot(f.dialog.get(), QStringLiteral("login-error-skin%1").arg(skin));
    }
}

// The code link inside the code field, in both languages and skins, idle and counting down: the
// field's text area (where its placeholder is drawn in full) ends before the link begins.
TEST_F(LoginFormTest, TheCodeLinkAndTheCodeFieldsTextDoNotOverlap)
{
    const LTranslater::Language before = LTranslater::lg;
    struct Case {
        LTranslater::Language language;
        const char* file;
    };
    // The shipped texts of both languages: 21 get code, 23 the code's placeholder, 32 the
    // countdown's suffix.
    const Case cases[] = {{LTranslater::English, "English.ini"}, {LTranslater::Chinese, "Sim_chinese.ini"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QSettings shipped(QStringLiteral(QV_SHIPPED_LANGUAGES "/") + QLatin1String(c.file), QSettings::IniFormat);
        shipped.setIniCodec("UTF-8");
        std::map<int, std::string> texts;
        for (int n : {21, 23, 32}) {
            texts[n] = shipped.value(QStringLiteral("Text/%1").arg(n)).toString().toStdString();
            ASSERT_FALSE(texts[n].empty()) << n;
        }
        const QString getCode = QString::fromStdString(texts[21]);
        LTranslater::lg = c.language;
        ASSERT_TRUE(loadTexts(texts));
        for (const int skin : {0, 1}) {
            SCOPED_TRACE(skin);
            if (skin == 0) Initialize::INITIALIZE(0);
            else Initialize::loadLightSkin();
            AccountSetBase acc;
            acc.setResetMode();
            acc.show();
            QCoreApplication::processEvents();
            auto* code = acc.findChild<QLineEdit*>(QStringLiteral("IdCodeEd"));
            LableButton* link = nullptr;
            for (LableButton* b : acc.findChildren<LableButton*>(QStringLiteral("blueLableBtn")))
                if (b->text() == getCode) link = b;
            ASSERT_TRUE(code && link);
            ASSERT_EQ(code->placeholderText(), QString::fromStdString(texts[23]));
            const auto check = [&](const char* when) {
                SCOPED_TRACE(when);
                QStyleOptionFrame option;
                option.initFrom(code);
                option.rect = code->contentsRect();
                option.lineWidth = code->hasFrame() ? code->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, code) : 0;
                QRect text = code->style()->subElementRect(QStyle::SE_LineEditContents, &option, code);
                const QMargins m = code->textMargins();
                // The line edit keeps 2 px on either side of its text.
                text = text.adjusted(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
                const QRect textInDialog(code->mapTo(&acc, text.topLeft()), text.size());
                const QRect linkInDialog(link->mapTo(&acc, QPoint(0, 0)), link->size());
                EXPECT_LT(textInDialog.right(), linkInDialog.left()) << link->text().toStdString();
                EXPECT_LE(QFontMetrics(code->font()).horizontalAdvance(code->placeholderText()), text.width());
                // The link shows its whole text, inside the field.
                EXPECT_GE(link->width(), link->fontMetrics().horizontalAdvance(link->text()));
                EXPECT_LE(linkInDialog.right(), QRect(code->mapTo(&acc, QPoint(0, 0)), code->size()).right());
            };
            check("idle");
            acc.tick();
            ASSERT_EQ(link->text(), QStringLiteral("60") + QString::fromStdString(texts[32]));
            check("counting down");
            screenshot(&acc, QStringLiteral("code-link-%1-skin%2").arg(int(c.language)).arg(skin));
        }
    }
    LTranslater::lg = before;
    ASSERT_TRUE(loadTexts({}));
}

// The line list of the server page under the mouse, with every event passing through the
// dialog's window as the window system delivers it (a popup takes the mouse while it is open):
// one click in the line's field opens the list and leaves it open, one click on a row chooses
// it, and a click right after choosing opens the list again.
TEST_F(LoginFormTest, OneClickOpensTheLineListAndOneChoosesALine)
{
    Form f;
    ASSERT_TRUE(f.ready());
    QPushButton* gear = f.login->findChild<QPushButton*>(QStringLiteral("settingbtn"));
    ASSERT_NE(gear, nullptr);
    QTest::mouseClick(gear, Qt::LeftButton);
    ASSERT_EQ(f.dialog->currentPage(), 1);
    LoginSettingWidget* page = f.dialog->settingPage();
    QLineEdit* field = page->combo()->lineEdit();
    QListWidget* list = page->lineList();
    ASSERT_TRUE(field && list && list->count() == 3);
    QWindow* window = f.dialog->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto at = [&](QWidget* w, QPoint p) { return w->mapTo(f.dialog.get(), p); };
    QWidget* popup = list->parentWidget();
    ASSERT_NE(popup, nullptr);
    // Each click a little apart from the last, as a hand gives them (no double click).
    int delay = 300;
    const auto click = [&](QPoint inWindow) {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow, delay);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow, 30);
        QCoreApplication::processEvents();
    };
    const auto rowCentre = [&](int i) {
        const QRect r = list->visualItemRect(list->item(i));
        // The list is a window of its own: through the screen into the dialog's window.
        return window->mapFromGlobal(list->viewport()->mapToGlobal(r.center()));
    };

    click(at(field, field->rect().center()));
    ASSERT_TRUE(popup->isVisible()) << "the release of the opening click closed the list";
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }, 5000));
    click(rowCentre(2));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(page->combo()->currentText(), QStringLiteral("127.0.0.3"));
    // Right after choosing: the next click opens it again, and another row is chosen at once.
    delay = 40;
    click(at(field, field->rect().center()));
    ASSERT_TRUE(popup->isVisible()) << "the click after choosing was lost";
    delay = 300;
    click(rowCentre(0));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(page->combo()->currentText(), QStringLiteral("127.0.0.1"));
    // A click outside the open list closes it and chooses nothing.
    click(at(field, field->rect().center()));
    ASSERT_TRUE(popup->isVisible());
    const QPoint title(40, 20);
    click(title);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(page->combo()->currentText(), QStringLiteral("127.0.0.1"));
    QPushButton* cancel = nullptr;
    for (QPushButton* b : page->findChildren<QPushButton*>(QStringLiteral("loginButton")))
        if (b->text() == LTranslater::getTranstext(7)) cancel = b;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
}
