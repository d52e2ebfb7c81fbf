// The quote side panel over the business library logged in to the in-process local backend: a
// Hong Kong stock with its deals, a US stock without and then with the quote right (the right
// changed by the quote server's command, raised off the GUI thread), halted and delisted marks,
// the watch list through the context menu, and the server-time poll through the trading
// channel refreshing the real instrument files. Screenshots in the terminal's skin go to the
// build folder.

#include "LoggedInCentre.h"
#include "TestPictures.h"

#include "AppStockPanel.h"
#include "MiniStockSellOrBuyWidget.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikSignalStock/DealTableWidget.h>
#include <SarvikSignalStock/MiniStockWidget.h>
#include <SarvikSignalStock/MiniTradingTickWidget.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <QV/Testing/EventsUntil.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <QV/Base/Common/WallClock.h>

namespace {

using QV::Testing::ServerClock;

bool settlePanel(const std::function<bool()>& condition, int limitMs = 30000)
{
    return QV::Testing::eventsUntil(condition, limitMs);
}

// Lets posted work run for a while (pictures only; nothing is asserted on it).
void drainPanel(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class AppStockPanelBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }

    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates.books = 10;
        options.rates.deals = 20;
        options.rates.timeShare = 5;
        // A Hong Kong and mainland morning on the quote server, whatever the hour the test runs at.
        const QDate today = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
        clock->set(QDateTime(today, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), true);
        for (int exchange : {5, 7, 9}) rightsBefore[exchange] = SystemSingleton::getInstance()->getStockPower(exchange, false);
        usOptionBefore = SystemSingleton::getInstance()->getStockPower(9, true);
        ASSERT_TRUE(startBackendAndLogIn("qv-apptrading-stockpanel", options, {10, "00700", false}));
        // The shell's part: a quote-right change read by the centre is raised to the pages. Here
        // it is raised on the decoder thread, so the panel has to hand it to the GUI thread.
        connections.emplace_back(centre->sigUserPowerChanged.connect([this](int command) {
            ++rightChanges;
            centre->sendPowerChange(command);
        }));
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        logOutAndStopBackend();
        AppUserHighPowerResponse r;
        r.hk_dalu = r.hk_all = r.hk_kcik = rightsBefore[7];
        r.us_dalu = r.us_all = r.us_kcik = rightsBefore[9];
        r.us_option = usOptionBefore;
        SystemSingleton::getInstance()->checkUserPower(r, false);
    }

    // The quote server tells the terminal its rights changed; the centre reads them again.
    ::testing::AssertionResult changeRights(bool us, const char* command)
    {
        centre->setRightsSource([us](AppUserHighPowerResponse& r) {
            r.in_whitelist = true;
            r.da_lu = true;
            r.hk_dalu = r.hk_all = r.hk_kcik = true;
            r.us_dalu = r.us_all = r.us_kcik = us;
            return true;
        });
        const int before = rightChanges.load();
        backend->quotes().sendServerCommand(command);
        if (!settlePanel([&] { return rightChanges.load() > before; }))
            return ::testing::AssertionFailure() << "the rights command " << command << " was not read";
        return ::testing::AssertionSuccess();
    }

    static StockSearch indexed(const QString& code, int exchange)
    {
        StockSearch s = StockSearchCache::getInstance()->quickGet(code, exchange);
        // As the order ticket hands it on: a plain selection.
        s.target = 0;
        return s;
    }

    static void shot(QWidget& w, const char* name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(apptradingtest::picturePath(QStringLiteral("apptrading-stockpanel-%1.png").arg(QLatin1String(name)))))
            << name;
    }

    std::map<int, bool> rightsBefore;
    bool usOptionBefore = false;
    std::atomic<int> rightChanges{0};
};

// The page's arrangement: the panel in a host, fed by the order ticket's quote strip.
struct PanelPage {
    QWidget window;
    AppStockPanel* panel = new AppStockPanel(&window);
    MiniStockSellOrBuyWidget ticket;
    int ticks = 0;

    PanelPage()
    {
        window.resize(620, 560);
        panel->setMiniWidth(QSize(380, 0), true);
        panel->setGeometry(0, 0, 620, 560);
        QObject::connect(&ticket, &MiniStockSellOrBuyWidget::sigMiniTick, panel, [this](QList<MiniTickModel> p, QList<MiniTickModel> s) {
            ++ticks;
            panel->slotMiniTick(p, s);
        });
        ticket.resize(160, 320);
        window.show();
    }
    ~PanelPage()
    {
        ticket.subSnapshot(false);
        delete panel;
    }
    void choose(const StockSearch& s)
    {
        ticket.setStock(s.code, s.exchange, &s, true);
        ticket.subSnapshot(true);
        panel->receiveStock(s, true);
    }
};

