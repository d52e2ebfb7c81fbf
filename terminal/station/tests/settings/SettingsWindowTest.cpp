#include "SettingsTestSupport.h"
#include "StationTestSupport.h"

#include "settings/LayoutSetting.h"
#include "settings/LoginSetting.h"
#include "settings/MenuSettingWindow.h"
#include "settings/SafetySetting.h"
#include "settings/TradeSetting.h"
#include "settings/ShellNotice.h"
#include "settings/WebPageOpener.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SharedGlobals/LTranslater.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QValidator>

#include <functional>
#include <memory>

using SettingsTest::UrlCatcher;

namespace {

// The button (radio or check box) of a page that shows the numbered text.
template <typename T>
T* settingsButton(QWidget* root, int text)
{
    for (T* b : root->findChildren<T*>())
        if (b->text() == LTranslater::getTranstext(text)) return b;
    ADD_FAILURE() << "no button with text " << text;
    return nullptr;
}

// The dialog as the user drives it; the result is recorded when it closes.
struct SettingsDriver {
    explicit SettingsDriver(int page = 0) : window(std::make_unique<MenuSettingWindow>(page))
    {
        QObject::connect(window.get(), &QDialog::finished, [this](int r) { result = r; });
        window->show();
    }
    void save() { QTest::mouseClick(window->saveButton(), Qt::LeftButton); }
    QRadioButton* choice(int index) { return window->choiceButton(index); }

    std::unique_ptr<MenuSettingWindow> window;
    int result = -1;
};

QString storageText(const QStringList& values)
{
    QString out;
    for (const QString& v : values) out += v + QLatin1Char(';');
    return out;
}

class SettingsWindowTest : public SettingsTest::UserFolder {};

} // namespace

TEST_F(SettingsWindowTest, OpensOnTheAskedPageWithOnlyItsChoiceChecked)
{
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        SettingsDriver d(page);
        EXPECT_EQ(d.window->currentPage(), page);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d.choice(i)->isChecked(), i == page) << i;
    }
    SettingsDriver d(2);
    EXPECT_EQ(d.window->size(), QSize(700, 600));
    EXPECT_EQ(d.window->findChild<QStackedWidget*>()->geometry(), QRect(174, 38, 520, 512));
    EXPECT_EQ(d.window->saveButton()->pos(), QPoint(610, 557));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.choice(i)->pos(), QPoint(2, 60 + 40 * i));
    const QString title = d.window->findChild<QLabel*>(QStringLiteral("titleLb"))->text();
    EXPECT_TRUE(title.startsWith(QStringLiteral("T196("))) << title.toStdString();
}

TEST_F(SettingsWindowTest, ChoosingAPageReportsItAndKeepsTheTypedTradeValues)
{
    SettingsDriver d(1);
    QSignalSpy pages(d.window.get(), &MenuSettingWindow::SendWidgetNum);
    TradeSetting* trade = d.window->tradePage();
    trade->firstField(0)->setText(QStringLiteral("300"));
    d.choice(3)->click();
    EXPECT_EQ(d.window->currentPage(), 3);
    d.choice(2)->click();
    d.choice(0)->click();
    ASSERT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 3);
    EXPECT_EQ(pages.at(1).at(0).toInt(), 2);
    EXPECT_EQ(pages.at(2).at(0).toInt(), 0);
    // Leaving for the lock page stored the grid into the market map.
    EXPECT_EQ(trade->marketValues(QStringLiteral("HK")).value(3), QStringLiteral("300"));
    EXPECT_EQ(d.result, -1);
}

