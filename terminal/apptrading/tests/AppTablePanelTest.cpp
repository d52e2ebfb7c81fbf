// The table host as the trading page drives it: tabs and keys, the login messages and the
// header buttons, row stocks, the refresh's dead time, the account change that must leave
// nothing behind, the history channel's own thread, and the panel frame it shares with the
// other trading panels (raise, top highlight, the hub).

#include "EntrustTestSupport.h"

#include "AppHistoryWidget.h"
#include "AppPositionsWidget.h"
#include "AppTablePanel.h"
#include "GifButton.h"
#include "MoreTradePanel.h"
#include "TradingInstanceMessage.h"
#include "WaitWidget.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikCore/WebBasisSettings.h>
#include <QV/Testing/TestCertificates.h>
#include <QV/Testing/WebServer.h>
#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SharedGlobals/LTranslater.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTableWidget>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

QVariant message(int value)
{
    return QVariant::fromValue(static_cast<RwhfInfoData>(value));
}

class AppTablePanelHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = std::make_unique<AppTablePanel>();
        if (posterSeam) panel->setStockPoster([this](const StockSearch& s, bool) { posted << s; });
        panel->setLoginStatusSource([this] { return loginStatus; });
        panel->setAccountSource([this] { return account; });
        panel->positionsPage()->setSubscriber({[](const auto&) {}, [] {}});
        panel->resize(1200, 500);
        panel->show();
    }
    void TearDown() override
    {
        panel.reset();
        QCoreApplication::processEvents();
    }
    void click(PRadioButton* tab) { QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(3, 3)); }
    bool visible(QWidget* w) { return w->isVisible(); }

    std::unique_ptr<AppTablePanel> panel;
    bool posterSeam = true;
    QList<StockSearch> posted;
    bool loginStatus = false;
    QString account = QStringLiteral("A1");
};

TEST_F(AppTablePanelHost, HeaderButtonsFollowThePageAndTheLogin)
{
    EXPECT_EQ(panel->currentPage(), panel->positionsPage());
    EXPECT_TRUE(panel->tab(1)->IsClicked());
    EXPECT_FALSE(visible(panel->refreshButton()));
    EXPECT_FALSE(visible(panel->orderWindowButton()));

    panel->receiveMessage(message(4));
    struct Case {
        int tab;
        bool refresh, orderWindow;
    };
    const Case cases[] = {{1, true, false}, {2, true, false}, {3, false, false}, {4, true, true}};
    for (const Case& c : cases) {
        click(panel->tab(c.tab));
        EXPECT_TRUE(panel->tab(c.tab)->IsClicked()) << c.tab;
        EXPECT_EQ(visible(panel->refreshButton()), c.refresh) << c.tab;
        EXPECT_EQ(visible(panel->orderWindowButton()), c.orderWindow) << c.tab;
    }

    QSignalSpy unlock(panel.get(), &AppTablePanel::sigUnLockTrade);
    panel->receiveMessage(message(3)); // logged out on the condition page
    EXPECT_FALSE(visible(panel->refreshButton()));
    EXPECT_TRUE(visible(panel->orderWindowButton()));
    panel->orderWindowButton()->click();
    EXPECT_EQ(unlock.count(), 1);
    click(panel->tab(1));
    click(panel->tab(4));
    EXPECT_FALSE(visible(panel->orderWindowButton())) << "comes back only when shown logged in";
}

// Logged in on the condition page, the order window button opens the ticket's order window in
// slot 1, once; closing it frees the slot.
TEST_F(AppTablePanelHost, OrderWindowButtonOpensOneOrderWindow)
{
    loginStatus = true;
    panel->receiveMessage(message(4));
    click(panel->tab(4));
    ASSERT_TRUE(visible(panel->orderWindowButton()));
    const auto openWindows = [] {
        QList<MoreTradePanel*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MoreTradePanel*>(w); m && m->isVisible()) out << m;
        return out;
    };
    panel->orderWindowButton()->click();
    panel->orderWindowButton()->click();
    ASSERT_EQ(openWindows().size(), 1);
    EXPECT_EQ(TradeWidget::s_tradeWidgets[1], openWindows().first());
    openWindows().first()->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openWindows().isEmpty());
    EXPECT_EQ(TradeWidget::s_tradeWidgets[1], nullptr);
}

