// The order ticket says what became of the order it sent while the order system is silent:
// sending and awaiting the answer, of unknown outcome past the limit, the trade link silent;
// and it stops saying so when the answer comes.
#include "TicketTestSupport.h"

#include "ButtonLine.h"
#include "MoreTradePanel.h"
#include "StockNumWidget.h"
#include "TradingPanel.h"
#include "TypeCombox.h"
#include "MiniStockSellOrBuyWidget.h"

#include <QV/Testing/OmsServer.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

using namespace tickettest;
using QV::Testing::OmsServer;

class TicketOrderState : public ::testing::Test {
protected:
    void SetUp() override
    {
        OMSTradeChannel* channel = OMSTradeChannel::getInstance();
        // A session another suite left open would take this suite's login elsewhere.
        OMSManager::getInstance()->stopOMS();
        channel->forgetAwaitedOrders();
        // The answer limit runs on this clock: the test moves it past the limit.
        channel->setAnswerClock([this] { return now.load(); });
        server = std::make_unique<OmsServer>();
        server->addUser("A1001", "pw-a");
        tickettest::pointAtOrderServer(dir.path(), server->port(), QStringLiteral("A1001"));
        ASSERT_TRUE(tickettest::startAndLogIn(QStringLiteral("A1001"), QStringLiteral("pw-a")));
        SystemSingleton::getInstance()->setFristLogin(true);
        panel = std::make_unique<TradingPanel>();
        panel->ownsOrderSystem = false;
        recorder.attach(*panel);
        panel->show();
        panel->onTradeLogin();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    }
    void TearDown() override
    {
        server->setStalled(false);
        panel.reset();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        SystemSingleton::getInstance()->setFristLogin(false);
        OMSManager::getInstance()->stopOMS();
        OMSTradeChannel::getInstance()->forgetAwaitedOrders();
        QCoreApplication::processEvents();
        OMSTradeChannel::getInstance()->setAnswerClock({});
        server.reset();
    }
    QLabel* line() const { return panel->orderStateLine(); }
    // What the line shows, whole (its tool tip), or empty when hidden.
    QString shown() const { return line()->isVisible() ? line()->toolTip() : QString(); }

    std::atomic<qint64> now{1000};
    QTemporaryDir dir;
    std::unique_ptr<OmsServer> server;
    std::unique_ptr<TradingPanel> panel;
    Recorder recorder;
};

TEST_F(TicketOrderState, AnOrderIntoASilentOrderSystemIsShownSendingThenUnknownAndClearsOnItsAnswer)
{
    StockSearch s = ticketStock(QStringLiteral("00700"), 7);
    panel->setStock(s, true);
    panel->priceLine()->setLText(QStringLiteral("10.50"));
    panel->numWidget()->setLText(QStringLiteral("300"));
    // Another ticket open meanwhile says nothing of an order it did not send.
    MoreTradePanel other(2, QStringLiteral("w"), QString(), nullptr);
    EXPECT_TRUE(shown().isEmpty());

    server->setStalled(true);
    panel->slotBuy();
    ASSERT_EQ(recorder.confirmations.size(), 1);
    const QString order = tx(166) + QStringLiteral(" 00700 300 @ 10.50");
    EXPECT_EQ(shown(), tx(9663).arg(order)) << "the ticket does not say its order is being sent";
    EXPECT_FALSE(line()->text().isEmpty());
    EXPECT_TRUE(other.orderStateText().isEmpty());
    // The line lies inside the ticket, under the order buttons, over nothing else.
    EXPECT_TRUE(panel->rect().contains(line()->geometry())) << "line cut off by the ticket's edge";
    EXPECT_GT(line()->geometry().top(), panel->buyButton()->geometry().bottom());

    now += OMSTradeChannel::kAnswerLimitMs;
    OMSTradeChannel::getInstance()->checkAnswerDeadlines();
    const QString unknown = tx(9664).arg(order) + QLatin1Char('\n') + tx(9665);
    ASSERT_TRUE(waitUntil([&] { return shown() == unknown; })) << shown().toStdString();
    // On screen: the order's state first, on as many lines as it takes, and the link's.
    const QStringList onScreen = line()->text().split(QLatin1Char('\n'));
    ASSERT_GE(onScreen.size(), 2) << line()->text().toStdString();
    EXPECT_EQ(QStringList(onScreen.mid(0, onScreen.size() - 1)).join(QLatin1Char(' ')).simplified().toStdString(),
              tx(9664).arg(order).simplified().toStdString());
    EXPECT_EQ(onScreen.last(), tx(9665));
    EXPECT_TRUE(panel->rect().contains(line()->geometry()));
    EXPECT_EQ(other.orderStateText(), tx(9665)) << "every ticket says the trade link is silent";
    // Buy stays live: the identical-order question guards a repeat.
    EXPECT_TRUE(panel->buyButton()->isEnabled());

    server->setStalled(false);
    ASSERT_TRUE(waitUntil([&] { return shown().isEmpty(); }, 5000)) << shown().toStdString();
    EXPECT_FALSE(line()->isVisible());
    EXPECT_TRUE(other.orderStateText().isEmpty());
    EXPECT_EQ(OMSTradeChannel::getInstance()->ordersAwaitingAnswer(), 0);
}

