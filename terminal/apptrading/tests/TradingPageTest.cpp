// The trading page: its default and stored layout, stacking, expand and merge, frame messages
// and commands, scale changes and the trade-account login flow, driven offscreen.

#include "EntrustTestSupport.h"

#include <SarvikAppTrading/SarvikAppTrading.h>

#include "AppAssetPanel.h"
#include "AppStockPanel.h"
#include "AppTablePanel.h"
#include "MoreTradePanel.h"
#include "SetTradePassword.h"
#include "StockLoanWidget.h"
#include "TradePswDialog.h"
#include "TradingInstanceMessage.h"
#include "TradingPanel.h"

#include <SarvikSelfStock/SelfStockList.h>

#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Testing/EventsUntil.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using entrusttest::drain;
using entrusttest::userIni;

QString positionIni()
{
    userIni();
    return SettingSingleton::getInstance()->getPositionIni();
}

bool untilPage(const std::function<bool()>& done, int ms = 5000)
{
    return QV::Testing::eventsUntil(done, ms);
}

void setFundsAccount(const QString& account)
{
    ReceiveLoginData data = SystemSingleton::getInstance()->getUserInfo();
    data.funds_info.funds_account = account;
    SystemSingleton::getInstance()->setUserInfo(data);
}

// Each page is built with the services a test chooses; the stored files start empty.
struct PageFixture : ::testing::Test {
    void SetUp() override
    {
        saved = SarvikAppTrading::services();
        QFile::remove(positionIni());
        entrusttest::setIni(QStringLiteral("HaveTradeLogin/hexist"), QVariant());
        auto& s = SarvikAppTrading::services();
        s.screenRect = [this](const QWidget*) { return screen; };
        s.passwordCheck = [this] {
            ++passwordChecks;
            return passwordAnswer.load();
        };
        s.bindCheck = [this](QVector<QString>& answer) {
            ++bindChecks;
            answer = bindAnswer;
        };
        s.loadQuantities = [] {};
        s.inform = [this](const QString& title, const QString& text) { informed << title + "|" + text; };
        s.askRestart = [this](const QString& title, const QString& text) {
            informed << QStringLiteral("restart:") + title + "|" + text;
            return confirmRestart;
        };
        s.exit = [this](int code) { exits << code; };
        s.restartDelayMs = 1;
        setFundsAccount(QStringLiteral("80012345"));
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    }
    void TearDown() override
    {
        closeDialogs();
        page.reset();
        drain();
        SarvikAppTrading::services() = saved;
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    }

    SarvikAppTrading& make(bool active = true)
    {
        page = std::make_unique<SarvikAppTrading>(nullptr, active);
        page->tradingPanel()->ownsOrderSystem = false;
        page->resize(1400, 900);
        page->show();
        return *page;
    }
    // Builds the page and lets its start-up checks answer.
    SarvikAppTrading& ready(bool active = true)
    {
        make(active);
        EXPECT_TRUE(page->waitForChecks(5000));
        drain();
        return *page;
    }

    template <typename T>
    QList<T*> open() const
    {
        QList<T*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w)) found << t;
        if (page)
            for (T* t : page->findChildren<T*>())
                if (!found.contains(t)) found << t;
        return found;
    }
    void closeDialogs()
    {
        for (TradePswDialog* d : open<TradePswDialog>()) delete d;
        for (SetTradePassword* d : open<SetTradePassword>()) delete d;
    }

    SarvikAppTrading::Services saved;
    std::unique_ptr<SarvikAppTrading> page;
    QRect screen{0, 0, 1920, 1040};
    std::atomic<int> passwordAnswer{1};
    std::atomic<int> passwordChecks{0};
    std::atomic<int> bindChecks{0};
    QVector<QString> bindAnswer{QStringLiteral("0"), QStringLiteral("0"), QString()};
    QStringList informed;
    bool confirmRestart = true;
    QList<int> exits;
};

using TradingPageLayout = PageFixture;

struct DefaultCase {
    int screenWidth;
    int assetWidth, selfWidth;
};

