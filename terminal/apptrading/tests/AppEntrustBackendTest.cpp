// The today's-orders page against the in-process order system: what reaches the server, and
// how often, for the user's gestures.
#include "EntrustTestSupport.h"

#include "ChgPriceView.h"
#include "LineTip.h"
#include "OperateButtons.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/CustomTable.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <QV/Testing/OmsServer.h>
#include <ordersystem/Comm/MessageId.h>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>
#include <set>

namespace entrustbackendtest {

using namespace entrusttest;
using QV::Testing::OmsServer;
using namespace std::chrono_literals;

constexpr int32_t kUpdate = QV::MSG_REQ_ORDER_UPDATE;
constexpr int32_t kCancel = QV::MSG_REQ_ORDER_CANCEL;
constexpr int kDayOrders = 300;

void configureOms(const QString& url)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/config.ini");
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Service/OMSUrlDay"), url);
    }
    SystemSingleton::getInstance()->loadConfig(path);
}

void setFundsAccount(const QString& account)
{
    ReceiveLoginData data = SystemSingleton::getInstance()->getUserInfo();
    data.funds_info.funds_account = account;
    data.funds_info.type = QStringLiteral("1");
    SystemSingleton::getInstance()->setUserInfo(data);
}

// Waits on the GUI thread, letting its queued calls run.
bool until(const std::function<bool()>& pred, int ms = 15000) { return QTest::qWaitFor(pred, ms); }

class EntrustBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        userIni();
        server = std::make_unique<OmsServer>();
        for (const char* account : {"81000001", "81000002"}) {
            server->addUser(account, "pw");
            OmsServer::AccountDay day;
            day.orders = kDayOrders;
            day.deals = kDayOrders;
            day.historyOrders = 0;
            server->seedAccount(account, day);
        }
        OmsErrorMessage::loadData(QStringLiteral("3006"), QStringLiteral("price refused"));
        configureOms(QStringLiteral("127.0.0.1:%1").arg(server->port()));
        OMSManager* mgr = OMSManager::getInstance();
        ASSERT_TRUE(mgr->startOMS());
        ASSERT_TRUE(until([&] { return mgr->isConnected(); }));
        page = std::make_unique<AppEntrustWidget>();
        page->setPromptHook([this](const AppEntrustWidget::Prompt& p) {
            prompts.push_back(p);
            return 1;
        });
        page->setNoticeHook([this](int code, const QString& title, const QString& text) {
            notices.push_back({code, title, text});
        });
        page->resize(1400, 800);
        page->show();
        logIn("81000001");
    }
    void TearDown() override
    {
        page.reset();
        OMSManager::getInstance()->stopOMS();
        OMSTradeChannel::getInstance()->clearCaches();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        server.reset();
        drain();
    }
    void logIn(const char* account)
    {
        setFundsAccount(QString::fromLatin1(account));
        ASSERT_EQ(OMSTradeChannel::getInstance()->reqLogin(QString::fromLatin1(account), QStringLiteral("pw")), 0);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        page->setTradeLogin(true);
        // The whole day, not its first answer: on a loaded machine the rows in sight may be only
        // the first pieces' filled orders for a while.
        ASSERT_TRUE(until([&] {
            return page->entrustList().size() >= kDayOrders && page->tradeTable()->rowCount() > 0
                   && !editableRows().empty();
        }));
    }
    size_t count(int32_t msg) const
    {
        size_t n = 0;
        for (const auto& p : server->received()) n += p.decoded && p.msgId == msg;
        return n;
    }
    // Rows of working orders that offer the in-row editor.
    std::vector<int> editableRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < page->entrustTable()->rowCount(); ++r) {
            // The order system takes changes and cancels of NEW and PARTIALLY_FILLED orders.
            const int status = page->recordAt(r).status;
            if ((status == 2 || status == 3) && page->editorAt(r) && page->buttonsAt(r)
                && page->buttonsAt(r)->changeButton()->isEnabled())
                rows.push_back(r);
        }
        return rows;
    }
    // Cancels the first working order with the order system holding its answers back; the id
    // of that order once the cancel reached the system, empty when it did not.
    QString cancelWithTheAnswerHeld(int answerLimitMs)
    {
        const std::vector<int> rows = editableRows();
        if (rows.empty()) return QString();
        const QString id = page->recordAt(rows[0]).orderId;
        page->setAnswerLimit(answerLimitMs);
        server->setSilent(true);
        page->buttonsAt(rows[0])->revokeButton()->click();
        return server->waitForMessage(kCancel, 1) ? id : QString();
    }
    QPushButton* plusOf(ChgPriceView* editor) const
    {
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("+")) return b;
        return nullptr;
    }
    // Steps a row's price up and confirms it with the popup's OK.
    void stepAndConfirm(int row, int steps)
    {
        ChgPriceView* editor = page->editorAt(row);
        QPushButton* plus = plusOf(editor);
        for (int i = 0; i < steps; ++i) QTest::mouseClick(plus, Qt::LeftButton);
        page->priceTip()->okButton()->click();
    }
    // Lets the answers and pushes of what was sent arrive, then counts again.
    void settle() { QTest::qWait(300); }

    std::unique_ptr<OmsServer> server;
    std::unique_ptr<AppEntrustWidget> page;
    std::vector<AppEntrustWidget::Prompt> prompts;
    std::vector<Notice> notices;
};

