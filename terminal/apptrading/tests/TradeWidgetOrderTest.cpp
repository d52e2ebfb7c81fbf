// Orders placed through the docked order panel reach the loopback order-management server
// exactly once per intent and exactly as confirmed; refusals send nothing and a failed send
// is not taken for a duplicate of the retry.

#include "TicketTestSupport.h"

#include "ButtonLine.h"
#include "MiniStockSellOrBuyWidget.h"
#include "MoreTradePanel.h"
#include "StockNumWidget.h"
#include "StorageWidget.h"
#include "MaxBuySellView.h"
#include "TradingPanel.h"
#include "TradePrompts.h"

#include <SarvikAppTrading/TradeMessage.h>
#include "TypeCombox.h"

#include <QV/Testing/OmsServer.h>
#include <ordersystem/Comm/MessageId.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/MyLineEdit.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <gtest/gtest.h>
#include <QPointer>
#include <SarvikChartLib/MessageDialog.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QDialog>

#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <string>
#include <vector>
#include <QV/Base/Common/WallClock.h>

namespace {

using namespace tickettest;
using QV::Testing::OmsServer;

std::vector<std::string> orderSummaries(const std::vector<QV::Testing::ReceivedPackage>& packages)
{
    std::vector<std::string> out;
    for (const auto& p : packages)
        if (p.summary.rfind("order ", 0) == 0) out.push_back(p.summary);
    return out;
}

std::vector<std::string> orderSummaries(const OmsServer& server) { return orderSummaries(server.received()); }

std::vector<std::string> conditionSummaries(const std::vector<QV::Testing::ReceivedPackage>& packages)
{
    std::vector<std::string> out;
    for (const auto& p : packages)
        if (p.summary.rfind("condition order ", 0) == 0) out.push_back(p.summary);
    return out;
}

// Field of a recorded summary ("vol=300" → "300").
std::string field(const std::string& summary, const std::string& name)
{
    const std::string key = " " + name + "=";
    const auto at = summary.find(key);
    if (at == std::string::npos) return std::string();
    const auto end = summary.find(' ', at + key.size());
    return summary.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

class TicketOrders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new OmsServer();
        server->addUser("A1001", "pw-a");
        static QTemporaryDir dir;
        tickettest::pointAtOrderServer(dir.path(), server->port(), QStringLiteral("A1001"));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(tickettest::startAndLogIn(QStringLiteral("A1001"), QStringLiteral("pw-a")));
        SystemSingleton::getInstance()->setFristLogin(true);
        panel = std::make_unique<TradingPanel>();
        panel->ownsOrderSystem = false;
        recorder.attach(*panel);
        panel->show();
        panel->onTradeLogin();
        baseline = orderSummaries(*server).size();
    }
    void TearDown() override
    {
        panel.reset();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        SystemSingleton::getInstance()->setFristLogin(false);
        OMSManager::getInstance()->stopOMS();
        QCoreApplication::processEvents();
    }

    void load(const QString& code, int exchange, int lot = 100)
    {
        StockSearch s = ticketStock(code, exchange, lot);
        panel->setStock(s, true);
    }
    void enter(const QString& price, const QString& quantity)
    {
        panel->priceLine()->setLText(price);
        panel->numWidget()->setLText(quantity);
    }
    // Orders the server recorded since the test began, once `count` arrived (or the limit).
    std::vector<std::string> ordersAfter(size_t count)
    {
        server->waitUntil([&](const std::vector<QV::Testing::ReceivedPackage>& packages) {
            return orderSummaries(packages).size() >= baseline + count;
        });
        // Anything more that was sent has had its time to arrive too.
        QTest::qWait(50);
        auto all = orderSummaries(*server);
        return std::vector<std::string>(all.begin() + long(baseline), all.end());
    }

    static inline OmsServer* server = nullptr;
    std::unique_ptr<TradingPanel> panel;
    Recorder recorder;
    size_t baseline = 0;
};

TEST_F(TicketOrders, OnePressIsOneOrder)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    QPushButton* buy = panel->buyButton();
    ASSERT_TRUE(buy->isVisible());

    // A double click is one intent.
    QTest::mouseDClick(buy, Qt::LeftButton);
    QTest::mouseClick(buy, Qt::LeftButton);
    // Held down: the key's repeats never click.
    buy->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(buy, &press);
    for (int i = 0; i < 10; ++i) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(), true);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(buy, &up);
        QApplication::sendEvent(buy, &down);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(buy, &release);
    // A press while the confirmation is open is ignored. (Each repeat waits for the order
    // system's report of the one before: an unanswered order's twin is asked about first.)
    ASSERT_TRUE(waitUntil([&] { return panel->unansweredOrders() == 0; }));
    recorder.now += panel->duplicateWindowMs() + 1;
    recorder.duringConfirm = [&] { QTest::mouseClick(buy, Qt::LeftButton); panel->slotSell(); };
    QTest::mouseClick(buy, Qt::LeftButton);
    recorder.duringConfirm = nullptr;
    // Past the window the same order is a new intent.
    ASSERT_TRUE(waitUntil([&] { return panel->unansweredOrders() == 0; }));
    recorder.now += panel->duplicateWindowMs() + 1;
    QTest::mouseClick(buy, Qt::LeftButton);
    // A different order inside the window is sent.
    panel->priceLine()->setLText(QStringLiteral("10.52"));
    QTest::mouseClick(buy, Qt::LeftButton);

    const auto orders = ordersAfter(4);
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(field(orders[0], "price"), "10.5");
    EXPECT_EQ(field(orders[3], "price"), "10.52");
    EXPECT_GE(panel->duplicateWindowMs(), QApplication::doubleClickInterval());
}