TEST_F(TradingPageLayout, DefaultLayoutFillsTheContentAreaAtEitherSideOfFifteenHundred)
{
    const double rate = ScreensDpi::getInstance().getRealRate();
    for (const DefaultCase& c : {DefaultCase{1499, 250, 230}, DefaultCase{1500, 300, 280}, DefaultCase{1920, 300, 280}}) {
        SCOPED_TRACE(c.screenWidth);
        screen = QRect(0, 0, c.screenWidth, 1000);
        auto& p = make();
        EXPECT_EQ(SarvikAppTrading::assetWidth(), c.assetWidth);
        EXPECT_EQ(SarvikAppTrading::selfWidth(), c.selfWidth);
        const int cw = c.screenWidth - 71, ch = 1000 - 87;
        EXPECT_EQ(p.contentWidth(), cw);
        EXPECT_EQ(p.contentHeight(), ch);
        EXPECT_EQ(p.contentWidth(), p.contentWidget()->width());
        const int selfW = int(c.selfWidth * rate);
        EXPECT_EQ(p.selfList()->geometry(), QRect(0, 0, selfW, ch));
        const int x0 = selfW + 5;
        const int top = p.tradingPanel()->height();
        EXPECT_EQ(p.topHeight(), top);
        EXPECT_EQ(p.tradingPanel()->pos(), QPoint(x0, 0));
        const int areaW = int(c.assetWidth * rate);
        EXPECT_EQ(p.assetArea()->geometry(), QRect(int(cw - c.assetWidth * rate), 0, areaW, top));
        EXPECT_EQ(p.tablePanel()->geometry(), QRect(x0, 5 + top, cw - 5 - selfW, ch - top - 5));
        const int x1 = x0 + p.tradingPanel()->width() + 5;
        EXPECT_EQ(p.stockPanel()->geometry(), QRect(x1, 0, cw - x1 - 5 - areaW, top));
        EXPECT_EQ(p.tierText(), QStringLiteral("TradingPanel/TradingSelfStockPanel/AppStockPanel/QScrollArea/AppTablePanel/"));
        EXPECT_TRUE(p.tradingPanel()->isTop());
        EXPECT_FALSE(p.isExpanded());
        EXPECT_EQ(p.expandMergeButton()->property("emProperty").toString(), QStringLiteral("expand"));
        EXPECT_EQ(p.expandMergeButton()->objectName(), QStringLiteral("expandmergeBtn"));
        EXPECT_EQ(p.selfList()->objectName(), QStringLiteral("TradeSelf"));
        // The minimum width the page asks of the main window.
        EXPECT_EQ(ScreensDpi::getInstance().getMinsize().first, p.tradingPanel()->width() + 10 + p.miniWidth());
        page.reset();
    }
}

// A window smaller than the content scrolls the page; a wheel that a panel's list passed on at
// its end (it arrives at the page's viewport over the list) leaves the page where it is, one
// over a panel without a list of its own moves it.
TEST_F(TradingPageLayout, TheWheelAListPassesOnDoesNotMoveThePage)
{
    auto& p = make();
    QCoreApplication::processEvents();
    QScrollArea* scroll = p.mainScroll();
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is larger than its window";
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* v : p.tablePanel()->findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->width() > 100 && v->height() > 50) list = v;
    ASSERT_NE(list, nullptr);
    auto wheel = [&](QWidget* over) {
        const QPoint at = over->mapTo(scroll->viewport(), over->rect().center());
        QWheelEvent e(QPointF(at), QPointF(scroll->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &e);
    };
    struct Case {
        const char* name;
        QWidget* over;
        bool moves;
    };
    for (const Case& c : {Case{"orders list", list->viewport(), false}, Case{"order ticket", p.tradingPanel(), true}}) {
        SCOPED_TRACE(c.name);
        bar->setValue(0);
        wheel(c.over);
        EXPECT_EQ(bar->value() != 0, c.moves) << bar->value();
    }
}