TEST_F(AppTablePanelHost, KeysAndMessagesChooseThePage)
{
    struct Case {
        int key;
        int page; // the tab whose page is current afterwards
    };
    const Case cases[] = {{3, 3}, {2, 2}, {4, 4}, {1, 1}, {0, 1}, {7, 1}};
    for (const Case& c : cases) {
        panel->setCurrentTab(c.key);
        EXPECT_TRUE(panel->tab(c.page)->IsClicked()) << c.key;
        for (int t = 1; t <= 4; ++t)
            if (t != c.page) {
                EXPECT_FALSE(panel->tab(t)->IsClicked()) << c.key << " " << t;
            }
    }
    panel->receiveMessage(message(5));
    EXPECT_EQ(panel->currentPage(), panel->conditionPage());
    EXPECT_TRUE(panel->tab(4)->IsClicked());
    panel->receiveMessage(message(6));
    EXPECT_EQ(panel->currentPage(), panel->entrustPage());
    EXPECT_TRUE(panel->tab(2)->IsClicked());
    panel->receiveMessage(QVariant(QStringLiteral("not a number")));
    panel->receiveMessage(QVariant());
    EXPECT_EQ(panel->currentPage(), panel->entrustPage());
}

// The history and condition pages are made when first wanted; what they missed while not
// there (the login messages, the channel's condition list) is theirs when they first show.
TEST_F(AppTablePanelHost, PagesBuiltOnFirstShowTakeWhatTheyMissed)
{
    EXPECT_FALSE(panel->historyPageBuilt());
    EXPECT_FALSE(panel->conditionPageBuilt());

    panel->receiveMessage(message(4));
    panel->receiveMessage(message(3)); // logged out before the history was ever shown
    click(panel->tab(3));
    ASSERT_TRUE(panel->historyPageBuilt());
    AppHistoryWidget* history = panel->historyPage();
    EXPECT_EQ(panel->currentPage(), history);
    EXPECT_TRUE(visible(history));
    EXPECT_FALSE(history->queryEnabled);
    EXPECT_EQ(history->latestQuery(), 0) << "logged out, the page sends no query";
    EXPECT_FALSE(panel->refreshButton()->isVisible());

    OMSTradeChannelProbe::setConditions({entrusttest::condition(QStringLiteral("C1"), '0')});
    panel->receiveMessage(message(4));
    emit OMSTradeChannel::getInstance()->sigRespConditionList(QV::RspInfoField{});
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->conditionPageBuilt());
    click(panel->tab(4));
    ASSERT_TRUE(panel->conditionPageBuilt());
    EXPECT_EQ(panel->currentPage(), panel->conditionPage());
    EXPECT_EQ(panel->conditionPage()->table()->rowCount(), 1) << "the list the channel holds";
    EXPECT_TRUE(panel->orderWindowButton()->isVisible());

    // Once there, the pages follow the messages as before.
    panel->receiveMessage(message(3));
    EXPECT_EQ(panel->conditionPage()->table()->rowCount(), 0);
    panel->receiveMessage(message(4));
    EXPECT_TRUE(history->queryEnabled);
    click(panel->tab(3));
    EXPECT_EQ(history->latestQuery(), 1);
    EXPECT_TRUE(visible(history->waitWidget()));
    OMSTradeChannelProbe::setConditions({});
}