TEST_F(TicketOrders, EnterHeldThroughTheConfirmationSendsOneOrder)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    // The terminal's own confirmation dialog this time.
    panel->confirm = [](ReadLocalDataBase::DataName name, const QString& title, const QPoint& at, QList<QString>& lines) {
        return TradePrompts::DataBase(name, title, at, lines);
    };
    auto key = [](QWidget* to, QEvent::Type type, bool repeat) {
        QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(to, &e);
    };
    bool stillOpenAfterRepeats = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!dialog && w->inherits("TradeMessage") && w->isVisible()) dialog = w;
        if (!dialog) {
            ADD_FAILURE() << "no confirmation dialog";
            return;
        }
        struct Closer {
            QWidget* d;
            ~Closer()
            {
                if (d->isVisible()) static_cast<QDialog*>(d)->reject();
            }
        } closer{dialog};
        // Keys go where the focus is: the dialog's OK button.
        QWidget* target = static_cast<TradeMessage*>(dialog)->okButton();
        // Held since before the dialog: repeats and their releases confirm nothing.
        for (int i = 0; i < 5; ++i) {
            key(target, QEvent::KeyPress, true);
            key(target, QEvent::KeyRelease, true);
        }
        key(target, QEvent::KeyRelease, false);
        stillOpenAfterRepeats = dialog->isVisible();
        // A press the user makes now confirms, and a press of buy meanwhile is ignored.
        panel->slotBuy();
        key(target, QEvent::KeyPress, false);
        key(target, QEvent::KeyRelease, false);
        EXPECT_FALSE(dialog->isVisible()) << "a fresh Return did not confirm";
    });
    panel->slotBuy();
    EXPECT_TRUE(stillOpenAfterRepeats);
    // The key still held after the dialog closed reaches the ticket and places nothing.
    for (QWidget* w : {static_cast<QWidget*>(panel->buyButton()), static_cast<QWidget*>(panel.get())})
        for (int i = 0; i < 5; ++i) {
            key(w, QEvent::KeyPress, true);
            key(w, QEvent::KeyRelease, true);
        }
    EXPECT_EQ(ordersAfter(1).size(), 1u);
}

TEST_F(TicketOrders, ConfirmationShowsTheRequestThatIsSent)
{
    const QString hk = QStringLiteral("00700"), us = QStringLiteral("AAPL"), sh = QStringLiteral("600000");
    const struct {
        QString code;
        int exchange;
        int kind;
        int direction;
        qint64 position;
        const char* price;
        const char* side;
        const char* openClose;
        QString sideText;
    } cases[] = {
        {hk, 7, 9, 1, 0, "10.5", "1", "1", tx(166)},
        {hk, 7, 12, -1, 500, "0", "2", "2", tx(167)},
        {hk, 7, 13, -1, 0, "10.5", "2", "1", tx(1012)},
        {hk, 7, 9, 1, -500, "10.5", "1", "2", tx(1013)},
        {us, 9, 10, 1, 0, "10.5", "1", "1", tx(166)},
        {us, 9, 11, -1, 400, "10.5", "2", "2", tx(167)},
        {us, 9, 14, 1, 0, "0", "1", "1", tx(166)},
        {sh, 5, 10, -1, 1000, "10.5", "2", "2", tx(167)},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        recorder.positions[c.code] = c.position;
        recorder.confirmations.clear();
        load(c.code, c.exchange, c.exchange == 9 ? 1 : 100);
        TypeCombox* kinds = panel->typeCombox();
        for (int i = 0; i < 6; ++i) {
            kinds->selectIndex(i);
            if (kinds->currentKind() == c.kind) break;
        }
        ASSERT_EQ(kinds->currentKind(), c.kind) << c.code.toStdString();
        if (c.kind != 12 && c.kind != 14) panel->priceLine()->setLText(QStringLiteral("10.50"));
        panel->numWidget()->setLText(QStringLiteral("400"));
        recorder.now += panel->duplicateWindowMs() + 1;
        if (c.direction == 1) panel->slotBuy();
        else panel->slotSell();
        ASSERT_EQ(recorder.confirmations.size(), 1) << recorder.notices.join('|').toStdString();
        const QList<QString> lines = recorder.confirmations.at(0);
        const auto orders = ordersAfter(++sent);
        ASSERT_EQ(orders.size(), sent) << c.code.toStdString() << " kind " << c.kind;
        const std::string& o = orders.back();
        EXPECT_EQ(field(o, "side"), c.side) << o;
        EXPECT_EQ(field(o, "openclose"), c.openClose) << o;
        EXPECT_EQ(field(o, "price"), c.price) << o;
        EXPECT_EQ(field(o, "vol"), "400") << o;
        EXPECT_EQ(field(o, "code"), c.code.toStdString()) << o;
        EXPECT_EQ(lines.at(2), c.sideText) << o;
        EXPECT_EQ(lines.at(3), QStringLiteral("400"));
        if (std::string(c.price) == "0") EXPECT_EQ(lines.at(4), tx(492)) << o;
        else EXPECT_EQ(lines.at(4).toDouble(), QString::fromLatin1(c.price).toDouble()) << o;
        EXPECT_EQ(lines.at(1), kinds->currentText());
    }
}

