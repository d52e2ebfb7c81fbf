// The quote side panel of the trading page, driven as the page and the user drive it: stocks by
// market, right and kind; widths over resizes and a restored layout; marks and titles; the
// context menu; quote-right changes from any thread; the server-time poll and its refreshes.

#include "AppStockPanel.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikSignalStock/DealTableWidget.h>
#include <SarvikSignalStock/MiniStockWidget.h>
#include <SarvikSignalStock/MiniTradingTickWidget.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

double panelMs(int h, int m, int s, int dayOffset = 0)
{
    return static_cast<double>(
        QDateTime(QDate(2026, 3, 10).addDays(dayOffset), QTime(h, m, s), Qt::LocalTime).toMSecsSinceEpoch());
}

StockSearch panelStock(const QString& code, int exchange, int instrumentType = 0, const QString& name = QStringLiteral("Name"))
{
    StockSearch s;
    s.kind = StockSearch::KindInstrument;
    s.target = 0;
    s.code = code;
    s.exchange = exchange;
    s.instrumentType = instrumentType;
    s.name = name;
    return s;
}

bool waitForPanel(const std::function<bool()>& done, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::yield();
    }
    return true;
}

// The panel inside a page-like host, with the system's services replaced by tables.
class StockPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreensDpi::getInstance().setCurrentIndex(0);
        panel = new AppStockPanel(&host);
        panel->setQuoteRights([this](int exchange, bool option) {
            auto it = rights.find({exchange, option});
            return it != rights.end() && it->second;
        });
        panel->setStatusLookup([this](const QString& code, int exchange, int& status) {
            auto it = statuses.find({code, exchange});
            if (it == statuses.end()) return false;
            status = it->second;
            return true;
        });
        AppStockPanel::WatchList w;
        w.contains = [this](const QString& code, int exchange) { return watched.count({code, exchange}) > 0; };
        w.change = [this](const QString& code, int exchange, bool add) { changes.push_back({{code, exchange}, add}); };
        panel->setWatchList(w);
        panel->setRefreshJob([this] { ++refreshes; });
        host.resize(1000, 700);
        host.show();
    }
    void TearDown() override
    {
        delete panel;
        QThreadPool::globalInstance()->waitForDone();
        ScreensDpi::getInstance().setCurrentIndex(0);
    }

    void place(int width, int height = 500)
    {
        panel->setGeometry(0, 0, width, height);
        QCoreApplication::processEvents();
    }
    int dealWidth() const { return panel->dealTable()->isHidden() ? -1 : panel->dealTable()->width(); }
    int tickWidth() const { return panel->tickWidget()->width(); }

    QWidget host;
    AppStockPanel* panel = nullptr;
    std::map<std::pair<int, bool>, bool> rights;
    std::map<std::pair<QString, int>, int> statuses;
    std::set<std::pair<QString, int>> watched;
    std::vector<std::pair<std::pair<QString, int>, bool>> changes;
    std::atomic<int> refreshes{0};
};

TEST_F(StockPanel, DealTableByMarketRightAndKind)
{
    panel->setMiniWidth(QSize(300, 0), true);
    place(600);
    struct Case {
        int right, kind, exchange;
        bool shown, fourRows;
    };
    const std::vector<Case> cases = {
        {0, 4, 7, false, false},  {0, 0, 7, true, true},    {0, 0, 9, false, false}, {0, 0, 12, false, false},
        {0, 0, 5, true, false},   {1, 0, 9, true, false},   {1, 4, 9, false, false}, {1, 0, 7, true, false},
        {0, 0x20000, 10, false, false}, {1, 0x20000, 10, true, false},
    };
    for (const Case& c : cases) {
        rights.clear();
        rights[{c.exchange, false}] = c.right == 1;
        panel->receiveStock(panelStock(QStringLiteral("C%1").arg(c.exchange), c.exchange, c.kind), false);
        const std::string what = std::to_string(c.right) + "/" + std::to_string(c.kind) + "/" + std::to_string(c.exchange);
        EXPECT_EQ(panel->quoteRight(), c.right) << what;
        EXPECT_EQ(!panel->dealTable()->isHidden(), c.shown) << what;
        if (c.shown) {
            EXPECT_EQ(dealWidth(), 170) << what;
            EXPECT_EQ(tickWidth(), 600 - 170) << what;
            // Without the total row the table keeps its four rows; with it, it fills its height.
            if (c.fourRows)
                EXPECT_EQ(panel->dealTable()->getRowCount(), 4) << what;
            else
                EXPECT_GT(panel->dealTable()->getRowCount(), 4) << what;
        } else {
            // The mini views take the whole panel.
            EXPECT_EQ(tickWidth(), 600) << what;
            EXPECT_EQ(panel->stockWidget()->width(), 600) << what;
        }
    }
}