TEST_F(TradingPageLayout, ASaveFollowedByALoadReproducesEveryPanelAndTheStackingOrder)
{
    auto& p = make();
    p.selfList()->setGeometry(3, 4, 260, 700);
    p.tradingPanel()->move(300, 2);
    p.assetArea()->setGeometry(1500, 10, 290, p.topHeight() + 40);
    p.tablePanel()->setGeometry(280, 500, 1000, 400);
    p.stockPanel()->setGeometry(900, 0, 420, p.topHeight());
    const QRect self = p.selfList()->geometry(), area = p.assetArea()->geometry(), table = p.tablePanel()->geometry(),
                stock = p.stockPanel()->geometry();
    const QPoint ticket = p.tradingPanel()->pos();
    emit p.selfList()->sigRaise(p.selfList());
    emit p.stockPanel()->sigRaise(p.stockPanel());
    const QString tier = p.tierText();
    EXPECT_EQ(tier, QStringLiteral("AppStockPanel/TradingSelfStockPanel/TradingPanel/QScrollArea/AppTablePanel/"));
    // An extra order window open at the save comes back at the next start.
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    p.tradingPanel()->CreateTradeWC(3);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    ASSERT_NE(TradeWidget::s_tradeWidgets[3], nullptr);
    TradeWidget::s_tradeWidgets[3]->move(120, 130);
    const QPoint windowAt = TradeWidget::s_tradeWidgets[3]->pos();
    p.savePsize();
    EXPECT_TRUE(p.channelThread()->isFinished());
    page.reset();
    delete TradeWidget::s_tradeWidgets[3];
    ASSERT_EQ(TradeWidget::s_tradeWidgets[3], nullptr);

    auto& q = make();
    ASSERT_NE(TradeWidget::s_tradeWidgets[3], nullptr) << "the extra order window is open again";
    EXPECT_EQ(TradeWidget::s_tradeWidgets[3]->pos(), windowAt);
    delete TradeWidget::s_tradeWidgets[3];
    EXPECT_EQ(q.selfList()->geometry(), self);
    EXPECT_EQ(q.tradingPanel()->pos(), ticket);
    EXPECT_EQ(q.assetArea()->geometry(), area);
    EXPECT_EQ(q.tablePanel()->geometry(), table);
    EXPECT_EQ(q.stockPanel()->geometry(), stock);
    EXPECT_EQ(q.tierText(), tier);
    EXPECT_TRUE(q.stockPanel()->isTop());
    EXPECT_FALSE(q.tradingPanel()->isTop());
    // The asset area was stored taller than the top row: the page starts expanded.
    EXPECT_TRUE(q.isExpanded());
    EXPECT_EQ(q.expandMergeButton()->property("emProperty").toString(), QStringLiteral("merge"));
}

// Each extra order window comes back pinned (no parent, on top) or unpinned as it was saved,
// however often the page is saved and started again.
TEST_F(TradingPageLayout, ExtraOrderWindowsKeepTheirPinStateAcrossRestarts)
{
    auto& p = make();
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    p.tradingPanel()->CreateTradeWC(3);
    p.tradingPanel()->CreateTradeWC(4);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    auto window = [](int n) { return qobject_cast<MoreTradePanel*>(TradeWidget::s_tradeWidgets[n]); };
    ASSERT_NE(window(3), nullptr);
    ASSERT_NE(window(4), nullptr);
    // One of the two is switched over, so both states are stored.
    window(4)->SlotTopBtn();
    const bool unpinned3 = window(3)->isUnpinned();
    const bool unpinned4 = window(4)->isUnpinned();
    ASSERT_NE(unpinned3, unpinned4);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        page->savePsize();
        page.reset();
        delete window(3);
        delete window(4);
        make();
        ASSERT_NE(window(3), nullptr);
        ASSERT_NE(window(4), nullptr);
        EXPECT_EQ(window(3)->isUnpinned(), unpinned3);
        EXPECT_EQ(window(4)->isUnpinned(), unpinned4);
        EXPECT_EQ(window(3)->parentWidget() == nullptr, !unpinned3);
        EXPECT_EQ(window(4)->parentWidget() == nullptr, !unpinned4);
    }
    delete window(3);
    delete window(4);
}

struct StoredCase {
    const char* what;
    const char* key;
    QVariant value;
    bool keepsStored; // the stored value is used (otherwise the panel's default)
};