TEST_F(TicketOrders, RefusalsSendNothing)
{
    const struct {
        const char* price;
        const char* quantity;
        qint64 position;
        int direction;
        QString notice; // empty: focus moves to the entry
    } cases[] = {
        {"10.50", "350", 0, 1, tx(9650).arg(100)},            // odd lot
        {"0", "300", 0, 1, QString()},                        // no price
        {"10.50", "0", 0, 1, QString()},                      // no quantity
        {"10.50", "", 0, 1, QString()},                       // blank quantity
        {"10.50", "500", 300, -1, tx(1028)},                  // closes more than held
        {"10.50", "300", -200, 1, tx(1027)},                  // buys back more than short
        {"10.50", "2147483700", 0, 1, tx(9651)},              // past the 32-bit field: said too large
        {"10.50", "9999999999", 0, 1, tx(9651)},
        {"10.50", "-300", 0, 1, QString()},                   // negative
        {"10.50", "1.000", 0, 1, QString()},                  // another locale's grouping is no quantity here
        {"10.50", "   ", 0, 1, QString()},                    // blank
    };
    load(QStringLiteral("00700"), 7);
    for (const auto& c : cases) {
        recorder.notices.clear();
        recorder.confirmations.clear();
        recorder.positions[QStringLiteral("00700")] = c.position;
        enter(QString::fromLatin1(c.price), QString::fromLatin1(c.quantity));
        recorder.now += panel->duplicateWindowMs() + 1;
        if (c.direction == 1) panel->slotBuy();
        else panel->slotSell();
        EXPECT_TRUE(recorder.confirmations.isEmpty()) << c.price << " " << c.quantity;
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(recorder.notices.isEmpty()) << c.price << " " << c.quantity;
        } else {
            ASSERT_EQ(recorder.notices.size(), 1) << c.price << " " << c.quantity;
            EXPECT_TRUE(recorder.notices.at(0).contains(c.notice)) << recorder.notices.at(0).toStdString();
        }
    }
    // Selling the whole long position may be an odd lot.
    recorder.positions[QStringLiteral("00700")] = 350;
    enter(QStringLiteral("10.50"), QStringLiteral("350"));
    panel->slotSell();
    const auto orders = ordersAfter(1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(field(orders[0], "vol"), "350");
    EXPECT_EQ(field(orders[0], "openclose"), "2");
}

// A buy of more than the funds buy is not sent without a word: the trader is told the most he
// can buy; within it the order goes.
TEST_F(TicketOrders, ABuyAboveTheMaximumSaysWhyNothingGoes)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("100"));
    ASSERT_TRUE(waitUntil([&] {
        panel->refreshQuantities(true);
        return panel->maxView()->maxBuy() > 0;
    })) << "no maximum";
    const qint64 most = panel->maxView()->maxBuy();
    enter(QStringLiteral("10.50"), QString::number(most + 100));
    panel->slotBuy();
    EXPECT_TRUE(recorder.confirmations.isEmpty());
    ASSERT_EQ(recorder.notices.size(), 1);
    EXPECT_EQ(recorder.notices.at(0),
              tx(9655).arg(QStringLiteral("%L1").arg(most + 100), QStringLiteral("%L1").arg(most)));
    recorder.notices.clear();
    recorder.now += panel->duplicateWindowMs() + 1;
    enter(QStringLiteral("10.50"), QString::number(most));
    panel->slotBuy();
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.notices.join(" / ").toStdString();
    const auto orders = ordersAfter(1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(field(orders[0], "vol"), std::to_string(most));
}

// A US quantity typed as a fraction of a share stays on screen, and the buy says that orders
// take whole shares instead of sending ten times the quantity or nothing without a word.
TEST_F(TicketOrders, AFractionOfAShareTypedIsRefusedWithItsReason)
{
    load(QStringLiteral("AAPL"), 9, 1);
    panel->priceLine()->setLText(QStringLiteral("10.50"));
    QLineEdit* quantity = panel->numWidget()->getPLineEdit();
    quantity->clear();
    quantity->setFocus();
    QTest::keyClicks(quantity, QStringLiteral("0.5"));
    EXPECT_EQ(quantity->text(), QStringLiteral("0.5"));
    panel->slotBuy();
    EXPECT_TRUE(recorder.confirmations.isEmpty());
    ASSERT_EQ(recorder.notices.size(), 1);
    EXPECT_EQ(recorder.notices.at(0), tx(9666));
    EXPECT_TRUE(ordersAfter(0).empty());
}

// The ticket's own notices: never modal, one at a time (a newer one replaces it), and the
// not-connected one goes by itself once the link is back.
TEST_F(TicketOrders, NoticesAreOneAtATimeNotModalAndGoWithTheirCause)
{
    auto shown = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<MessageDialog*>(w) && w->isVisible();
        return n;
    };
    bool up = false;
    panel->linkUp = [&up] { return up; };
    panel->setNoticeWatch(10);
    panel->showNotice(tx(1028));
    QPointer<QWidget> first = panel->notice();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    panel->showNotice(tx(922));
    QPointer<QWidget> second = panel->notice();
    EXPECT_TRUE(!first || !first->isVisible()) << "the older notice is replaced";
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::qWait(50);
    EXPECT_TRUE(second && second->isVisible()) << "the link is still down";
    up = true;
    EXPECT_TRUE(waitUntil([&] { return !second || !second->isVisible(); }, 2000)) << "its cause is gone";
    EXPECT_EQ(shown(), 0);

    panel->showNotice(tx(1028));
    QPointer<QWidget> other = panel->notice();
    QTest::qWait(50);
    EXPECT_TRUE(other && other->isVisible()) << "a notice of another cause stays until dismissed";
    other->close();
}