TEST_F(StockPanel, WidthsFollowResizes)
{
    panel->setMiniWidth(QSize(300, 0), true);
    struct Step {
        int width;
        int tick;
        int deal; // -1: hidden
        int remembered;
    };
    // 170 is the table's normal width; 470 the width from which it fits beside 300.
    const std::vector<Step> steps = {
        {600, 430, 170, 170}, // wide: the table at its normal width
        {470, 300, 170, 170}, // exactly room for both: the strip at its minimum
        {400, 400, -1, 0},    // no room: the table goes
        {450, 450, -1, 0},    // growing inside the band keeps it gone
        {700, 530, 170, 170}, // wide again: back at its normal width
    };
    for (const Step& s : steps) {
        place(s.width);
        EXPECT_EQ(tickWidth(), s.tick) << s.width;
        EXPECT_EQ(dealWidth(), s.deal) << s.width;
        EXPECT_EQ(panel->rememberedDealWidth(), s.remembered) << s.width;
        // The charts sit under the strip, 2 narrower, over the rest of the height.
        EXPECT_EQ(panel->stockWidget()->width(), s.tick - 2) << s.width;
        EXPECT_EQ(panel->stockWidget()->height(),
                  500 - TradingBaseWidget::titleHeight() - panel->tickWidget()->height() - 4)
            << s.width;
    }

    // A US stock without the right hides the table whatever the width.
    panel->receiveStock(panelStock(QStringLiteral("AAPL"), 9), false);
    EXPECT_EQ(dealWidth(), -1);
    EXPECT_EQ(tickWidth(), 700);
    place(800);
    EXPECT_EQ(dealWidth(), -1);
    EXPECT_EQ(tickWidth(), 800);
    // A Hong Kong stock brings it back at the remembered width.
    panel->receiveStock(panelStock(QStringLiteral("00700"), 7), false);
    EXPECT_EQ(dealWidth(), 170);
    EXPECT_EQ(tickWidth(), 800 - 170);
}

TEST_F(StockPanel, TableBecomesAllowedOnceThePanelIsWideEnough)
{
    panel->setMiniWidth(QSize(300, 0), false);
    place(420);
    EXPECT_FALSE(panel->dealTableAllowed());
    EXPECT_EQ(tickWidth(), 420);
    EXPECT_TRUE(panel->dealTable()->width() == 0 || panel->dealTable()->isHidden());
    place(471);
    EXPECT_TRUE(panel->dealTableAllowed());
    EXPECT_EQ(dealWidth(), 170);
    EXPECT_EQ(tickWidth(), 471 - 170);
    // No stock chosen yet: the table subscribes nothing.
    EXPECT_EQ(panel->dealTable()->getDataChannel(), nullptr);
}

TEST_F(StockPanel, ScreenRateScalesTheTable)
{
    panel->setMiniWidth(QSize(300, 0), true);
    ScreensDpi::getInstance().setCurrentIndex(1);
    const double rate = ScreensDpi::getInstance().getRealRate();
    ASSERT_GT(rate, 1.0);
    panel->reSetSize();
    const int normal = static_cast<int>(170 * rate);
    EXPECT_EQ(panel->dealNormalWidth(), normal);
    EXPECT_EQ(panel->dealTable()->maximumWidth(), normal);
    EXPECT_EQ(panel->tickWidget()->height(), ScreensDpi::getInstance().getFontsize() + 18);
    place(900);
    EXPECT_EQ(dealWidth(), normal);
    EXPECT_EQ(tickWidth(), 900 - normal);
}

