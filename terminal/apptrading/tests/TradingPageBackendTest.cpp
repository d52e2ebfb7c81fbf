// The trading page over the business library logged in to the in-process local backend, with
// the real account checks against its web services: each branch of the trade-account login,
// a login pressed while the account check is held back, an account switch that leaves
// nothing of the first account on the page, and screenshots in the terminal's skin.

#include "LoggedInCentre.h"
#include "TestPictures.h"

#include <SarvikAppTrading/SarvikAppTrading.h>

#include "AppAssetPanel.h"
#include "AppEntrustWidget.h"
#include "AppPositionsWidget.h"
#include "AppTablePanel.h"
#include "BindDialog.h"
#include "MessageWindow.h"
#include "SetTradePassword.h"
#include "TotalAssets.h"
#include "TradePswDialog.h"
#include "TradingPanel.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>

#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/MessageDialog.h>

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <QV/Base/Common/WallClock.h>

namespace {

using QV::Testing::Backend;

bool waitUntil(const std::function<bool()>& condition, int limitMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

void drainEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

Backend::DemoUser demoUser(const char* phone)
{
    for (const Backend::DemoUser& u : Backend::demoUsers())
        if (u.phone == phone) return u;
    return {};
}

QString tx(int n) { return LTranslater::getTranstext(n); }

class TradingPageBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }

    void SetUp() override
    {
        saved = SarvikAppTrading::services();
        QV::Testing::Backend::Options options;
        // A Hong Kong and mainland morning on the quote server, whatever the hour the test runs at.
        const QDate today = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
        clock->set(QDateTime(today, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), true);
        ASSERT_TRUE(startBackendAndLogIn("qv-tradingpage", options, {10, "00700", true}));
        // The account checks stay the real ones: only the screen, the boxes and the exit are seams.
        auto& s = SarvikAppTrading::services();
        s.screenRect = [](const QWidget*) { return QRect(0, 0, 1920, 1040); };
        s.inform = [this](const QString& title, const QString& text) { informed << title + "|" + text; };
        s.askRestart = [this](const QString& title, const QString& text) {
            informed << QStringLiteral("restart:") + title + "|" + text;
            return true;
        };
        s.exit = [this](int code) { exits << code; };
    }
    void TearDown() override
    {
        for (TradePswDialog* d : page ? page->findChildren<TradePswDialog*>() : QList<TradePswDialog*>()) delete d;
        page.reset();
        drainEvents();
        OMSManager* manager = OMSManager::getInstance();
        manager->logout();
        manager->stopOMS();
        OMSTradeChannel::getInstance()->clearCaches();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        SystemSingleton::getInstance()->setFristLogin(false);
        SettingSingleton::getInstance()->setSwitchUser(false);
        for (int i = 1; i < TradeWidget::kRegistrySize; ++i) delete TradeWidget::s_tradeWidgets[i];
        drainEvents();
        SarvikAppTrading::services() = saved;
        // The quote panel's instrument-file refresh runs on the global pool against the centre.
        QThreadPool::globalInstance()->waitForDone();
        logOutAndStopBackend();
    }

    // The terminal's user login as one of the demo users, with that user's own folder.
    void logInUser(const Backend::DemoUser& u)
    {
        ASSERT_EQ(UserService::Login(QString::fromStdString(u.phone), QString::fromStdString(u.password),
                                     QString::fromStdString(u.areaCode), 1),
                  0)
            << u.phone;
        SettingSingleton::getInstance()->InitializeCurrentUserData();
        QFile::remove(SettingSingleton::getInstance()->getPositionIni());
        ASSERT_EQ(SystemSingleton::getInstance()->getFoundsAccount().toStdString(), u.fundsAccount);
    }
    static void setDeviceBoundInIni(bool bound)
    {
        QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
        if (bound) ini.setValue(QStringLiteral("HaveTradeLogin/hexist"), true);
        else ini.remove(QStringLiteral("HaveTradeLogin/hexist"));
    }
    static bool deviceBoundInIni()
    {
        QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
        return ini.value(QStringLiteral("HaveTradeLogin/hexist"), false).toBool();
    }

