#include "StationTestSupport.h"
#include "WindowFixture.h"

#include "bottom/BottomLinkSeletWidget.h"
#include "bottom/BottomListView.h"
#include "bottom/BottomStockState.h"
#include "bottom/BottomWidget.h"
#include "bottom/SuspensionMessageBox.h"
#include "pages/SarvikAppTrading.h"
#include "settings/BargainMessage.h"
#include "settings/LayoutSetting.h"
#include "settings/MenuSettingWindow.h"
#include "pages/SarvikMarket.h"
#include "pages/SarvikSignalStock.h"
#include "window/FrameMessage.h"
#include "window/MainContent.h"
#include "window/MenuToolWidget.h"
#include "window/MenuWidget.h"
#include "window/NavigationMenu.h"
#include "window/TitleWidget.h"
#include "window/UserTooltip.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using WindowTest::waitFor;
using WindowTest::Fixture;

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void clickEntry(SarvikSolution& window, int id)
{
    NavigationMenu* menu = window.menuWidget()->navigationMenu();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->hitRect(id).center());
}

// The data centre's report of the quote service's state (1 lost, 2 back).
void reportQuoteService(int state)
{
    MsgServiceStatus status;
    status.type = 1;
    status.state = state;
    StockDataCenter::getInstance()->sigServiceStatusChanged(status);
}

} // namespace

TEST(SarvikSolution, FirstStartShowsTheMarketPageHighlightedAndCoversTheScreen)
{
    Fixture f;
    {
        auto window = f.make();
        // Layout: title over everything, menu bar left, content above the bottom bar.
        EXPECT_EQ(window->titleWidget()->height(), 41);
        EXPECT_EQ(window->menuWidget()->width(), 56);
        EXPECT_EQ(window->mainContent()->pageCount(), 3);
        EXPECT_TRUE(window->menuToolWidget()->isHidden());
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

        // No stored page: the market page, its entry highlighted, its name in the title.
        EXPECT_EQ(window->mainContent()->currentPage(), window->page(2));
        EXPECT_EQ(window->menuWidget()->navigationMenu()->currentId(), 2);
        EXPECT_EQ(window->titleWidget()->titleText(), LTranslater::getTranstext(693));
        EXPECT_TRUE(static_cast<FrameBaseWidget*>(window->page(2))->getActivate());
        EXPECT_FALSE(static_cast<FrameBaseWidget*>(window->page(10))->getActivate());

        // No stored geometry: the available area from its corner (no smaller than the
        // window's minimum, which the small offscreen screen may not reach).
        EXPECT_EQ(window->geometry().topLeft(), QPoint(0, 0));
        EXPECT_EQ(window->width(), std::max(available().width(), window->minimumWidth()));
        EXPECT_EQ(window->height(), std::max(available().height(), window->minimumHeight()));
    }
    // Both start-up jobs ran and were over when the window was gone.
    EXPECT_EQ(f.jobRuns->load(), 2);
}

TEST(SarvikSolution, StoredModuleChoosesTheStartPage)
{
    struct Case {
        int stored;
        int shown;
    };
    for (const Case c : {Case{10, 10}, Case{3, 3}, Case{2, 2}, Case{7, 2}, Case{0, 2}}) {
        SCOPED_TRACE(c.stored);
        Fixture f;
        f.storeModule(c.stored);
        auto window = f.make();
        EXPECT_EQ(window->mainContent()->currentPage(), window->page(c.shown));
        EXPECT_EQ(window->menuWidget()->navigationMenu()->currentId(), c.shown);
        EXPECT_TRUE(static_cast<FrameBaseWidget*>(window->page(c.shown))->getActivate());
    }
}

// The program's window builds its start page at once and the others in the next turns of
// the event loop; each page ends up as the window that builds all three at once has it.
TEST(SarvikSolution, PagesBuiltLaterAreListedActivatedAndGetTheirMessages)
{
    struct Case {
        int stored;
        int start;
        QString title;
    };
    for (const Case& c : {Case{0, 2, LTranslater::getTranstext(693)}, Case{3, 3, LTranslater::getTranstext(386)},
                          Case{10, 10, LTranslater::getTranstext(170)}}) {
        SCOPED_TRACE(c.stored);
        Fixture f;
        f.storeModule(c.stored);
        SarvikSolution::Options options = f.options();
        options.pagesLater = true;
        SarvikSolution window(nullptr, options);
        // Only the start page is there, current and active; the menu lists all three.
        EXPECT_EQ(window.mainContent()->pageCount(), 1);
        EXPECT_EQ(window.pagesToBuild().size(), 2u);
        QWidget* start = window.mainContent()->currentPage();
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(static_cast<FrameContainerBase*>(start)->getModel().moduleId, c.start);
        EXPECT_TRUE(static_cast<FrameBaseWidget*>(start)->getActivate());
        EXPECT_EQ(window.menuWidget()->navigationMenu()->currentId(), c.start);
        EXPECT_EQ(window.titleWidget()->titleText(), c.title);
        for (int id : {2, 3, 10}) EXPECT_FALSE(window.menuWidget()->navigationMenu()->hitRect(id).isEmpty()) << id;

        // The others follow the window's first paint.
        window.show();
        ASSERT_TRUE(waitFor([&] { return window.pagesToBuild().empty(); }));
        EXPECT_EQ(window.mainContent()->pageCount(), 3);
        EXPECT_EQ(window.mainContent()->currentPage(), start);
        for (int id : {2, 3, 10}) {
            auto* page = static_cast<FrameContainerBase*>(window.page(id));
            EXPECT_EQ(page->getModel().moduleId, id);
            EXPECT_EQ(page->getActivate(), id == c.start) << id;
            EXPECT_EQ(page->parentWidget(), window.mainContent()->pageHost()) << id;
        }
    }

    // A stock for the single-stock page before the page is there: the menu opens the page,
    // which shows that stock, as the page that was there would have.
    Fixture f;
    SarvikSolution::Options options = f.options();
    options.pagesLater = true;
    SarvikSolution window(nullptr, options);
    StockSearch stock;
    stock.kind = StockSearch::KindInstrument;
    stock.code = QStringLiteral("00700");
    stock.exchange = 7;
    stock.target = 1;
    FrameManager::getInstance()->FrameManagerSendMessage(stock);
    auto* single = qobject_cast<SarvikSignalStock*>(window.mainContent()->currentPage());
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->getActivate());
    EXPECT_EQ(single->currentStock(), stock);
    EXPECT_EQ(window.menuWidget()->navigationMenu()->currentId(), 3);
    // The trading page, built in a later turn, had the same message: it is not shown.
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.pagesToBuild().empty(); }));
    EXPECT_EQ(window.mainContent()->currentPage(), single);
    EXPECT_FALSE(window.tradingPage()->getActivate());
}