// A price off the step is asked about (continue / cancel); it goes out only on continue.
TEST_F(TicketOrders, AnOffGridPriceAsksAndGoesOutOnlyWhenTheTraderGoesOn)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.51"), QStringLiteral("300")); // off the 0.02 step of 10 to 20
    recorder.questionAnswer = false;
    panel->slotBuy();
    ASSERT_EQ(recorder.questions.size(), 1);
    EXPECT_TRUE(recorder.questions.at(0).contains(QStringLiteral("(00700.HK)"))) << recorder.questions.at(0).toStdString();
    EXPECT_TRUE(recorder.questions.at(0).contains(QStringLiteral("10.51")));
    EXPECT_TRUE(recorder.confirmations.isEmpty());
    EXPECT_TRUE(recorder.notices.isEmpty());

    recorder.questionAnswer = true;
    recorder.now += panel->duplicateWindowMs() + 1;
    panel->slotBuy();
    EXPECT_EQ(recorder.questions.size(), 2);
    ASSERT_EQ(recorder.confirmations.size(), 1);
    const auto orders = ordersAfter(1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(field(orders[0], "price"), "10.51") << orders[0];
    // A price on the step is not asked about.
    recorder.questions.clear();
    enter(QStringLiteral("10.52"), QStringLiteral("300"));
    recorder.now += panel->duplicateWindowMs() + 1;
    panel->slotBuy();
    EXPECT_TRUE(recorder.questions.isEmpty());
    EXPECT_EQ(ordersAfter(2).size(), 2u);
}

// An order the order system has not reported yet: the same order again asks first, whatever
// the time since, and goes out only when the trader says so; once the first is reported, the
// same order is an ordinary new one.
TEST_F(TicketOrders, AnIdenticalOrderWhileTheFirstIsUnansweredAsksFirst)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    server->setSilent(true);
    panel->slotBuy();
    ASSERT_EQ(ordersAfter(1).size(), 1u);
    EXPECT_EQ(panel->unansweredOrders(), 1);
    EXPECT_TRUE(recorder.questions.isEmpty());

    recorder.now += 120000;
    recorder.questionAnswer = false;
    panel->slotBuy();
    ASSERT_EQ(recorder.questions.size(), 1);
    EXPECT_EQ(recorder.questions.at(0), tx(9662));
    EXPECT_EQ(ordersAfter(1).size(), 1u) << "nothing identical goes out unasked";
    {
        // Nor from another ticket.
        MoreTradePanel other(2, QStringLiteral("w"), QString(), nullptr);
        Recorder second;
        second.positions = recorder.positions;
        second.attach(other);
        other.loadStock(ticketStock(QStringLiteral("00700"), 7));
        other.priceLine()->setLText(QStringLiteral("10.50"));
        other.numWidget()->setLText(QStringLiteral("300"));
        other.setButtonsEnabledState(true, false);
        other.slotBuy();
        ASSERT_EQ(second.questions.size(), 1) << second.notices.join('|').toStdString();
        EXPECT_EQ(ordersAfter(1).size(), 1u);
    }
    // Another order is not held up by it.
    enter(QStringLiteral("10.52"), QStringLiteral("300"));
    recorder.now += panel->duplicateWindowMs() + 1;
    panel->slotBuy();
    EXPECT_EQ(recorder.questions.size(), 1);
    EXPECT_EQ(ordersAfter(2).size(), 2u);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    recorder.questionAnswer = true;
    recorder.now += panel->duplicateWindowMs() + 1;
    panel->slotBuy();
    EXPECT_EQ(recorder.questions.size(), 2);
    EXPECT_EQ(ordersAfter(3).size(), 3u);
    server->setSilent(false);

    // With the order system answering, its report ends the question.
    panel->clearAccountData();
    recorder.questions.clear();
    enter(QStringLiteral("10.54"), QStringLiteral("300"));
    recorder.now += panel->duplicateWindowMs() + 1;
    panel->slotBuy();
    ASSERT_EQ(ordersAfter(4).size(), 4u);
    EXPECT_TRUE(waitUntil([&] { return panel->unansweredOrders() == 0; })) << "no report of the order";
    recorder.now += panel->duplicateWindowMs() + 1;
    panel->slotBuy();
    EXPECT_TRUE(recorder.questions.isEmpty());
    EXPECT_EQ(ordersAfter(5).size(), 5u);
}

// The repeat question of an unanswered order ends only with that order's own answer: another
// window's refusal, another window's answered order or the link's own "not connected" answer to
// another send leave it standing.
TEST_F(TicketOrders, OnlyAnOrdersOwnAnswerEndsItsRepeatQuestion)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    server->setSilent(true);
    panel->slotBuy();
    ASSERT_EQ(ordersAfter(1).size(), 1u);
    ASSERT_EQ(panel->unansweredOrders(), 1);
    server->setSilent(false);

    MoreTradePanel other(2, QStringLiteral("w"), QString(), nullptr);
    Recorder second;
    second.positions = recorder.positions;
    second.attach(other);
    other.loadStock(ticketStock(QStringLiteral("00700"), 7));
    other.numWidget()->setLText(QStringLiteral("300"));
    other.setButtonsEnabledState(true, false);
    // Refused: the panel's box tells it, the panel's own order is still unanswered.
    server->setRequestError(QV::MSG_REQ_ORDER_INSERT, 3006, "refused", 1);
    other.priceLine()->setLText(QStringLiteral("10.52"));
    other.slotBuy();
    ASSERT_TRUE(waitUntil([&] { return recorder.informed.size() == 1; })) << second.notices.join('|').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->unansweredOrders(), 1) << "another window's refusal";
    // Answered and reported.
    second.now += other.duplicateWindowMs() + 1;
    other.priceLine()->setLText(QStringLiteral("10.54"));
    other.slotBuy();
    ASSERT_EQ(ordersAfter(3).size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return other.unansweredOrders() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->unansweredOrders(), 1) << "another window's answer";

    recorder.now += 120000;
    recorder.questionAnswer = false;
    panel->slotBuy();
    ASSERT_EQ(recorder.questions.size(), 1);
    EXPECT_EQ(recorder.questions.at(0), tx(9662));
    EXPECT_EQ(ordersAfter(3).size(), 3u) << "nothing identical goes out unasked";
}

