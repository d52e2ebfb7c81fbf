// The table host over the business library logged in (quotes, web services and the order
// system) to the in-process local backend: positions with live prices, a year of history,
// sorting, the three exports read back, a logout that leaves nothing behind, and an account
// too large to subscribe whose polled rows follow the market. Screenshots in the terminal's
// skin go to the build folder.

#include "ExportReadBack.h"
#include "TestPictures.h"
#include "LoggedInCentre.h"

#include "AppHistoryWidget.h"
#include "AppPositionsValuation.h"
#include "AppPositionsWidget.h"
#include "AppTablePanel.h"
#include "WaitWidget.h"

#include <QV/Testing/QuoteServer.h>

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <QV/Base/Common/WallClock.h>

namespace {

bool settle(const std::function<bool()>& condition, int limitMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

class AppTablePanelBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }

    void SetUp() override
    {
        options.rates.snapshots = 20;
        ASSERT_TRUE(startBackendAndLogIn("qv-apptables", options, {3, "00700", true, userIndex}));
        const auto user = QV::Testing::Backend::demoUsers().at(userIndex);
        account = QString::fromStdString(user.fundsAccount);
        password = QString::fromStdString(user.tradePassword);
        QVector<QString> result(3);
        QString none;
        AccountService::login(account, password, none, result);
        ASSERT_EQ(result[1], QStringLiteral("0")) << "web trade login";
        OMSManager* manager = OMSManager::getInstance();
        ASSERT_TRUE(manager->startOMS());
        ASSERT_TRUE(settle([&] { return manager->isConnected(); }));
        int loginResult = -1;
        bool answered = false;
        auto c = QObject::connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnLoginOMS,
                                  OMSTradeChannel::getInstance(), [&](int id, QString) {
                                      loginResult = id;
                                      answered = true;
                                  }, Qt::QueuedConnection);
        ASSERT_EQ(OMSTradeChannel::getInstance()->reqLogin(account, password), 0);
        ASSERT_TRUE(settle([&] { return answered; }));
        QObject::disconnect(c);
        ASSERT_EQ(loginResult, 0);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    }
    void TearDown() override
    {
        panel.reset();
        QCoreApplication::processEvents();
        OMSManager* manager = OMSManager::getInstance();
        manager->logout();
        manager->stopOMS();
        OMSTradeChannel::getInstance()->clearCaches();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        logOutAndStopBackend();
    }
    static void shot(QWidget& w, const char* name)
    {
        EXPECT_TRUE(w.grab().save(apptradingtest::picturePath(QStringLiteral("apptrading-tables-%1.png").arg(QLatin1String(name)))))
            << name;
    }

    QString account, password;
    QV::Testing::Backend::Options options;
    std::size_t userIndex = 0; // of Backend::demoUsers
    std::unique_ptr<AppTablePanel> panel;
};

// The backend keeps a state folder, so it can be stopped and started again under the panel as
// its program is: the web sessions outlive the restart, the web trade sessions do not.
class AppTablePanelRestart : public AppTablePanelBackend {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        options.stateFolder = state.path().toStdString();
        AppTablePanelBackend::SetUp();
    }
    void restartBackend()
    {
        auto portOf = [](const std::string& host) {
            return static_cast<std::uint16_t>(std::stoi(host.substr(host.rfind(':') + 1)));
        };
        QV::Testing::Backend::Options again = options;
        again.httpsPort = portOf(backend->web().httpsHost());
        again.plainPort = portOf(backend->web().plainHost());
        again.quotePort = static_cast<std::uint16_t>(backend->quotes().port());
        again.omsPort = static_cast<std::uint16_t>(backend->oms().port());
        backend.reset();
        backend = std::make_unique<QV::Testing::Backend>(again);
        ASSERT_TRUE(backend->start());
    }

    QTemporaryDir state;
};

