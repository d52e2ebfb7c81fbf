// Today's orders while the order system is silent: an order the ticket sent has a row at once,
// without order id or buttons, said sent and then of unknown outcome past the limit (never
// failed), until its report brings the real row in its place, or a refusal takes it away.
#include "EntrustTestSupport.h"
#include "GoneOrdersNotice.h"
#include "TicketTestSupport.h"

#include "MyCellWidget.h"
#include "TradeText.h"
#include "TradingPanel.h"

#include <QV/Testing/OmsServer.h>
#include <ordersystem/Comm/MessageId.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/CustomTable.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace entrustsentorder {

// Declared here, so that the names of other files of a unity batch do not compete.
using tickettest::Recorder;
using tickettest::ticketStock;
using tickettest::tx;
using tickettest::waitUntil;
using QV::Testing::OmsServer;

constexpr int kDayOrders = 8;

class EntrustSentOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        entrusttest::userIni();
        OMSTradeChannel* channel = OMSTradeChannel::getInstance();
        OMSManager::getInstance()->stopOMS();
        channel->forgetAwaitedOrders();
        // The answer limit runs on this clock: the test moves it past the limit.
        channel->setAnswerClock([this] { return now.load(); });
        server = std::make_unique<OmsServer>();
        server->addUser("A1001", "pw-a");
        OmsServer::AccountDay day;
        day.orders = kDayOrders;
        day.deals = 4;
        day.historyOrders = 0;
        server->seedAccount("A1001", day);
        tickettest::pointAtOrderServer(dir.path(), server->port(), QStringLiteral("A1001"));
        ASSERT_TRUE(tickettest::startAndLogIn(QStringLiteral("A1001"), QStringLiteral("pw-a")));
        SystemSingleton::getInstance()->setFristLogin(true);
        panel = std::make_unique<TradingPanel>();
        panel->ownsOrderSystem = false;
        recorder.attach(*panel);
        panel->show();
        panel->onTradeLogin();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);

        page = std::make_unique<AppEntrustWidget>();
        page->setNoticeHook([](int, const QString&, const QString&) {});
        page->resize(1400, 700);
        page->show();
        page->setTradeLogin(true);
        page->reqTableData();
        ASSERT_TRUE(waitUntil([&] { return page->entrustTable()->rowCount() == kDayOrders; }))
            << page->entrustTable()->rowCount();
    }
    void TearDown() override
    {
        server->setStalled(false);
        page.reset();
        panel.reset();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        SystemSingleton::getInstance()->setFristLogin(false);
        OMSManager::getInstance()->stopOMS();
        OMSTradeChannel::getInstance()->forgetAwaitedOrders();
        OMSTradeChannel::getInstance()->clearCaches();
        QCoreApplication::processEvents();
        OMSTradeChannel::getInstance()->setAnswerClock({});
        server.reset();
    }

    void buy00700()
    {
        StockSearch stock = ticketStock(QStringLiteral("00700"), 7);
        panel->setStock(stock, true);
        panel->priceLine()->setLText(QStringLiteral("10.50"));
        panel->numWidget()->setLText(QStringLiteral("300"));
        panel->slotBuy();
        ASSERT_EQ(recorder.confirmations.size(), 1);
    }
    // Rows of this order (00700, buy, 300 at 10.50), as the table shows them.
    QList<int> rowsOfTheOrder() const
    {
        QList<int> rows;
        for (int r = 0; r < page->entrustTable()->rowCount(); ++r) {
            const TradeEntrustNodeData d = page->recordAt(r);
            if (d.code == QLatin1String("00700") && d.side == 1 && d.volume == 300 && std::abs(d.price - 10.5) < 1e-9)
                rows << r;
        }
        return rows;
    }
    QString cell(int row, int key) const
    {
        QTableWidgetItem* item = page->entrustTable()->item(row, page->entrustColumn(key));
        return item ? item->text() : QStringLiteral("<none>");
    }
    QString label(int row, int key) const
    {
        auto* w = qobject_cast<MyCellWidget*>(page->entrustTable()->cellWidget(row, page->entrustColumn(key)));
        return w ? w->text() : QStringLiteral("<none>");
    }

    std::atomic<qint64> now{1000};
    QTemporaryDir dir;
    std::unique_ptr<OmsServer> server;
    std::unique_ptr<TradingPanel> panel;
    std::unique_ptr<AppEntrustWidget> page;
    Recorder recorder;
};