TEST_F(SettingsWindowTest, SaveWritesEveryPageToItsStoreAndCloses)
{
    LoginUserData row;
    row.number = QString::fromLatin1(SettingsTest::userName);
    row.password = QStringLiteral("pw");
    LocalMemoryCache::getInstance()->getUser()->saveData(row);
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::CancelOrderWindow, 1);

    SettingsDriver d(0);
    QWidget* general = d.window->generalPage();
    settingsButton<QRadioButton>(general, 217)->click();  // automatic login on
    settingsButton<QCheckBox>(general, 219)->click();     // fill notice off
    TradeSetting* trade = d.window->tradePage();
    EXPECT_TRUE(trade->promptBox(ReadLocalDataBase::CancelOrderWindow)->isChecked());
    EXPECT_FALSE(trade->promptBox(ReadLocalDataBase::TradingOrderWindow)->isChecked());
    trade->promptBox(ReadLocalDataBase::TradingOrderWindow)->click();
    trade->promptBox(ReadLocalDataBase::CancelOrderWindow)->click();
    trade->fractionBox(1)->setCurrentIndex(trade->fractionBox(1)->findData(QStringLiteral("2/3")));
    trade->firstField(0)->setText(QStringLiteral("100"));
    trade->secondField(2)->setText(QStringLiteral("9000"));
    trade->selectMarket(QStringLiteral("USA"));
    trade->firstField(1)->setText(QStringLiteral("7"));
    SafetySetting* lock = d.window->lockPage();
    lock->minutesField()->setText(QStringLiteral("45"));

    QSignalSpy restart(d.window.get(), &MenuSettingWindow::sigLanguage);
    d.save();
    EXPECT_EQ(d.result, QDialog::Accepted);
    EXPECT_EQ(restart.count(), 0);

    SystemSingleton* system = SystemSingleton::getInstance();
    EXPECT_TRUE(system->getUserAuto());
    EXPECT_FALSE(system->getMessTrade());
    EXPECT_TRUE(system->getSoundTrade());
    EXPECT_EQ(system->getTradingLockTime(), 45);
    QVector<LoginUserData> saved;
    LocalMemoryCache::getInstance()->getUser()->selectdataBase(saved);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].isauto, 1);
    EXPECT_EQ(LocalMemoryCache::getInstance()->getMess()->getBase(), qMakePair(0, 1));
    EXPECT_FALSE(ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::TradingOrderWindow));
    EXPECT_TRUE(ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::CancelOrderWindow));
    EXPECT_TRUE(ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::SuFaWindow));

    EXPECT_EQ(userValue(QStringLiteral("Setting/ShowClear")).toInt(), 1);
    EXPECT_EQ(userValue(QStringLiteral("Setting/sleeptime")).toInt(), 45);
    EXPECT_EQ(userValue(QStringLiteral("ColorUpDown/red")).toInt(), 1);
    EXPECT_EQ(userValue(QStringLiteral("Storage/HK")).toString(),
              storageText({"1", "2/3", "1/4", "100", "", "", "", "", "9000"}));
    EXPECT_EQ(userValue(QStringLiteral("Storage/USA")).toString(), storageText({"1", "1/2", "1/4", "", "7", "", "", "", ""}));
    EXPECT_EQ(userValue(QStringLiteral("Storage/CNA")).toString(), QString());
    // Language unchanged and never stored: nothing is written under "Language".
    EXPECT_FALSE(appValue(QStringLiteral("Language/lan")).isValid());
}

// Enter in a field saves what was typed, as OK does: it never presses the title's ×.
TEST_F(SettingsWindowTest, EnterInAFieldSavesAsOkDoes)
{
    SettingsDriver d(3);
    QLineEdit* minutes = d.window->lockPage()->minutesField();
    minutes->clear();
    QTest::keyClicks(minutes, QStringLiteral("45"));
    QTest::keyClick(minutes, Qt::Key_Return);
    EXPECT_EQ(d.result, QDialog::Accepted);
    EXPECT_EQ(userValue(QStringLiteral("Setting/sleeptime")).toInt(), 45);
    EXPECT_EQ(SystemSingleton::getInstance()->getTradingLockTime(), 45);
    EXPECT_TRUE(d.window->saveButton()->isDefault());
}