TEST_F(AppTablePanelHost, RowStocksAndHubRecords)
{
    StockSearch current;
    current.kind = 0;
    current.target = 0;
    current.code = QStringLiteral("00700");
    current.exchange = 7;
    QSignalSpy toWatchList(panel.get(), &AppTablePanel::sigSendToSelfStock);
    panel->receiveStock(current, true);
    EXPECT_EQ(toWatchList.count(), 1);

    StockSearch fromTable = current;
    fromTable.kind = 1;
    fromTable.command = 4;
    panel->receiveStock(fromTable, true);
    EXPECT_EQ(toWatchList.count(), 1) << "the tables' own selections stay off the watch list";

    QList<TradePositionNodeData> positions;
    TradePositionNodeData same;
    same.code = QStringLiteral("00700");
    same.exchange = 7;
    same.volume = same.volumeInt = 100;
    TradePositionNodeData other = same;
    other.code = QStringLiteral("00005");
    panel->positionsPage()->setPositionSource([&] { return QList<TradePositionNodeData>{same, other}; });
    panel->receiveMessage(message(4));
    QV::RspInfoField ok{};
    panel->positionsPage()->slotRespTradePosition(ok);
    panel->positionsPage()->refreshData();
    auto* table = reinterpret_cast<QTableWidget*>(panel->positionsPage()->table());
    emit table->itemClicked(table->item(0, 0));
    EXPECT_TRUE(posted.isEmpty()) << "the stock the host already has is not posted";
    emit table->itemClicked(table->item(1, 0));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].code, QStringLiteral("00005"));
}

TEST_F(AppTablePanelHost, ARefreshIsTakenOnceWhileItsAnimationRuns)
{
    panel->receiveMessage(message(4));
    QSignalSpy assets(panel.get(), &AppTablePanel::sigRefreshAssets);
    panel->refreshButton()->setInterval(60000);
    panel->refreshButton()->click();
    panel->refreshButton()->click();
    EXPECT_EQ(assets.count(), 1);
    panel->refreshButton()->setInterval(10);
    QTest::qWait(0);
    QElapsedTimer t;
    t.start();
    while (panel->refreshButton()->isActive() && t.elapsed() < 90000) QTest::qWait(20);
    panel->refreshButton()->click();
    EXPECT_EQ(assets.count(), 2) << "accepted again once the animation ended";
}

TEST_F(AppTablePanelHost, LogoutAndAnotherAccountLeaveNothingBehind)
{
    TradePositionNodeData p;
    p.code = QStringLiteral("00700");
    p.exchange = 7;
    p.volume = p.volumeInt = 100;
    panel->positionsPage()->setPositionSource([&] { return QList<TradePositionNodeData>{p}; });
    QSignalSpy totals(panel.get(), &AppTablePanel::sigSendPosiTAsset);
    QV::RspInfoField ok{};
    panel->receiveMessage(message(4));
    panel->positionsPage()->slotRespTradePosition(ok);
    ASSERT_EQ(panel->positionsPage()->positionsCopy().size(), 1);

    account = QStringLiteral("B2");
    panel->receiveMessage(message(4)); // another account, no logout between
    EXPECT_TRUE(panel->positionsPage()->positionsCopy().isEmpty()) << "before the new account's first answer";
    EXPECT_EQ(totals.count(), 1);

    panel->positionsPage()->slotRespTradePosition(ok);
    panel->receiveMessage(message(4)); // the same account again keeps its list
    EXPECT_EQ(panel->positionsPage()->positionsCopy().size(), 1);
    panel->receiveMessage(message(3));
    EXPECT_TRUE(panel->positionsPage()->positionsCopy().isEmpty());
    EXPECT_EQ(totals.count(), 2);
    for (const QList<QVariant>& args : totals)
        for (const QVariant& v : args) EXPECT_EQ(v.toDouble(), 0.0) << "the assets panel's totals are reset";
    EXPECT_FALSE(panel->historyPage()->queryEnabled);
}

TEST_F(AppTablePanelHost, HistoryRunsOnTheChannelThreadAndAFailedRequestEndsTheWait)
{
    ASSERT_TRUE(panel->channelThread()->isRunning());
    EXPECT_EQ(panel->tradingChannel()->thread(), panel->channelThread());
    panel->receiveMessage(message(4));
    click(panel->tab(3)); // shows the page and queries the last seven days
    AppHistoryWidget* history = panel->historyPage();
    EXPECT_TRUE(visible(history->waitWidget()));
    // No web services in this test: the channel's request fails and says so.
    QElapsedTimer t;
    t.start();
    while (!history->hintLabel()->isVisible() && t.elapsed() < 60000) QTest::qWait(20);
    EXPECT_TRUE(history->hintLabel()->isVisible());
    EXPECT_EQ(history->hintLabel()->text(), LTranslater::getTranstext(9121));
    EXPECT_FALSE(visible(history->waitWidget()));
    EXPECT_TRUE(history->searchButton()->isEnabled());

    QPointer<QThread> thread = panel->channelThread();
    panel.reset();
    EXPECT_TRUE(thread.isNull()) << "the thread stopped and went with the host";
}