TEST_F(TradingPageLayout, StoredValuesThatDoNotFitGiveThatPanelItsDefault)
{
    const StoredCase cases[] = {
        {"missing size", "SarvikPS/self/size", QVariant(), false},
        {"negative size", "SarvikPS/self/size", QSize(-20, 300), false},
        {"zero size", "SarvikPS/self/size", QSize(0, 300), false},
        {"huge size", "SarvikPS/self/size", QSize(2000000, 300), false},
        {"size wider than the content", "SarvikPS/self/size", QSize(5000, 300), false},
        {"text for a size", "SarvikPS/self/size", QStringLiteral("wide"), false},
        {"text for a position", "SarvikPS/self/pos", QStringLiteral("left"), false},
        {"huge position", "SarvikPS/self/pos", QPoint(90000000, 3), false},
        {"negative position", "SarvikPS/self/pos", QPoint(-40, -5), true},
        {"plain values", "SarvikPS/self/size", QSize(250, 600), true},
    };
    const double rate = ScreensDpi::getInstance().getRealRate();
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(positionIni());
        {
            QSettings file(positionIni(), QSettings::IniFormat);
            file.setValue(QStringLiteral("SarvikPS/self/pos"), QPoint(-40, -5));
            file.setValue(QStringLiteral("SarvikPS/self/size"), QSize(250, 600));
            file.setValue(QStringLiteral("SarvikPS/table/pos"), QPoint(400, 500));
            file.setValue(QStringLiteral("SarvikPS/table/size"), QSize(900, 400));
            if (c.value.isValid()) file.setValue(QLatin1String(c.key), c.value);
            else file.remove(QLatin1String(c.key));
        }
        auto& p = make();
        if (c.keepsStored) {
            EXPECT_EQ(p.selfList()->geometry(), QRect(-40, -5, 250, 600));
        } else {
            EXPECT_EQ(p.selfList()->geometry(), QRect(0, 0, int(p.selfWidth() * rate), p.contentHeight()));
        }
        // Only that panel falls back.
        EXPECT_EQ(p.tablePanel()->geometry(), QRect(400, 500, 900, 400));
        page.reset();
    }
}

TEST_F(TradingPageLayout, StackingOrdersThatDoNotNameTheFivePanelsGiveTheDefault)
{
    const QString fallback = QStringLiteral("TradingPanel/TradingSelfStockPanel/AppStockPanel/QScrollArea/AppTablePanel/");
    struct Case {
        const char* tier;
        const char* expected;
    };
    const Case cases[] = {
        {"AppTablePanel/QScrollArea/AppStockPanel/TradingSelfStockPanel/TradingPanel/",
         "AppTablePanel/QScrollArea/AppStockPanel/TradingSelfStockPanel/TradingPanel/"},
        {"Chart/AppTablePanel//QScrollArea/AppStockPanel/Other/TradingSelfStockPanel/TradingPanel",
         "AppTablePanel/QScrollArea/AppStockPanel/TradingSelfStockPanel/TradingPanel/"},
        {"AppTablePanel/QScrollArea/AppStockPanel/", nullptr},
        {"AppTablePanel/AppTablePanel/QScrollArea/AppStockPanel/TradingSelfStockPanel/", nullptr},
        {"", nullptr},
        {"/////", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        QFile::remove(positionIni());
        {
            QSettings file(positionIni(), QSettings::IniFormat);
            file.setValue(QStringLiteral("Tier/tier"), QString::fromLatin1(c.tier));
        }
        auto& p = make();
        const QString expected = c.expected ? QString::fromLatin1(c.expected) : fallback;
        EXPECT_EQ(p.tierText(), expected);
        EXPECT_EQ(p.raiseOrder().size(), 5);
        // The next save writes the five names.
        p.savePsize();
        QSettings file(positionIni(), QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("Tier/tier")).toString(), expected);
        page.reset();
    }
}

TEST_F(TradingPageLayout, RestoreGivesTheDefaultsBackAndKeepsTheStackingOrder)
{
    auto& p = make();
    const QRect self = p.selfList()->geometry(), table = p.tablePanel()->geometry(), stock = p.stockPanel()->geometry(),
                area = p.assetArea()->geometry();
    p.selfList()->setGeometry(50, 60, 300, 400);
    p.tablePanel()->setGeometry(10, 10, 900, 200);
    emit p.selfList()->sigRaise(p.selfList());
    p.reStore();
    EXPECT_EQ(p.selfList()->geometry(), self);
    EXPECT_EQ(p.tablePanel()->geometry(), table);
    EXPECT_EQ(p.stockPanel()->geometry(), stock);
    EXPECT_EQ(p.assetArea()->geometry(), area);
    EXPECT_EQ(p.raiseOrder().first(), p.selfList());
}