TEST_F(SettingsWindowTest, ARestartIsAskedOnceWhenTheColourOrTheLanguageChanged)
{
    struct Case {
        const char* name;
        bool flipColour;
        bool english;
        int restarts;
        QVariant storedLanguage;
    };
    const Case cases[] = {
        {"nothing changed", false, false, 0, QVariant()},
        {"colour only", true, false, 1, QVariant()},
        {"language only", false, true, 1, 1},
        {"colour and language", true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Utility::setRedisUp(true);
        SettingsDriver d(0);
        QWidget* general = d.window->generalPage();
        if (c.flipColour) settingsButton<QRadioButton>(general, 917)->click();
        if (c.english) settingsButton<QRadioButton>(general, 721)->click();
        QSignalSpy restart(d.window.get(), &MenuSettingWindow::sigLanguage);
        d.save();
        ASSERT_EQ(restart.count(), c.restarts);
        if (c.restarts) { EXPECT_EQ(restart.at(0).at(0).toInt(), 101); }
        EXPECT_EQ(appValue(QStringLiteral("Language/lan")), c.storedLanguage);
        EXPECT_EQ(userValue(QStringLiteral("ColorUpDown/red")).toInt(), c.flipColour ? 0 : 1);
        // Back to Chinese for the next case.
        if (c.english) {
            SettingsDriver back(0);
            settingsButton<QRadioButton>(back.window->generalPage(), 720)->click();
            back.save();
            EXPECT_EQ(appValue(QStringLiteral("Language/lan")).toInt(), 0);
        }
    }
}

TEST_F(SettingsWindowTest, NoRestartWhenTheLanguageOnScreenIsKept)
{
    // A first configuration (no stored language) shown in English: saving another setting
    // keeps English without a restart, and stores the choice.
    const LTranslater::Language before = LTranslater::lg;
    LTranslater::lg = LTranslater::English;
    Utility::setRedisUp(true);
    SettingsDriver d(0);
    settingsButton<QRadioButton>(d.window->generalPage(), 217)->click();
    QSignalSpy restart(d.window.get(), &MenuSettingWindow::sigLanguage);
    d.save();
    LTranslater::lg = before;
    EXPECT_EQ(restart.count(), 0);
    EXPECT_EQ(appValue(QStringLiteral("Language/lan")).toInt(), 1);
}

TEST_F(SettingsWindowTest, EveryOtherWayOfClosingSavesNothing)
{
    struct Case {
        const char* name;
        std::function<void(SettingsDriver&)> close;
        int result;
        int urls;
    };
    const Case cases[] = {
        {"title close button",
         [](SettingsDriver& d) { QTest::mouseClick(d.window->findChild<QPushButton*>(QStringLiteral("closeBtn")), Qt::LeftButton); },
         QDialog::Rejected, 0},
        {"layout restore", [](SettingsDriver& d) { d.window->layoutPage()->restoreButton()->click(); }, QDialog::Accepted, 0},
        {"Escape", [](SettingsDriver& d) { QTest::keyClick(d.window->lockPage()->minutesField(), Qt::Key_Escape); },
         QDialog::Rejected, 0},
    };
    // No reset address, whatever configuration an earlier test of the program loaded: the
    // password link then opens nothing.
    {
        const QString configIni = QString::fromStdString(dir) + QStringLiteral("/no-pw-config.ini");
        {
            QSettings ini(configIni, QSettings::IniFormat);
            ini.clear();
            ini.setValue(QStringLiteral("Service/ForgetPasswordUrl"), QString());
        }
        SystemSingleton::getInstance()->loadConfig(configIni);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UrlCatcher urls;
        SettingsDriver d(0);
        QSignalSpy restore(d.window.get(), &MenuSettingWindow::sigRestore);
        settingsButton<QRadioButton>(d.window->generalPage(), 917)->click();
        d.window->lockPage()->neverLockButton()->click();
        c.close(d);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(restore.count(), QString::fromLatin1(c.name) == QLatin1String("layout restore") ? 1 : 0);
        EXPECT_EQ(urls.opened.size(), c.urls);
        EXPECT_FALSE(userValue(QStringLiteral("ColorUpDown/red")).isValid());
        EXPECT_FALSE(userValue(QStringLiteral("Setting/sleeptime")).isValid());
        EXPECT_EQ(SystemSingleton::getInstance()->getTradingLockTime(), 30);
    }
}

TEST_F(SettingsWindowTest, ActionsKeepTheWindowAndItsChangesAndSayWhatTheyDid)
{
    const QString userPage = QStringLiteral("https://svc.example.test/web/user.html");
    const QString passwordPage = QStringLiteral("https://svc.example.test/web/forget.html");
    {
        const QString configIni = QString::fromStdString(dir) + QStringLiteral("/pages-config.ini");
        {
            QSettings ini(configIni, QSettings::IniFormat);
            ini.clear();
            ini.setValue(QStringLiteral("Service/ForgetPasswordUrl"), passwordPage);
            ini.setValue(QStringLiteral("Service/UserCenterUrl"), userPage);
        }
        SystemSingleton::getInstance()->loadConfig(configIni);
    }
    EXPECT_EQ(MenuSettingWindow::userPageUrl(), userPage);
    struct Case {
        const char* name;
        std::function<void(SettingsDriver&)> act;
        bool browser;         // a browser takes the address
        const char* notice;   // the notice shown, or none
        QString noticeText;
        QString opened;       // the address the browser got
    };
    const auto logUpload = [](SettingsDriver& d) { d.choice(4)->click(); };
    const auto user = [](SettingsDriver& d) { d.choice(5)->click(); };
    const auto password = [](SettingsDriver& d) { d.window->lockPage()->passwordLink()->click(); };
    const Case cases[] = {
        {"log upload, program missing", logUpload, true, "logShipperNotice", LTranslater::getTranstext(9542), QString()},
        {"user page, no browser", user, false, "noBrowserNotice", ShellNotice::fill(LTranslater::getTranstext(9540), {userPage}), QString()},
        {"user page", user, true, nullptr, QString(), userPage},
        {"password link, no browser", password, false, "noBrowserNotice", ShellNotice::fill(LTranslater::getTranstext(9540), {passwordPage}), QString()},
        {"password link", password, true, nullptr, QString(), passwordPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<QUrl> opened;
        WebPageOpener::setBrowser([&](const QUrl& url) {
            if (c.browser) opened.append(url);
            return c.browser;
        });
        SettingsDriver d(0);
        settingsButton<QRadioButton>(d.window->generalPage(), 917)->click();
        d.window->lockPage()->neverLockButton()->click();
        c.act(d);
        WebPageOpener::setBrowser({});
        // Still open on its page, with the changes not yet saved.
        EXPECT_EQ(d.result, -1);
        EXPECT_TRUE(d.window->isVisible());
        EXPECT_EQ(d.window->currentPage(), 0);
        EXPECT_TRUE(d.choice(0)->isChecked());
        auto* notice = c.notice ? d.window->findChild<QMessageBox*>(QLatin1String(c.notice)) : nullptr;
        if (c.notice) {
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->text(), c.noticeText);
            EXPECT_TRUE(notice->isVisible());
            notice->close();
        } else {
            EXPECT_TRUE(d.window->findChildren<QMessageBox*>().isEmpty());
        }
        ASSERT_EQ(opened.size(), c.opened.isEmpty() ? 0 : 1);
        if (!c.opened.isEmpty()) { EXPECT_EQ(opened[0].toString(), c.opened); }
        d.save();
        EXPECT_EQ(d.result, QDialog::Accepted);
        EXPECT_EQ(userValue(QStringLiteral("ColorUpDown/red")).toInt(), 0);
        EXPECT_EQ(userValue(QStringLiteral("Setting/sleeptime")).toInt(), -1);
        setUserValue(QStringLiteral("ColorUpDown/red"), QVariant());
        setUserValue(QStringLiteral("Setting/sleeptime"), QVariant());
        Utility::setRedisUp(true);
    }
}

TEST_F(SettingsWindowTest, AccountOpeningPageComesFromTheConfigurationAndSaysWhenNoBrowserStarts)
{
    const QString openPage = QStringLiteral("https://svc.example.test/web/open.html");
    const QString configIni = QString::fromStdString(dir) + QStringLiteral("/open-config.ini");
    {
        QSettings ini(configIni, QSettings::IniFormat);
        ini.clear();
        ini.setValue(QStringLiteral("Service/OpenAccountUrl"), openPage);
    }
    SystemSingleton::getInstance()->loadConfig(configIni);
    WebPageOpener::useServicePages();
    EXPECT_EQ(MessageDialog::openAccountUrl().toString(), openPage);
    for (bool browser : {true, false}) {
        SCOPED_TRACE(browser ? "browser" : "no browser");
        QVector<QUrl> opened;
        WebPageOpener::setBrowser([&](const QUrl& url) {
            if (browser) opened.append(url);
            return browser;
        });
        MessageDialog box(QStringLiteral("t"), true, true);
        box.SetBtnText();
        box.show();
        QPushButton* open = nullptr;
        for (QPushButton* b : box.findChildren<QPushButton*>())
            if (b->text() == LTranslater::getTranstext(14)) open = b;
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton);
        WebPageOpener::setBrowser({});
        QMessageBox* notice = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("noBrowserNotice") && w->isVisible()) notice = qobject_cast<QMessageBox*>(w);
        if (browser) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0].toString(), openPage);
            EXPECT_EQ(notice, nullptr);
        } else {
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->text(), ShellNotice::fill(LTranslater::getTranstext(9540), {openPage}));
            notice->close();
        }
    }
    // Back to the library's own pages for the other tests.
    MessageDialog::setOpenAccountUrl(QUrl());
    MessageDialog::setUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