    SarvikAppTrading& build()
    {
        page = std::make_unique<SarvikAppTrading>(nullptr, true);
        page->tradingPanel()->ownsOrderSystem = false;
        page->resize(1849, 953);
        page->show();
        return *page;
    }
    // The page with its start-up checks answered by the web services.
    SarvikAppTrading& ready()
    {
        build();
        EXPECT_TRUE(page->waitForChecks(30000));
        drainEvents();
        return *page;
    }
    // The open dialogs (a closed one waits for its deferred deletion).
    TradePswDialog* loginDialog() const
    {
        for (TradePswDialog* d : page->findChildren<TradePswDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    SetTradePassword* passwordWindow() const
    {
        for (SetTradePassword* w : page->findChildren<SetTradePassword*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The tables as the user sees them after a login: positions first, then today's orders.
    ::testing::AssertionResult tablesFilled()
    {
        AppTablePanel* tables = page->tablePanel();
        if (!waitUntil([&] { return tables->positionsPage()->table()->rowCount() > 0; }))
            return ::testing::AssertionFailure() << "no positions";
        tables->setCurrentTab(2);
        if (!waitUntil([&] { return tables->entrustPage()->entrustTable()->rowCount() > 0; }))
            return ::testing::AssertionFailure() << "no orders";
        tables->setCurrentTab(1);
        return ::testing::AssertionSuccess();
    }
    // The user presses the ticket's unlock button.
    void pressLogin() { QTest::mouseClick(page->tradingPanel()->unlockButton(), Qt::LeftButton); }

    // Types the trade password into the open dialog and waits for the order system's login.
    ::testing::AssertionResult typeTradePassword(const std::string& password)
    {
        TradePswDialog* dialog = loginDialog();
        if (!dialog) return ::testing::AssertionFailure() << "no trade login dialog";
        dialog->passwordEdit()->clear();
        QTest::keyClicks(dialog->passwordEdit(), QString::fromStdString(password));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        if (!waitUntil([&] { return LocalMemoryCache::getInstance()->getAccountLoginStatus() && !loginDialog(); }))
            return ::testing::AssertionFailure() << "not logged in: " << informed.join(" / ").toStdString();
        drainEvents();
        return ::testing::AssertionSuccess();
    }

    static void shot(QWidget& w, const char* name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(apptradingtest::picturePath(QStringLiteral("apptrading-page-%1.png").arg(QLatin1String(name)))))
            << name;
    }

    SarvikAppTrading::Services saved;
    std::unique_ptr<SarvikAppTrading> page;
    QStringList informed;
    QList<int> exits;
};

// Nothing of an account is shown: the "--" totals, empty tables, a ticket without quantities.
void expectNoAccountShown(SarvikAppTrading& p, const QString& account, const char* step)
{
    SCOPED_TRACE(step);
    for (const auto& row : p.assetPanel()->totals()->shownRows())
        EXPECT_EQ(row.second.toStdString(), "--") << row.first.toStdString();
    AppEntrustWidget* orders = p.tablePanel()->entrustPage();
    for (int r = 0; r < orders->entrustTable()->rowCount(); ++r)
        EXPECT_FALSE(orders->recordAt(r).orderId.contains(account)) << orders->recordAt(r).orderId.toStdString();
    EXPECT_FALSE(p.tradingPanel()->positionKnown());
    TradeMessageWidget* list = p.messageWindow()->list();
    for (int i = 0; i < list->dealCount(); ++i) {
        const TradeOverInfoData* d = list->dealAt(i);
        if (d) {
            EXPECT_FALSE(d->orderId.contains(account));
        }
    }
}

TEST_F(TradingPageBackend, AnAccountWithATradePasswordBindsTheDeviceAndLogsInByTyping)
{
    const auto user = demoUser("13800138000");
    setDeviceBoundInIni(false);
    auto& p = ready();
    EXPECT_EQ(p.passwordState(), SarvikAppTrading::PasswordState::Yes);
    // The web services refuse this device until it is bound.
    EXPECT_FALSE(p.deviceBound());
    EXPECT_FALSE(deviceBoundInIni());
    shot(p, "before-login");

    pressLogin();
    pressLogin();
    ASSERT_NE(loginDialog(), nullptr);
    EXPECT_EQ(p.findChildren<TradePswDialog*>().size(), 1) << "one dialog for two presses";
    EXPECT_EQ(passwordWindow(), nullptr);
    TradePswDialog* dialog = loginDialog();
    EXPECT_EQ(dialog->accountEdit()->text().toStdString(), user.fundsAccount);
    EXPECT_FALSE(dialog->deviceBound());
    shot(*dialog, "trade-login");

    // The first press binds the device with the code the web services sent by SMS.
    bool bound = false;
    dialog->runBind = [&](BindDialog* bind) {
        bind->show();
        bind->codeButton()->click();
        std::string code;
        waitUntil([&] { return !(code = backend->web().lastSmsCode(user.phone)).empty(); });
        ASSERT_FALSE(code.empty()) << informed.join(" / ").toStdString();
        QTest::keyClicks(bind->codeEdit(), QString::fromStdString(code));
        bind->bindButton()->click();
        bound = waitUntil([&] { return bind->result() == QDialog::Accepted; });
    };
    QTest::keyClicks(dialog->passwordEdit(), QString::fromStdString(user.tradePassword));
    QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
    ASSERT_TRUE(bound) << informed.join(" / ").toStdString();
    EXPECT_TRUE(dialog->deviceBound());
    EXPECT_TRUE(deviceBoundInIni());
    EXPECT_FALSE(LocalMemoryCache::getInstance()->getAccountLoginStatus()) << "binding is not the login";
    // The trader is told the device is bound and that OK logs in.
    EXPECT_EQ(informed, QStringList{LTranslater::getTranstext(394) + QLatin1Char('|') +
                                    LTranslater::getTranstext(TradePswDialog::kTextDeviceBound)});
    informed.clear();

    ASSERT_TRUE(typeTradePassword(user.tradePassword));
    EXPECT_TRUE(p.deviceBound());
    EXPECT_FALSE(p.reloginTimer()->isActive());
    EXPECT_TRUE(informed.isEmpty()) << informed.join(" / ").toStdString();
    ASSERT_TRUE(tablesFilled());
    shot(p, "after-login");
}

// Two wrong trade passwords: the web services then want a picture code with every login. The
// trader sees the picture, types its code after the password, and trades.
TEST_F(TradingPageBackend, AfterTwoWrongTradePasswordsThePictureCodeIsShownAndTheRightOneLogsIn)
{
    const auto user = demoUser("13800138000");
    setDeviceBoundInIni(true);
    auto& p = ready();
    ASSERT_TRUE(p.deviceBound());
    pressLogin();
    TradePswDialog* dialog = loginDialog();
    ASSERT_NE(dialog, nullptr);
    for (const char* wrong : {"000000", "000001"}) {
        SCOPED_TRACE(wrong);
        QTest::keyClicks(dialog->passwordEdit(), QString::fromLatin1(wrong));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !informed.isEmpty() && dialog->okButton()->isEnabled(); }));
        EXPECT_TRUE(informed.first().startsWith(tx(394) + QLatin1Char('|'))) << informed.first().toStdString();
        const QString said = informed.first().section(QLatin1Char('|'), 1);
        EXPECT_TRUE(!said.isEmpty() && said.at(0).isUpper()) << "a refusal reads as a sentence: " << said.toStdString();
        informed.clear();
    }
    // The right password without a code: the server asks for the picture, which is shown.
    QTest::keyClicks(dialog->passwordEdit(), QString::fromStdString(user.tradePassword));
    QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialog->codeEdit()->isVisible() || !informed.isEmpty(); }));
    EXPECT_TRUE(informed.isEmpty()) << informed.join(" / ").toStdString();
    ASSERT_TRUE(dialog->codeEdit()->isVisible());
    const QPixmap picture = dialog->pictureLabel()->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), dialog->pictureLabel()->size());
    // The digits are drawn: dark pixels on the white picture.
    const QImage image = picture.toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 0) << "a blank picture";
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    shot(*dialog, "trade-login-picture-code");

    // Tab goes the rows' way too: from the password to the code, then to OK.
    dialog->passwordEdit()->setFocus();
    QTest::keyClick(dialog->passwordEdit(), Qt::Key_Tab);
    EXPECT_EQ(dialog->focusWidget(), dialog->codeEdit());
    QTest::keyClick(dialog->codeEdit(), Qt::Key_Tab);
    EXPECT_EQ(dialog->focusWidget(), dialog->okButton());
    dialog->passwordEdit()->setFocus();

    // Password, Return to the code, the code, Return: logged in.
    QTest::keyClicks(dialog->passwordEdit(), QString::fromStdString(user.tradePassword));
    QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), dialog->codeEdit());
    const std::string code = backend->web().lastPictureCode(user.fundsAccount);
    ASSERT_FALSE(code.empty());
    QTest::keyClicks(dialog->codeEdit(), QString::fromStdString(code));
    QTest::keyClick(dialog->codeEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return LocalMemoryCache::getInstance()->getAccountLoginStatus() && !loginDialog(); }))
        << informed.join(" / ").toStdString();
    EXPECT_TRUE(informed.isEmpty()) << informed.join(" / ").toStdString();
}