TEST_F(StockPanel, RestoredLayoutKeepsTheSavedStripWidth)
{
    struct Case {
        QSize size, inner;
        int deal; // -1: hidden
        int tick;
    };
    const std::vector<Case> cases = {
        {QSize(620, 480), QSize(460, 30), 620 - 460, 460}, // room beside the strip: the table takes it
        {QSize(630, 480), QSize(460, 30), 170, 460},       // exactly the table's width
        // More room than the table's width: it stays at that width and the strip (with the
        // charts under it) takes the rest.
        {QSize(640, 480), QSize(460, 30), 170, 470},
        {QSize(870, 480), QSize(300, 30), 170, 700},
        {QSize(450, 480), QSize(450, 30), -1, 450}, // the strip took the whole narrow panel
    };
    for (const Case& c : cases) {
        auto* restored = new AppStockPanel(&host);
        restored->setQuoteRights([](int, bool) { return true; });
        restored->setStatusLookup([](const QString&, int, int&) { return false; });
        restored->setMiniWidth(QSize(300, 0), false);
        restored->hide();
        restored->setSizePos(QPoint(5, 6), c.size, c.inner);
        restored->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(restored->pos(), QPoint(5, 6));
        EXPECT_EQ(restored->size(), c.size);
        EXPECT_EQ(restored->panelSize(), QSize(c.tick, c.inner.height())) << c.size.width();
        EXPECT_EQ(restored->dealTableAllowed(), c.deal >= 0);
        DealTableWidget* table = restored->dealTable();
        EXPECT_EQ(table->isHidden() ? -1 : table->width(), c.deal) << c.size.width();
        EXPECT_LE(table->width(), restored->dealNormalWidth()) << c.size.width();
        EXPECT_EQ(restored->stockWidget()->width(), c.tick - 2) << c.size.width();
        delete restored;
    }
}

TEST_F(StockPanel, TitlesAndMarks)
{
    statuses[{QStringLiteral("00700"), 7}] = 0;
    statuses[{QStringLiteral("00002"), 7}] = 1;
    statuses[{QStringLiteral("00175"), 7}] = 4;
    statuses[{QStringLiteral("AAPL240621C00190000"), 10}] = 2;
    QLabel* mark = panel->statusMark();
    struct Case {
        StockSearch s;
        QString title;
        int markWidth; // -1: hidden
    };
    const std::vector<Case> cases = {
        {panelStock(QStringLiteral("00002"), 7, 0, QStringLiteral("CLP")),
         QStringLiteral("CLP  00002.") + Utility::exchangeIntToShortName(7), 30},
        {panelStock(QStringLiteral("00175"), 7, 0, QStringLiteral("Geely")),
         QStringLiteral("Geely  00175.") + Utility::exchangeIntToShortName(7), 40},
        {panelStock(QStringLiteral("00700"), 7, 0, QStringLiteral("Tencent")),
         QStringLiteral("Tencent  00700.") + Utility::exchangeIntToShortName(7), -1},
        {panelStock(QStringLiteral("00002"), 7, 0, QStringLiteral("CLP")),
         QStringLiteral("CLP  00002.") + Utility::exchangeIntToShortName(7), 30},
        // Unknown to the market data centre: the mark stays as it was.
        {panelStock(QStringLiteral("99999"), 7, 0, QStringLiteral("Nobody")),
         QStringLiteral("Nobody  99999.") + Utility::exchangeIntToShortName(7), 30},
        // A US option: no point, no exchange.
        {panelStock(QStringLiteral("AAPL240621C00190000"), 10, 0x20000, QStringLiteral("AAPL Call")),
         QStringLiteral("AAPL Call  AAPL240621C00190000"), -1},
    };
    for (const Case& c : cases) {
        panel->receiveStock(c.s, false);
        EXPECT_EQ(panel->titleLabel()->text(), c.title);
        EXPECT_EQ(mark->isHidden() ? -1 : mark->width(), c.markWidth) << c.s.code.toStdString();
        if (c.markWidth > 0) {
            EXPECT_EQ(mark->height(), 16);
            EXPECT_FALSE(mark->pixmap(Qt::ReturnByValue).isNull());
        }
        EXPECT_EQ(panel->stockWidget()->getStock().code, c.s.code);
    }
}

TEST_F(StockPanel, StockEventsOtherThanAPlainSelectionOnlyStoreTheStock)
{
    panel->setMiniWidth(QSize(300, 0), true);
    place(600);
    panel->receiveStock(panelStock(QStringLiteral("00700"), 7, 0, QStringLiteral("Tencent")), false);
    const QString title = panel->titleLabel()->text();
    rights[{9, false}] = true;
    for (std::pair<int, int> codes : {std::make_pair(0, 1), std::make_pair(1, 0), std::make_pair(0, 3)}) {
        StockSearch other = panelStock(QStringLiteral("AAPL"), 9);
        other.kind = codes.first;
        other.target = codes.second;
        panel->receiveStock(other, false);
        EXPECT_EQ(panel->currentStock().code, QStringLiteral("AAPL"));
        EXPECT_EQ(panel->quoteRight(), 1);
        EXPECT_EQ(panel->titleLabel()->text(), title);
        EXPECT_EQ(panel->stockWidget()->getStock().code, QStringLiteral("00700"));
    }
    // Activation re-sends what is stored; the stored event codes still decide.
    StockSearch plain = panelStock(QStringLiteral("AAPL"), 9, 0, QStringLiteral("Apple"));
    panel->receiveStock(plain, false);
    panel->resendStock(true);
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("Apple  AAPL.") + Utility::exchangeIntToShortName(9));
}