TEST_F(EntrustBackend, EachGestureReachesTheOrderSystemExactlyOnce)
{
    const std::vector<int> rows = editableRows();
    ASSERT_GE(rows.size(), 3u);
    const QString changed = page->recordAt(rows[0]).orderId;
    const QString cancelled = page->recordAt(rows[1]).orderId;

    // Three "+" clicks and OK: one change.
    stepAndConfirm(rows[0], 3);
    ASSERT_TRUE(server->waitForMessage(kUpdate, 1));
    settle();
    EXPECT_EQ(count(kUpdate), 1u);
    EXPECT_EQ(prompts.size(), 1u);

    // A double click on the cancel button: one cancel.
    QPushButton* revoke = page->buttonsAt(page->rowOfOrder(cancelled))->revokeButton();
    QTest::mouseClick(revoke, Qt::LeftButton);
    QTest::mouseClick(revoke, Qt::LeftButton);
    ASSERT_TRUE(server->waitForMessage(kCancel, 1));
    settle();
    EXPECT_EQ(count(kCancel), 1u);
    EXPECT_TRUE(notices.empty()) << notices.front().text.toStdString();
    (void)changed;
}

TEST_F(EntrustBackend, ASecondCancelWhileTheFirstIsUnansweredSendsNothing)
{
    const QString id = cancelWithTheAnswerHeld(60000);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(page->isBusy(id));
    const int row = page->rowOfOrder(id);
    page->entrustTable()->setCurrentCell(row, 1);
    QTest::keyClick(page->entrustTable(), Qt::Key_Delete);
    page->buttonsAt(row)->revokeButton()->click();
    QTest::mouseDClick(page->entrustTable()->viewport(), Qt::LeftButton, {},
                       page->entrustTable()->visualItemRect(page->entrustTable()->item(row, 1)).center());
    settle();
    EXPECT_EQ(count(kCancel), 1u);
    server->setSilent(false);
}

TEST_F(EntrustBackend, AnUnansweredCancelHasAnUnknownOutcomeAndItsOrderFollowsLaterReports)
{
    const QString id = cancelWithTheAnswerHeld(300);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(until([&] { return !notices.empty(); }, 10000));
    // Not reported as failed: the user is told the outcome is unknown, and the order may be
    // acted on again; its row still follows what the order system reports later.
    EXPECT_EQ(notices[0].text, LTranslater::getTranstext(9160));
    EXPECT_FALSE(page->isBusy(id));
    EXPECT_GE(page->rowOfOrder(id), 0);
    server->setSilent(false);
}

// The link drops after the order system took a cancel and before its answer: the outcome is
// unknown (never a failure), and once logged in again the order's row follows what the order
// system reports under the same order id.
TEST_F(EntrustBackend, ALinkDroppedAfterACancelWasTakenLeavesItUnknownAndTheOrderFollowsItsReports)
{
    const QString id = cancelWithTheAnswerHeld(300);
    ASSERT_FALSE(id.isEmpty());
    server->dropClients();
    server->setSilent(false);
    ASSERT_TRUE(until([&] { return !notices.empty(); }, 10000));
    EXPECT_EQ(notices[0].text, LTranslater::getTranstext(9160));
    EXPECT_FALSE(page->isBusy(id));
    OMSManager* mgr = OMSManager::getInstance();
    ASSERT_TRUE(until([&] { return mgr->isConnected(); }, 20000)) << "the link comes back";
    logIn("81000001");
    ASSERT_TRUE(until([&] {
        const int row = page->rowOfOrder(id);
        return row >= 0 && page->recordAt(row).status != 2 && page->recordAt(row).status != 3;
    }, 20000)) << "the order's row shows what the order system made of the cancel";
    // Nothing said the cancel failed: the only notice is the unknown outcome.
    for (const Notice& n : notices) EXPECT_EQ(n.text, LTranslater::getTranstext(9160)) << n.title.toStdString();
}

TEST_F(EntrustBackend, HeldCancelAllSendsOneCancelPerWorkingOrder)
{
    std::set<QString> working;
    for (const auto& d : page->entrustList())
        if (d.status >= 1 && d.status <= 3) working.insert(d.orderId);
    ASSERT_FALSE(working.empty());
    for (int i = 0; i < 8; ++i) page->cancelAllIfAny(); // a held Ctrl+Delete
    ASSERT_TRUE(server->waitForMessage(kCancel, working.size()));
    settle();
    EXPECT_EQ(count(kCancel), working.size());
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].lines.first().contains(QString::number(working.size())));
}

