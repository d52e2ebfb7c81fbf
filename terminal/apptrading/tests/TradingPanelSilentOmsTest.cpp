// The docked order panel while the order system goes silent (frozen, its link open) and when
// its link comes back: an order without an answer in time is said to be of unknown outcome,
// never failed, and its answer after the stall is told; an automatic login again is told.
#include "TicketTestSupport.h"

#include "GoneOrdersNotice.h"
#include "TradingPanel.h"
#include "UnknownOutcomeNotice.h"

#include <QV/Testing/OmsServer.h>
#include <ordersystem/Comm/MessageId.h>
#include <ordersystem/Comm/TradeEnums.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>

#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

using namespace tickettest;
using QV::Testing::OmsServer;

class SilentOrderSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Orders other suites left awaited are not this test's.
        OMSTradeChannel::getInstance()->forgetAwaitedOrders();
        server = std::make_unique<OmsServer>();
        server->addUser("A1001", "pw-a");
        tickettest::pointAtOrderServer(dir.path(), server->port(), QStringLiteral("A1001"));
        ASSERT_TRUE(tickettest::startAndLogIn(QStringLiteral("A1001"), QStringLiteral("pw-a")));
        SystemSingleton::getInstance()->setFristLogin(true);
        panel = std::make_unique<TradingPanel>();
        panel->ownsOrderSystem = false;
        recorder.attach(*panel);
        // The unknown box is a real one, so that a test sees it close; what it says is recorded.
        auto open = panel->openNotice;
        panel->openNotice = [this, open](const QString& title, const QString& text) {
            recorder.informed << title + QLatin1Char('|') + text;
            return open(title, text);
        };
        panel->show();
        panel->onTradeLogin();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        OMSTradeChannel::getInstance()->setAnswerLimit(300);
    }
    void TearDown() override
    {
        OMSTradeChannel::getInstance()->setAnswerLimit(OMSTradeChannel::kAnswerLimitMs);
        server->setStalled(false);
        panel.reset();
        // The notice of a login again outlives the panel; the next test starts without one.
        if (QWidget* notice = GoneOrdersNotice::shown()) notice->close();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        SystemSingleton::getInstance()->setFristLogin(false);
        OMSManager::getInstance()->stopOMS();
        OMSTradeChannel::getInstance()->forgetAwaitedOrders();
        QCoreApplication::processEvents();
        server.reset();
    }
    int told(const QString& text) const
    {
        int n = 0;
        for (const QString& line : recorder.informed) n += line.section(QLatin1Char('|'), 1) == text;
        return n;
    }
    bool toldFailure() const
    {
        // A refusal's notice: "Result:" and the order system's text.
        for (const QString& line : recorder.informed)
            if (line.section(QLatin1Char('|'), 1).startsWith(tx(464) + QLatin1Char(':'))) return true;
        return false;
    }

    QTemporaryDir dir;
    std::unique_ptr<OmsServer> server;
    std::unique_ptr<TradingPanel> panel;
    Recorder recorder;
};