TEST(SarvikSolution, NavigationSwitchesPagesStoresTheChoiceAndEscapeGoesBack)
{
    Fixture f;
    auto window = f.make();
    auto* market = static_cast<FrameBaseWidget*>(window->page(2));
    auto* trading = window->tradingPage();

    clickEntry(*window, 10);
    EXPECT_EQ(window->mainContent()->currentPage(), trading);
    EXPECT_TRUE(trading->getActivate());
    EXPECT_FALSE(market->getActivate());
    EXPECT_EQ(f.storedModule(), 10);
    EXPECT_EQ(window->titleWidget()->titleText(), LTranslater::getTranstext(170));

    clickEntry(*window, 3);
    EXPECT_EQ(window->mainContent()->currentPage(), window->singleStockPage());
    EXPECT_EQ(f.storedModule(), 3);

    // Escape walks the history back: trading, then market.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->mainContent()->currentPage(), trading);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->mainContent()->currentPage(), market);
    EXPECT_EQ(f.storedModule(), 2);

    // An entry with no page only changes the title.
    NavigationStruct unknown;
    unknown.moduleId = 42;
    unknown.title = QStringLiteral("elsewhere");
    window->onCurrentMenu(unknown);
    EXPECT_EQ(window->titleWidget()->titleText(), QStringLiteral("elsewhere"));
    EXPECT_EQ(window->mainContent()->currentPage(), market);
    EXPECT_EQ(f.storedModule(), 2);

    // A stock message for the trading page moves menu and content together.
    StockSearch toTrading;
    toTrading.target = 11;
    FrameManager::getInstance()->FrameManagerSendMessage(toTrading);
    EXPECT_TRUE(waitFor([&] { return window->mainContent()->currentPage() == trading; }));
}

TEST(SarvikSolution, DataLayerEventsReachTheGuiThread)
{
    Fixture f;
    auto window = f.make();
    QThread* gui = QThread::currentThread();

    // Quote service status from a data-layer thread: sigStates on the GUI thread with the point.
    QThread* statesThread = nullptr;
    MsgServiceStatus seen;
    QPoint seenPoint;
    QObject::connect(window.get(), &SarvikSolution::sigStates, window.get(), [&](MsgServiceStatus s, QPoint p) {
        statesThread = QThread::currentThread();
        seen = s;
        seenPoint = p;
    }, Qt::DirectConnection);
    std::thread([] {
        MsgServiceStatus status;
        status.type = 1;
        status.state = 1;
        StockDataCenter::getInstance()->sigServiceStatusChanged(status);
    }).join();
    ASSERT_TRUE(waitFor([&] { return statesThread != nullptr; }));
    EXPECT_EQ(statesThread, gui);
    EXPECT_EQ(seen.type, 1);
    EXPECT_EQ(seen.state, 1);
    // The window covers the whole width: 35 px above the area's corner.
    EXPECT_EQ(seenPoint, available().bottomRight() - QPoint(0, 35));
    // The server-status notice box counts the drop (it speaks up at the third).
    EXPECT_TRUE(waitFor([&] { return window->suspensionBox()->downReports(0) == 1; }));

    // Rights command from a data-layer thread: the centre's rights-changed signal is raised
    // again on the GUI thread.
    std::atomic<QThread*> rightsThread{nullptr};
    std::atomic<int> rightsCommand{0};
    boost::signals2::scoped_connection rights = StockDataCenter::getInstance()->sigPowerChange.connect([&](int c) {
        rightsCommand = c;
        rightsThread = QThread::currentThread();
    });
    std::thread([] { StockDataCenter::getInstance()->sigUserPowerChanged(4); }).join();
    ASSERT_TRUE(waitFor([&] { return rightsThread.load() != nullptr; }));
    EXPECT_EQ(rightsThread.load(), gui);
    EXPECT_EQ(rightsCommand.load(), 4);
}