// Opens the context menu as a right click does and lets `act` work on it while it is open.
bool runPanelMenu(AppStockPanel& panel, const std::function<void(QMenu*)>& act)
{
    bool ran = false;
    QTimer::singleShot(0, &panel, [&] {
        QMenu* menu = panel.contextMenu();
        if (menu) {
            act(menu);
            menu->close();
        }
        ran = menu != nullptr;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 40), panel.mapToGlobal(QPoint(20, 40)));
    QApplication::sendEvent(&panel, &event);
    return ran && panel.contextMenu() == nullptr;
}

TEST_F(StockPanel, ContextMenuAddsRemovesAndOpens)
{
    const StockSearch tencent = panelStock(QStringLiteral("00700"), 7, 0, QStringLiteral("Tencent"));
    panel->receiveStock(tencent, false);

    QList<QAction*> shown;
    bool separated = false;
    ASSERT_TRUE(runPanelMenu(*panel, [&](QMenu* m) {
        shown = m->actions();
        // The separator is the menu's own and goes with it.
        separated = shown.size() == 3 && shown[1]->isSeparator();
        panel->addAction()->trigger();
    }));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], panel->addAction());
    EXPECT_TRUE(separated);
    EXPECT_EQ(shown[2], panel->openAction());
    EXPECT_EQ(panel->addAction()->text(), LTranslater::getTranstext(318));
    EXPECT_EQ(panel->removeAction()->text(), LTranslater::getTranstext(317));
    EXPECT_EQ(panel->openAction()->text(), LTranslater::getTranstext(437));
    EXPECT_FALSE(panel->openAction()->isCheckable());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, std::make_pair(QStringLiteral("00700"), 7));
    EXPECT_TRUE(changes[0].second);

    watched.insert({QStringLiteral("00700"), 7});
    ASSERT_TRUE(runPanelMenu(*panel, [&](QMenu* m) {
        shown = m->actions();
        panel->removeAction()->trigger();
    }));
    EXPECT_EQ(shown.value(0), panel->removeAction());
    EXPECT_FALSE(shown.contains(panel->addAction()));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].second);

    std::vector<StockSearch> sent;
    QMetaObject::Connection c = QObject::connect(FrameManager::getInstance(), &FrameManager::SendOrPostMessage, panel,
                                                 [&](const StockSearch& s) { sent.push_back(s); });
    ASSERT_TRUE(runPanelMenu(*panel, [&](QMenu*) { panel->openAction()->trigger(); }));
    QCoreApplication::processEvents();
    QObject::disconnect(c);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, QStringLiteral("00700"));
    EXPECT_EQ(sent[0].exchange, 7);
    EXPECT_EQ(sent[0].kind, 0);
    EXPECT_EQ(sent[0].target, 3);
    // The panel's own stock keeps its plain selection codes.
    EXPECT_EQ(panel->currentStock().target, 0);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(StockPanel, QuoteRightChangesRedrawOnTheGuiThread)
{
    panel->setMiniWidth(QSize(300, 0), true);
    place(600);
    StockDataCenter* centre = StockDataCenter::getInstance();
    panel->receiveStock(panelStock(QStringLiteral("AAPL"), 9), false);
    ASSERT_EQ(panel->quoteRight(), 0);
    ASSERT_TRUE(panel->dealTable()->isHidden());

    rights[{9, false}] = true;
    for (int ignored : {0, 1, 3, 5}) {
        centre->sendPowerChange(ignored);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->quoteRight(), 0) << ignored;
    }
    centre->sendPowerChange(2);
    EXPECT_EQ(panel->quoteRight(), 1);
    EXPECT_FALSE(panel->dealTable()->isHidden());
    EXPECT_EQ(dealWidth(), 170);

    // Raised on another thread: handed over, applied by the GUI thread's event loop.
    rights[{9, false}] = false;
    std::thread raiser([centre] { centre->sendPowerChange(4); });
    raiser.join();
    EXPECT_EQ(panel->quoteRight(), 1);
    ASSERT_TRUE(waitForPanel([&] { return panel->quoteRight() == 0; }));
    EXPECT_TRUE(panel->dealTable()->isHidden());
    EXPECT_EQ(tickWidth(), 600);
}