TEST_F(SilentOrderSystem, AnOrderWithoutAnAnswerInTimeIsUnknownThenItsAnswerIsTold)
{
    StockSearch s = ticketStock(QStringLiteral("00700"), 7);
    panel->setStock(s, true);
    panel->priceLine()->setLText(QStringLiteral("10.50"));
    panel->numWidget()->setLText(QStringLiteral("300"));
    QStringList silence;
    // Ends with the test however it ends, so a failed check leaves no slot on the dead list.
    QObject watching;
    auto watch = QObject::connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigTradeLinkSilent, &watching,
                                  [&](bool silent) { silence << (silent ? "silent" : "heard"); });
    server->setStalled(true);
    panel->slotBuy();
    ASSERT_EQ(recorder.confirmations.size(), 1);
    const QString order = tx(166) + QStringLiteral(" 00700 300 @ 10.50");
    const QString unknown = tx(9165).arg(order);
    ASSERT_TRUE(waitUntil([&] { return told(unknown) == 1; }, 5000)) << recorder.informed.join(" / ").toStdString();
    // (Answers to what the page asked before the stall may still come, and the link is heard.)
    ASSERT_TRUE(waitUntil([&] { return silence.contains(QStringLiteral("silent")); }, 5000));
    EXPECT_FALSE(toldFailure()) << "an order without an answer was shown as failed";
    EXPECT_EQ(OMSTradeChannel::getInstance()->ordersAwaitingAnswer(), 1);

    server->setStalled(false);
    ASSERT_TRUE(waitUntil([&] { return told(tx(9169).arg(order)) == 1; }, 5000))
        << recorder.informed.join(" / ").toStdString();
    EXPECT_FALSE(OMSTradeChannel::getInstance()->tradeLinkSilent());
    EXPECT_EQ(silence.last(), QStringLiteral("heard"));
    QObject::disconnect(watch);
    EXPECT_EQ(told(unknown), 1);
    EXPECT_TRUE(waitUntil([] { return OMSTradeChannel::getInstance()->getEntrustList().size() == 1; }));
    EXPECT_FALSE(toldFailure());
}

// The unknown box is overtaken by the late answer, whichever it is: the box goes, and what
// remains on screen is the answer's own notice.
TEST_F(SilentOrderSystem, ALateAnswerClosesTheOrdersUnknownBox)
{
    struct Case {
        const char* name;
        int errorId;
        QString price;
    };
    const Case cases[] = {
        {"accepted", 0, QStringLiteral("10.50")},
        {"refused", 3006, QStringLiteral("10.60")},
    };
    StockSearch s = ticketStock(QStringLiteral("00700"), 7);
    panel->setStock(s, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.informed.clear();
        server->clearRequestErrors();
        if (c.errorId) server->setRequestError(QV::MSG_REQ_ORDER_INSERT, c.errorId, "price refused", 1);
        panel->priceLine()->setLText(c.price);
        panel->numWidget()->setLText(QStringLiteral("300"));
        server->setStalled(true);
        panel->slotBuy();
        const QString order = tx(166) + QStringLiteral(" 00700 300 @ ") + c.price;
        ASSERT_TRUE(waitUntil([&] { return told(tx(9165).arg(order)) == 1; }, 5000))
            << recorder.informed.join(" / ").toStdString();
        ASSERT_EQ(panel->unknownBoxes().size(), 1);
        EXPECT_TRUE(panel->unknownBoxes().first()->isVisible());

        server->setStalled(false);
        if (c.errorId) {
            ASSERT_TRUE(waitUntil([&] { return toldFailure(); }, 5000)) << recorder.informed.join(" / ").toStdString();
        } else {
            ASSERT_TRUE(waitUntil([&] { return told(tx(9169).arg(order)) == 1; }, 5000))
                << recorder.informed.join(" / ").toStdString();
        }
        EXPECT_TRUE(waitUntil([&] { return panel->unknownBoxes().isEmpty(); }, 2000))
            << "the unknown box stays under the answer's";
        EXPECT_EQ(OMSTradeChannel::getInstance()->ordersAwaitingAnswer(), 0);
    }
}