// A quote server that stays silent reports its link down once and is not reached again: the
// bar shows the link down at its check, and the service notice says so with it, not after two
// more reports that may be minutes away; the link's return clears both.
TEST(SarvikSolution, TheServiceNoticeShowsTheQuoteLinkDownWhenTheBarDoes)
{
    Fixture f;
    f.feed->connected = false;
    f.feed->reconnectSucceeds = false;
    SarvikSolution::Options options = f.options();
    options.bottomTimings.linkCheckMs = 0;
    SarvikSolution window(nullptr, options);
    SuspensionMessageBox* notice = window.suspensionBox();
    const QString down = LTranslater::getTranstext(191);
    const auto report = reportQuoteService;
    report(1);
    ASSERT_TRUE(waitFor([&] { return f.feed->reconnects >= 1; }));
    EXPECT_EQ(window.bottomWidget()->linkStateText(), down);
    EXPECT_TRUE(waitFor([&] { return !notice->message(0).isEmpty(); }))
        << "the bar shows the quote link down and the notice has no line for it";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->reconnecting());

    f.feed->connected = true;
    report(2);
    EXPECT_TRUE(waitFor([&] { return window.bottomWidget()->linkStateText() == LTranslater::getTranstext(192); }));
    EXPECT_TRUE(waitFor([&] { return notice->message(0).isEmpty() && !notice->isVisible(); }));
}

// While the quote link is lost the quote pages' prices are old: the pages show in grey until
// the link is back (the trading page, fed by the order system, keeps its colours).
TEST(SarvikSolution, QuotePagesShowGreyWhileTheQuoteLinkIsDown)
{
    Fixture f;
    f.feed->connected = false;
    f.feed->reconnectSucceeds = false;
    SarvikSolution::Options options = f.options();
    options.bottomTimings.linkCheckMs = 0;
    SarvikSolution window(nullptr, options);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A red price on the market page, where the page paints it.
    auto* price = new QLabel(window.page(2));
    price->setAutoFillBackground(true);
    QPalette red = price->palette();
    red.setColor(QPalette::Window, QColor(255, 55, 55));
    price->setPalette(red);
    price->setGeometry(300, 300, 40, 20);
    price->show();
    auto shown = [&] {
        QCoreApplication::processEvents();
        const QPoint at = price->mapTo(window.mainContent(), price->rect().center());
        return window.mainContent()->grab().toImage().pixelColor(at);
    };
    const auto report = reportQuoteService;
    EXPECT_EQ(shown(), QColor(255, 55, 55));

    report(1);
    ASSERT_TRUE(waitFor([&] { return window.bottomWidget()->quoteStale(); }));
    const QColor stale = shown();
    EXPECT_TRUE(stale.red() == stale.green() && stale.green() == stale.blue()) << stale.name().toStdString();
    EXPECT_NE(window.page(3)->graphicsEffect(), nullptr);
    // The trading page keeps its order-system figures in colour; its quote panels grey.
    EXPECT_EQ(window.page(10)->graphicsEffect(), nullptr);
    ASSERT_NE(window.tradingPage(), nullptr);
    const QList<QWidget*> quoted = window.tradingPage()->quoteFedPanels();
    ASSERT_EQ(quoted.size(), 2);
    for (QWidget* panel : quoted) EXPECT_NE(panel->graphicsEffect(), nullptr);
    // The second service coming back is not the quote link.
    MsgServiceStatus second;
    second.type = 2;
    second.state = 2;
    StockDataCenter::getInstance()->sigServiceStatusChanged(second);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.bottomWidget()->quoteStale());

    f.feed->connected = true;
    report(2);
    ASSERT_TRUE(waitFor([&] { return !window.bottomWidget()->quoteStale(); }));
    EXPECT_EQ(shown(), QColor(255, 55, 55));
    EXPECT_EQ(window.page(3)->graphicsEffect(), nullptr);
    for (QWidget* panel : quoted) EXPECT_EQ(panel->graphicsEffect(), nullptr);
}

// A quote page built while the link is down (the program's window builds them after its first
// paint) shows grey from the start.
TEST(SarvikSolution, AQuotePageBuiltWhileTheQuoteLinkIsDownShowsGrey)
{
    Fixture f;
    f.feed->connected = false;
    f.feed->reconnectSucceeds = false;
    SarvikSolution::Options options = f.options();
    options.bottomTimings.linkCheckMs = 0;
    options.pagesLater = true;
    SarvikSolution window(nullptr, options);
    ASSERT_FALSE(window.pagesToBuild().empty());
    MsgServiceStatus status;
    status.type = 1;
    status.state = 1;
    StockDataCenter::getInstance()->sigServiceStatusChanged(status);
    ASSERT_TRUE(waitFor([&] { return window.bottomWidget()->quoteStale(); }));
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.pagesToBuild().empty(); }));
    EXPECT_NE(window.page(2)->graphicsEffect(), nullptr);
    EXPECT_NE(window.page(3)->graphicsEffect(), nullptr);
    EXPECT_EQ(window.page(10)->graphicsEffect(), nullptr);
    f.feed->connected = true;
    status.state = 2;
    StockDataCenter::getInstance()->sigServiceStatusChanged(status);
    ASSERT_TRUE(waitFor([&] { return !window.bottomWidget()->quoteStale(); }));
    EXPECT_EQ(window.page(3)->graphicsEffect(), nullptr);
}