TEST_F(TradingPageBackend, AnAccountWithoutATradePasswordSetsItsFirstThenGetsTheTradeLogin)
{
    logInUser(demoUser("85291234567"));
    auto& p = ready();
    EXPECT_EQ(p.passwordState(), SarvikAppTrading::PasswordState::No);
    // The Hong Kong user's account is a cash account, and its ticket names it as one.
    ASSERT_NE(p.tradingPanel(), nullptr);
    EXPECT_EQ(p.tradingPanel()->titleLabel()->text(), tx(614) + QStringLiteral("  80098765"));

    pressLogin();
    SetTradePassword* window = passwordWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(loginDialog(), nullptr);
    shot(*window, "first-password");

    QTest::keyClicks(window->passwordEdit(), QStringLiteral("abc12345"));
    QTest::keyClicks(window->repeatEdit(), QStringLiteral("abc12345"));
    QTest::mouseClick(window->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return p.hasTradePassword(); })) << informed.join(" / ").toStdString();
    EXPECT_TRUE(informed.isEmpty()) << informed.join(" / ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return passwordWindow() == nullptr; })) << "the window closes once handed over";
    // The web services now hold it.
    QV::Testing::WebServices::User stored;
    ASSERT_TRUE(backend->web().user("85291234567", stored));
    EXPECT_EQ(stored.tradePassword, "abc12345");

    pressLogin();
    EXPECT_NE(loginDialog(), nullptr);
    EXPECT_EQ(passwordWindow(), nullptr);
}