TEST_F(AppStockPanelBackend, HongKongUsAndHaltedStocks)
{
    ASSERT_TRUE(changeRights(false, "2"));
    PanelPage page;
    AppStockPanel* panel = page.panel;
    DealTableWidget* deals = panel->dealTable();

    const StockSearch hk = indexed(QStringLiteral("00700"), 7);
    ASSERT_EQ(hk.kind, StockSearch::KindInstrument);
    page.choose(hk);
    EXPECT_EQ(panel->quoteRight(), 1);
    EXPECT_EQ(panel->titleLabel()->text(), hk.name + QStringLiteral("  00700.") + Utility::exchangeIntToShortName(7));
    EXPECT_TRUE(panel->statusMark()->isHidden());
    ASSERT_FALSE(deals->isHidden());
    EXPECT_EQ(deals->width(), panel->dealNormalWidth());
    EXPECT_EQ(panel->tickWidget()->width(), 620 - panel->dealNormalWidth());
    EXPECT_TRUE(settlePanel([&] { return !deals->getRows().isEmpty(); })) << "no deals for 00700";
    EXPECT_TRUE(settlePanel([&] { return page.ticks > 0; })) << "no quote strip for 00700";
    drainPanel(800);
    shot(*panel, "hk");

    const StockSearch us = indexed(QStringLiteral("AAPL"), 9);
    ASSERT_EQ(us.kind, StockSearch::KindInstrument);
    page.choose(us);
    EXPECT_EQ(panel->quoteRight(), 0);
    EXPECT_TRUE(deals->isHidden());
    EXPECT_EQ(panel->tickWidget()->width(), 620);
    EXPECT_EQ(panel->stockWidget()->getStock().code, QStringLiteral("AAPL"));
    drainPanel(800);
    shot(*panel, "us-no-right");

    // The quote server grants the US right: the raised change redraws the stock with its deals.
    ASSERT_TRUE(changeRights(true, "4"));
    ASSERT_TRUE(settlePanel([&] { return panel->quoteRight() == 1 && !deals->isHidden(); }))
        << "the right change did not reach the panel";
    EXPECT_EQ(deals->width(), panel->dealNormalWidth());
    EXPECT_GT(deals->getRowCount(), 4);
    EXPECT_TRUE(settlePanel([&] { return !deals->getRows().isEmpty(); })) << "no deals for AAPL";
    drainPanel(500);
    shot(*panel, "us-right");

    // Halted on the mainland: the 30 × 16 mark; delisted in Hong Kong: the 40 × 16 one.
    page.choose(indexed(QStringLiteral("601000"), 5));
    EXPECT_FALSE(panel->statusMark()->isHidden());
    EXPECT_EQ(panel->statusMark()->size(), QSize(30, 16));
    drainPanel(800);
    shot(*panel, "halted");
    page.choose(indexed(QStringLiteral("00175"), 7));
    EXPECT_FALSE(panel->statusMark()->isHidden());
    EXPECT_EQ(panel->statusMark()->size(), QSize(40, 16));
    drainPanel(800);
    shot(*panel, "delisted");
    page.choose(hk);
    EXPECT_TRUE(panel->statusMark()->isHidden());
}