TEST_F(TradingPageLayout, AScaleChangeMovesAndResizesEveryPanelAndGrowsTheContentToFit)
{
    auto& p = make();
    p.selfList()->setGeometry(0, 0, 200, 600);
    p.tablePanel()->setGeometry(300, 400, 1100, 500);
    const int before = ScreensDpi::getInstance().getCurrentIndex();
    ScreensDpi::getInstance().setCurrentIndex(before + 1);
    const double f = ScreensDpi::getInstance().getScaleRatio();
    if (f == 1.0) GTEST_SKIP() << "the next scale step has the same rate";
    p.tradingPanel()->move(400, 0);
    // Delivered through the frame hub as the shell does.
    FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(RwhfInfoData(7)));
    drain();
    EXPECT_EQ(p.selfList()->geometry(), QRect(0, 0, int(200 * f), int(600 * f)));
    EXPECT_EQ(p.tablePanel()->geometry(), QRect(int(300 * f), int(400 * f), int(1100 * f), int(500 * f)));
    EXPECT_EQ(p.tradingPanel()->pos(), QPoint(int(400 * f), 0));
    EXPECT_GE(p.contentHeight(), p.tablePanel()->height() + p.topHeight() + 5);
    EXPECT_EQ(p.contentWidget()->size(), QSize(p.contentWidth(), p.contentHeight()));
    ScreensDpi::getInstance().setCurrentIndex(before);
}

using TradingPageFrame = PageFixture;