TEST_F(SettingsWindowTest, TradePageShowsStoredPresetsAndWritesThemBackUnchanged)
{
    struct Case {
        const char* name;
        QString stored;
        QStringList combos;  // item data shown
        QStringList firsts;
        QStringList seconds;
        QString written;
    };
    const QString full = QStringLiteral("1;1/2;1/3;10;20;30;40;50;60;");
    const Case cases[] = {
        // Saving writes the shown tab's grid, defaults included.
        {"nothing stored", QString(), {"1", "1/2", "1/4"}, {"", "", ""}, {"", "", ""}, QStringLiteral("1;1/2;1/4;;;;;;;")},
        {"nine values", full, {"1", "1/2", "1/3"}, {"10", "20", "30"}, {"40", "50", "60"}, full},
        {"more than nine", full + QStringLiteral("70;80;"), {"1", "1/2", "1/3"}, {"10", "20", "30"}, {"40", "50", "60"}, full},
        // Not written by this page: what the list has is shown, the rest keeps the defaults.
        {"two values", QStringLiteral("3/4;2/5;"), {"3/4", "2/5", "1/4"}, {"", "", ""}, {"", "", ""},
         QStringLiteral("3/4;2/5;1/4;;;;;;;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUserValue(QStringLiteral("Storage/HK"), c.stored);
        SettingsDriver d(1);
        TradeSetting* trade = d.window->tradePage();
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(trade->fractionBox(r)->currentData().toString(), c.combos[r]) << r;
            EXPECT_EQ(trade->firstField(r)->text(), c.firsts[r]) << r;
            EXPECT_EQ(trade->secondField(r)->text(), c.seconds[r]) << r;
        }
        EXPECT_EQ(trade->fractionBox(0)->currentText(), c.combos[0] == QLatin1String("1") ? LTranslater::getTranstext(243) : c.combos[0]);
        // The other tabs start empty.
        trade->selectMarket(QStringLiteral("USA"));
        EXPECT_EQ(trade->fractionBox(2)->currentData().toString(), QStringLiteral("1/4"));
        EXPECT_TRUE(trade->firstField(0)->text().isEmpty());
        d.save();
        EXPECT_EQ(userValue(QStringLiteral("Storage/HK")).toString(), c.written);
    }
}

TEST_F(SettingsWindowTest, SwitchingMarketTabsKeepsTheTypedValuesWithoutSaving)
{
    SettingsDriver d(1);
    TradeSetting* trade = d.window->tradePage();
    trade->firstField(0)->setText(QStringLiteral("500"));
    trade->fractionBox(2)->setCurrentIndex(trade->fractionBox(2)->findData(QStringLiteral("4/5")));
    QTest::mouseClick(trade, Qt::LeftButton, Qt::NoModifier, trade->tabRect(QStringLiteral("USA")).center());
    EXPECT_EQ(trade->currentMarket(), QStringLiteral("USA"));
    EXPECT_TRUE(trade->firstField(0)->text().isEmpty());
    EXPECT_EQ(trade->fractionBox(2)->currentData().toString(), QStringLiteral("1/4"));
    trade->secondField(0)->setText(QStringLiteral("8"));
    QTest::mouseClick(trade, Qt::LeftButton, Qt::NoModifier, trade->tabRect(QStringLiteral("HK")).center());
    EXPECT_EQ(trade->firstField(0)->text(), QStringLiteral("500"));
    EXPECT_EQ(trade->fractionBox(2)->currentData().toString(), QStringLiteral("4/5"));
    QTest::mouseClick(trade, Qt::LeftButton, Qt::NoModifier, trade->tabRect(QStringLiteral("USA")).center());
    EXPECT_EQ(trade->secondField(0)->text(), QStringLiteral("8"));
    // A press outside the strip changes nothing.
    QTest::mouseClick(trade, Qt::LeftButton, Qt::NoModifier, QPoint(400, 5));
    EXPECT_EQ(trade->currentMarket(), QStringLiteral("USA"));
    EXPECT_FALSE(userValue(QStringLiteral("Storage/HK")).isValid());
}

TEST_F(SettingsWindowTest, ShowClearIsAlwaysExactlyOneOfItsTwoBoxes)
{
    struct Case {
        const char* name;
        QVariant stored;
        QVector<bool> clicks;  // the box clicked: true 964, false 965
        bool value;
        bool changed;
    };
    const Case cases[] = {
        {"missing reads true", QVariant(), {}, true, false},
        {"stored false", 0, {}, false, false},
        {"click the other box", QVariant(), {false}, false, true},
        {"click the checked box", QVariant(), {true}, true, false},
        {"click the checked box twice", 0, {false, false}, false, false},
        {"there and back", QVariant(), {false, true}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.isValid()) setUserValue(QStringLiteral("Setting/ShowClear"), c.stored);
        SettingsDriver d(1);
        TradeSetting* trade = d.window->tradePage();
        for (bool box : c.clicks) trade->showClearBox(box)->click();
        EXPECT_EQ(trade->showClear(), c.value);
        EXPECT_EQ(trade->showClearChanged(), c.changed);
        EXPECT_EQ(trade->showClearBox(true)->isChecked(), c.value);
        EXPECT_EQ(trade->showClearBox(false)->isChecked(), !c.value);
        QSignalSpy position(d.window.get(), &MenuSettingWindow::sigUpdatePosition);
        d.save();
        ASSERT_EQ(position.count(), c.changed ? 1 : 0);
        if (c.changed) { EXPECT_EQ(position.at(0).at(0).toBool(), c.value); }
        EXPECT_EQ(userValue(QStringLiteral("Setting/ShowClear")).toInt(), c.value ? 1 : 0);
        setUserValue(QStringLiteral("Setting/ShowClear"), QVariant());
    }
}

TEST_F(SettingsWindowTest, NumberFieldsTakeOnlyTheirRanges)
{
    SettingsDriver d(1);
    struct Case {
        QLineEdit* field;
        const char* text;
        bool accepted;
    };
    QLineEdit* preset = d.window->tradePage()->firstField(0);
    QLineEdit* minutes = d.window->lockPage()->minutesField();
    const Case cases[] = {
        {preset, "0", false},      {preset, "012", false}, {preset, "12345678", false}, {preset, "9999999", true},
        {preset, "1", true},       {preset, "1.5", false}, {minutes, "0", false},       {minutes, "10000", false},
        {minutes, "9999", true},   {minutes, "1", true},   {minutes, "-1", false},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(c.field->validator()->validate(text, pos) == QValidator::Acceptable, c.accepted) << c.text;
    }
    // Typing goes through the same check: the ninth digit is refused.
    preset->clear();
    preset->setFocus();
    QTest::keyClicks(preset, QStringLiteral("123456789"));
    EXPECT_EQ(preset->text(), QStringLiteral("1234567"));
}

TEST_F(SettingsWindowTest, LockPageFollowsTheStoredTimeAndTheChosenButton)
{
    struct Case {
        const char* name;
        int stored;
        std::function<void(SafetySetting*)> act;
        bool lockAfter;
        bool fieldEnabled;
        int minutes;
    };
    const Case cases[] = {
        {"never stored", -1, nullptr, false, false, -1},
        {"15 stored", 15, nullptr, true, true, 15},
        {"lock-after clicked twice keeps it", 15,
         [](SafetySetting* s) {
             s->lockAfterButton()->click();
             s->lockAfterButton()->click();
         },
         true, true, 15},
        {"never clicked clears the field", 15, [](SafetySetting* s) { s->neverLockButton()->click(); }, false, false, -1},
        {"never clicked twice stays never", 15,
         [](SafetySetting* s) {
             s->neverLockButton()->click();
             s->neverLockButton()->click();
         },
         false, false, -1},
        {"lock-after with an empty field", -1, [](SafetySetting* s) { s->lockAfterButton()->click(); }, true, true, -1},
        {"lock-after and typed", -1,
         [](SafetySetting* s) {
             s->lockAfterButton()->click();
             QTest::keyClicks(s->minutesField(), QStringLiteral("20"));
         },
         true, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemSingleton::getInstance()->setTradingLockTime(c.stored);
        SettingsDriver d(3);
        SafetySetting* lock = d.window->lockPage();
        if (c.act) c.act(lock);
        EXPECT_EQ(lock->lockAfterButton()->isChecked(), c.lockAfter);
        EXPECT_EQ(lock->neverLockButton()->isChecked(), !c.lockAfter);
        EXPECT_EQ(lock->minutesField()->isEnabled(), c.fieldEnabled);
        EXPECT_EQ(lock->lockMinutes(), c.minutes);
        d.save();
        EXPECT_EQ(userValue(QStringLiteral("Setting/sleeptime")).toInt(), c.minutes);
        EXPECT_EQ(SystemSingleton::getInstance()->getTradingLockTime(), c.minutes);
    }
}

TEST_F(SettingsWindowTest, PasswordLinkOpensOnlyAWebAddress)
{
    // The address comes from the downloaded configuration.
    SystemSingleton* system = SystemSingleton::getInstance();
    const QString configIni = QString::fromStdString(dir) + QStringLiteral("/pw-config.ini");
    struct Case {
        const char* address;
        int opened;
    };
    for (const Case& c : {Case{"https://pw.example.test/reset", 1}, Case{"file:///bin/sh", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.address);
        {
            QSettings ini(configIni, QSettings::IniFormat);
            ini.clear();
            ini.setValue(QStringLiteral("Service/ForgetPasswordUrl"), QString::fromLatin1(c.address));
        }
        system->loadConfig(configIni);
        UrlCatcher urls;
        SafetySetting page;
        QSignalSpy closed(&page, &SafetySetting::SigCloseSettingWindow);
        page.passwordLink()->click();
        EXPECT_EQ(closed.count(), 0);
        EXPECT_EQ(page.findChild<QMessageBox*>(QStringLiteral("noPageNotice")) != nullptr, c.opened == 0);
        ASSERT_EQ(urls.opened.size(), c.opened);
        if (c.opened) { EXPECT_EQ(urls.opened[0].toString(), QString::fromLatin1(c.address)); }
    }
}

// In the dark skin the shell's notices (no log upload program, no browser, a failed line
// switch) have the terminal's notice button (the colour of a message box's OK), not the
// toolkit's light grey, and hold their word whole.
TEST_F(SettingsWindowTest, NoticesOkIsTheTerminalsNoticeButton)
{
    Initialize::INITIALIZE(0);
    {
        MessageDialog reference(LTranslater::getTranstext(394), true, true);
        reference.show();
        auto* referenceOk = reference.findChild<QPushButton*>(QStringLiteral("systemBtn"));
        ASSERT_NE(referenceOk, nullptr);
        const QImage referencePicture = referenceOk->grab().toImage();
        const QColor expected = referencePicture.pixelColor(2, referencePicture.height() / 2);

        SettingsDriver d(0);
        d.choice(4)->click();
        auto* notice = d.window->findChild<QMessageBox*>(QStringLiteral("logShipperNotice"));
        ASSERT_NE(notice, nullptr);
        QAbstractButton* ok = notice->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        QApplication::processEvents();
        const QImage picture = ok->grab().toImage();
        EXPECT_EQ(picture.pixelColor(2, picture.height() / 2).name().toStdString(), expected.name().toStdString());
        EXPECT_LE(QFontMetrics(ok->font()).horizontalAdvance(ok->text()), ok->contentsRect().width());
        notice->close();
    }
    qApp->setStyleSheet(QString());
}

TEST_F(SettingsWindowTest, ScreenshotsOfEveryPageInBothSkins)
{
    setUserValue(QStringLiteral("Storage/HK"), QStringLiteral("1;1/2;1/3;100;200;300;400;500;600;"));
    const char* names[] = {"general", "trade", "layout", "lock"};
    for (int skin = 0; skin < 2; ++skin) {
        if (skin == 0)
            Initialize::INITIALIZE(0);
        else
            Initialize::loadLightSkin();
        for (int page = 0; page < 4; ++page) {
            SettingsDriver d(page);
            QApplication::processEvents();
            StationTest::screenshot(d.window.get(), QStringLiteral("settings-%1-%2").arg(QLatin1String(names[page]),
                                                                                       skin == 0 ? QLatin1String("dark") : QLatin1String("light")));
        }
    }
}