// A web server whose identity fails the check (a restarted backend with a new authority) is
// said as such: asking again would not mend it.
TEST_F(AppTablePanelHost, AHistoryRequestToAnUnverifiedServerSaysSo)
{
    QV::Testing::WebServer::Options tls;
    tls.tls = true;
    QV::Testing::WebServer server(tls);
    ASSERT_TRUE(server.start());
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    auto pointAt = [&](const QString& host) {
        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Service/HttpsHost"), host);
        }
        SystemSingleton::getInstance()->loadConfig(ini);
    };
    const QString before = SystemSingleton::getInstance()->getHttpsHost();
    pointAt(QString::fromStdString(server.hostPort()));
    WebBasisSettings::setExtraCaFile(QV::Testing::testCertificates().otherCaFile);

    panel->receiveMessage(message(4));
    click(panel->tab(3));
    AppHistoryWidget* history = panel->historyPage();
    QElapsedTimer t;
    t.start();
    while (!history->hintLabel()->isVisible() && t.elapsed() < 60000) QTest::qWait(20);
    WebBasisSettings::setExtraCaFile(std::string());
    pointAt(before);
    EXPECT_TRUE(history->hintLabel()->isVisible());
    EXPECT_EQ(history->hintLabel()->text(), LTranslater::getTranstext(9741));
    EXPECT_FALSE(visible(history->waitWidget()));
}

// Another panel of the trading page, listening to the hub as every panel does.
class ListeningPanel : public TradingBaseWidget {
public:
    void receiveStock(const StockSearch& s, bool) override { stocks << s; }
    void receiveMessage(const QVariant& v) override { messages << v.value<RwhfInfoData>(); }
    QList<StockSearch> stocks;
    QList<int> messages;
};

// The host as the page has it: no poster seam, so its row stocks go out through the hub.
class AppTablePanelOnTheHub : public AppTablePanelHost {
protected:
    AppTablePanelOnTheHub() { posterSeam = false; }
};

TEST_F(AppTablePanelHost, APressOnTheTitleRaisesThePanel)
{
    Border* title = panel->titleBar();
    ASSERT_EQ(title->objectName(), QStringLiteral("appTradingTitleBd"));
    ASSERT_EQ(title->parentWidget(), panel.get());
    EXPECT_GE(panel->currentPage()->geometry().top(), title->geometry().bottom()) << "the page sits below the strip";
    EXPECT_EQ(panel->tab(1)->parentWidget(), title);

    QSignalSpy raised(panel.get(), &TradingBaseWidget::sigRaise);
    // The empty middle of the strip, between the last tab and the buttons.
    const QPoint p(title->width() / 2, title->height() / 2);
    ASSERT_EQ(title->childAt(p), nullptr);
    QTest::mousePress(title, Qt::LeftButton, {}, p);
    QTest::mouseRelease(title, Qt::LeftButton, {}, p);
    ASSERT_EQ(raised.count(), 1);
    EXPECT_EQ(raised[0][0].value<QWidget*>(), panel.get());

    QSignalSpy strip(panel.get(), &TradingBaseWidget::sigBRect);
    panel->resize(900, 400);
    QCoreApplication::processEvents();
    ASSERT_GE(strip.count(), 1);
    EXPECT_EQ(strip.last()[0].toRect(), title->rect());
    EXPECT_EQ(title->rect().width(), panel->width() - 2);
}