// A send into a link lost while its confirmation was open is told once: the link's own answer
// to it, no second box of the ticket's.
TEST_F(TicketOrders, ASendIntoAFreshDisconnectGivesOneBox)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    recorder.duringConfirm = [&] {
        server->dropClients();
        ASSERT_TRUE(waitUntil([] { return !OMSManager::getInstance()->isConnected(); }));
    };
    panel->slotBuy();
    recorder.duringConfirm = nullptr;
    ASSERT_EQ(recorder.confirmations.size(), 1);
    // The order's boxes; the link's own news (logged in again) is not about the order.
    const QString refusal = tx(516) + QLatin1Char('|') + tx(464);
    auto boxes = [&] { return recorder.notices.size() + recorder.informed.filter(refusal).size(); };
    ASSERT_TRUE(waitUntil([&] { return boxes() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes(), 1) << recorder.notices.join('|').toStdString() << " / "
                          << recorder.informed.join('|').toStdString();
    EXPECT_EQ(panel->unansweredOrders(), 0);
}

// The confirmation names the instrument the order goes to, whatever the code entry holds
// typed and not picked.
TEST_F(TicketOrders, TheConfirmationNamesTheOrdersOwnInstrument)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    panel->stockEdit()->GetLineEdit()->setText(QStringLiteral("00005"));
    panel->slotBuy();
    ASSERT_EQ(recorder.confirmations.size(), 1) << recorder.notices.join('|').toStdString();
    const QString first = recorder.confirmations.at(0).at(0);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Name 00700 (00700."))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("00005"))) << first.toStdString();
    const auto orders = ordersAfter(1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(field(orders[0], "code"), "00700");
}

// A lock while a question is open sends nothing on its OK: the ticket checks after its
// question, and the lock closes the terminal's own confirmation as declined.
TEST_F(TicketOrders, ALockWhileAQuestionIsOpenSendsNothing)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    // The trader said OK after the idle lock came.
    recorder.duringConfirm = [&] { panel->logoutTrade(); };
    panel->slotBuy();
    recorder.duringConfirm = nullptr;
    EXPECT_EQ(recorder.confirmations.size(), 1);
    // The terminal's own confirmation, left open across the lock.
    panel->onTradeLogin();
    panel->confirm = [](ReadLocalDataBase::DataName name, const QString& title, const QPoint& at, QList<QString>& lines) {
        return TradePrompts::DataBase(name, title, at, lines);
    };
    bool closedByLock = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog && dialog->inherits("TradeMessage"));
        panel->logoutTrade();
        closedByLock = waitUntil([&] { return !dialog->isVisible(); }, 2000);
        // Still open: the trader's OK.
        if (!closedByLock) QTest::mouseClick(static_cast<TradeMessage*>(dialog)->okButton(), Qt::LeftButton);
    });
    recorder.now += panel->duplicateWindowMs() + 1;
    panel->slotBuy();
    EXPECT_TRUE(closedByLock);
    // The tables' and the lending page's questions (cancel, cancel all) likewise.
    panel->onTradeLogin();
    bool questionClosed = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        panel->logoutTrade();
        questionClosed = waitUntil([&] { return !box->isVisible(); }, 2000);
        if (!questionClosed) static_cast<QDialog*>(box)->accept();
    });
    EXPECT_EQ(TradePrompts::DataBase(ReadLocalDataBase::CancelOrderWindow, tx(465), QStringLiteral("cancel?"), false,
                                     nullptr),
              0);
    EXPECT_TRUE(questionClosed);
    // Logged in again, the next order is the first to go out.
    panel->onTradeLogin();
    recorder.attach(*panel);
    enter(QStringLiteral("10.52"), QStringLiteral("300"));
    recorder.now += panel->duplicateWindowMs() + 1;
    panel->slotBuy();
    const auto orders = ordersAfter(1);
    ASSERT_GE(orders.size(), 1u);
    EXPECT_EQ(field(orders[0], "price"), "10.52") << orders[0];
    EXPECT_EQ(orders.size(), 1u);
}

// The docked ticket's presets show their quantities and a chosen one fills the quantity.
TEST_F(TicketOrders, TheDockedTicketsPresetsOfferTheirQuantities)
{
    recorder.positions[QStringLiteral("00700")] = 500;
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QString());
    panel->showPresets();
    StorageWidget* presets = panel->storageWidget();
    ASSERT_TRUE(waitUntil([&] { return presets->isVisible(); }));
    EXPECT_EQ(presets->cell(8).text, QStringLiteral("500"));
    EXPECT_EQ(presets->cell(9).text, QStringLiteral("200"));
    QTest::mouseClick(presets, Qt::LeftButton, Qt::NoModifier, presets->cell(9).rect.center());
    EXPECT_EQ(panel->numWidget()->getLText(), QStringLiteral("200"));
    EXPECT_FALSE(presets->isVisible());
    panel->showPresets();
    QTest::mouseClick(presets, Qt::LeftButton, Qt::NoModifier, presets->cell(8).rect.center());
    EXPECT_EQ(panel->numWidget()->getLText(), QStringLiteral("500"));
}

// A trade login clears the account's figures, not the shown stock's lending line: "Can be
// borrowed" and its button stand again once the stock's information is answered anew.
TEST_F(TicketOrders, ALoginKeepsTheShownStocksLendingLine)
{
    panel->stockInfoSource = [](const QString&, const QString&) {
        ServiceStockInfo info;
        info.isMargin = true;
        return info;
    };
    load(QStringLiteral("AAPL"), 9, 1);
    QLabel* lending = nullptr;
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->text() == tx(1033)) lending = l;
    ASSERT_NE(lending, nullptr);
    ASSERT_TRUE(waitUntil([&] { return lending->isVisible(); }));
    panel->onTradeLogin();
    EXPECT_TRUE(waitUntil([&] { return lending->isVisible() && panel->stockInfo().isMargin; }));
}