TEST_F(TradingPageFrame, RaisingAPanelPutsItOnTopAndMovesTheHighlight)
{
    auto& p = make();
    ASSERT_EQ(p.raiseOrder().first(), p.tradingPanel());
    emit p.stockPanel()->sigRaise(p.stockPanel());
    EXPECT_EQ(p.raiseOrder().first(), p.stockPanel());
    EXPECT_TRUE(p.stockPanel()->isTop());
    EXPECT_FALSE(p.tradingPanel()->isTop());
    // A press on the asset area raises it; a widget that is no panel changes nothing.
    QTest::mousePress(p.assetArea(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(p.raiseOrder().first(), p.assetArea());
    EXPECT_TRUE(p.assetPanel()->isTop());
    EXPECT_FALSE(p.stockPanel()->isTop());
    const QList<QWidget*> order = p.raiseOrder();
    QWidget stranger;
    emit p.selfList()->sigRaise(&stranger);
    EXPECT_EQ(p.raiseOrder(), order);
    EXPECT_EQ(p.raiseOrder().size(), 5);
}

TEST_F(TradingPageFrame, ExpandAndMergeFollowTheUsersHeight)
{
    auto& p = make();
    ASSERT_FALSE(p.isExpanded());
    p.expandMergeButton()->click();
    EXPECT_TRUE(p.isExpanded());
    EXPECT_EQ(p.expandMergeButton()->property("emProperty").toString(), QStringLiteral("merge"));
    EXPECT_EQ(p.assetArea()->height(), p.contentHeight()) << "no height of the user's yet";
    EXPECT_EQ(p.raiseOrder().first(), p.assetArea());
    p.expandMergeButton()->click();
    EXPECT_FALSE(p.isExpanded());
    EXPECT_EQ(p.expandMergeButton()->property("emProperty").toString(), QStringLiteral("expand"));
    EXPECT_EQ(p.assetArea()->height(), p.topHeight());
    // The user drags the expanded area to 400 px: the next expansion keeps at least that.
    p.expandMergeButton()->click();
    p.assetArea()->resize(p.assetArea()->width(), 400);
    EXPECT_EQ(p.assetUserHeight(), 400);
    p.expandMergeButton()->click();
    p.expandMergeButton()->click();
    // Room for the whole panel and the button below its last box.
    EXPECT_EQ(p.assetArea()->height(), qMax(p.assetPanel()->countHeight() + p.expandMergeButton()->height(), 400));
}

TEST_F(TradingPageFrame, CommandsReachTheirPanelsOnlyWhileThePageIsActive)
{
    auto& p = make(false);
    StockSearch command;
    command.kind = StockSearch::KindCommand;
    command.target = 0;
    command.command = 3;
    const auto* before = p.tablePanel()->currentTab();
    FrameManager::getInstance()->FrameManagerSendMessage(command);
    drain();
    EXPECT_EQ(p.tablePanel()->currentTab(), before) << "a hidden page takes no commands";
    p.SetActivate(true);
    for (int tab : {3, 1, 4, 2}) {
        command.command = tab;
        FrameManager::getInstance()->FrameManagerSendMessage(command);
        drain();
        EXPECT_EQ(p.tablePanel()->currentTab(), p.tablePanel()->tab(tab)) << tab;
    }
    // Other codes are the ticket's: 92 opens the extra order window 2 (a logged-in account).
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    command.command = 92;
    FrameManager::getInstance()->FrameManagerSendMessage(command);
    drain();
    ASSERT_NE(TradeWidget::s_tradeWidgets[2], nullptr);
    EXPECT_TRUE(qobject_cast<MoreTradePanel*>(TradeWidget::s_tradeWidgets[2]));
    delete TradeWidget::s_tradeWidgets[2];
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    // A command meant for another kind of receiver is ignored.
    command.target = 3;
    command.command = 1;
    FrameManager::getInstance()->FrameManagerSendMessage(command);
    drain();
    EXPECT_EQ(p.tablePanel()->currentTab(), p.tablePanel()->tab(2));
}

TEST_F(TradingPageFrame, ALendingStockEventOpensTheDialogWithoutTheActivationNotice)
{
    auto& p = make();
    drain();
    StockSearch s;
    s.kind = StockSearch::KindInstrument;
    s.target = 11;
    s.code = QStringLiteral("00700");
    s.exchange = 7;
    s.name = QStringLiteral("Tencent");
    // Built when first asked for, not with the page.
    EXPECT_EQ(p.stockLoan(), nullptr);
    FrameManager::getInstance()->FrameManagerSendMessage(s);
    drain();
    ASSERT_NE(p.stockLoan(), nullptr);
    EXPECT_TRUE(p.stockLoan()->isVisible());
    EXPECT_TRUE(p.stockLoan()->waitForWorkers(5000));
    drain();
    EXPECT_EQ(p.stockLoan()->currentStock().code, QStringLiteral("00700"));
    EXPECT_EQ(p.tradingPanel()->stock().code, QStringLiteral("00700"));
}

TEST_F(TradingPageFrame, TheIdleLockLogsATradeAccountOutAndDoesNothingWhenLoggedOut)
{
    auto& p = make();
    const QVariant idle = QVariant::fromValue(RwhfInfoData(8));
    // The state messages the page posts to its panels; 3 drops the account's data.
    QSignalSpy posted(TradingInstanceMessage::getInstance(), &TradingInstanceMessage::SendOrPostListMessage);
    auto loggedOutPosts = [&] {
        int n = 0;
        for (const QList<QVariant>& call : posted) n += int(call.at(0).value<RwhfInfoData>()) == 3 ? 1 : 0;
        return n;
    };
    ASSERT_FALSE(LocalMemoryCache::getInstance()->getAccountLoginStatus());
    FrameManager::getInstance()->FrameManagerSendMessage(idle);
    drain();
    EXPECT_FALSE(LocalMemoryCache::getInstance()->getAccountLoginStatus());
    EXPECT_EQ(loggedOutPosts(), 0) << "logged out: the lock does nothing";
    EXPECT_TRUE(p.tradingPanel()->lockButton()->isHidden());

    p.tradingPanel()->onTradeLogin();
    ASSERT_TRUE(LocalMemoryCache::getInstance()->getAccountLoginStatus());
    ASSERT_FALSE(p.tradingPanel()->lockButton()->isHidden());
    FrameManager::getInstance()->FrameManagerSendMessage(idle);
    drain();
    EXPECT_FALSE(LocalMemoryCache::getInstance()->getAccountLoginStatus());
    EXPECT_EQ(loggedOutPosts(), 1) << "logged in: the account's data goes";
    EXPECT_TRUE(p.tradingPanel()->lockButton()->isHidden());
    EXPECT_FALSE(p.tradingPanel()->unlockButton()->isHidden());
}

TEST_F(TradingPageFrame, AnEarlyExitStopsTheChannelThread)
{
    auto& p = make();
    QThread* thread = p.channelThread();
    ASSERT_TRUE(thread->isRunning());
    QPointer<QThread> watch(thread);
    page.reset(); // no savePsize: the destructor stops and joins it
    EXPECT_TRUE(watch.isNull());
}

using TradingPageLogin = PageFixture;

TEST_F(TradingPageLogin, EachStartUpAnswerOpensItsDialog)
{
    struct Case {
        const char* what;
        int password;
        bool tradeLogin, firstPassword;
    };
    for (const Case& c : {Case{"has a password", 1, true, false}, Case{"no password yet", 0, false, true}}) {
        SCOPED_TRACE(c.what);
        passwordAnswer = c.password;
        auto& p = ready();
        p.slotLogin();
        drain();
        EXPECT_EQ(open<TradePswDialog>().size(), c.tradeLogin ? 1 : 0);
        EXPECT_EQ(open<SetTradePassword>().size(), c.firstPassword ? 1 : 0);
        // Pressed again: still one dialog of its kind for the trade login.
        p.slotLogin();
        drain();
        EXPECT_EQ(open<TradePswDialog>().size(), c.tradeLogin ? 1 : 0);
        closeDialogs();
        page.reset();
    }
}

TEST_F(TradingPageLogin, TheFirstPasswordDialogOpensOverThePage)
{
    passwordAnswer = 0;
    auto& p = ready();
    p.move(160, 120);
    p.slotLogin();
    drain();
    ASSERT_EQ(open<SetTradePassword>().size(), 1);
    SetTradePassword* dialog = open<SetTradePassword>().first();
    const QPoint pageCentre = p.mapToGlobal(p.rect().center());
    const QPoint dialogCentre = dialog->mapToGlobal(dialog->rect().center());
    EXPECT_LE((pageCentre - dialogCentre).manhattanLength(), 2) << dialogCentre.x() << "," << dialogCentre.y();
    closeDialogs();
}

TEST_F(TradingPageLogin, ALoginBeforeTheCheckAnswersWaitsAndNeverOffersAFirstPassword)
{
    std::atomic<bool> release{false};
    SarvikAppTrading::services().passwordCheck = [&] {
        ++passwordChecks;
        while (!release) QThread::msleep(2);
        return 1;
    };
    auto& p = make();
    p.slotLogin();
    drain();
    EXPECT_EQ(p.passwordState(), SarvikAppTrading::PasswordState::Unknown);
    EXPECT_TRUE(open<SetTradePassword>().isEmpty());
    EXPECT_TRUE(open<TradePswDialog>().isEmpty());
    release = true;
    ASSERT_TRUE(untilPage([&] { return !open<TradePswDialog>().isEmpty(); }));
    EXPECT_TRUE(open<SetTradePassword>().isEmpty());
    EXPECT_TRUE(p.hasTradePassword());
}

TEST_F(TradingPageLogin, AFailedCheckIsAskedAgainAndAnUnansweredOneEndsWithANotice)
{
    passwordAnswer = -1;
    SarvikAppTrading::services().passwordWaitMs = 50;
    auto& p = ready();
    ASSERT_EQ(p.passwordState(), SarvikAppTrading::PasswordState::Unknown);
    const int before = passwordChecks;
    p.slotLogin();
    ASSERT_TRUE(untilPage([&] { return !informed.isEmpty(); }));
    EXPECT_GT(passwordChecks, before) << "the login asks the check again";
    EXPECT_TRUE(informed.last().endsWith(LTranslater::getTranstext(9131)));
    EXPECT_TRUE(open<SetTradePassword>().isEmpty());
    EXPECT_TRUE(open<TradePswDialog>().isEmpty());
    // The service answers at the next try.
    passwordAnswer = 1;
    p.slotLogin();
    ASSERT_TRUE(untilPage([&] { return !open<TradePswDialog>().isEmpty(); }));
}

TEST_F(TradingPageLogin, AUserWithoutAFundsAccountIsOfferedARestart)
{
    setFundsAccount(QString());
    for (bool confirm : {false, true}) {
        confirmRestart = confirm;
        informed.clear();
        exits.clear();
        auto& p = ready();
        p.slotLogin();
        ASSERT_TRUE(untilPage([&] { return !informed.isEmpty(); }));
        drain();
        EXPECT_TRUE(informed.first().startsWith(QStringLiteral("restart:") + LTranslater::getTranstext(618)));
        EXPECT_TRUE(open<TradePswDialog>().isEmpty());
        EXPECT_TRUE(open<SetTradePassword>().isEmpty());
        EXPECT_EQ(exits, confirm ? QList<int>{100} : QList<int>{});
        EXPECT_EQ(SettingSingleton::getInstance()->getSwitchUser(), confirm);
        EXPECT_EQ(p.channelThread()->isFinished(), confirm) << "the restart saved the layout first";
        SettingSingleton::getInstance()->setSwitchUser(false);
        page.reset();
    }
}

TEST_F(TradingPageLogin, TheDeviceCheckRunsOnlyWhenNotStoredAndWritesItsResult)
{
    struct Case {
        const char* what;
        QVariant stored;
        QVector<QString> answer;
        int checks;
        bool bound;
    };
    const Case cases[] = {
        {"stored true", true, {QStringLiteral("0"), QStringLiteral("0"), QString()}, 0, true},
        {"bound", QVariant(), {QStringLiteral("0"), QStringLiteral("0"), QString()}, 1, true},
        {"not bound", false, {QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("no")}, 1, false},
        {"empty answer", QVariant(), {}, 1, false},
        {"one element", QVariant(), {QStringLiteral("0")}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entrusttest::setIni(QStringLiteral("HaveTradeLogin/hexist"), c.stored);
        bindChecks = 0;
        bindAnswer = c.answer;
        auto& p = ready();
        EXPECT_EQ(bindChecks.load(), c.checks);
        EXPECT_EQ(p.deviceBound(), c.bound);
        EXPECT_EQ(TradePswDialog::readDeviceBound(userIni()), c.bound);
        page.reset();
    }
}

TEST_F(TradingPageLogin, ClosingWithoutALoginNoticesOnceUnlessALoginFollows)
{
    SarvikAppTrading::services().reloginNoticeMs = 60;
    auto& p = ready();
    p.slotLogin();
    drain();
    ASSERT_EQ(open<TradePswDialog>().size(), 1);
    TradePswDialog* dialog = open<TradePswDialog>().first();
    const QString notice = LTranslater::getTranstext(394) + "|" + LTranslater::getTranstext(523);
    emit dialog->sigClose(false);
    EXPECT_TRUE(p.reloginTimer()->isActive());
    emit dialog->sigClose(true);
    EXPECT_FALSE(p.reloginTimer()->isActive());
    EXPECT_TRUE(LocalMemoryCache::getInstance()->getAccountLoginStatus());
    QTest::qWait(150);
    EXPECT_FALSE(informed.contains(notice));
    emit dialog->sigClose(false);
    ASSERT_TRUE(untilPage([&] { return informed.contains(notice); }));
    QTest::qWait(150);
    EXPECT_EQ(informed.count(notice), 1) << "shown once";
}

TEST_F(TradingPageLogin, FirstPasswordAnswers)
{
    passwordAnswer = 0;
    struct Case {
        QVector<QString> answer;
        const char* shown; // nullptr: nothing shown, the password counts as set
    };
    const Case cases[] = {
        {{QStringLiteral("0"), QStringLiteral("0"), QString()}, nullptr},
        {{QStringLiteral("0"), QStringLiteral("1201"), QString()}, "1201"},
        {{QStringLiteral("0"), QStringLiteral("1201"), QStringLiteral("Too simple")}, "Too simple"},
        {{QStringLiteral("-1"), QString(), QString()}, "network"},
        {{}, "network"},
    };
    for (const Case& c : cases) {
        informed.clear();
        auto& p = ready();
        ASSERT_EQ(p.passwordState(), SarvikAppTrading::PasswordState::No);
        emit p.channel()->sigTransPwd(c.answer);
        drain();
        if (!c.shown) {
            EXPECT_TRUE(informed.isEmpty());
            EXPECT_TRUE(p.hasTradePassword());
        } else if (QString::fromLatin1(c.shown) == QLatin1String("network")) {
            EXPECT_EQ(informed, QStringList{LTranslater::getTranstext(524) + "|" + LTranslater::getTranstext(525)});
        } else {
            EXPECT_EQ(informed, QStringList{LTranslater::getTranstext(394) + "|" + QString::fromLatin1(c.shown)});
            EXPECT_FALSE(p.hasTradePassword());
        }
        page.reset();
    }
}

TEST_F(TradingPageLogin, APageGoneBeforeItsChecksAnswerHearsNothingOfThem)
{
    std::atomic<bool> release{false};
    SarvikAppTrading::services().passwordCheck = [&] {
        while (!release) QThread::msleep(1);
        return 1;
    };
    make();
    // The answer comes from the service while the page is being destroyed.
    std::thread service([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release = true;
    });
    page.reset(); // waits for the check, whose answer then finds no page
    service.join();
    drain();
    EXPECT_TRUE(open<TradePswDialog>().isEmpty());
}

} // namespace