TEST_F(AppTablePanelHost, TheTitleDragsThePanelAndItsRightEdgeResizesIt)
{
    MoveShrMag::setFrameRect(QRect(0, 0, 4000, 3000));
    QWidget* w = panel.get();
    const auto send = [w](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    const QPoint grip(w->width() / 2, panel->titleBar()->height() / 2);
    const QPoint start = w->pos();
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(40, 25), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(40, 25), Qt::NoButton);
    EXPECT_EQ(w->pos(), start + QPoint(40, 25));

    const int width = w->width();
    const QPoint edge(width - 1, w->height() / 2);
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    // The resize follows the global position; the panel has not moved since the press.
    QMouseEvent move(QEvent::MouseMove, edge - QPoint(100, 0), w->mapToGlobal(edge) - QPoint(100, 0), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    send(QEvent::MouseButtonRelease, edge - QPoint(100, 0), Qt::NoButton);
    EXPECT_EQ(w->width(), width - 100);
    MoveShrMag::setFrameRect(QRect());
}

TEST_F(AppTablePanelHost, TheTopPanelPaintsItsHighlightFrame)
{
    const QColor highlight(QStringLiteral("#559AFF"));
    const auto edge = [&] {
        const QImage image = panel->grab().toImage();
        return QColor(image.pixel(0, image.height() / 2));
    };
    EXPECT_FALSE(panel->isTop());
    EXPECT_NE(edge(), highlight);
    panel->setTop(true);
    EXPECT_TRUE(panel->isTop());
    EXPECT_EQ(edge(), highlight);
    panel->setTop(false);
    EXPECT_NE(edge(), highlight);
}

TEST_F(AppTablePanelOnTheHub, HubStocksAndMessagesArriveOnce)
{
    QSignalSpy toWatchList(panel.get(), &AppTablePanel::sigSendToSelfStock);
    QSignalSpy totals(panel.get(), &AppTablePanel::sigSendPosiTAsset);
    StockSearch s;
    s.code = QStringLiteral("00700");
    s.exchange = 7;
    TradingInstanceMessage::sendStock(s, true);
    EXPECT_EQ(toWatchList.count(), 1);

    TradingInstanceMessage::sendListMessage(message(4));
    EXPECT_TRUE(panel->isTradeLogin());
    TradingInstanceMessage::sendListMessage(message(3));
    EXPECT_FALSE(panel->isTradeLogin());
    EXPECT_EQ(totals.count(), 0) << "a logout sends the assets panel no figures (it clears itself)";
    TradingInstanceMessage::sendListMessage(message(5));
    EXPECT_EQ(panel->currentPage(), panel->conditionPage());

    // A host on its way out hears nothing more.
    panel.reset();
    TradingInstanceMessage::sendStock(s, true);
    TradingInstanceMessage::sendListMessage(message(3));
    EXPECT_EQ(toWatchList.count(), 1);
    EXPECT_EQ(totals.count(), 0);
}

TEST_F(AppTablePanelOnTheHub, ARowStockGoesOutThroughTheHub)
{
    ListeningPanel other;
    QSignalSpy toWatchList(panel.get(), &AppTablePanel::sigSendToSelfStock);
    TradePositionNodeData p;
    p.code = QStringLiteral("00005");
    p.exchange = 7;
    p.volume = p.volumeInt = 100;
    panel->positionsPage()->setPositionSource([&] { return QList<TradePositionNodeData>{p}; });
    panel->receiveMessage(message(4));
    QV::RspInfoField ok{};
    panel->positionsPage()->slotRespTradePosition(ok);
    panel->positionsPage()->refreshData();
    auto* table = reinterpret_cast<QTableWidget*>(panel->positionsPage()->table());
    ASSERT_GE(table->rowCount(), 1);
    emit table->itemClicked(table->item(0, 0));
    ASSERT_EQ(other.stocks.size(), 1);
    EXPECT_EQ(other.stocks[0].code, QStringLiteral("00005"));
    EXPECT_EQ(other.stocks[0].exchange, 7);
    EXPECT_EQ(toWatchList.count(), 0) << "the host hears its own row back, but keeps it off the watch list";
}

} // namespace