TEST_F(EntrustSentOrder, AnOrderIntoASilentSystemHasARowUntilItsReportTakesItsPlace)
{
    server->setStalled(true);
    buy00700();
    // At once: what the ticket sent, with neither order id nor the buttons it cannot have yet.
    ASSERT_TRUE(waitUntil([&] { return rowsOfTheOrder().size() == 1; }, 2000)) << "no row for the order sent";
    EXPECT_EQ(page->entrustTable()->rowCount(), kDayOrders + 1);
    int row = rowsOfTheOrder().first();
    EXPECT_TRUE(cell(row, AppEntrustWidget::KeyCode).contains(QLatin1String("00700")));
    EXPECT_TRUE(label(row, AppEntrustWidget::KeySide).startsWith(getDirectionText(1)))
        << label(row, AppEntrustWidget::KeySide).toStdString();
    EXPECT_EQ(page->entrustTable()->item(row, page->entrustColumn(AppEntrustWidget::KeyPrice))->data(14).toDouble(), 10.5);
    EXPECT_TRUE(cell(row, AppEntrustWidget::KeyPrice).startsWith(QLatin1String("10.50")));
    EXPECT_EQ(cell(row, AppEntrustWidget::KeyVolume), QStringLiteral("300"));
    EXPECT_EQ(label(row, AppEntrustWidget::KeyStatus), tx(9670));
    EXPECT_EQ(cell(row, AppEntrustWidget::KeyInfo), tx(9672));
    EXPECT_EQ(cell(row, AppEntrustWidget::KeyOrderId), QString()) << "no order id before the report";
    EXPECT_EQ(page->buttonsAt(row), nullptr);
    EXPECT_EQ(page->editorAt(row), nullptr);
    // The working filter shows it as well.
    page->applyFilter(1);
    EXPECT_EQ(rowsOfTheOrder().size(), 1);
    page->applyFilter(0);

    // Past the limit: unknown, never failed; the row stays.
    now += OMSTradeChannel::kAnswerLimitMs;
    OMSTradeChannel::getInstance()->checkAnswerDeadlines();
    ASSERT_TRUE(waitUntil([&] {
        const QList<int> rows = rowsOfTheOrder();
        return rows.size() == 1 && label(rows.first(), AppEntrustWidget::KeyStatus) == tx(9671);
    }, 2000)) << label(row, AppEntrustWidget::KeyStatus).toStdString();
    row = rowsOfTheOrder().first();
    EXPECT_EQ(cell(row, AppEntrustWidget::KeyInfo), tx(9673));
    EXPECT_NE(label(row, AppEntrustWidget::KeyStatus), tx(80)) << "shown as failed";
    EXPECT_EQ(page->buttonsAt(row), nullptr);

    // The order system resumes: its report brings the order, in the row's place, once.
    server->setStalled(false);
    ASSERT_TRUE(waitUntil([&] {
        const QList<int> rows = rowsOfTheOrder();
        return rows.size() == 1 && !page->recordAt(rows.first()).orderId.isEmpty()
               && !AppEntrustWidget::isSentOrder(page->recordAt(rows.first()));
    }, 5000)) << "the report did not replace the row";
    // Whatever else comes meanwhile (the answer, a list read again) adds no second row.
    page->reqTableData();
    ASSERT_TRUE(waitUntil([] { return OMSTradeChannel::getInstance()->ordersAwaitingAnswer() == 0; }));
    entrusttest::drain();
    EXPECT_EQ(rowsOfTheOrder().size(), 1);
    EXPECT_EQ(page->entrustTable()->rowCount(), kDayOrders + 1);
    row = rowsOfTheOrder().first();
    const TradeEntrustNodeData real = page->recordAt(row);
    EXPECT_EQ(cell(row, AppEntrustWidget::KeyOrderId), real.orderId);
    EXPECT_EQ(label(row, AppEntrustWidget::KeyStatus), real.statusText);
    EXPECT_NE(page->buttonsAt(row), nullptr) << "a working order has its buttons";
    for (const TradeEntrustNodeData& d : page->entrustList()) EXPECT_FALSE(AppEntrustWidget::isSentOrder(d));
    EXPECT_EQ(page->sentOrderCount(), 0);
}