TEST_F(AppTablePanelBackend, PositionsHistoryExportsAndLogout)
{
    panel = std::make_unique<AppTablePanel>();
    QStringList messages;
    panel->positionsPage()->setMessageShower([&](const QString&, const QString& t) { messages << t; });
    panel->historyPage()->setMessageShower([&](const QString&, const QString& t) { messages << t; });
    QTemporaryDir tmp;
    panel->positionsPage()->setDirectoryChooser([&] { return tmp.path(); });
    panel->historyPage()->setDirectoryChooser([&] { return tmp.path(); });
    QSignalSpy totals(panel.get(), &AppTablePanel::sigSendPosiTAsset);
    panel->resize(1500, 640);
    panel->show();
    panel->receiveMessage(QVariant::fromValue(static_cast<RwhfInfoData>(4)));

    // Positions: the order system's list, then live prices on the tick.
    AppPositionsWidget* positions = panel->positionsPage();
    positions->reqTableData();
    ASSERT_TRUE(settle([&] { return positions->positionsCopy().size() > 0; }));
    positions->refreshData();
    EXPECT_EQ(positions->table()->rowCount(), positions->positionsCopy().size());
    if (positions->positionsCopy().size() <= 50)
        ASSERT_TRUE(settle([&] { return totals.count() > 0; })) << "pushed prices re-value on the tick";
    else
        EXPECT_TRUE(positions->isPolling()) << "too many to push: polled instead";
    QCoreApplication::processEvents();
    shot(*panel, "positions");
    panel->setTop(true); // as the page's most recently pressed panel
    shot(*panel, "positions-top");
    panel->setTop(false);
    positions->exportButton()->click();
    ASSERT_TRUE(settle([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.takeFirst(), LTranslater::getTranstext(866));

    // History: a year of orders, sorted by time, exported whole.
    panel->setCurrentTab(3);
    AppHistoryWidget* history = panel->historyPage();
    ASSERT_TRUE(settle([&] { return !history->waitWidget()->isVisible(); }));
    history->startDateEdit()->setDate(QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date().addDays(-365));
    history->endDateEdit()->setDate(QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date().addDays(-1));
    history->searchButton()->click();
    EXPECT_TRUE(history->waitWidget()->isVisible());
    shot(*panel, "history-waiting");
    ASSERT_TRUE(settle([&] { return !history->waitWidget()->isVisible(); }));
    EXPECT_FALSE(history->hintLabel()->isVisible()) << history->hintLabel()->text().toStdString();
    const int orders = history->entrustDisplay().size();
    ASSERT_GT(orders, 30);
    QHeaderView* header = history->entrustTable()->horizontalHeader();
    header->setSortIndicator(history->entrustColumnOf(9), Qt::DescendingOrder);
    emit header->sectionClicked(history->entrustColumnOf(9));
    EXPECT_GE(history->entrustDisplay().first().orderdatetime, history->entrustDisplay().last().orderdatetime);
    shot(*panel, "history-orders");
    history->exportButton()->click();
    ASSERT_TRUE(settle([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.takeFirst(), LTranslater::getTranstext(866));

    std::set<QString> orderIds; // the year's order numbers
    for (const AppEntrustResponseData_Node& n : history->entrustDisplay()) orderIds.insert(n.order_seq);

    QTest::mouseClick(history->typeRadio(1), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(settle([&] { return !history->waitWidget()->isVisible(); }));
    ASSERT_GT(history->overDisplay().size(), 0);
    shot(*panel, "history-deals");
    // Each deal names the order it fills under the order number's title, and its own number
    // under the deal number's, on screen and in the file: a fill is matched to its order.
    std::set<QString> dealIds;
    for (int r = 0; r < history->overTable()->rowCount(); ++r) {
        const QString order = history->overTable()->item(r, history->overColumnOf(8))->text();
        const QString deal = history->overTable()->item(r, history->overColumnOf(9))->text();
        EXPECT_TRUE(orderIds.count(order)) << "row " << r << ": " << order.toStdString() << " is no order of the year";
        EXPECT_FALSE(orderIds.count(deal)) << "row " << r << ": " << deal.toStdString() << " is an order's number";
        EXPECT_TRUE(dealIds.insert(deal).second) << "two deals numbered " << deal.toStdString();
    }
    history->exportButton()->click();
    ASSERT_TRUE(settle([&] { return !messages.isEmpty(); }));

    const QStringList files = QDir(tmp.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
    int orderRows = -1;
    for (const QString& f : files) {
        const ReadBackSheet s = readBack(tmp.path() + QLatin1Char('/') + f);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.sheets, QStringList{QStringLiteral("Sheet1")});
        if (s.columns == 12) orderRows = s.rowCount() - 1;
        if (s.columns == 11 && s.text(1, 9) == LTranslater::getTranstext(490)) {
            ASSERT_EQ(s.rowCount() - 1, history->overDisplay().size());
            for (int r = 2; r <= s.rowCount(); ++r) {
                EXPECT_TRUE(orderIds.count(s.text(r, 9))) << "deals file row " << r << ": " << s.text(r, 9).toStdString();
                EXPECT_FALSE(orderIds.count(s.text(r, 10))) << "deals file row " << r << ": " << s.text(r, 10).toStdString();
            }
        }
    }
    EXPECT_EQ(orderRows, orders) << "every order of the year, not the page shown";

    // Logout: nothing of the account stays.
    panel->receiveMessage(QVariant::fromValue(static_cast<RwhfInfoData>(3)));
    EXPECT_TRUE(positions->positionsCopy().isEmpty());
    EXPECT_EQ(positions->table()->rowCount(), 0);
    EXPECT_EQ(history->entrustTable()->rowCount() + history->overTable()->rowCount(), 0);
}

TEST_F(AppTablePanelBackend, AHeldBackAnswerIsDroppedForTheQueryThatOvertookIt)
{
    panel = std::make_unique<AppTablePanel>();
    panel->resize(1500, 640);
    panel->show();
    panel->receiveMessage(QVariant::fromValue(static_cast<RwhfInfoData>(4)));
    AppHistoryWidget* history = panel->historyPage();
    backend->web().holdAnswers("/exchange/getDepute");
    const QDate today = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date();
    history->startDateEdit()->setDate(today.addDays(-365));
    history->endDateEdit()->setDate(today.addDays(-1));
    panel->setCurrentTab(3); // the first query, a year, held back
    ASSERT_TRUE(settle([&] { return backend->web().received("/exchange/getDepute").size() == 1; }));
    // The user asks again, for one week ten days ago, while the first answer is still held.
    history->startDateEdit()->setDate(today.addDays(-10));
    history->endDateEdit()->setDate(today.addDays(-4));
    history->activate(QString());
    backend->web().releaseAnswers("/exchange/getDepute");
    ASSERT_TRUE(settle([&] { return !history->waitWidget()->isVisible(); }));
    EXPECT_FALSE(history->hintLabel()->isVisible());
    EXPECT_EQ(backend->web().received("/exchange/getDepute").size(), 2u);
    ASSERT_FALSE(history->entrustDisplay().isEmpty());
    const QString first = today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd"));
    const QString last = today.addDays(-4).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 99");
    for (const AppEntrustResponseData_Node& n : history->entrustDisplay())
        EXPECT_TRUE(n.orderdatetime >= first && n.orderdatetime <= last)
            << n.orderdatetime.toStdString() << ": a record of the overtaken answer";
}

// Closing the tables while a history query waits on the web services, with two more queued
// behind it: closing returns within its wait, the queued queries are never sent, and the
// channel ends on its own thread once the held answer has come.
TEST_F(AppTablePanelBackend, ClosingDuringAHeldHistoryQueryReturnsAndSendsNoQueuedQuery)
{
    const std::string path = "/exchange/getDepute";
    panel = std::make_unique<AppTablePanel>();
    panel->resize(1500, 640);
    panel->setCloseWait(200);
    panel->show();
    panel->receiveMessage(QVariant::fromValue(static_cast<RwhfInfoData>(4)));
    AppHistoryWidget* history = panel->historyPage();
    backend->web().holdAnswers(path, std::chrono::seconds(3));
    const QDate today = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date();
    history->startDateEdit()->setDate(today.addDays(-365));
    history->endDateEdit()->setDate(today.addDays(-1));
    panel->setCurrentTab(3);
    ASSERT_TRUE(settle([&] { return backend->web().received(path).size() == 1; }));
    for (int days : {10, 20}) {
        history->startDateEdit()->setDate(today.addDays(-days));
        history->activate(QString());
    }
    std::atomic<bool> channelGone{false};
    QObject::connect(panel->tradingChannel(), &QObject::destroyed, [&channelGone] { channelGone = true; });
    QPointer<QThread> thread(panel->channelThread());

    const auto start = std::chrono::steady_clock::now();
    panel.reset();
    const auto closingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(closingMs, 2000);
    EXPECT_FALSE(channelGone.load()) << "the query was still held";

    ASSERT_TRUE(settle([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return channelGone.load() && thread.isNull();
    }, 20000));
    EXPECT_EQ(backend->web().received(path).size(), 1u);
    backend->web().releaseAnswers(path);
}

// After a restart of the backend the web trade session is gone: the history query renews it
// with the kept trade login and asks again. A refusal that stays is said in the interface's
// language, with the code and the service's words, over the rows already shown.
TEST_F(AppTablePanelRestart, AHistoryQueryAfterARestartRenewsItsTradeSessionOrSaysWhy)
{
    panel = std::make_unique<AppTablePanel>();
    panel->resize(1500, 640);
    panel->show();
    panel->receiveMessage(QVariant::fromValue(static_cast<RwhfInfoData>(4)));
    AppHistoryWidget* history = panel->historyPage();
    const QDate today = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date();
    history->startDateEdit()->setDate(today.addDays(-365));
    history->endDateEdit()->setDate(today.addDays(-1));

    restartBackend();
    panel->setCurrentTab(3);
    ASSERT_TRUE(settle([&] { return !history->waitWidget()->isVisible(); }));
    EXPECT_FALSE(history->hintLabel()->isVisible()) << history->hintLabel()->text().toStdString();
    EXPECT_FALSE(history->entrustDisplay().isEmpty()) << "an empty history without a word";
    EXPECT_EQ(backend->web().received("/auth/loginauthorization").size(), 1u);
    EXPECT_EQ(backend->web().received("/exchange/getDepute").size(), 2u);
    const int shown = history->entrustDisplay().size();

    const struct {
        int code;
        QString told;
    } refusals[] = {
        {9999, LTranslater::getTranstext(AppHistoryWidget::kTextQueryRefusedWords).arg(9999).arg(QStringLiteral("server error 9999"))},
        {AppHistoryWidget::kWebNotLoggedIn, LTranslater::getTranstext(AppHistoryWidget::kTextSessionEnded)},
    };
    for (const auto& r : refusals) {
        backend->web().setErrorId("/exchange/getDepute", r.code);
        history->activate(QString());
        ASSERT_TRUE(settle([&] { return !history->waitWidget()->isVisible(); }));
        EXPECT_TRUE(history->hintLabel()->isVisible()) << r.code;
        EXPECT_EQ(history->hintLabel()->text(), r.told) << r.code;
        EXPECT_FALSE(r.told.isEmpty());
        EXPECT_EQ(history->entrustDisplay().size(), shown) << "a refusal emptied the table";
        shot(*panel, r.code == 9999 ? "history-refused" : "history-session-ended");
    }
    backend->web().clearFaults();
    history->activate(QString());
    ASSERT_TRUE(settle([&] { return !history->waitWidget()->isVisible(); }));
    EXPECT_FALSE(history->hintLabel()->isVisible());
}

// The demo margin account, holding more positions (60) than the positions page subscribes:
// the page polls the order system for its prices. The quote server's clock stands at a Hong
// Kong morning; the test moves it.
class AppTablePanelPolled : public AppTablePanelBackend {
protected:
    void SetUp() override
    {
        const QDate today = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
        clock->set(QDateTime(today, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), false);
        userIndex = 1;
        AppTablePanelBackend::SetUp();
    }
    // The quote server's last price of a position's instrument at its clock's moment; 0 when
    // it quotes none.
    static double quoted(const std::map<std::string, QV::Testing::QuoteServer::Figures>& quotes, const TradePositionNodeData& p)
    {
        const std::string code = p.code.toStdString();
        std::vector<std::string> words;
        switch (p.exchange) {
        case Market::Quote::SSE: words = {"SESH"}; break;
        case Market::Quote::SZSE: words = {"SESZ"}; break;
        case Market::Quote::HKEX: words = {"HKEX"}; break;
        case Market::Quote::NASDAQ:
        case Market::Quote::NYSE: words = {"NASDAQ", "NYSE"}; break;
        default: break;
        }
        for (const std::string& w : words)
            if (const auto it = quotes.find(w + ":" + code); it != quotes.end()) return it->second.last;
        return 0;
    }
};

// The page polls (it holds more than it subscribes); each time the market moves, the rows of
// Hong Kong, the US and the mainland show the quote server's price of the moment and the market
// value at it, in the model and in the cells.
TEST_F(AppTablePanelPolled, EveryMarketsRowsFollowTheQuotesWhileThePagePolls)
{
    panel = std::make_unique<AppTablePanel>();
    panel->resize(1500, 900);
    panel->show();
    AppPositionsWidget* positions = panel->positionsPage();
    positions->setTickIntervals(50, 100);
    positions->setQueryIntervals(50, 10000);
    panel->receiveMessage(QVariant::fromValue(static_cast<RwhfInfoData>(4)));
    positions->reqTableData();
    ASSERT_TRUE(settle([&] { return positions->positionsCopy().size() == 60; })) << positions->positionsCopy().size();
    EXPECT_TRUE(positions->isPolling());

    namespace V = AppPositionsValuation;
    CustomTable* table = positions->table();
    std::map<QString, double> before; // the last look's prices, by position key
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        if (step > 0) clock->set(clock->nowMs() + 20 * 60 * 1000, false);
        const auto quotes = backend->quotes().figures();
        // Polled answers land on the page's tick: wait for the one that carries this moment.
        auto atTheQuotes = [&] {
            int priced = 0;
            for (const TradePositionNodeData& p : positions->positionsCopy()) {
                const double q = quoted(quotes, p);
                if (q <= 0) continue;
                if (p.lastPrice != q) return false;
                ++priced;
            }
            return priced >= 55;
        };
        ASSERT_TRUE(settle(atTheQuotes, 30000)) << "the rows never showed the quotes of the moment:" << [&] {
            std::string off;
            for (const TradePositionNodeData& p : positions->positionsCopy())
                if (const double q = quoted(quotes, p); q > 0 && p.lastPrice != q)
                    off += " " + p.code.toStdString() + " " + std::to_string(p.lastPrice) + " against " + std::to_string(q);
            return off;
        }();
        positions->refreshData();
        std::map<V::Market, int> moved, rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            const TradePositionNodeData p = table->item(r, positions->tableColumnOf(0))->data(Qt::UserRole).value<TradePositionNodeData>();
            TradePositionNodeData shown;
            for (const TradePositionNodeData& x : positions->positionsCopy())
                if (x.code == p.code && x.exchange == p.exchange) shown = x;
            const double q = quoted(quotes, shown);
            if (q <= 0) continue;
            const QString code = shown.code;
            EXPECT_EQ(table->item(r, positions->tableColumnOf(7))->text(), V::lastPriceText(shown)) << code.toStdString();
            EXPECT_NEAR(table->item(r, positions->tableColumnOf(7))->text().toDouble(), q, 0.0005) << code.toStdString();
            EXPECT_NEAR(shown.marketValue, q * shown.volume * V::multiplierOf(shown), 0.01) << code.toStdString();
            EXPECT_EQ(table->item(r, positions->tableColumnOf(8))->text(), V::marketValueText(shown)) << code.toStdString();
            const QString key = V::positionKey(shown.code, shown.exchange);
            const V::Market market = V::marketOf(shown.exchange);
            ++rows[market];
            if (step > 0 && before.count(key) && before[key] != q) ++moved[market];
            before[key] = q;
        }
        if (step == 0) continue;
        for (V::Market m : {V::Market::HK, V::Market::US, V::Market::CN}) {
            EXPECT_GE(rows[m], 5) << "market " << static_cast<int>(m);
            // A price on its tick grid may be back where it was; most are not.
            EXPECT_GE(moved[m] * 3, rows[m] * 2) << "market " << static_cast<int>(m) << ": " << moved[m] << " of "
                                                  << rows[m] << " rows moved";
        }
    }
}

} // namespace