TEST_F(StockPanel, PollsTheServerTimeAndRefreshesOnSchedule)
{
    QTimer* timer = panel->pollTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 30000);
    QSignalSpy asks(panel, &AppStockPanel::sigGetServerTime);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(asks.count(), 1);

    struct Tick {
        double ms;
        int interval;
        int refreshes;
    };
    const std::vector<Tick> day = {
        {panelMs(8, 44, 59), 30000, 0},
        {panelMs(8, 45, 0), 30000, 1},
        {panelMs(9, 7, 59), 30000, 2},
        {panelMs(9, 8, 0), 300000, 3},
        {panelMs(21, 9, 59), 300000, 4},
        {panelMs(21, 10, 0), 30000, 5},
        {panelMs(21, 17, 59), 30000, 6},
        {panelMs(21, 18, 0), 300000, 7},
        {panelMs(0, 59, 59, 1), 300000, 8},
        {panelMs(1, 0, 0, 1), 300000, 8},
        {panelMs(8, 44, 59, 1), 300000, 8},
        {panelMs(8, 45, 0, 1), 30000, 9},
        {std::numeric_limits<double>::quiet_NaN(), 30000, 9},
        {-5.0, 30000, 9},
        {0.0, 30000, 9},
        {1e300, 30000, 9},
    };
    for (const Tick& t : day) {
        panel->slotGetServerTime(t.ms);
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(timer->interval(), t.interval) << QDateTime::fromMSecsSinceEpoch(qint64(t.ms)).toString().toStdString();
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(refreshes.load(), t.refreshes)
            << QDateTime::fromMSecsSinceEpoch(qint64(t.ms)).toString().toStdString();
    }
}

TEST_F(StockPanel, OneRefreshAtATimeAndNoneTouchesAGonePanel)
{
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    panel->setRefreshJob([go, &started, &finished] {
        ++started;
        go.wait();
        ++finished;
    });
    panel->slotGetServerTime(panelMs(10, 0, 0));
    ASSERT_TRUE(waitForPanel([&] { return started.load() == 1; }));
    // Answers while the download runs start none of their own.
    panel->slotGetServerTime(panelMs(10, 5, 0));
    panel->slotGetServerTime(panelMs(10, 10, 0));
    EXPECT_EQ(started.load(), 1);

    StockDataCenter* centre = StockDataCenter::getInstance();
    const std::size_t withPanel = centre->sigPowerChange.num_slots();
    {
        AppStockPanel other;
        EXPECT_GT(centre->sigPowerChange.num_slots(), withPanel);
    }
    EXPECT_EQ(centre->sigPowerChange.num_slots(), withPanel);
    delete panel;
    panel = nullptr;
    EXPECT_LT(centre->sigPowerChange.num_slots(), withPanel);
    centre->sendPowerChange(2);
    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(finished.load(), 1);
    EXPECT_EQ(started.load(), 1);
}

TEST_F(StockPanel, StripFiguresGoWithTheirStock)
{
    panel->setMiniWidth(QSize(300, 0), true);
    place(600);
    MiniTradingTickWidget* strip = panel->tickWidget();
    panel->receiveStock(panelStock(QStringLiteral("00700"), 7), false);
    const QImage empty = strip->grab().toImage();
    const QList<MiniTickModel> prices = {{1, QString(), QStringLiteral("365.200")}, {1, QString(), QStringLiteral("+1.20%")}};
    const QList<MiniTickModel> summary = {{0, QStringLiteral("High "), QStringLiteral("369.000")}};
    panel->slotMiniTick(prices, summary);
    const QImage filled = strip->grab().toImage();
    ASSERT_NE(filled, empty);
    // The same stock again (activation, a right change) keeps them.
    panel->resendStock(true);
    rights[{7, false}] = true;
    panel->onPowerChange(2);
    EXPECT_EQ(strip->grab().toImage(), filled);
    // Another stock: nothing of the previous one stays on the strip.
    panel->receiveStock(panelStock(QStringLiteral("00005"), 7), false);
    EXPECT_EQ(strip->grab().toImage(), empty);
}

} // namespace