// Working orders a restarted order system no longer lists are all named in one notice, the
// trader's own order (sent from this terminal) first; none is cut away. The notice comes with
// the list that lacks them, also while the page is hidden, and only once.
TEST_F(EntrustSentOrder, LostOrdersAreAllNamedTheTradersOwnFirst)
{
    QStringList boxes;
    page->setNoticeHook([&](int, const QString&, const QString& text) { boxes << text; });
    buy00700();
    ASSERT_TRUE(waitUntil([&] {
        const QList<int> rows = rowsOfTheOrder();
        return rows.size() == 1 && !AppEntrustWidget::isSentOrder(page->recordAt(rows.first()))
               && !page->recordAt(rows.first()).orderId.isEmpty();
    }, 5000)) << "no report of the order";
    const TradeEntrustNodeData own = page->recordAt(rowsOfTheOrder().first());
    // Twelve more working orders, placed after the trader's.
    QList<TradeEntrustNodeData> listed = page->entrustList();
    QStringList working;
    for (const TradeEntrustNodeData& d : listed)
        if (isOrderStatusActive(d.status, 1)) working << d.orderId;
    ASSERT_TRUE(working.contains(own.orderId));
    for (int n = 1; n <= 12; ++n) {
        TradeEntrustNodeData d = entrusttest::order(QStringLiteral("W%1").arg(n), own.status);
        d.insertTime = own.insertTime.addSecs(60 * n);
        listed << d;
        working << d.orderId;
    }
    OMSTradeChannelProbe::setOrders(listed);
    emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
    entrusttest::drain();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    // The restarted order system lists none of them, while the trader looks at another tab.
    page->hide();
    OMSTradeChannelProbe::setOrders({});
    emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
    entrusttest::drain();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    const QString prefix = tx(9185).section(QStringLiteral("%1"), 0, 0);
    EXPECT_TRUE(boxes.first().startsWith(prefix + own.orderId + QStringLiteral(" ("))) << boxes.first().toStdString();
    for (const QString& id : working) {
        int named = 0;
        for (const QString& box : boxes) named += box.contains(id + QStringLiteral(" (")) ? 1 : 0;
        EXPECT_EQ(named, 1) << id.toStdString();
    }
    for (const QString& box : boxes) EXPECT_FALSE(box.contains(QChar(0x2026))) << box.toStdString();
    // Shown again: the page reads the list, and the orders already named are not named again.
    page->show();
    entrusttest::drain();
    EXPECT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
}

// The notice itself: not modal, and every order of a long list can be scrolled to.
TEST(GoneOrders, TheNoticeHoldsNothingUpAndScrollsThroughEveryOrder)
{
    QList<TradeEntrustNodeData> gone;
    for (int n = 0; n < 60; ++n) {
        TradeEntrustNodeData d = entrusttest::order(QStringLiteral("G%1").arg(n, 2, 10, QLatin1Char('0')), 2);
        d.insertTime = entrusttest::at(n);
        gone << d;
    }
    const QString text = GoneOrdersNotice::text(gone, {QStringLiteral("G07")},
                                                [](const TradeEntrustNodeData& d) { return d.orderId + QStringLiteral(" (00700.HK)"); });
    const QString prefix = tx(9185).section(QStringLiteral("%1"), 0, 0);
    // The trader's own first, then the latest first.
    EXPECT_TRUE(text.startsWith(prefix + QStringLiteral("G07 (00700.HK), G59 (00700.HK), G58"))) << text.toStdString();
    QPointer<QWidget> box = GoneOrdersNotice::open(tx(394), text);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* shown = box->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->toPlainText(), text);
    for (int n = 0; n < 60; ++n) EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("G%1").arg(n, 2, 10, QLatin1Char('0'))));
    // Longer than the box: it scrolls to its end.
    entrusttest::drain();
    QScrollBar* bar = shown->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const QPoint lastLine(shown->viewport()->width() - 5, shown->viewport()->height() - 5);
    EXPECT_GE(shown->cursorForPosition(lastLine).position(), text.size() - 40) << "the end of the list is out of reach";
    box->close();
    entrusttest::drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