TEST_F(EntrustBackend, ARefusedChangeResetsOnlyItsOwnOrdersEditor)
{
    std::vector<int> rows;
    ASSERT_TRUE(until([&] { return (rows = editableRows()).size() >= 2; }));
    const QString first = page->recordAt(rows[0]).orderId;
    const QString second = page->recordAt(rows[1]).orderId;
    const QString firstPrice = page->editorAt(rows[0])->getLText();
    server->setRequestError(kUpdate, 3006, "price refused", 1);
    stepAndConfirm(rows[0], 2);
    // The first request is at the server before the second leaves; its answer waits in the
    // GUI thread's queue until both are sent.
    ASSERT_TRUE(server->waitForMessage(kUpdate, 1));
    stepAndConfirm(page->rowOfOrder(second), 1);
    const QString secondStepped = page->editorAt(page->rowOfOrder(second))->getLText();
    ASSERT_TRUE(server->waitForMessage(kUpdate, 2));
    ASSERT_TRUE(until([&] { return !notices.empty(); }));
    settle();
    EXPECT_EQ(notices.front().title, LTranslater::getTranstext(475));
    EXPECT_EQ(page->editorAt(page->rowOfOrder(first))->getLText(), firstPrice);
    EXPECT_EQ(page->editorAt(page->rowOfOrder(second))->getLText(), secondStepped);
    EXPECT_FALSE(page->isBusy(first));
}

TEST_F(EntrustBackend, NothingOfTheFirstAccountAppearsAfterLoggingInToAnother)
{
    server->setAccountPushRate(200);
    ASSERT_TRUE(server->waitForAccountPushes(20, 10s));
    // Log out with pushes still on their way.
    page->setTradeLogin(false);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    OMSTradeChannel::getInstance()->reqLogout();
    OMSTradeChannel::getInstance()->clearCaches();
    drain();
    EXPECT_EQ(page->entrustTable()->rowCount(), 0);
    EXPECT_EQ(page->tradeTable()->rowCount(), 0);
    QTest::qWait(200);
    EXPECT_EQ(page->entrustTable()->rowCount(), 0);

    logIn("81000002");
    ASSERT_TRUE(until([&] {
        return OMSTradeChannel::getInstance()->getEntrustList().size() >= 300 && page->entrustList().size() >= 300;
    }));
    server->setAccountPushRate(0);
    settle();
    std::set<QString> ofB;
    for (const auto& d : OMSTradeChannel::getInstance()->getEntrustList()) ofB.insert(d.orderId);
    for (int r = 0; r < page->entrustTable()->rowCount(); ++r)
        EXPECT_TRUE(ofB.count(page->recordAt(r).orderId)) << page->recordAt(r).orderId.toStdString();
}

// A filled or partly filled order's fill time is the time of its last deal, whether the row
// came with the day's list or was rewritten by a fill's report; never the day's midnight.
TEST_F(EntrustBackend, AFilledOrdersFillTimeIsTheTimeOfItsLastDeal)
{
    ASSERT_TRUE(until([&] { return page->tradeList().size() >= kDayOrders; }));
    const auto lastDealText = [&](const QString& id) {
        const TradeOverInfoData* last = nullptr;
        for (const TradeOverInfoData& t : page->tradeList())
            if (t.orderId == id && (!last || last->tradeTime < t.tradeTime)) last = &t;
        // The deal table writes the year, the order table not.
        return last ? last->tradeTimeText.mid(5) : QString();
    };
    const auto fillTimeCell = [&](int row) {
        return page->entrustTable()->item(row, page->entrustColumn(AppEntrustWidget::KeyFillTime))->text();
    };
    int filled = 0;
    int partly = 0;
    for (int r = 0; r < page->entrustTable()->rowCount(); ++r) {
        const TradeEntrustNodeData d = page->recordAt(r);
        if (d.status != 3 && d.status != 4) {
            EXPECT_EQ(fillTimeCell(r).toStdString(), "--") << d.orderId.toStdString();
            continue;
        }
        ++(d.status == 3 ? partly : filled);
        EXPECT_EQ(fillTimeCell(r).toStdString(), lastDealText(d.orderId).toStdString()) << d.orderId.toStdString();
    }
    EXPECT_GT(filled, 0);
    EXPECT_GT(partly, 0);

    // A fill of a working order rewrites its row in place.
    QString id;
    for (int r = 0; r < page->entrustTable()->rowCount() && id.isEmpty(); ++r) {
        const TradeEntrustNodeData d = page->recordAt(r);
        if (d.status == 2 && d.volume >= 2) id = d.orderId;
    }
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(server->fill(id.toStdString(), 1, page->recordAt(page->rowOfOrder(id)).price));
    ASSERT_TRUE(until([&] {
        return page->recordAt(page->rowOfOrder(id)).status == 3 && !lastDealText(id).isEmpty();
    }));
    EXPECT_EQ(fillTimeCell(page->rowOfOrder(id)).toStdString(), lastDealText(id).toStdString());
}

} // namespace entrustbackendtest