// A condition order is sent under the same discipline: awaiting its answer, unknown past the limit,
// an identical one asked first while it is unanswered, and clear once the answer comes.
TEST_F(TicketOrderState, AConditionOrderIntoASilentOrderSystemIsAwaitedLikeAnOrder)
{
    StockSearch s = ticketStock(QStringLiteral("00700"), 7);
    panel->setStock(s, true);
    TypeCombox* kinds = panel->typeCombox();
    for (int i = 0; i < 8 && kinds->currentKind() != 15; ++i) kinds->selectIndex(i);
    ASSERT_EQ(kinds->currentKind(), 15);
    panel->ladder()->triggerEdit()->setLText(QStringLiteral("9.50"));
    if (!panel->priceLine()->getLText().contains(tx(492))) panel->priceLine()->setLText(QStringLiteral("10.00"));
    panel->numWidget()->setLText(QStringLiteral("300"));
    server->setStalled(true);
    panel->slotSell();
    ASSERT_EQ(recorder.confirmations.size(), 1) << recorder.notices.join('|').toStdString();
    const QString order = tx(167) + QStringLiteral(" 00700 300");
    EXPECT_EQ(shown(), tx(9663).arg(order)) << shown().toStdString();
    now += OMSTradeChannel::kAnswerLimitMs;
    OMSTradeChannel::getInstance()->checkAnswerDeadlines();
    ASSERT_TRUE(waitUntil([&] { return shown().startsWith(tx(9664).arg(order)); })) << shown().toStdString();
    // The same again while unanswered: asked first, and not sent when declined.
    recorder.questionAnswer = false;
    const int awaited = OMSTradeChannel::getInstance()->ordersAwaitingAnswer();
    panel->slotSell();
    EXPECT_EQ(recorder.questions.size(), 1);
    EXPECT_EQ(OMSTradeChannel::getInstance()->ordersAwaitingAnswer(), awaited);
    server->setStalled(false);
    ASSERT_TRUE(waitUntil([&] { return shown().isEmpty(); }, 5000)) << shown().toStdString();
    EXPECT_EQ(OMSTradeChannel::getInstance()->ordersAwaitingAnswer(), 0);
}

// The conditions page's order window closes once its condition order has left: the docked
// ticket then shows it awaiting its answer and unknown past the limit, asks before the same goes
// again from a window opened anew, and clears when the answer comes.
TEST_F(TicketOrderState, AConditionOrderFromAWindowThatClosesStaysShownAndGuardedByTheDockedTicket)
{
    StockSearch s = ticketStock(QStringLiteral("00700"), 7);
    const auto sendFromWindow = [&](bool closeAfter) {
        auto* window = new MoreTradePanel(1, tx(519), QString(), nullptr);
        recorder.attach(*window);
        window->show();
        window->setStock(s, true);
        EXPECT_EQ(window->typeCombox()->currentKind(), 15);
        window->ladder()->triggerEdit()->setLText(QStringLiteral("9.50"));
        if (!window->priceLine()->getLText().contains(tx(492))) window->priceLine()->setLText(QStringLiteral("10.00"));
        window->numWidget()->setLText(QStringLiteral("300"));
        window->slotSell();
        // As the conditions page does once the order has left: closed, and deleted with it.
        QPointer<MoreTradePanel> alive(window);
        if (closeAfter) window->close();
        else delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(alive.isNull());
    };
    server->setStalled(true);
    sendFromWindow(true);
    ASSERT_EQ(recorder.confirmations.size(), 1) << recorder.notices.join('|').toStdString();
    ASSERT_EQ(OMSTradeChannel::getInstance()->ordersAwaitingAnswer(), 1);
    const QString order = tx(167) + QStringLiteral(" 00700 300");
    EXPECT_EQ(shown().toStdString(), tx(9663).arg(order).toStdString()) << "nothing shows the condition order under way";

    now += OMSTradeChannel::kAnswerLimitMs;
    OMSTradeChannel::getInstance()->checkAnswerDeadlines();
    ASSERT_TRUE(waitUntil([&] { return shown().startsWith(tx(9664).arg(order)); })) << shown().toStdString();

    // The same from a window opened again: asked first, and not sent when declined.
    recorder.questionAnswer = false;
    sendFromWindow(false);
    EXPECT_EQ(recorder.questions.size(), 1) << "the repeat went out unasked";
    EXPECT_EQ(OMSTradeChannel::getInstance()->ordersAwaitingAnswer(), 1);

    server->setStalled(false);
    ASSERT_TRUE(waitUntil([&] { return shown().isEmpty(); }, 5000)) << shown().toStdString();
    EXPECT_EQ(OMSTradeChannel::getInstance()->ordersAwaitingAnswer(), 0);
}