TEST_F(TradingPageBackend, AUserWithoutAFundsAccountIsOfferedARestartAfterTheDelay)
{
    logInUser(demoUser("13900139000"));
    SarvikAppTrading::services().restartDelayMs = 300;
    auto& p = ready();
    pressLogin();
    EXPECT_TRUE(informed.isEmpty()) << "the box waits for the delay";
    ASSERT_TRUE(waitUntil([&] { return !exits.isEmpty(); }, 10000));
    EXPECT_EQ(informed, QStringList{QStringLiteral("restart:") + tx(618) + "|" + tx(617)});
    EXPECT_EQ(exits, QList<int>{100});
    EXPECT_EQ(loginDialog(), nullptr);
    EXPECT_EQ(passwordWindow(), nullptr);
    // The layout was saved and the channel thread stopped before the exit.
    EXPECT_FALSE(p.channelThread()->isRunning());
    QSettings position(SettingSingleton::getInstance()->getPositionIni(), QSettings::IniFormat);
    EXPECT_EQ(position.value(QStringLiteral("Tier/tier")).toString(), p.tierText());
    EXPECT_TRUE(position.contains(QStringLiteral("SarvikPS/trade/pos")));
}

TEST_F(TradingPageBackend, ALoginWhileTheAccountCheckIsHeldBackWaitsForItsAnswer)
{
    const char* path = "/torvexaccount/account/getFundsAccountV3";
    backend->web().holdAnswers(path);
    SarvikAppTrading::services().passwordWaitMs = 60000;
    setDeviceBoundInIni(true);
    auto& p = build();
    ASSERT_TRUE(waitUntil([&] { return !backend->web().received(path).empty(); }));
    EXPECT_EQ(p.passwordState(), SarvikAppTrading::PasswordState::Unknown);

    pressLogin();
    drainEvents();
    QPointer<MessageDialog> notice = p.findChild<MessageDialog*>(QStringLiteral("tradeCheckNotice"));
    ASSERT_NE(notice.data(), nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(passwordWindow(), nullptr) << "an unknown answer is no 'no password'";
    EXPECT_EQ(loginDialog(), nullptr);
    pressLogin();
    EXPECT_EQ(p.findChildren<MessageDialog*>(QStringLiteral("tradeCheckNotice")).size(), 1);

    backend->web().releaseAnswers(path);
    ASSERT_TRUE(waitUntil([&] { return loginDialog() != nullptr; }));
    EXPECT_EQ(p.passwordState(), SarvikAppTrading::PasswordState::Yes);
    EXPECT_EQ(passwordWindow(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !notice || !notice->isVisible(); }));
    EXPECT_EQ(p.findChildren<TradePswDialog*>().size(), 1);
    EXPECT_TRUE(informed.isEmpty()) << informed.join(" / ").toStdString();
}