// Runs the context menu as a right click does and lets `act` work on it while it is open.
bool menuOver(AppStockPanel& panel, const std::function<void(QMenu*)>& act)
{
    bool ran = false;
    QTimer::singleShot(0, &panel, [&] {
        if (QMenu* menu = panel.contextMenu()) {
            act(menu);
            menu->close();
            ran = true;
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 60), panel.mapToGlobal(QPoint(30, 60)));
    QApplication::sendEvent(&panel, &event);
    return ran;
}

TEST_F(AppStockPanelBackend, WatchListThroughTheContextMenu)
{
    LocalMemoryCache::getInstance()->startOptionStockThread();
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    cache->loadData();
    QString code;
    for (const StockSearch& s : StockSearchCache::getInstance()->GetStocksByExchange(7))
        if (s.instrumentType != 4 && !cache->isOptionStockExist(s.code, 7)) {
            code = s.code;
            break;
        }
    ASSERT_FALSE(code.isEmpty()) << "every Hong Kong stock is already watched";
    const auto stored = [&] {
        QV::Testing::WebServices::User user;
        if (!backend->web().user(QV::Testing::Backend::demoUsers().front().phone, user)) return false;
        for (const auto& w : user.watchList)
            if (w.first == code.toStdString()) return true;
        return false;
    };
    std::atomic<int> added{0}, removed{0};
    QObject context;
    QObject::connect(cache, &OptionStockCache::sigAddOptionStock, &context, [&](const QString& c, int) {
        if (c == code) ++added;
    }, Qt::QueuedConnection);
    QObject::connect(cache, &OptionStockCache::sigDelOptionStock, &context, [&](const QString& c, int) {
        if (c == code) ++removed;
    }, Qt::QueuedConnection);

    PanelPage page;
    AppStockPanel* panel = page.panel;
    page.choose(indexed(code, 7));
    QAction* first = nullptr;
    ASSERT_TRUE(menuOver(*panel, [&](QMenu* m) {
        first = m->actions().value(0);
        if (first) first->trigger();
    }));
    EXPECT_EQ(first, panel->addAction());
    ASSERT_TRUE(settlePanel([&] { return added.load() == 1; })) << "no add answer";
    EXPECT_TRUE(stored());

    cache->loadData();
    ASSERT_TRUE(settlePanel([&] { return cache->isOptionStockExist(code, 7); }));
    ASSERT_TRUE(menuOver(*panel, [&](QMenu* m) {
        first = m->actions().value(0);
        if (first) first->trigger();
    }));
    EXPECT_EQ(first, panel->removeAction());
    ASSERT_TRUE(settlePanel([&] { return removed.load() == 1; })) << "no remove answer";
    EXPECT_FALSE(stored());
    EXPECT_EQ(added.load(), 1);
}

TEST_F(AppStockPanelBackend, ServerTimePollRefreshesTheInstrumentFiles)
{
    // The schedule reads the server time in local time; the web server's clock stands at the
    // local times the steps need.
    auto webClock = std::make_shared<ServerClock>();
    const QDate day = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date();
    const auto localAt = [&](int h, int m) {
        return QDateTime(day, QTime(h, m), Qt::LocalTime).toMSecsSinceEpoch();
    };
    backend->web().setClock(webClock);

    PanelPage page;
    AppStockPanel* panel = page.panel;
    std::atomic<int> refreshed{0};
    panel->setRefreshJob([this, &refreshed] {
        centre->downFile(false);
        ++refreshed;
    });
    QThread thread;
    auto* channel = new AppTradingChannel;
    channel->moveToThread(&thread);
    thread.start();
    QObject::connect(panel, &AppStockPanel::sigGetServerTime, channel, &AppTradingChannel::SlotGetServerTimeR);
    int answers = 0;
    QObject::connect(channel, &AppTradingChannel::SigGetServerTimeR, panel, [&](double ms) {
        ++answers;
        panel->slotGetServerTime(ms);
    });

    struct Step {
        int h, m;
        int refreshes;
        int interval;
    };
    const std::vector<Step> steps = {
        {1, 30, 0, 30000},  // night: nothing
        {8, 45, 1, 30000},  // the morning's first refresh, polls stay fast
        {9, 8, 2, 300000},  // day: a refresh and slow polls
        {21, 10, 3, 30000}, // evening: fast again
    };
    for (const Step& s : steps) {
        webClock->set(localAt(s.h, s.m), false);
        const int before = answers;
        ASSERT_TRUE(QMetaObject::invokeMethod(panel->pollTimer(), "timeout"));
        ASSERT_TRUE(settlePanel([&] { return answers > before; })) << "no server time at " << s.h << ":" << s.m;
        ASSERT_TRUE(settlePanel([&] { return refreshed.load() == s.refreshes; })) << s.h << ":" << s.m;
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(refreshed.load(), s.refreshes) << s.h << ":" << s.m;
        EXPECT_EQ(panel->pollTimer()->interval(), s.interval) << s.h << ":" << s.m;
    }
    const QMap<int, int> results = centre->lastFileResults();
    EXPECT_FALSE(results.isEmpty());
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        EXPECT_NE(it.value(), StockDataCenter::FileFailed) << "instrument file kind " << it.key();
    EXPECT_NE(centre->getStock(QStringLiteral("00700"), 7), nullptr);

    thread.quit();
    thread.wait();
    delete channel;
}

} // namespace