// A press that closes an open drop-down goes on to what it fell on, so another drop-down opens
// on its first click; a press on the open one's own opener only closes it. The clicks go
// through the window system's way in, where Qt routes them to the open popup.
TEST(SarvikSolution, ADropDownOpensOnItsFirstClickWhileAnotherIsOpen)
{
    Fixture f;
    auto window = f.make();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    BottomWidget* bar = window->bottomWidget();
    QWidget* link = bar->linkWidget();
    QComboBox* markets = bar->marketBox();
    auto* tool = window->menuWidget()->findChild<QPushButton*>(QStringLiteral("menuSettingBtn"));
    ASSERT_NE(tool, nullptr);
    auto click = [&](QWidget* w) {
        QWindow* handle = window->windowHandle();
        const QPoint at = w->mapTo(window.get(), w->rect().center());
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    };
    auto lineList = [&] { return bar->linkSelectPopup() && bar->linkSelectPopup()->isVisible(); };
    auto marketList = [&] { return markets->view()->isVisible(); };
    auto toolMenu = [&] { return window->menuToolWidget()->isVisible(); };
    struct Opener {
        const char* name;
        QWidget* widget;
        std::function<bool()> open;
    };
    const std::vector<Opener> openers = {Opener{"line list", link, lineList},
                                         Opener{"market list", markets, marketList},
                                         Opener{"tool menu", tool, toolMenu}};
    auto closeAll = [&] {
        markets->hidePopup();
        window->menuToolWidget()->hide();
        if (bar->linkSelectPopup()) bar->linkSelectPopup()->hide();
        QCoreApplication::processEvents();
    };
    for (const Opener& first : openers)
        for (const Opener& second : openers) {
            // The market list opens over its box: a click there is a click on the list.
            if (first.widget == second.widget && second.widget == markets) continue;
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            click(first.widget);
            ASSERT_TRUE(first.open());
            click(second.widget);
            if (first.widget == second.widget) {
                EXPECT_FALSE(first.open()) << "a press on its opener did not close the popup";
            } else {
                EXPECT_FALSE(first.open());
                EXPECT_TRUE(second.open()) << "the first click only closed the other popup";
            }
            closeAll();
        }
}