// The page's shut-down step while its channel waits on the web services, with two more
// requests queued behind: it returns within its wait, the queued requests are never sent, and
// the channel ends on its own thread once the held answer has come.
TEST_F(TradingPageBackend, StoppingDuringAHeldChannelRequestReturnsAndSendsNoQueuedRequest)
{
    const std::string path = "/TorvexStock/layout/getErrorMsgConfig";
    auto& p = ready();
    p.setCloseWait(200);
    const std::size_t before = backend->web().received(path).size();
    backend->web().holdAnswers(path, std::chrono::seconds(3));
    emit p.sigLoadOms();
    ASSERT_TRUE(waitUntil([&] { return backend->web().received(path).size() == before + 1; }));
    emit p.sigLoadOms();
    emit p.sigLoadOms();
    std::atomic<bool> channelGone{false};
    QObject::connect(p.channel(), &QObject::destroyed, [&channelGone] { channelGone = true; });
    QPointer<QThread> thread(p.channelThread());

    const auto start = std::chrono::steady_clock::now();
    p.savePsize();
    const auto stoppingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(stoppingMs, 2000);
    EXPECT_FALSE(channelGone.load()) << "the request was still held";
    page.reset();

    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return channelGone.load() && thread.isNull();
    }, 20000));
    EXPECT_EQ(backend->web().received(path).size(), before + 1);
    backend->web().releaseAnswers(path);
}

// Closing the page while its start-up account check waits on the web services returns within
// its wait.
TEST_F(TradingPageBackend, ClosingDuringAHeldAccountCheckReturnsWithinItsWait)
{
    const char* path = "/torvexaccount/account/getFundsAccountV3";
    backend->web().holdAnswers(path, std::chrono::seconds(3));
    auto& p = build();
    p.setCloseWait(200);
    ASSERT_TRUE(waitUntil([&] { return !backend->web().received(path).empty(); }));

    const auto start = std::chrono::steady_clock::now();
    page.reset();
    const auto closingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(closingMs, 2000);
    // The answer goes out now and reaches no page; its worker ends before the backend stops.
    backend->web().releaseAnswers(path);
    QElapsedTimer released;
    released.start();
    waitUntil([&] { return released.elapsed() > 500; });
}

TEST_F(TradingPageBackend, AnotherAccountLoggedInAfterALogoutSeesNothingOfTheFirst)
{
    const auto first = demoUser("13800138000");
    const auto second = demoUser("13700137000");
    const QString firstAccount = QString::fromStdString(first.fundsAccount);
    const QString secondAccount = QString::fromStdString(second.fundsAccount);
    setDeviceBoundInIni(true);
    auto& p = ready();
    expectNoAccountShown(p, firstAccount, "before the login");

    // The first account: messages, assets, tables and the ticket filled.
    pressLogin();
    ASSERT_TRUE(typeTradePassword(first.tradePassword));
    ASSERT_TRUE(tablesFilled());
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& row : p.assetPanel()->totals()->shownRows())
            if (row.second != QLatin1String("--")) return true;
        return false;
    })) << "no assets";
    EXPECT_TRUE(p.tablePanel()->entrustPage()->recordAt(0).orderId.contains(firstAccount));
    p.showMessage();
    MessageWindow* messages = p.messageWindow();
    EXPECT_TRUE(messages->isVisible());
    ASSERT_TRUE(waitUntil([&] { return messages->list()->shownCount() > 0; }));
    EXPECT_EQ(messages->list()->shownCount(), 10);
    EXPECT_TRUE(messages->list()->dealAt(0)->orderId.contains(firstAccount));
    shot(*messages, "messages");
    messages->hide();

    // Logout with the ticket's lock button.
    ASSERT_TRUE(p.tradingPanel()->lockButton()->isVisible());
    QTest::mouseClick(p.tradingPanel()->lockButton(), Qt::LeftButton);
    EXPECT_FALSE(LocalMemoryCache::getInstance()->getAccountLoginStatus());
    drainEvents();
    informed.clear();
    expectNoAccountShown(p, firstAccount, "after the logout");
    EXPECT_EQ(p.tablePanel()->entrustPage()->entrustTable()->rowCount(), 0);
    EXPECT_EQ(messages->list()->dealCount(), 0);

    // The other demo user: at the moment of the login nothing of the first is listed, and what
    // arrives afterwards is the second account's.
    logInUser(second);
    setDeviceBoundInIni(true);
    pressLogin();
    TradePswDialog* dialog = loginDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->accountEdit()->text(), secondAccount);
    bool checked = false;
    QObject::connect(dialog, &TradePswDialog::sigClose, &p, [&](bool ok) {
        if (!ok) return;
        checked = true;
        expectNoAccountShown(p, firstAccount, "at the other account's login");
    });
    ASSERT_TRUE(typeTradePassword(second.tradePassword));
    EXPECT_TRUE(checked);
    ASSERT_TRUE(tablesFilled());
    AppEntrustWidget* orders = p.tablePanel()->entrustPage();
    for (int r = 0; r < orders->entrustTable()->rowCount(); ++r)
        EXPECT_TRUE(orders->recordAt(r).orderId.contains(secondAccount)) << orders->recordAt(r).orderId.toStdString();
    p.showMessage();
    ASSERT_TRUE(waitUntil([&] { return messages->list()->shownCount() > 0; }));
    for (int i = 0; i < messages->list()->shownCount(); ++i)
        EXPECT_TRUE(messages->list()->dealAt(i)->orderId.contains(secondAccount))
            << messages->list()->dealAt(i)->orderId.toStdString();
    EXPECT_TRUE(informed.isEmpty()) << informed.join(" / ").toStdString();
}