// In both languages, for a cash account and for a margin account whose ticket shows the lending
// row above the buttons, an unanswered order of a long description and the silent link are
// said whole: the lines break where the text allows, none ends cut, all lie within the ticket.
TEST_F(TicketOrderState, TheLinesOfAnUnansweredOrderStandWholeInTheTicket)
{
    struct Lang {
        const char* file;
        LTranslater::Language lg;
    };
    for (const Lang& language : {Lang{"/Sim_chinese.ini", LTranslater::Chinese}, Lang{"/English.ini", LTranslater::English}}) {
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR) + QLatin1String(language.file)));
        LTranslater::lg = language.lg;
        for (bool margin : {false, true}) {
            const std::string where = std::string(language.file) + (margin ? " margin" : " cash");
            ReceiveLoginData login = SystemSingleton::getInstance()->getUserInfo();
            login.funds_info.type = margin ? QStringLiteral("1") : QStringLiteral("0");
            SystemSingleton::getInstance()->setUserInfo(login);
            OMSTradeChannel::getInstance()->forgetAwaitedOrders();
            panel = std::make_unique<TradingPanel>();
            panel->ownsOrderSystem = false;
            recorder.attach(*panel);
            panel->stockInfoSource = [](const QString&, const QString&) {
                ServiceStockInfo info;
                info.isMargin = true;
                return info;
            };
            panel->show();
            panel->onTradeLogin();
            StockSearch stock = ticketStock(QStringLiteral("600000"), 5);
            panel->setStock(stock, true);
            ASSERT_TRUE(waitUntil([&] { return panel->stockInfo().isMargin; })) << where;
            panel->priceLine()->setLText(QStringLiteral("4.80"));
            panel->numWidget()->setLText(QStringLiteral("1100"));
            server->setStalled(true);
            panel->slotBuy();
            now += OMSTradeChannel::kAnswerLimitMs;
            OMSTradeChannel::getInstance()->checkAnswerDeadlines();
            ASSERT_TRUE(waitUntil([&] { return shown().endsWith(tx(9665)); })) << where << " " << shown().toStdString();
            const QStringList onScreen = line()->text().split(QLatin1Char('\n'));
            const QFontMetrics metrics(line()->font());
            for (const QString& l : onScreen) {
                EXPECT_FALSE(l.endsWith(QChar(0x2026))) << where << " '" << l.toStdString() << "' is cut";
                EXPECT_LE(metrics.horizontalAdvance(l), line()->width()) << where << " '" << l.toStdString() << "'";
            }
            EXPECT_EQ(onScreen.join(QString()).remove(QLatin1Char(' ')).toStdString(),
                      shown().remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).toStdString())
                << where << ": " << line()->text().toStdString();
            EXPECT_TRUE(panel->rect().contains(line()->geometry())) << where << " line cut off by the ticket's edge";
            EXPECT_GT(line()->geometry().top(), panel->buyButton()->geometry().bottom()) << where;
            server->setStalled(false);
            ASSERT_TRUE(waitUntil([&] { return shown().isEmpty(); }, 5000)) << where;
            panel.reset();
        }
    }
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    LTranslater::lg = LTranslater::English;
    ReceiveLoginData login = SystemSingleton::getInstance()->getUserInfo();
    login.funds_info.type.clear();
    SystemSingleton::getInstance()->setUserInfo(login);
}

} // namespace