TEST(SarvikSolution, FillsShowANoticePlayASoundOrNothingAndALockedPageOnlySounds)
{
    Fixture f;
    auto window = f.make();
    int plays = 0;
    window->bargainMessage()->setSoundOutput([&] { ++plays; });
    struct Case {
        bool loggedIn; // false: the trading page is locked, its order-system session kept
        bool notices;
        bool sound;
        int bargains;
        int sounds;
    };
    for (const Case c : {Case{true, true, true, 1, 0}, Case{true, true, false, 1, 0}, Case{true, false, true, 0, 1},
                         Case{true, false, false, 0, 0}, Case{false, true, true, 0, 1}, Case{false, true, false, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.loggedIn << c.notices << c.sound);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(c.loggedIn);
        SystemSingleton::getInstance()->setMessTrade(c.notices);
        SystemSingleton::getInstance()->setSoundTrade(c.sound);
        QSignalSpy bargains(window.get(), &SarvikSolution::sigBargain);
        QSignalSpy sounds(window.get(), &SarvikSolution::sigSounds);
        TradeOverInfoData fill;
        fill.tradeId = QStringLiteral("T-1");
        // Raised on an order-system thread, as the channel does.
        std::thread([fill] { emit OMSTradeChannel::getInstance()->sigRespTradeOver(fill); }).join();
        // A marker queued behind the fill: once it ran, the fill was handled.
        bool marker = false;
        QMetaObject::invokeMethod(window.get(), [&] { marker = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(waitFor([&] { return marker; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(bargains.count(), c.bargains);
        EXPECT_EQ(sounds.count(), c.sounds);
        if (!bargains.isEmpty()) {
            EXPECT_EQ(bargains[0][1].value<TradeOverInfoData>().tradeId, QStringLiteral("T-1"));
        }
        // The fill notice shows itself for a notice and plays the sound when it is on.
        EXPECT_EQ(window->bargainMessage()->isVisible(), c.bargains == 1);
        EXPECT_EQ(plays, c.sound ? 1 : 0);
        window->bargainMessage()->hide();
        plays = 0;
    }
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
}

// The fill notice opens inside the window, clear of the corner a resize is taken by and of the
// bottom bar's line list, which opens without covering it; a drag from the window's corner that
// ends on the notice asks for nothing, a click on it asks for the messages.
TEST(SarvikSolution, TheFillNoticeStandsClearOfTheResizeCornerAndTheLineList)
{
    Fixture f;
    auto window = f.make();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    SystemSingleton::getInstance()->setMessTrade(true);
    SystemSingleton::getInstance()->setSoundTrade(false);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    BargainMessage* notice = window->bargainMessage();
    BottomWidget* bar = window->bottomWidget();
    for (const QSize size : {window->minimumSize(), QSize(1600, 900)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->setGeometry(QRect(QPoint(40, 30), size));
        QCoreApplication::processEvents();
        notice->hide();
        TradeOverInfoData fill;
        fill.tradeId = QStringLiteral("T-1");
        fill.side = 1;
        fill.name = QStringLiteral("Tencent");
        fill.code = QStringLiteral("00700");
        fill.volume = 100;
        fill.price = 300;
        fill.tradeTimeText = QStringLiteral("10:00:00");
        emit OMSTradeChannel::getInstance()->sigRespTradeOver(fill);
        ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
        const QRect shown = notice->frameGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(frame.contains(shown)) << "outside the window";
        const QRect barArea(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        EXPECT_FALSE(shown.intersects(barArea)) << "over the bottom bar";
        // The corner the frameless helper takes a resize by, with room around it.
        const QRect corner(frame.bottomRight() - QPoint(30, 30), frame.bottomRight());
        EXPECT_FALSE(shown.intersects(corner)) << "over the resize corner";

        bar->onLinkBtnClicked();
        BottomLinkSeletWidget* lines = bar->linkSelectPopup();
        ASSERT_NE(lines, nullptr);
        LinkData a, b, c;
        a.linkName = QStringLiteral("Main");
        b.linkName = QStringLiteral("Backup");
        c.linkName = QStringLiteral("Third");
        lines->slotDataBack({a, b, c});
        lines->fitToRows();
        ASSERT_TRUE(waitFor([&] { return lines->isVisible() && lines->height() > 24; }));
        EXPECT_FALSE(lines->frameGeometry().intersects(shown))
            << "the line list opens over the notice: " << lines->frameGeometry().x() << "," << lines->frameGeometry().y() << " "
            << lines->width() << "x" << lines->height() << "; notice " << shown.x() << "," << shown.y() << " " << shown.width()
            << "x" << shown.height() << "; bar " << barArea.x() << "," << barArea.y() << " " << barArea.width() << "x"
            << barArea.height() << "; screen " << QGuiApplication::primaryScreen()->availableGeometry().width() << "x"
            << QGuiApplication::primaryScreen()->availableGeometry().height();
        lines->hide();

        // A resize drag from the window's corner that ends over the notice.
        QSignalSpy asked(notice, &BargainMessage::sigShow);
        const QPoint body(notice->width() / 2, notice->height() - 8);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(frame.bottomRight()));
        QTest::mouseRelease(notice, Qt::LeftButton, Qt::NoModifier, body);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(frame.bottomRight()));
        EXPECT_EQ(asked.count(), 0) << "a release alone acted";
        QTest::mouseClick(notice, Qt::LeftButton, Qt::NoModifier, body);
        EXPECT_EQ(asked.count(), 1);
    }
    notice->hide();
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
}

TEST(SarvikSolution, SettingsOpenOnTheAskedPageAndTheTradingPageRereadsThem)
{
    Fixture f;
    auto window = f.make();
    std::vector<int> shownPages;
    window->menuToolWidget()->setSettingsRunner([&](MenuSettingWindow& settings) {
        shownPages.push_back(settings.currentPage());
        // The user moves on to the trading-lock page before closing.
        if (shownPages.size() == 1) settings.choiceButton(3)->click();
    });
    // The trading page hands changed settings to its order ticket.
    QObject* ticket = nullptr;
    for (QObject* o : window->tradingPage()->findChildren<QObject*>())
        if (o->inherits("TradingPanel")) ticket = o;
    ASSERT_NE(ticket, nullptr);
    QSignalSpy settingReads(ticket, SIGNAL(SigSet()));
    // A page asks for the settings (simple message 0): the trade page.
    FrameManager::getInstance()->FrameManagerSendMessage(FrameMessage::make(FrameMessage::OpenSettings));
    EXPECT_EQ(shownPages, std::vector<int>{1});
    EXPECT_EQ(settingReads.count(), 1);
    EXPECT_EQ(window->menuToolWidget()->lastSettingsPage(), 3);
    // From the tool pop-up (page 0): the page shown last.
    window->menuToolWidget()->openSettings(0);
    EXPECT_EQ(shownPages, (std::vector<int>{1, 3}));
    EXPECT_EQ(settingReads.count(), 2);
}

// The layout restore acts on the trading page from every page it is offered on, and says so:
// from the settings window (which closes on it) and from the title bar.
TEST(SarvikSolution, LayoutRestoreFromAnyPagePutsTheTradingPanelsBackAndSaysSo)
{
    Fixture f;
    auto window = f.make();
    SarvikAppTrading* trading = window->tradingPage();
    ASSERT_NE(trading, nullptr);
    ASSERT_NE(window->mainContent()->currentPage(), trading);
    // The watch list, found by its class as the shell knows the page's panels only as widgets.
    QWidget* list = nullptr;
    for (QWidget* w : trading->findChildren<QWidget*>())
        if (w->inherits("SelfStockList")) list = w;
    ASSERT_NE(list, nullptr);
    const QRect defaultList = list->geometry();
    window->menuToolWidget()->setSettingsRunner([](MenuSettingWindow& settings) {
        settings.choiceButton(2)->click();
        settings.layoutPage()->restoreButton()->click();
    });
    auto notice = [&] { return window->findChild<QMessageBox*>(QStringLiteral("layoutRestoreNotice")); };
    const struct {
        const char* from;
        std::function<void()> press;
    } cases[] = {
        {"settings window", [&] { window->menuToolWidget()->openSettings(2); }},
        {"title bar", [&] { window->titleWidget()->findChild<QPushButton*>(QStringLiteral("restoreBtn"))->click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        delete notice();
        list->setGeometry(40, 50, 300, 200);
        c.press();
        EXPECT_EQ(list->geometry(), defaultList);
        QMessageBox* shown = notice();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->text(), LTranslater::getTranstext(9590));
    }
}

TEST(SarvikSolution, ClosedOrDestroyedWindowHearsNoMoreOfTheDataLayer)
{
    Fixture f;
    // A data-layer thread keeps reporting while the window is closed and destroyed.
    std::atomic<bool> stop{false};
    std::thread reporter([&] {
        MsgServiceStatus status;
        status.type = 1;
        status.state = 2;
        while (!stop) {
            StockDataCenter::getInstance()->sigServiceStatusChanged(status);
            StockDataCenter::getInstance()->sigUserPowerChanged(2);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 3; ++round) {
        auto window = f.make();
        QSignalSpy states(window.get(), &SarvikSolution::sigStates);
        ASSERT_TRUE(waitFor([&] { return states.count() > 0; }));
        if (round == 0) {
            window->close();
            QCoreApplication::processEvents();
            const int before = states.count();
            // Reports raised after the close are not relayed (one queued before it may land).
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_LE(states.count(), before + 1);
            // The close saved the trading page's layout, which also ends its channel thread.
            EXPECT_TRUE(window->tradingPage()->channelThread()->isFinished());
        }
    }
    stop = true;
    reporter.join();
    QCoreApplication::processEvents();
}

// The stored form of a window's place, as QWidget::saveGeometry writes it (major version 2
// has no separate window geometry).
static QByteArray savedGeometry(int major, const QRect& rect, bool maximized)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32(0x1D9D0CB) << quint16(major) << quint16(0) << rect << rect << qint32(0) << quint8(maximized)
        << quint8(0) << qint32(available().width());
    if (major > 2) out << rect;
    return bytes;
}

TEST(SarvikSolution, GeometryIsRestoredAsSavedInsideTheAvailableArea)
{
    const QRect a = available();
    auto byQt = [](const QRect& r) {
        QWidget model;
        model.setGeometry(r);
        return model.saveGeometry();
    };
    struct Case {
        const char* name;
        QByteArray saved;
        QRect expected;
    };
    const Case cases[] = {
        {"inside the screen", byQt(QRect(a.topLeft() + QPoint(30, 40), QSize(600, 450))),
         QRect(a.topLeft() + QPoint(30, 40), QSize(600, 450))},
        // Covering the whole available area (the first start's place): not a pixel lower.
        {"the whole area", byQt(a), a},
        {"past the bottom edge", byQt(QRect(a.left(), a.top() + 300, 600, a.height())),
         QRect(a.left(), a.top(), 600, a.height())},
        {"on a screen that is gone", byQt(QRect(a.right() + 4000, a.top() + 50, 600, 450)),
         QRect(a.right() + 1 - 600, a.top() + 50, 600, 450)},
        {"an older form", savedGeometry(2, QRect(a.topLeft() + QPoint(10, 20), QSize(500, 400)), false),
         QRect(a.topLeft() + QPoint(10, 20), QSize(500, 400))},
        {"maximized", savedGeometry(3, QRect(a.topLeft() + QPoint(10, 20), QSize(500, 400)), true), a},
        {"not a geometry", QByteArray("not a geometry"), QRect(0, 0, a.width(), a.height())},
        {"cut short", byQt(QRect(10, 20, 500, 400)).left(30), QRect(0, 0, a.width(), a.height())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        {
            QSettings settings(f.positionIni(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Sarvikmain/main"), c.saved);
        }
        auto window = f.make();
        // The window's minimum size may be larger than the small offscreen screen.
        EXPECT_EQ(window->geometry().topLeft(), c.expected.topLeft());
        EXPECT_EQ(window->size(), c.expected.size().expandedTo(window->minimumSize()));
    }
}

TEST(SarvikSolution, KeepsAWorkingMinimumSizeAndResizesFromItsEdges)
{
    Fixture f;
    auto window = f.make();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_GE(window->minimumWidth(), SarvikSolution::kMinimumWidth);
    EXPECT_GE(window->minimumHeight(), SarvikSolution::kMinimumHeight);
    window->resize(500, 300);
    EXPECT_GE(window->width(), SarvikSolution::kMinimumWidth);
    EXPECT_GE(window->height(), SarvikSolution::kMinimumHeight);

    window->setGeometry(QRect(QPoint(0, 0), window->minimumSize()));
    QCoreApplication::processEvents();
    // Each edge and corner is the window's own, where the frameless helper takes the drag.
    const int w = window->width(), h = window->height();
    for (const QPoint p : {QPoint(1, h / 2), QPoint(w - 2, h / 2), QPoint(w / 2, h - 2), QPoint(w / 2, 1),
                           QPoint(w - 2, h - 2), QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2)})
        EXPECT_EQ(window->childAt(p), nullptr) << p.x() << "," << p.y();
    // Dragging the bottom-right corner makes it larger.
    const QPoint corner(w - 2, h - 2);
    QTest::mouseMove(window.get(), corner);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, corner);
    QMouseEvent drag(QEvent::MouseMove, QPointF(corner + QPoint(60, 40)), QPointF(window->mapToGlobal(corner + QPoint(60, 40))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drag);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, corner + QPoint(60, 40));
    // The helper follows the cursor to within a pixel.
    EXPECT_NEAR(window->width(), w + 60, 1);
    EXPECT_NEAR(window->height(), h + 40, 1);
}

// At the smallest size every page lies inside the content area, the market page's menu, list
// and order book side by side within it, the bottom bar's ticker ends before the market flags,
// and the trading page's scroll bars reach every panel.
TEST(SarvikSolution, AtItsMinimumSizeEveryPageFitsOrScrollsToEveryPanel)
{
    // A small laptop's screen, which the trading page sizes its content from.
    const QRect area(0, 0, 1366, 768);
    auto& services = SarvikAppTrading::services();
    const auto savedScreen = services.screenRect;
    services.screenRect = [area](const QWidget*) { return area; };
    Fixture f;
    f.feed->setStates({{0, QStringLiteral("交易中")}, {1, QStringLiteral("交易中")}, {2, QStringLiteral("交易中")}});
    SarvikSolution::Options options = f.options();
    options.screenArea = [area] { return area; };
    auto window = std::make_unique<SarvikSolution>(nullptr, options);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->setGeometry(QRect(QPoint(0, 0), window->minimumSize()));
    ASSERT_EQ(window->size(), QSize(SarvikSolution::kMinimumWidth, window->minimumHeight()));
    auto inside = [](QWidget* child, QWidget* parent) {
        return QRect(QPoint(0, 0), parent->size()).contains(QRect(child->mapTo(parent, QPoint(0, 0)), child->size()));
    };
    BottomWidget* bar = window->bottomWidget();
    ASSERT_TRUE(bar->stateWidget()->isVisible());
    EXPECT_TRUE(inside(bar->stateWidget(), bar));
    EXPECT_LE(bar->indexView()->geometry().right(), bar->stateWidget()->geometry().left());

    for (const int id : {3, 10, 2}) {
        SCOPED_TRACE(id);
        clickEntry(*window, id);
        QWidget* page = window->page(id);
        ASSERT_TRUE(waitFor([&] { return page && page->isVisible(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(inside(page, window->mainContent()));
        EXPECT_TRUE(inside(window->mainContent(), window.get()));
    }
    // The market page's menu, notice bar, list and order book: each inside, none over another.
    QList<QWidget*> parts;
    for (QWidget* w : window->page(2)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) parts << w;
    EXPECT_GE(parts.size(), 2);
    for (int i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(parts[i]->metaObject()->className());
        EXPECT_TRUE(inside(parts[i], window->page(2)));
        for (int j = i + 1; j < parts.size(); ++j) EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()));
    }

    SarvikAppTrading* trading = window->tradingPage();
    QScrollArea* scroll = trading->mainScroll();
    const QSize view = scroll->viewport()->size();
    const QSize reach(view.width() + scroll->horizontalScrollBar()->maximum(),
                      view.height() + scroll->verticalScrollBar()->maximum());
    int panels = 0;
    for (QWidget* panel : trading->contentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (panel->isHidden()) continue;
        ++panels;
        SCOPED_TRACE(panel->metaObject()->className());
        EXPECT_LE(panel->geometry().right() + 1, reach.width());
        EXPECT_LE(panel->geometry().bottom() + 1, reach.height());
    }
    EXPECT_GE(panels, 5);
    window.reset();
    services.screenRect = savedScreen;
}

// A window that covers its screen's area keeps no rim of its own, so the trading page's content
// (sized from the screen's area) fits it and nothing scrolls sideways under either shipped skin,
// whose scroll bars are narrower or wider than the plain style's; a low screen's page scrolls
// down to its table only. A smaller window has its rim again for dragging its edges.
TEST(SarvikSolution, ACoveringWindowLeavesTheTradingPageNothingToScrollSideways)
{
    const QRect wide(0, 0, 1920, 1080), low(0, 0, 1366, 768);
    const std::function<void()> plain = [] { qApp->setStyleSheet(QString()); };
    const std::function<void()> dark = [] { Initialize::INITIALIZE(0); };
    const std::function<void()> light = [] { Initialize::loadLightSkin(); };
    // The plain style's bars are wider than the room the page keeps for one: it is no skin of
    // the program's, and only its wide screen, which needs no bar, is asked of it.
    const struct {
        const char* name;
        std::function<void()> load;
        QRect area;
        bool scrollsDown;
    } cases[] = {{"plain", plain, wide, false}, {"dark", dark, wide, false}, {"dark", dark, low, true},
                 {"light", light, wide, false}, {"light", light, low, true}};
    auto& services = SarvikAppTrading::services();
    const auto savedScreen = services.screenRect;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.area.width()));
        c.load();
        const QRect area = c.area;
        services.screenRect = [area](const QWidget*) { return area; };
        Fixture f;
        SarvikSolution::Options options = f.options();
        options.screenArea = [area] { return area; };
        auto window = std::make_unique<SarvikSolution>(nullptr, options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_EQ(window->geometry(), area);
        clickEntry(*window, 10);
        SarvikAppTrading* trading = window->tradingPage();
        ASSERT_TRUE(waitFor([&] { return trading && trading->isVisible(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->centralWidget()->geometry(), window->rect());
        QScrollArea* scroll = trading->mainScroll();
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
            << "content " << trading->contentWidget()->width() << " in a view of " << scroll->viewport()->width()
            << " beside a scroll bar of " << scroll->verticalScrollBar()->width();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        // The low screen's page scrolls down to its table, beside the bar that brought the fault.
        if (c.scrollsDown) EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        else EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        // Nor does the table shown below (positions): its columns fit a wide screen, and its blank
        // last column takes what they leave and no more.
        if (area == wide) {
            int tables = 0;
            for (CustomTable* table : trading->findChildren<CustomTable*>()) {
                if (!table->isVisible()) continue;
                ++tables;
                EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "a table " << table->viewport()->width() << " wide";
            }
            EXPECT_GE(tables, 1);
        }
        if (area == wide && std::string(c.name) == "dark") {
            window->setGeometry(QRect(100, 50, 1300, 800));
            QCoreApplication::processEvents();
            EXPECT_EQ(window->centralWidget()->geometry(), window->rect().adjusted(4, 4, -4, -4));
        }
    }
    qApp->setStyleSheet(QString());
    services.screenRect = savedScreen;
}

TEST(SarvikSolution, RebootEndsTheEventLoopWithItsCode)
{
    Fixture f;
    auto window = f.make();
    for (const int code : {100, 101, -1, 0}) {
        SCOPED_TRACE(code);
        SettingSingleton::getInstance()->setSwitchUser(false);
        QTimer::singleShot(0, window.get(), [&] { window->onReboot(code); });
        EXPECT_EQ(QApplication::exec(), code);
        EXPECT_TRUE(SettingSingleton::getInstance()->getSwitchUser());
    }
    // The tool pop-up's "switch user" button takes the same way with 100.
    QTimer::singleShot(0, window.get(), [&] {
        window->menuToolWidget()->findChild<QPushButton*>(QStringLiteral("radiusLBtn"))->click();
    });
    EXPECT_EQ(QApplication::exec(), 100);
    SettingSingleton::getInstance()->setSwitchUser(false);
}

TEST(SarvikSolution, ToolMenuTogglesAndMaximizeFollowsTheWindow)
{
    Fixture f;
    auto window = f.make();
    window->show();
    QPushButton* settings = window->menuWidget()->findChild<QPushButton*>(QStringLiteral("menuSettingBtn"));
    ASSERT_NE(settings, nullptr);
    settings->click();
    EXPECT_TRUE(window->menuToolWidget()->isVisible());
    window->menuToolWidget()->hide();

    // Covering the available area counts as maximized; the maximize button restores the
    // centred minimum size and clears the state.
    EXPECT_TRUE(window->titleWidget()->maxState());
    // The test screen is narrower than the minimum width the trading page asks for (at least
    // 1000): give the window room to restore to a smaller size.
    if (window->minimumWidth() >= available().width()) {
        window->setMinimumWidth(available().width() / 2);
        ScreensDpi::getInstance().setMinwidth(available().width() / 2);
        window->setGeometry(available());
    }
    window->onMaxSize();
    EXPECT_FALSE(window->titleWidget()->maxState());
    EXPECT_LT(window->width(), available().width());
    window->onMaxSize();
    EXPECT_TRUE(window->titleWidget()->maxState());
    EXPECT_EQ(window->geometry().topLeft(), available().topLeft());
    EXPECT_EQ(window->width(), available().width());

    // Dragged away from the corner: no longer maximized.
    window->move(available().topLeft() + QPoint(40, 30));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->titleWidget()->maxState());
}

TEST(SarvikSolution, ScreenshotsOfEachPageInBothSkins)
{
    Fixture f;
    auto window = f.make();
    window->resize(1280, 800);
    window->show();
    for (const int skin : {0, 1}) {
        if (skin == 0) Initialize::INITIALIZE(0);
        else Initialize::loadLightSkin();
        const QString name = skin == 0 ? QStringLiteral("dark") : QStringLiteral("light");
        for (const int id : {2, 3, 10}) {
            clickEntry(*window, id);
            QCoreApplication::processEvents();
            StationTest::screenshot(window.get(), QStringLiteral("main-window-%1-%2").arg(id).arg(name));
        }
        window->menuToolWidget()->show();
        window->menuToolWidget()->adjustSize();
        StationTest::screenshot(window->menuToolWidget(), QStringLiteral("tool-menu-%1").arg(name));
        window->menuToolWidget()->hide();
        window->menuWidget()->userCard()->adjustSize();
        StationTest::screenshot(window->menuWidget()->userCard(), QStringLiteral("user-card-%1").arg(name));
    }
    qApp->setStyleSheet(QString());
}

TEST(SarvikSolution, DpiChangeOfTheWindowsScreenReachesThePages)
{
    Fixture f;
    auto window = f.make();
    QSignalSpy dpi(&ScreensDpi::getInstance(), &ScreensDpi::dpiChanged);
    int scaleMessages = 0;
    QMetaObject::Connection counter = QObject::connect(
        FrameManager::getInstance(), &FrameManager::SigSimpleMessage, [&](const QVariant& message) {
            int value = -1;
            if (FrameMessage::read(message, value) && value == FrameMessage::ScaleChanged) ++scaleMessages;
        });
    ScreensDpi& scale = ScreensDpi::getInstance();
    const int startIndex = scale.getCurrentIndex();
    // Another screen: ScreensDpi hears of it, the pages do not, the step stays.
    window->onScreenDpiChanged(144.0, window->currentScreen() + 1);
    EXPECT_EQ(dpi.count(), 1);
    EXPECT_EQ(scaleMessages, 0);
    EXPECT_EQ(scale.getCurrentIndex(), startIndex);
    // The window's screen: one scale message for every frame widget, and the pages read the
    // new step and the ratio to the old one.
    window->onScreenDpiChanged(120.0, window->currentScreen());
    EXPECT_EQ(dpi.count(), 2);
    EXPECT_EQ(dpi[1][0].toDouble(), 120.0);
    EXPECT_EQ(scaleMessages, 1);
    struct Step {
        double dpi, rate, ratio;
    };
    const double startRate = scale.getRealRate(startIndex);
    EXPECT_DOUBLE_EQ(scale.getRealRate(), 1.25);
    EXPECT_DOUBLE_EQ(scale.getScaleRatio(), 1.25 / startRate);
    for (const Step& step : {Step{192.0, 2.0, 2.0 / 1.25}, Step{96.0, 1.0, 0.5}}) {
        window->onScreenDpiChanged(step.dpi, window->currentScreen());
        EXPECT_DOUBLE_EQ(scale.getRealRate(), step.rate) << step.dpi;
        EXPECT_DOUBLE_EQ(scale.getNewRate(), step.rate) << step.dpi;
        EXPECT_DOUBLE_EQ(scale.getScaleRatio(), step.ratio) << step.dpi;
    }
    QObject::disconnect(counter);
    scale.setCurrentIndex(startIndex);
}