// The idle lock drops the account from the page; the unlock with the trade password keeps the
// order system's session, and the page shows the account again without a press on refresh.
TEST_F(TradingPageBackend, AnUnlockAfterTheIdleLockShowsThePositionsAndFundsAgain)
{
    const auto user = demoUser("13800138000");
    setDeviceBoundInIni(true);
    auto& p = ready();
    const auto assetsShown = [&] {
        for (const auto& row : p.assetPanel()->totals()->shownRows())
            if (row.second != QLatin1String("--")) return true;
        return false;
    };
    pressLogin();
    ASSERT_TRUE(typeTradePassword(user.tradePassword));
    ASSERT_TRUE(tablesFilled());
    ASSERT_TRUE(waitUntil(assetsShown)) << "no assets";

    FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(RwhfInfoData(8)));
    drainEvents();
    ASSERT_FALSE(LocalMemoryCache::getInstance()->getAccountLoginStatus());
    expectNoAccountShown(p, QString::fromStdString(user.fundsAccount), "locked");
    EXPECT_EQ(p.tablePanel()->positionsPage()->table()->rowCount(), 0);
    // A positions answer of the session still on its way at the lock: the locked ticket does
    // not take the holding as known.
    OMSTradeChannel::getInstance()->respPositionList(QV::RspInfoField{}, {});
    drainEvents();
    p.tradingPanel()->refreshQuantities(false);
    EXPECT_FALSE(p.tradingPanel()->positionKnown()) << "an answer after the lock";
    // The order system's session stays open through the lock, and a fill meanwhile has the
    // positions and funds asked again: their answers do not bring the account back on screen.
    int positionAnswers = 0, fundsAnswers = 0;
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    QObject context;
    QObject::connect(channel, &OMSTradeChannel::sigRespPositionList, &context, [&] { ++positionAnswers; },
                     Qt::QueuedConnection);
    QObject::connect(channel, &OMSTradeChannel::sigRtnAssets, &context, [&] { ++fundsAnswers; },
                     Qt::QueuedConnection);
    const TradePositionReqData request{QString::fromStdString(user.fundsAccount)};
    channel->reqPositionList(request);
    channel->reqAssets();
    ASSERT_TRUE(waitUntil([&] { return positionAnswers > 0 && fundsAnswers > 0; })) << "no answers while locked";
    drainEvents();
    ASSERT_FALSE(channel->getPositionList().isEmpty()) << "the session's positions answer is empty";
    EXPECT_EQ(p.tablePanel()->positionsPage()->table()->rowCount(), 0) << "positions shown while locked";
    expectNoAccountShown(p, QString::fromStdString(user.fundsAccount), "answers while locked");

    pressLogin();
    ASSERT_TRUE(typeTradePassword(user.tradePassword));
    // Well inside the positions' own refresh, which would bring them back by itself.
    EXPECT_TRUE(waitUntil([&] { return p.tablePanel()->positionsPage()->table()->rowCount() > 0; }, 10000))
        << "the positions stay empty after the unlock";
    EXPECT_TRUE(waitUntil(assetsShown, 10000)) << "the funds stay \"--\" after the unlock";
    EXPECT_TRUE(informed.isEmpty()) << informed.join(" / ").toStdString();
}

} // namespace