// Sent into a frozen order system that then loses the link before reading it: the order list
// read at the login again lacks it, so the trader is told it was not placed, not left to guess
// from a row that went; in the one notice of the login again, not in a box stacked over it.
TEST_F(SilentOrderSystem, AnUnknownOrderTheOrderSystemNeverHadIsNamedAsNotPlaced)
{
    const auto ordersPart = [] {
        QWidget* notice = GoneOrdersNotice::shown();
        auto* list = notice ? notice->findChild<QPlainTextEdit*>(QStringLiteral("goneOrdersText")) : nullptr;
        return list && list->isVisible() ? list->toPlainText() : QString();
    };
    StockSearch s = ticketStock(QStringLiteral("00700"), 7);
    panel->setStock(s, true);
    panel->priceLine()->setLText(QStringLiteral("10.70"));
    panel->numWidget()->setLText(QStringLiteral("200"));
    server->setStalled(true);
    panel->slotBuy();
    ASSERT_EQ(recorder.confirmations.size(), 1);
    const QString order = tx(166) + QStringLiteral(" 00700 200 @ 10.70");
    ASSERT_TRUE(waitUntil([&] { return told(tx(9165).arg(order)) == 1; }, 5000))
        << recorder.informed.join(" / ").toStdString();
    // Its bytes die with the link: the server comes back without ever having read them.
    server->dropClients();
    ASSERT_TRUE(server->waitForNoClients());
    server->setStalled(false);
    ASSERT_TRUE(waitUntil([&] { return ordersPart().contains(tx(9190).arg(order)); }, 30000))
        << recorder.informed.join(" / ").toStdString() << " / notice: " << ordersPart().toStdString();
    EXPECT_TRUE(waitUntil([&] { return panel->reloginNotice() != nullptr; }, 5000));
    EXPECT_EQ(panel->reloginNotice(), GoneOrdersNotice::shown()) << "the login again told in another box";
    EXPECT_EQ(told(tx(9190).arg(order)), 0) << "not placed told in a box of its own";
    EXPECT_TRUE(waitUntil([&] { return panel->unknownBoxes().isEmpty(); }, 2000));
    EXPECT_EQ(told(tx(9169).arg(order)), 0) << "said answered";
    EXPECT_FALSE(toldFailure());
    EXPECT_TRUE(OMSTradeChannel::getInstance()->getEntrustList().isEmpty());
}

// An order's unknown box and a table's unknown notice (a change or cancel sent in the same
// stall) come at the same moment: each is seen, neither covers the other, whichever comes first.
TEST_F(SilentOrderSystem, AnOrdersUnknownBoxAndATablesUnknownNoticeDoNotCoverEachOther)
{
    StockSearch s = ticketStock(QStringLiteral("00700"), 7);
    panel->setStock(s, true);
    for (const bool tableFirst : {false, true}) {
        SCOPED_TRACE(tableFirst ? "the table's notice first" : "the order's box first");
        UnknownOutcomeNotice table;
        table.add(QStringLiteral("O1"));
        if (tableFirst) table.show(QStringLiteral("t"), QStringLiteral("O1: cancel outcome unknown"), 14);
        panel->priceLine()->setLText(tableFirst ? QStringLiteral("10.40") : QStringLiteral("10.30"));
        panel->numWidget()->setLText(QStringLiteral("100"));
        server->setStalled(true);
        panel->slotBuy();
        ASSERT_TRUE(waitUntil([&] { return panel->unknownBoxes().size() == 1; }, 5000));
        if (!tableFirst) table.show(QStringLiteral("t"), QStringLiteral("O1: cancel outcome unknown"), 14);
        QWidget* box = panel->unknownBoxes().first();
        ASSERT_TRUE(table.widget());
        ASSERT_TRUE(box->isVisible());
        ASSERT_TRUE(table.widget()->isVisible());
        EXPECT_FALSE(box->frameGeometry().intersects(table.widget()->frameGeometry()))
            << "the box at " << box->x() << "," << box->y() << " covers the notice at " << table.widget()->x() << ","
            << table.widget()->y();
        server->setStalled(false);
        ASSERT_TRUE(waitUntil([&] { return panel->unknownBoxes().isEmpty(); }, 5000));
        table.clear();
        QCoreApplication::processEvents();
    }
}