// The login again and the orders it found gone are one notice, whichever is told first: its
// first line says the account was logged in again, its list names every order; no second box.
TEST(GoneOrders, TheLoginAgainAndTheLostOrdersAreOneNotice)
{
    QList<TradeEntrustNodeData> gone;
    for (int n = 0; n < 3; ++n) gone << entrusttest::order(QStringLiteral("G%1").arg(n), 2);
    const QString orders = GoneOrdersNotice::text(gone, {}, [](const TradeEntrustNodeData& d) { return d.orderId; });
    // The dialogs on screen that were not there before (other suites may leave theirs).
    const auto shownDialogs = [] {
        QSet<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QDialog*>(w)) shown.insert(w);
        return shown;
    };
    const QSet<QWidget*> before = shownDialogs();
    const auto notices = [&] { return (shownDialogs() - before).size(); };
    for (const bool loginFirst : {true, false}) {
        SCOPED_TRACE(loginFirst ? "login again first" : "lost orders first");
        ASSERT_EQ(GoneOrdersNotice::shown(), nullptr);
        ASSERT_EQ(notices(), 0);
        QPointer<QWidget> first = loginFirst ? GoneOrdersNotice::tellLoggedInAgain(tx(516), tx(9167))
                                             : GoneOrdersNotice::open(tx(394), orders);
        QPointer<QWidget> second = loginFirst ? GoneOrdersNotice::open(tx(394), orders)
                                              : GoneOrdersNotice::tellLoggedInAgain(tx(516), tx(9167));
        entrusttest::drain();
        ASSERT_TRUE(first);
        EXPECT_EQ(second, first);
        EXPECT_EQ(GoneOrdersNotice::shown(), first.data());
        EXPECT_EQ(notices(), 1);
        EXPECT_FALSE(first->isModal());
        auto* head = first->findChild<QLabel*>(QStringLiteral("goneOrdersHead"));
        auto* list = first->findChild<QPlainTextEdit*>(QStringLiteral("goneOrdersText"));
        ASSERT_TRUE(head && list);
        EXPECT_TRUE(head->isVisible());
        EXPECT_EQ(head->text(), tx(9167));
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->toPlainText(), orders);
        // The line stands above the list, both inside the notice.
        EXPECT_LT(head->mapTo(first, QPoint(0, head->height())).y(), list->mapTo(first, QPoint(0, 0)).y() + 1);
        EXPECT_TRUE(first->rect().contains(QRect(list->mapTo(first, QPoint(0, 0)), list->size())));
        // Another login again while it is up says nothing more.
        GoneOrdersNotice::tellLoggedInAgain(tx(516), tx(9167));
        EXPECT_EQ(head->text(), tx(9167));
        first->close();
        entrusttest::drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(GoneOrdersNotice::shown(), nullptr);
    }
}

TEST_F(EntrustSentOrder, ARefusedOrderLosesItsRow)
{
    server->setRequestError(QV::MSG_REQ_ORDER_INSERT, 3006, "price refused", 1);
    server->setStalled(true);
    buy00700();
    ASSERT_TRUE(waitUntil([&] { return rowsOfTheOrder().size() == 1; }, 2000));
    ASSERT_TRUE(AppEntrustWidget::isSentOrder(page->recordAt(rowsOfTheOrder().first())));
    server->setStalled(false);
    // The refusal takes the sent row; the order system's report of the rejected order is the
    // only row left of it.
    ASSERT_TRUE(waitUntil([&] { return page->sentOrderCount() == 0; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return rowsOfTheOrder().size() == 1; }, 5000));
    entrusttest::drain();
    const QList<int> rows = rowsOfTheOrder();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(AppEntrustWidget::isSentOrder(page->recordAt(rows.first())));
    EXPECT_EQ(page->recordAt(rows.first()).status, 6);
    EXPECT_EQ(page->entrustTable()->rowCount(), kDayOrders + 1);
}

} // namespace entrustsentorder