TEST_F(TicketOrders, DisconnectedSendIsShownAndTheRetryGoesOut)
{
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("300"));
    OMSManager::getInstance()->stopOMS();
    panel->slotBuy();
    ASSERT_EQ(recorder.notices.size(), 1);
    EXPECT_EQ(recorder.notices.at(0), tx(922));
    EXPECT_TRUE(recorder.confirmations.isEmpty());
    // Reconnected, the same order at once is the user's retry, not a duplicate.
    ASSERT_TRUE(OMSManager::getInstance()->startOMS());
    ASSERT_TRUE(waitUntil([&] { return OMSManager::getInstance()->isConnected(); }));
    panel->slotBuy();
    EXPECT_EQ(ordersAfter(1).size(), 1u);
}

TEST_F(TicketOrders, NothingOfTheFirstStockOrAccountSurvivesASwitch)
{
    recorder.positions[QStringLiteral("00700")] = 500;
    load(QStringLiteral("00700"), 7);
    EXPECT_EQ(panel->position(), 500);
    // Right after the switch the sell is decided on the new stock's position.
    load(QStringLiteral("00005"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("400"));
    panel->slotSell();
    auto orders = ordersAfter(1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(field(orders[0], "code"), "00005");
    EXPECT_EQ(field(orders[0], "openclose"), "1") << "sold as a close of the previous stock's position";

    // Logging in again (perhaps to another account) starts from nothing of the previous one.
    recorder.positions[QStringLiteral("00005")] = 0;
    panel->onTradeLogin();
    EXPECT_EQ(panel->lastOrder().volume, 0);
    EXPECT_FALSE(panel->positionKnown());

    // A forced logout forgets the account: maxima, position and the last order.
    panel->onForceLogout();
    EXPECT_FALSE(panel->positionKnown());
    EXPECT_EQ(panel->position(), 0);
    EXPECT_EQ(panel->lastOrder().volume, 0);
    EXPECT_TRUE(panel->buyButton()->isHidden());
    EXPECT_FALSE(panel->unlockButton()->isHidden());
}

// With the order link down the channel lets its positions go: a Buy pressed then (refused as
// not connected) must not show the holding's sellable quantity as 0, and another stock's reads
// "--" until the order system answers again.
TEST_F(TicketOrders, TheSellableStaysWhileThePositionsAreUnknown)
{
    recorder.positions[QStringLiteral("00005")] = 2000;
    load(QStringLiteral("00005"), 7);
    ASSERT_EQ(panel->maxView()->maxSell(), 2000);
    recorder.positionsReady = false;
    recorder.positions[QStringLiteral("00005")] = 0;
    enter(QStringLiteral("12.02"), QStringLiteral("2000"));
    panel->slotBuy();
    EXPECT_EQ(panel->maxView()->maxSell(), 2000) << "the holding is unknown, not nil";
    EXPECT_FALSE(panel->positionKnown());
    load(QStringLiteral("00700"), 7);
    EXPECT_EQ(panel->maxView()->maxSell(), 0);
    bool dashes = false;
    for (QAbstractButton* b : panel->maxView()->findChildren<QAbstractButton*>())
        dashes = dashes || b->text() == QStringLiteral("--");
    EXPECT_TRUE(dashes) << "another stock's sellable reads unknown";
    // The order system answers again: its figure.
    recorder.positionsReady = true;
    recorder.positions[QStringLiteral("00005")] = 1500;
    load(QStringLiteral("00005"), 7);
    EXPECT_EQ(panel->maxView()->maxSell(), 1500);
    EXPECT_TRUE(panel->positionKnown());
}

TEST_F(TicketOrders, APositionNotAnsweredYetIsNeitherZeroNorAClose)
{
    // The ticket over the channel's own position cache, as right after a trade login: the
    // order system has not answered the position query yet.
    panel.reset();
    recorder.channelPositions = true;
    panel = std::make_unique<TradingPanel>();
    panel->ownsOrderSystem = false;
    recorder.attach(*panel);
    panel->show();
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    channel->clearCaches();
    panel->onTradeLogin();
    ASSERT_FALSE(channel->positionListAnswered());
    const size_t conditionsBefore = conditionSummaries(server->received()).size();
    load(QStringLiteral("00700"), 7);

    // A sell of part of the position, the whole (odd-lot) position, and a buy: each would be
    // decided on "no position" and none may go.
    const char* presses[][2] = {{"200", "sell"}, {"250", "sell"}, {"100", "buy"}};
    for (const auto& p : presses) {
        recorder.notices.clear();
        enter(QStringLiteral("10.50"), QString::fromLatin1(p[0]));
        if (std::string(p[1]) == "sell") panel->slotSell();
        else panel->slotBuy();
        EXPECT_EQ(recorder.notices.join('|').toStdString(), tx(9659).toStdString()) << p[0] << " " << p[1];
        recorder.now += panel->duplicateWindowMs() + 1;
    }
    // A condition order takes its sides from the position too.
    load(QStringLiteral("AAPL"), 9, 1);
    TypeCombox* kinds = panel->typeCombox();
    for (int i = 0; i < 8 && kinds->currentKind() != 17; ++i) kinds->selectIndex(i);
    ASSERT_EQ(kinds->currentKind(), 17);
    panel->ladder()->triggerEdit()->setLText(QStringLiteral("9.5"));
    if (!panel->priceLine()->getLText().contains(tx(492))) panel->priceLine()->setLText(QStringLiteral("10.00"));
    panel->numWidget()->setLText(QStringLiteral("5"));
    recorder.notices.clear();
    panel->slotSell();
    EXPECT_EQ(recorder.notices.join('|').toStdString(), tx(9659).toStdString());
    EXPECT_TRUE(recorder.confirmations.isEmpty());
    EXPECT_TRUE(ordersAfter(0).empty());
    EXPECT_EQ(conditionSummaries(server->received()).size(), conditionsBefore);
    load(QStringLiteral("00700"), 7);

    // The answer arrives late, on the order system's thread; the ticket reads it again.
    QV::PositionField held;
    std::memset(&held, 0, sizeof held);
    std::strncpy(held.Code, "00700", sizeof held.Code - 1);
    held.Exch = QV::EXCHANGE_HKEX;
    held.Vol = 250;
    held.CanCloseVol = 250;
    held.LastPrice = 10.5;
    QV::RspInfoField ok;
    std::memset(&ok, 0, sizeof ok);
    std::thread([&] { channel->respPositionList(ok, {held}); }).join();
    ASSERT_TRUE(waitUntil([&] { return panel->positionKnown() && panel->position() == 250; }));

    // Now the whole long position is one close, odd lot and all.
    recorder.notices.clear();
    enter(QStringLiteral("10.50"), QStringLiteral("250"));
    panel->slotSell();
    EXPECT_TRUE(recorder.notices.isEmpty()) << recorder.notices.join('|').toStdString();
    const auto orders = ordersAfter(1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(field(orders[0], "side"), "2");
    EXPECT_EQ(field(orders[0], "openclose"), "2");
    EXPECT_EQ(field(orders[0], "vol"), "250");

    // A logout empties the cache: the gap is there again for the next login.
    channel->clearCaches();
    EXPECT_FALSE(channel->positionListAnswered());
    recorder.channelPositions = false;
}

TEST_F(TicketOrders, UnknownKindsAndErrorIdsGetASafeText)
{
    load(QStringLiteral("00700"), 7);
    // A kind the order system does not know is refused, not sent with empty kind fields.
    for (int kind : {0, 7, 19, 99}) {
        recorder.notices.clear();
        TypeCombox* kinds = panel->typeCombox();
        kinds->clearItems();
        kinds->addKind(QStringLiteral("kind %1").arg(kind), kind, false);
        kinds->selectIndex(0);
        enter(QStringLiteral("10.50"), QStringLiteral("100"));
        panel->slotBuy();
        EXPECT_EQ(recorder.notices.join('|').toStdString(), tx(9661).toStdString()) << kind;
        recorder.now += panel->duplicateWindowMs() + 1;
    }
    EXPECT_TRUE(ordersAfter(0).empty());

    // An error id without a text names the id; one with a text shows that text.
    OmsErrorMessage::loadData(QStringLiteral("88001"), QStringLiteral("price outside the band"));
    const struct {
        int id;
        QString text;
    } errors[] = {
        {88001, QStringLiteral("price outside the band")},
        {987654, tx(9660).arg(987654)},
        {-7, tx(9660).arg(-7)},
        {0, tx(9660).arg(0)},
    };
    for (const auto& e : errors) {
        EXPECT_EQ(TradeWidget::orderSystemErrorText(e.id), e.text) << e.id;
        EXPECT_FALSE(TradeWidget::orderSystemErrorText(e.id).trimmed().isEmpty()) << e.id;
    }
}

// A refusal is said in the interface's language: the error table's text where it has one,
// else that the order system refused the order, with its number and its own words beside it.
TEST_F(TicketOrders, ARefusalIsToldInTheInterfacesLanguageWithItsNumberAndWords)
{
    OmsErrorMessage::loadData(QStringLiteral("88002"), QStringLiteral("price outside the band"));
    const struct {
        int id;
        const char* words;
        QString told;
    } cases[] = {
        {3006, "refused", tx(9186).arg(3006).arg(QStringLiteral("refused"))},
        {4714, "lot size", tx(9186).arg(4714).arg(QStringLiteral("lot size"))},
        {88002, "band", QStringLiteral("price outside the band (88002)")},
    };
    load(QStringLiteral("00700"), 7);
    enter(QStringLiteral("10.50"), QStringLiteral("100"));
    for (const auto& c : cases) {
        recorder.informed.clear();
        server->setRequestError(QV::MSG_REQ_ORDER_INSERT, c.id, c.words, 1);
        panel->slotBuy();
        const QString expected = tx(516) + QLatin1Char('|') + tx(464) + QStringLiteral(":   ") + c.told;
        EXPECT_TRUE(waitUntil([&] { return recorder.informed.contains(expected); }, 5000))
            << c.id << ": " << recorder.informed.join(" / ").toStdString();
        ASSERT_TRUE(waitUntil([&] { return panel->unansweredOrders() == 0; }));
        recorder.now += panel->duplicateWindowMs() + 1;
    }
    EXPECT_TRUE(tx(9186).contains(QLatin1String("%2"))) << "the text is in the language files";
}

TEST_F(TicketOrders, ConditionConfirmationShowsTheConditionThatIsSent)
{
    const struct {
        int kind;
        int direction;
        const char* trigger;
        const char* compare;
        const char* conditionType;
        QString sign;
    } cases[] = {
        {16, 1, "12.5", "5", "1", QStringLiteral(">=")},
        {17, -1, "9.5", "3", "2", QStringLiteral("<=")},
        {15, 1, "12.5", "", "5", QString()},
    };
    size_t sent = 0;
    load(QStringLiteral("AAPL"), 9, 1);
    for (const auto& c : cases) {
        recorder.confirmations.clear();
        TypeCombox* kinds = panel->typeCombox();
        for (int i = 0; i < 8 && kinds->currentKind() != c.kind; ++i) kinds->selectIndex(i);
        ASSERT_EQ(kinds->currentKind(), c.kind);
        panel->ladder()->triggerEdit()->setLText(QString::fromLatin1(c.trigger));
        if (!panel->priceLine()->getLText().contains(tx(492))) panel->priceLine()->setLText(QStringLiteral("10.00"));
        panel->numWidget()->setLText(QStringLiteral("5"));
        if (c.direction == 1) panel->slotBuy();
        else panel->slotSell();
        ASSERT_EQ(recorder.confirmations.size(), 1) << c.kind << " " << recorder.notices.join('|').toStdString();
        const QList<QString> lines = recorder.confirmations.at(0);
        ++sent;
        server->waitUntil([&](const std::vector<QV::Testing::ReceivedPackage>& p) {
            return conditionSummaries(p).size() >= sent;
        });
        const auto all = conditionSummaries(server->received());
        ASSERT_GE(all.size(), sent) << c.kind;
        const std::string& o = all.back();
        EXPECT_EQ(field(o, "kind"), c.conditionType) << o;
        EXPECT_EQ(field(o, "trigger"), c.trigger) << o;
        EXPECT_EQ(field(o, "vol"), "5") << o;
        EXPECT_EQ(field(o, "dir"), c.direction == 1 ? "1" : "2") << o;
        // The confirmation names the operator and the trigger that went out, and the
        // good-till date that was encoded.
        ASSERT_GE(lines.size(), 7);
        if (!c.sign.isEmpty()) {
            EXPECT_EQ(field(o, "compare"), c.compare) << o;
            EXPECT_TRUE(lines.at(5).contains(c.sign + QString::fromLatin1(c.trigger))) << lines.at(5).toStdString();
        }
        const QString end = QString::fromStdString(field(o, "end"));
        EXPECT_EQ(lines.at(6).left(10).remove('-'), end) << lines.at(6).toStdString() << " " << o;
        // The encoded time is the order system's (Beijing time), which a US stock's ticket does
        // not read in: the line names its zone.
        EXPECT_TRUE(lines.at(6).endsWith(QStringLiteral(" (") + tx(438) + QLatin1Char(')'))) << lines.at(6).toStdString();
        if (lines.at(4) == tx(492)) {
            EXPECT_EQ(field(o, "price"), "0") << o;
        }
    }
}

// The validity dates are those of the trader's zone (Beijing time here), whatever zone the
// machine runs in, and a change keeps a good-till date none of the offered ones gives.
TEST(TicketConditionDates, TheLadderReadsBeijingTimeAndKeepsAnOrdersOwnDate)
{
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    const LTranslater::Timezone displayZone = LTranslater::tz;
    LTranslater::tz = LTranslater::China;
    {
        MiniStockSellOrBuyWidget ladder;
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC);
        const QDateTime beijing = QDateTime(utc.date(), utc.time(), Qt::UTC).addSecs(8 * 3600);
        const QDateTime shown = ladder.now();
        EXPECT_LE(qAbs(QDateTime(shown.date(), shown.time(), Qt::UTC).secsTo(beijing)), 5)
            << shown.toString(Qt::ISODate).toStdString() << " for " << beijing.toString(Qt::ISODate).toStdString();

        ladder.now = [] { return QDateTime(QDate(2026, 12, 29), QTime(5, 56), Qt::UTC); };
        ladder.refreshTicket(true);
        ladder.loadCondition(QStringLiteral("2027-04-20 16:00:00"), 9.5, 1);
        EXPECT_EQ(ladder.validityCombo()->currentText(), QStringLiteral("04-20"));
        EXPECT_TRUE(ladder.getTriggerAndValidity().second.startsWith(QStringLiteral("2027-04-20")))
            << ladder.getTriggerAndValidity().second.toStdString();
    }
    LTranslater::tz = displayZone;
    if (hadZone) qputenv("TZ", zone);
    else qunsetenv("TZ");
    tzset();
}

TEST(TicketConditionDates, OffsetsCrossMidnightEitherWay)
{
    const QDateTime base(QDate(2026, 3, 1), QTime(23, 30, 15));
    const struct {
        QDateTime now;
        int offset;
        int date;
        int time;
    } cases[] = {
        {base, 0, 20260301, 233015},
        {base, 1, 20260302, 3015},
        {QDateTime(QDate(2026, 3, 1), QTime(5, 0, 0)), -12, 20260228, 170000},
        {QDateTime(QDate(2025, 12, 31), QTime(20, 0, 0)), 13, 20260101, 90000},
    };
    for (const auto& c : cases) {
        const auto start = TradeWidget::conditionStart(c.now, c.offset);
        EXPECT_EQ(start.first, c.date) << c.offset;
        EXPECT_EQ(start.second, c.time) << c.offset;
    }
}

} // namespace

namespace {

// An index is quoted but never traded: the ticket that shows one offers nothing to buy, where a
// stock at the same price offers what the funds allow.
TEST_F(TicketOrders, AnIndexOffersNothingToBuy)
{
    load(QStringLiteral("600000"), 5);
    enter(QStringLiteral("30.00"), QStringLiteral("100"));
    panel->refreshMaxBuy();
    ASSERT_GT(panel->maxView()->maxBuy(), 0) << "the account's funds buy a stock at this price";

    StockSearch index = ticketStock(QStringLiteral("000001"), 5);
    index.instrumentType = 4;
    panel->setStock(index, true);
    enter(QStringLiteral("30.00"), QStringLiteral("100"));
    panel->refreshMaxBuy();
    EXPECT_EQ(panel->maxView()->maxBuy(), 0);
}

} // namespace