// A condition order refused with a number the error table lacks is told with the order
// system's words and the number, not in an empty "Result:" box.
TEST_F(SilentOrderSystem, ARefusedConditionOrderIsToldWithItsWordsWhenTheTableLacksItsNumber)
{
    server->setRequestError(QV::MSG_REQ_COND_ORDER_INSERT, 3999, "outside the trading hours", 1);
    reqCondOrderdata c;
    std::memset(&c, 0, sizeof c);
    std::strncpy(c.code, "00700", sizeof c.code - 1);
    c.exchange = QV::EXCHANGE_HKEX;
    c.volume = 100;
    c.price = 290;
    c.triggerPrice = 295;
    c.conditionType = QV::COND_ORDER_STOP;
    c.priceReference = '0';
    c.compareOperator = '3';
    c.side = QV::DIRECTION_SELL;
    ASSERT_EQ(OMSTradeChannel::getInstance()->reqConditionOrder(0, c), 0);
    ASSERT_TRUE(waitUntil([&] { return toldFailure(); }, 5000)) << recorder.informed.join(" / ").toStdString();
    const QString expected = tx(464) + QStringLiteral(":   ") +
                             tx(9186).arg(3999).arg(QStringLiteral("outside the trading hours"));
    EXPECT_EQ(told(expected), 1) << recorder.informed.join(" / ").toStdString();
}

// Told beside the trader's work, not over it: no modal box, the keyboard stays; once however
// often the link comes back while the notice is up, and in the notice that names the orders the
// order system no longer lists, never in a box of its own.
TEST_F(SilentOrderSystem, AnAutomaticLoginAgainAfterAReconnectIsTold)
{
    const auto head = [](QWidget* notice) {
        auto* label = notice ? notice->findChild<QLabel*>(QStringLiteral("goneOrdersHead")) : nullptr;
        return label && label->isVisible() ? label->text() : QString();
    };
    EXPECT_EQ(panel->reloginNotice(), nullptr);
    int again = 0;
    QObject::connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigTradeLoggedInAgain, panel.get(),
                     [&again] { ++again; }, Qt::QueuedConnection);
    server->dropClients();
    ASSERT_TRUE(waitUntil([&] { return panel->reloginNotice() != nullptr; }, 20000)) << recorder.informed.join(" / ").toStdString();
    QWidget* notice = panel->reloginNotice();
    EXPECT_EQ(notice, GoneOrdersNotice::shown()) << "a box of its own";
    EXPECT_EQ(head(notice), tx(9167));
    EXPECT_EQ(notice->windowModality(), Qt::NonModal);
    EXPECT_FALSE(notice->isModal());
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(told(tx(9167)), 0) << "told twice";

    server->dropClients();
    ASSERT_TRUE(waitUntil([&] { return again == 2; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->reloginNotice(), notice);
    EXPECT_EQ(head(notice), tx(9167));
    notice->close();
}

} // namespace

namespace {

// The cancel of a condition order without an answer in time is the condition table's to tell
// (on its row, once): the order panel opens no box of its own for it, as it does for an order.
TEST_F(SilentOrderSystem, AConditionCancelWithoutAnAnswerIsNotToldByThePanel)
{
    server->setStalled(true);
    int cancel = 0;
    ASSERT_EQ(OMSTradeChannel::getInstance()->reqConditionCancel({QStringLiteral("A1001"), QStringLiteral("C-1")}, &cancel), 0);
    EXPECT_TRUE(OMSTradeChannel::getInstance()->isTableRequest(cancel));
    reqOrderdata o;
    std::strncpy(o.code, "00700", sizeof o.code - 1);
    o.exchange = 1;
    o.volume = 100;
    o.price = 300;
    o.side = 1;
    o.orderType = 2;
    o.timeInForce = 1;
    int order = 0;
    ASSERT_EQ(OMSTradeChannel::getInstance()->reqOrderBuySell(o, false, &order), 0);
    EXPECT_FALSE(OMSTradeChannel::getInstance()->isTableRequest(order));
    const QString orderText = tx(9165).arg(OMSTradeChannel::describeOrder(o));
    // The order's box comes once the limit has passed for both.
    ASSERT_TRUE(waitUntil([&] { return told(orderText) == 1; }, 10000)) << recorder.informed.join('/').toStdString();
    QCoreApplication::processEvents();
    for (const QString& line : recorder.informed)
        EXPECT_FALSE(line.contains(QStringLiteral("C-1"))) << line.toStdString();
}

} // namespace
