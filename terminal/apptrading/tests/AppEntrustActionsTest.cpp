// Today's orders as a trader acts on them while reports keep coming: every row's cell widgets
// stand for that row's order, menus and prompts act on the order they were opened for, deadlines
// run only once a request left, and what came while the page was hidden or the link was lost
// is on screen when it is shown.
#include "EntrustTestSupport.h"

#include "ChgPriceView.h"
#include "LineTip.h"
#include "MyCellWidget.h"
#include "OperateButtons.h"
#include "TextRecorder.h"
#include "TradeText.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/OptionMenu.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>
#include <QScreen>


#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace entrustactionstest {

using namespace entrusttest;

QString t(int n) { return LTranslater::getTranstext(n); }

class EntrustActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        userIni();
        setIni(QStringLiteral("HeaderOrder/AppEntrustWidget"), QVariant());
        setIni(QStringLiteral("HeaderWidth/AppEntrustWidget"), QVariant());
        OMSTradeChannelProbe::setOrders({});
        // The questions are asked, whatever an earlier test left in the user's prompt flags.
        for (auto name : {ReadLocalDataBase::ModifyOrderWindow, ReadLocalDataBase::CancelOrderWindow,
                          ReadLocalDataBase::AllRepealWindow})
            ReadLocalDataBase::GetInstance()->WriteLocalData(name, 0);
        OMSTradeChannelProbe::setDeals({});
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        make();
    }
    void TearDown() override
    {
        page.reset();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        OMSTradeChannelProbe::setOrders({});
        drain();
    }
    void make()
    {
        page = std::make_unique<AppEntrustWidget>();
        page->setPromptHook([this](const AppEntrustWidget::Prompt& p) {
            prompts.push_back(p);
            if (duringPrompt) duringPrompt();
            return answer;
        });
        page->setNoticeHook([this](int code, const QString& title, const QString& text) {
            notices.push_back({code, title, text});
        });
        page->setClock([this] { return clock; });
        page->setConnectedCheck([] { return true; });
        page->setCancelCall([this](const TradeEntrustCancelData& d) {
            std::lock_guard<std::mutex> lock(mutex);
            cancelled << d.orderIds;
            requestIds << d.requestId;
            return callResult;
        });
        page->setUpdateCall([this](const TradeEntrustUpdateData& d) {
            std::lock_guard<std::mutex> lock(mutex);
            updated << d.orderId;
            requestIds << d.requestId;
            updatedPrices << d.price;
            return callResult;
        });
        page->resize(1400, 700);
        page->show();
        page->setTradeLogin(true);
    }
    // The channel's cache and its answer, as the order system's list answer gives them.
    void load(const QList<TradeEntrustNodeData>& orders)
    {
        OMSTradeChannelProbe::setOrders(orders);
        emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
        drain();
    }
    // A pushed report: the channel merges it into its cache, then tells the page.
    void push(const TradeEntrustNodeData& d)
    {
        QList<TradeEntrustNodeData> cache = OMSTradeChannel::getInstance()->getEntrustList();
        const int at = cache.indexOf(d);
        if (at >= 0) cache[at] = d;
        else cache << d;
        OMSTradeChannelProbe::setOrders(cache);
        page->slotRespEntrustRtn(d);
    }
    // Lets the pool's request calls finish and their results come back.
    void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        drain();
    }
    CustomTable* table() const { return page->entrustTable(); }
    QStringList shownIds() const
    {
        QStringList ids;
        for (int r = 0; r < table()->rowCount(); ++r) ids << page->recordAt(r).orderId;
        return ids;
    }
    void clickFilter(int i) { QTest::mousePress(page->filterButtons().at(i), Qt::LeftButton); }
    // Each click a little apart from the last, so two in a row are not taken for a double click.
    void clickHeader(int key)
    {
        QHeaderView* header = table()->horizontalHeader();
        const int column = page->entrustColumn(key);
        headerClicks = (headerClicks + 1) % 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5 + 30 * headerClicks, header->height() / 2));
    }
    int headerClicks = 0;
    QPushButton* plusOf(ChgPriceView* editor) const
    {
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("+")) return b;
        return nullptr;
    }
    QStringList cancelledIds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return cancelled;
    }
    QStringList updatedIds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return updated;
    }
    int noticesWith(int text) const
    {
        int n = 0;
        for (const auto& x : notices) n += x.text == t(text);
        return n;
    }
    // Opens the row menu over an order and runs `whileOpen` inside the menu's own loop.
    void withMenuOver(const QString& id, const std::function<void()>& whileOpen)
    {
        const QRect r = table()->visualItemRect(table()->item(page->rowOfOrder(id), 1));
        const QPoint at = table()->viewport()->mapTo(page.get(), r.center());
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = page->menu()->isVisible();
            whileOpen();
            page->menu()->close();
        });
        emit page->customContextMenuRequested(at);
        drain();
        ASSERT_TRUE(ran);
    }

    std::unique_ptr<AppEntrustWidget> page;
    std::vector<AppEntrustWidget::Prompt> prompts;
    std::vector<Notice> notices;
    std::function<void()> duringPrompt;
    int answer = 1;
    qint64 clock = 1000;
    std::mutex mutex;
    QStringList cancelled, updated;
    QList<int> requestIds; // of the changes and cancels sent, in turn
    QList<double> updatedPrices;
    double lastUpdatedPrice()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return updatedPrices.value(updatedPrices.size() - 1);
    }
    int callResult = 0;
    int lastRequestId()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requestIds.value(requestIds.size() - 1);
    }
};

// Orders of both sides and several states, each with its own code so a row's cells can be told
// apart from its neighbours'.
TradeEntrustNodeData varied(int n, int status, int minute)
{
    auto d = order(QStringLiteral("O%1").arg(n), status, 7, minute);
    d.code = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    d.side = n % 2 ? 1 : -1;
    d.openClose = n % 3 ? 1 : 2;
    d.statusText = QStringLiteral("S%1-%2").arg(status).arg(n);
    d.price = 10 + n % 17;
    return d;
}

// Every row that has its widgets shows its own order in them, and they stand in its own cells:
// the status and side labels, the in-row editor and the operation buttons (a click on them acts
// on that row's order).
// Checked as the next paint would show them: without running the event loop first.
void expectRowsOwnTheirWidgets(AppEntrustWidget* page, const std::string& step)
{
    CustomTable* t = page->entrustTable();
    for (int row = 0; row < t->rowCount(); ++row) {
        const TradeEntrustNodeData d = page->recordAt(row);
        ASSERT_EQ(page->rowOfOrder(d.orderId), row) << step;
        auto* status = qobject_cast<MyCellWidget*>(t->cellWidget(row, page->entrustColumn(AppEntrustWidget::KeyStatus)));
        if (!status) continue; // a row far from the view gets its widgets when it comes near
        const std::string at = step + " row " + std::to_string(row) + " " + d.orderId.toStdString();
        EXPECT_EQ(status->fullText(), d.statusText) << at;
        auto* side = qobject_cast<MyCellWidget*>(t->cellWidget(row, page->entrustColumn(AppEntrustWidget::KeySide)));
        ASSERT_TRUE(side) << at;
        EXPECT_EQ(side->text(), getDirectionOffsetText(d.side, d.openClose)) << at;
        const bool cancellable = d.status >= 1 && d.status <= 3;
        OperateButtons* buttons = page->buttonsAt(row);
        EXPECT_EQ(buttons != nullptr, cancellable) << at;
        EXPECT_EQ(t->cellWidget(row, page->entrustColumn(AppEntrustWidget::KeyButtons)), buttons) << at;
        // An editor stays (disabled) on a row whose order stopped working in place.
        ChgPriceView* editor = page->editorAt(row);
        if (cancellable) EXPECT_TRUE(editor) << at;
        if (editor) {
            EXPECT_EQ(editor->property("orderId").toString(), d.orderId) << at;
            EXPECT_EQ(t->cellWidget(row, page->entrustColumn(AppEntrustWidget::KeyPrice)), editor) << at;
        }
        // Drawn inside the row's own cells.
        for (int key : {AppEntrustWidget::KeyStatus, AppEntrustWidget::KeySide, AppEntrustWidget::KeyButtons}) {
            QWidget* w = t->cellWidget(row, page->entrustColumn(key));
            if (!w || t->isRowHidden(row)) continue;
            const QRect cell = t->visualRect(t->model()->index(row, page->entrustColumn(key)));
            if (!cell.intersects(t->viewport()->rect())) continue;
            EXPECT_TRUE(cell.contains(w->geometry().center())) << at << " key " << key;
            EXPECT_TRUE(w->isVisible()) << at << " key " << key;
        }
    }
}

TEST_F(EntrustActions, EveryRowsWidgetsBelongToItsOrderThroughPushesRefillsAndSorts)
{
    QList<TradeEntrustNodeData> day;
    for (int n = 1; n <= 600; ++n) day << varied(n, n % 4 == 0 ? 4 : 2, n % 90);
    load(day);
    QRandomGenerator random(81);
    int next = 601;
    for (int step = 0; step < 160; ++step) {
        const std::string name = "step " + std::to_string(step);
        const int what = random.bounded(8);
        QList<TradeEntrustNodeData> cache = OMSTradeChannel::getInstance()->getEntrustList();
        if (what <= 1) {
            // A new order (some of them older than the rows shown).
            push(varied(next, 2, random.bounded(60)));
            ++next;
        } else if (what == 2 && !cache.isEmpty()) {
            // A fill or a cancel of a working order.
            auto d = cache.at(random.bounded(cache.size()));
            if (d.status == 2) {
                d.status = random.bounded(2) ? 4 : 5;
                d.statusText = QStringLiteral("S%1-%2").arg(d.status).arg(d.orderId);
                push(d);
            }
        } else if (what == 3 && !cache.isEmpty()) {
            // A partial fill: status text and side unchanged, filled quantity grows.
            auto d = cache.at(random.bounded(cache.size()));
            if (d.status == 2 || d.status == 3) {
                d.status = 3;
                d.tradedVolume += 10;
                d.statusText = QStringLiteral("S3-%1").arg(d.orderId);
                push(d);
            }
        } else if (what == 4) {
            clickFilter(random.bounded(2)); // all, working
        } else if (what == 5) {
            const int keys[] = {AppEntrustWidget::KeyPrice, AppEntrustWidget::KeyTime, AppEntrustWidget::KeyOrderId,
                                AppEntrustWidget::KeySide};
            clickHeader(keys[random.bounded(4)]);
        } else if (what == 6) {
            // The list answered again (a refresh): a refill over the rows there.
            load(OMSTradeChannel::getInstance()->getEntrustList());
        } else {
            table()->verticalScrollBar()->setValue(random.bounded(table()->verticalScrollBar()->maximum() + 1));
        }
        expectRowsOwnTheirWidgets(page.get(), name);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    // The buttons of a row cancel that row's order.
    clickFilter(1);
    table()->verticalScrollBar()->setValue(0);
    drain();
    for (int row = 0; row < std::min(5, table()->rowCount()); ++row) {
        OperateButtons* b = page->buttonsAt(row);
        ASSERT_TRUE(b);
        const QString id = page->recordAt(row).orderId;
        b->revokeButton()->click();
        settle();
        ASSERT_FALSE(cancelledIds().isEmpty());
        EXPECT_EQ(cancelledIds().last(), id);
    }
}

// The menu keeps the id of the order it opened over: a fill that removes that row while the
// menu is open, or a new order that moves it, changes nothing of what its entries act on.
TEST_F(EntrustActions, TheRowMenuActsOnTheOrderItOpenedOver)
{
    load({varied(1, 2, 1), varied(2, 2, 2), varied(3, 2, 3)});
    clickFilter(1);
    // A new order moves the rows: cancel still asks about, and cancels, O2.
    withMenuOver(QStringLiteral("O2"), [&] {
        push(varied(9, 2, 30));
        page->cancelAction()->trigger();
    });
    settle();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].lines.value(0).startsWith(QStringLiteral("00002."))) << prompts[0].lines.value(0).toStdString();
    EXPECT_EQ(cancelledIds(), QStringList{QStringLiteral("O2")});
    // O1 fills while the menu is open (its row and items go), a new order takes its place:
    // neither cancel nor modify touches another order, and nothing freed is read.
    withMenuOver(QStringLiteral("O1"), [&] {
        auto filled = varied(1, 4, 1);
        push(filled);
        push(varied(10, 2, 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page->cancelAction()->trigger();
        page->modifyAction()->trigger();
    });
    settle();
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(cancelledIds(), QStringList{QStringLiteral("O2")});
}

// The in-row editor is held guarded across the change confirmation: a push that removes its
// row while the user decides leaves nothing to touch, declined or confirmed.
TEST_F(EntrustActions, APriceChangeWhoseRowWentAwayDuringTheQuestionTouchesNothing)
{
    for (int confirm : {0, 1}) {
        SCOPED_TRACE(confirm);
        make();
        prompts.clear();
        load({varied(1, 2, 1), varied(2, 2, 2)});
        clickFilter(1);
        ChgPriceView* editor = page->editorAt(page->rowOfOrder(QStringLiteral("O1")));
        ASSERT_TRUE(editor);
        QPointer<ChgPriceView> watched(editor);
        QTest::mouseClick(plusOf(editor), Qt::LeftButton);
        answer = confirm;
        duringPrompt = [&] {
            push(varied(1, 4, 1)); // filled: its row leaves the working filter
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        page->priceTip()->okButton()->click();
        duringPrompt = nullptr;
        settle();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_TRUE(watched.isNull());
        EXPECT_TRUE(updatedIds().isEmpty());
        EXPECT_EQ(shownIds(), QStringList{QStringLiteral("O2")});
    }
}

// The answer's time limit starts when the cancel leaves: a question left open longer than the
// limit brings no "result unknown", and the cancel goes out on OK.
TEST_F(EntrustActions, TheCancelDeadlineStartsWhenTheCancelLeaves)
{
    page->setAnswerLimit(10000);
    load({varied(1, 2, 1)});
    duringPrompt = [&] {
        clock += 60000;
        page->checkDeadlines();
    };
    page->buttonsAt(0)->revokeButton()->click();
    duringPrompt = nullptr;
    settle();
    EXPECT_EQ(noticesWith(9160), 0);
    EXPECT_EQ(cancelledIds(), QStringList{QStringLiteral("O1")});
    EXPECT_TRUE(page->isBusy(QStringLiteral("O1")));
    clock += 9999;
    page->checkDeadlines();
    EXPECT_EQ(noticesWith(9160), 0);
    clock += 2;
    page->checkDeadlines();
    EXPECT_EQ(noticesWith(9160), 1);
    EXPECT_FALSE(page->isBusy(QStringLiteral("O1")));
    EXPECT_EQ(page->unknownOrders(), QStringList{QStringLiteral("O1")});
}

// A "result unknown" notice goes once the answer or the order's report has come.
TEST_F(EntrustActions, AnOvertakenUnknownNoticeGoesAway)
{
    page->setAnswerLimit(1000);
    load({varied(1, 2, 1), varied(2, 2, 2)});
    page->buttonsAt(page->rowOfOrder(QStringLiteral("O1")))->revokeButton()->click();
    page->buttonsAt(page->rowOfOrder(QStringLiteral("O2")))->revokeButton()->click();
    settle();
    clock += 1001;
    page->checkDeadlines();
    ASSERT_EQ(noticesWith(9160), 1);
    QPointer<QWidget> shown = page->unknownNotice();
    ASSERT_TRUE(shown);
    // The late answer of one: the notice still speaks of the other.
    emit OMSTradeChannel::getInstance()->sigRespEntrustCancelOf(QStringLiteral("O1"), 0, QV::RspInfoField{});
    drain();
    EXPECT_EQ(page->unknownOrders(), QStringList{QStringLiteral("O2")});
    EXPECT_TRUE(shown);
    // The other's report: the row shows the result, the notice goes.
    push(varied(2, 5, 2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page->unknownOrders().isEmpty());
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
}

// A cancel or change whose request did not leave says so at once, and its order is free again
// (a change's editor shows the order's price), instead of "unknown" when its time runs out.
TEST_F(EntrustActions, ARequestThatWasNotSentSaysSoAtOnce)
{
    page->setAnswerLimit(10000);
    callResult = -4;
    load({varied(1, 2, 1)});
    const QString notSent = t(464) + QStringLiteral(":   ") + t(511);
    page->buttonsAt(0)->revokeButton()->click();
    settle();
    ASSERT_EQ(cancelledIds(), QStringList{QStringLiteral("O1")});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, t(474));
    EXPECT_EQ(notices[0].text, notSent);
    EXPECT_FALSE(page->isBusy(QStringLiteral("O1")));

    ChgPriceView* editor = page->editorAt(0);
    const QString before = editor->getLText();
    QTest::mouseClick(plusOf(editor), Qt::LeftButton);
    page->priceTip()->okButton()->click();
    settle();
    ASSERT_EQ(updatedIds(), QStringList{QStringLiteral("O1")});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, t(475));
    EXPECT_EQ(notices[1].text, notSent);
    EXPECT_EQ(editor->getLText(), before);
    EXPECT_FALSE(page->isBusy(QStringLiteral("O1")));
    clock += 20000;
    page->checkDeadlines();
    EXPECT_EQ(noticesWith(9160), 0);

    // Answered by the order system before the call returned (its "not connected"): told once.
    page->setCancelCall([](const TradeEntrustCancelData& d) {
        QV::RspInfoField refused{};
        refused.ErrorID = -2;
        emit OMSTradeChannel::getInstance()->sigRespEntrustCancelOf(d.orderIds.value(0), 0, refused);
        return -2;
    });
    page->buttonsAt(0)->revokeButton()->click();
    settle();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].code, -2);
}

// Reports and list answers that came while another tab was shown are on screen when the page
// is shown again, also when it is shown by the ticket's message (no forced reload).
TEST_F(EntrustActions, WhatCameWhileHiddenIsOnScreenWhenShown)
{
    load({varied(1, 2, 1), varied(2, 2, 2)});
    page->hide();
    push(varied(1, 5, 1)); // cancelled by the order system
    push(varied(3, 2, 3)); // a new order
    page->show();
    page->refreshData(false);
    drain();
    EXPECT_EQ(shownIds(), QStringList({QStringLiteral("O3"), QStringLiteral("O2"), QStringLiteral("O1")}));
    const int row = page->rowOfOrder(QStringLiteral("O1"));
    EXPECT_EQ(page->recordAt(row).status, 5);
    EXPECT_EQ(page->buttonsAt(row), nullptr);
    // A list answer while hidden, likewise.
    page->hide();
    OMSTradeChannelProbe::setOrders({varied(2, 4, 2), varied(3, 2, 3), varied(1, 5, 1)});
    emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
    drain();
    page->show();
    page->refreshData(false);
    drain();
    EXPECT_EQ(page->recordAt(page->rowOfOrder(QStringLiteral("O2"))).status, 4);
}

// While the order system's lists are being asked for again (the link was lost and the channel
// emptied its cache), the page keeps what it shows, with what was pushed since; the answer
// then replaces it, and working orders it no longer holds are named to the trader.
TEST_F(EntrustActions, TheListStaysUntilTheOrderSystemAnswersAgainAndLostOrdersAreNamed)
{
    QList<TradeEntrustNodeData> day;
    for (int n = 1; n <= 5; ++n) day << varied(n, n == 5 ? 4 : 2, n);
    load(day);
    MsgServiceStatus down;
    down.type = 2;
    down.state = 1;
    StockDataCenter::getInstance()->onServiceStatusChanged(down);
    drain();
    OMSTradeChannelProbe::setOrders({});
    page->hide();
    page->show();
    page->refreshData(true);
    EXPECT_EQ(table()->rowCount(), 5);
    push(varied(6, 2, 6));
    page->hide();
    page->show();
    page->refreshData(true);
    EXPECT_EQ(table()->rowCount(), 6);
    // The restarted server lists O3 to O6 only: O1 and O2 were working.
    MsgServiceStatus up;
    up.type = 2;
    up.state = 2;
    StockDataCenter::getInstance()->onServiceStatusChanged(up);
    drain();
    load({varied(3, 2, 3), varied(4, 2, 4), varied(5, 4, 5), varied(6, 2, 6)});
    EXPECT_EQ(table()->rowCount(), 4);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.contains(QStringLiteral("O1 (00001.")));
    EXPECT_TRUE(notices[0].text.contains(QStringLiteral("O2 (00002.")));
    EXPECT_FALSE(notices[0].text.contains(QStringLiteral("O3")));
    // An answer that really is empty empties the page.
    load({});
    EXPECT_EQ(table()->rowCount(), 0);
}

// Rows sort by order id, also for ids with a prefix ("O9" before "O10"); orders of the same
// time stand in order-id order, the latest first, without a sort column.
TEST_F(EntrustActions, OrderIdsSortByTheirNumberAndBreakTiesOfTime)
{
    QList<TradeEntrustNodeData> day;
    for (int n : {9, 10, 2, 101, 11}) day << varied(n, 2, 0); // all at the same minute
    load(day);
    const QStringList newestFirst{QStringLiteral("O101"), QStringLiteral("O11"), QStringLiteral("O10"),
                                  QStringLiteral("O9"), QStringLiteral("O2")};
    EXPECT_EQ(shownIds(), newestFirst);
    clickHeader(AppEntrustWidget::KeyOrderId);
    const QStringList first = shownIds();
    clickHeader(AppEntrustWidget::KeyOrderId);
    const QStringList second = shownIds();
    QStringList reversed = second;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(first, reversed);
    EXPECT_TRUE(first == newestFirst || second == newestFirst)
        << first.join(QLatin1Char(',')).toStdString() << " / " << second.join(QLatin1Char(',')).toStdString();
}

// After the ticket sent an order, the page shows the new order's row selected and in sight,
// whether its report comes after the message or just before it, without loading its stock
// into the ticket.
TEST_F(EntrustActions, TheOrderJustSentIsSelectedAndInSight)
{
    QList<TradeEntrustNodeData> day;
    for (int n = 1; n <= 200; ++n) day << varied(n, 2, n % 50);
    load(day);
    clickHeader(AppEntrustWidget::KeyTime); // oldest first: a new order lands at the bottom
    if (page->recordAt(0).insertTime > page->recordAt(table()->rowCount() - 1).insertTime)
        clickHeader(AppEntrustWidget::KeyTime);
    table()->verticalScrollBar()->setValue(0);
    struct {
        int n = 0;
        int count() const { return n; }
    } picks;
    QObject::connect(page.get(), &AppEntrustWidget::sigEntrustClick, page.get(), [&](StockSearch&) { ++picks.n; });
    const auto inSight = [&](const QString& id) {
        const int row = page->rowOfOrder(id);
        const QRect r = table()->visualItemRect(table()->item(row, page->entrustColumn(AppEntrustWidget::KeyCode)));
        return table()->currentRow() == row && table()->viewport()->rect().contains(r.center());
    };
    page->expectNewOrder();
    push(varied(500, 2, 59));
    drain();
    EXPECT_TRUE(inSight(QStringLiteral("O500")));
    // The report just before the message.
    table()->verticalScrollBar()->setValue(0);
    clock += 100;
    push(varied(501, 2, 59));
    clock += 100;
    page->expectNewOrder();
    drain();
    EXPECT_TRUE(inSight(QStringLiteral("O501")));
    EXPECT_EQ(picks.count(), 0);
}

// The ticket changes stock only when the trader picks a row: not when the table takes the
// focus after a change is sent (the view makes its first row current then), not for a click on
// an empty part of the deals list; a click or a key move on a row does.
TEST_F(EntrustActions, TheTicketChangesStockOnlyWhenTheTraderPicksARow)
{
    load({varied(1, 2, 1), varied(2, 2, 2)});
    OMSTradeChannelProbe::setDeals({deal(QStringLiteral("T1"), QStringLiteral("O1"), 1)});
    emit OMSTradeChannel::getInstance()->sigRespTradeList(QV::RspInfoField{});
    drain();
    page->activateWindow();
    QApplication::setActiveWindow(page.get());
    drain();
    struct {
        int n = 0;
        int count() const { return n; }
    } picks;
    QObject::connect(page.get(), &AppEntrustWidget::sigEntrustClick, page.get(), [&](StockSearch&) { ++picks.n; });
    ChgPriceView* editor = page->editorAt(1);
    QTest::mouseClick(plusOf(editor), Qt::LeftButton);
    page->priceTip()->okButton()->click();
    settle();
    ASSERT_EQ(updatedIds().size(), 1);
    table()->clearFocus();
    table()->setFocus(Qt::OtherFocusReason);
    drain();
    EXPECT_EQ(picks.count(), 0);
    // A current row the page or the view sets (a refill, a sort, the row of a sent order).
    table()->setCurrentItem(table()->item(1, 0));
    EXPECT_EQ(picks.count(), 0);
    // The deals list: a click on its empty part, then the focus coming back to it by the keys
    // (the view then makes its first deal current).
    CustomTable* deals = page->tradeTable();
    QTest::mouseClick(deals->viewport(), Qt::LeftButton, {}, QPoint(20, deals->viewport()->height() - 3));
    table()->setFocus(Qt::TabFocusReason);
    deals->setFocus(Qt::TabFocusReason);
    drain();
    EXPECT_EQ(picks.count(), 0);
    const QPoint second = table()->visualItemRect(table()->item(1, 1)).center();
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(picks.count(), 1);
    QTest::keyClick(table(), Qt::Key_Up);
    EXPECT_EQ(picks.count(), 2);
}

// A row's cancel button clicked with the mouse takes the focus, and the question disables it:
// the list stays where the trader was, and no other order becomes the current row, neither while
// the question is open nor after it.
TEST_F(EntrustActions, ACancelClickedWithTheMouseLeavesTheListAndItsCurrentRowAlone)
{
    QList<TradeEntrustNodeData> day;
    for (int n = 1; n <= 200; ++n) day << varied(n, 2, n % 90);
    load(day);
    page->activateWindow();
    QApplication::setActiveWindow(page.get());
    QScrollBar* bar = table()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    drain();
    const int row = table()->rowAt(table()->viewport()->height() / 2);
    OperateButtons* buttons = page->buttonsAt(row);
    ASSERT_TRUE(buttons);
    const QString id = page->recordAt(row).orderId;
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    int scrolledAsked = -1;
    QString currentAsked;
    duringPrompt = [&] {
        drain();
        // The question is a window of its own: it takes the focus and gives it back.
        QDialog question;
        question.show();
        QApplication::setActiveWindow(&question);
        question.setFocus();
        drain();
        question.close();
        QApplication::setActiveWindow(page.get());
        drain();
        scrolledAsked = bar->value();
        const int current = table()->currentRow();
        currentAsked = current < 0 ? QString() : page->recordAt(current).orderId;
    };
    answer = 0;
    QTest::mouseClick(buttons->revokeButton(), Qt::LeftButton);
    drain();
    ASSERT_EQ(prompts.size(), 1u);
    const TradeEntrustNodeData asked = page->recordAt(page->rowOfOrder(id));
    EXPECT_EQ(prompts.front().lines.value(0), AppTableBaseWidget::getCodeText(asked.code, asked.exchange, asked.securityKind));
    EXPECT_EQ(scrolledAsked, scrolled);
    EXPECT_TRUE(currentAsked.isEmpty() || currentAsked == id) << currentAsked.toStdString();
    EXPECT_EQ(bar->value(), scrolled);
    const int current = table()->currentRow();
    EXPECT_TRUE(current < 0 || page->recordAt(current).orderId == id) << page->recordAt(current).orderId.toStdString();
}

} // namespace entrustactionstest

namespace entrustactionstest {

// A wheel notch over the order table's rows, as the mouse gives it.
void wheel(CustomTable* table, int notches)
{
    const QPoint at = table->viewport()->rect().center();
    QWheelEvent event(QPointF(at), QPointF(table->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &event);
}

// Where each cell widget in sight is drawn, against the rectangle of its own row: wholly inside
// it (not half a row off), and no widget in sight that no cell of the view owns.
std::string misplacedWidgets(AppEntrustWidget* page)
{
    CustomTable* t = page->entrustTable();
    const QRect view = t->viewport()->rect();
    for (int row = 0; row < t->rowCount(); ++row) {
        if (t->isRowHidden(row)) continue;
        for (int key : {AppEntrustWidget::KeyStatus, AppEntrustWidget::KeySide, AppEntrustWidget::KeyPrice,
                        AppEntrustWidget::KeyButtons}) {
            QWidget* w = t->cellWidget(row, page->entrustColumn(key));
            const QRect cell = t->visualRect(t->model()->index(row, page->entrustColumn(key)));
            if (!w || !cell.intersects(view)) continue;
            if (!w->isVisible() || !cell.contains(w->geometry()))
                return QStringLiteral("row %1 key %2: cell (%3,%4 %5x%6), widget (%7,%8 %9x%10)%11")
                    .arg(row).arg(key).arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height())
                    .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                    .arg(w->isVisible() ? QString() : QStringLiteral(" hidden")).toStdString();
        }
    }
    for (QWidget* w : t->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || !w->geometry().intersects(view)) continue;
        const QModelIndex at = t->indexAt(w->geometry().center());
        if (!at.isValid() || t->indexWidget(at) != w)
            return QStringLiteral("a widget at (%1,%2) that no cell there owns").arg(w->x()).arg(w->y()).toStdString();
    }
    return std::string();
}

// What the order table's rows look like on screen (the window's backing store, where the view's
// scrolls copy what was painted before) against the same rows painted afresh now: a copy at
// another offset than the rows' shows as rows drawn twice or cells off their rows.
std::string staleRows(AppEntrustWidget* page)
{
    QWidget* viewport = page->entrustTable()->viewport();
    QWidget* top = viewport->window();
    const QPoint origin = viewport->mapTo(top, QPoint(0, 0));
    const QImage shown = top->screen()->grabWindow(top->winId(), origin.x(), origin.y(), viewport->width(),
                                                   viewport->height()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size()) return "sizes differ";
    // A line of text or a cell drawn at another height differs in many pixels of a line; a
    // clipped frame edge of a widget cut by the view's top may differ in a pixel.
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        int differ = 0;
        for (int x = 0; x < shown.width(); ++x) differ += a[x] != b[x];
        if (differ > 8) return "the view shows other pixels than its rows at line " + std::to_string(y);
    }
    return std::string();
}

// Looks at the cell widgets each time the order table's rows are painted: the item texts are
// drawn where the view's rows are at that moment, the widgets where they stand then.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(AppEntrustWidget* page) : m_page(page) { page->entrustTable()->viewport()->installEventFilter(this); }
    ~PaintWatch() override { m_page->entrustTable()->viewport()->removeEventFilter(this); }
    int paints = 0;
    std::string first;
    std::string phase;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (first.empty()) {
                first = misplacedWidgets(m_page);
                if (!first.empty()) first += " (" + phase + ")";
            }
        }
        return false;
    }

private:
    AppEntrustWidget* m_page;
};

// Wheel notches down to the list's end and back a little, while new orders come above the rows
// in sight and fills take rows out: after every notch and every report, each status, side,
// editor and button cell is drawn inside its own row's rectangle, the last row once.
// While the pointer rests over the list, orders arriving above do not move the rows under it
// (a click aimed at a row's button acts on that row); away from the list, the view stays put
// and the rows move down as before.
TEST_F(EntrustActions, RowsUnderThePointerStayWhenOrdersArriveAbove)
{
    QList<TradeEntrustNodeData> day;
    for (int n = 1; n <= 80; ++n) day << varied(n, 2, n % 60);
    load(day);
    drain();
    QScrollBar* bar = table()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20);
    bar->setValue(10);
    drain();
    const QPoint at(table()->viewport()->width() / 2, table()->viewport()->height() / 2);
    QTest::mouseMove(table()->viewport(), at);
    drain();
    const int row = table()->rowAt(at.y());
    ASSERT_GE(row, 0);
    const QString aimed = page->recordAt(row).orderId;
    const QRect before = table()->visualRect(table()->model()->index(row, 1));
    for (int n = 81; n <= 83; ++n) {
        push(varied(n, 2, 70)); // newest: the top rows
        drain();
        const int now = table()->rowAt(at.y());
        ASSERT_GE(now, 0);
        EXPECT_EQ(page->recordAt(now).orderId, aimed) << "after order " << n;
        EXPECT_EQ(table()->visualRect(table()->model()->index(now, 1)).top(), before.top()) << "after order " << n;
        OperateButtons* buttons = page->buttonsAt(now);
        if (buttons) EXPECT_TRUE(buttons->geometry().contains(QPoint(buttons->geometry().center().x(), at.y())));
    }
    // Away from the list the view keeps its place.
    QTest::mouseMove(page.get(), QPoint(1, 1));
    drain();
    const int kept = bar->value();
    push(varied(84, 2, 70));
    drain();
    EXPECT_EQ(bar->value(), kept);
}

TEST_F(EntrustActions, CellWidgetsStayInTheirRowsThroughWheelScrollsWhileRowsComeAndGo)
{
    QList<TradeEntrustNodeData> day;
    for (int n = 1; n <= 130; ++n) day << varied(n, 2, n % 90);
    load(day);
    clickFilter(1);
    drain();
    ASSERT_GT(table()->verticalScrollBar()->maximum(), 20);
    PaintWatch painted(page.get());
    int next = 131;
    int filled = 1;
    const auto report = [&](int notch) {
        if (notch % 3 == 0) {
            push(varied(next++, 2, 95)); // newest: the top row
        } else if (notch % 3 == 1) {
            auto d = varied(filled, 4, filled % 90); // filled: its row leaves the working filter
            filled += 7;
            push(d);
        }
    };
    // Down to the end and a few notches more there, as a trader keeps turning the wheel.
    int atEnd = 0;
    for (int notch = 0; notch < 200 && atEnd < 6; ++notch) {
        painted.phase = "notch " + std::to_string(notch);
        wheel(table(), -1);
        drain();
        atEnd += table()->verticalScrollBar()->value() == table()->verticalScrollBar()->maximum();
        std::string fault = misplacedWidgets(page.get());
        ASSERT_EQ(fault, std::string()) << "after notch " << notch;
        report(notch);
        drain();
        fault = misplacedWidgets(page.get());
        ASSERT_EQ(fault, std::string()) << "after the report of notch " << notch;
        ASSERT_EQ(staleRows(page.get()), std::string()) << "on screen after notch " << notch;
    }
    ASSERT_EQ(atEnd, 6);
    for (int notch = 0; notch < 3; ++notch) {
        painted.phase = "at the end, notch " + std::to_string(notch);
        report(notch);
        wheel(table(), notch == 1 ? 1 : -1);
        drain();
        ASSERT_EQ(misplacedWidgets(page.get()), std::string()) << "at the end, notch " << notch;
        ASSERT_EQ(staleRows(page.get()), std::string()) << "on screen at the end, notch " << notch;
    }
    // Under a filter and a search as well, which hides the rows it does not match (new orders
    // among them) while the wheel keeps turning at the end.
    painted.phase = "search";
    page->searchEdit()->setText(QStringLiteral("1"));
    page->searchTimer()->stop();
    page->slotHandleDebouncedInput();
    drain();
    for (int notch = 0; notch < 30; ++notch) {
        painted.phase = "searched, notch " + std::to_string(notch);
        wheel(table(), notch % 10 == 9 ? 1 : -1);
        if (notch % 2 == 0) {
            auto d = varied(next++, 2, 95);
            d.code = QStringLiteral("2000") + QChar('2' + notch % 8); // a row the search hides
            push(d);
        } else {
            report(notch);
        }
        drain();
        ASSERT_EQ(misplacedWidgets(page.get()), std::string()) << "searched, notch " << notch;
        ASSERT_EQ(staleRows(page.get()), std::string()) << "on screen, searched, notch " << notch;
    }
    EXPECT_GT(painted.paints, 40);
    EXPECT_EQ(painted.first, std::string()) << "as painted";
}

} // namespace entrustactionstest

namespace entrustactionstest {

QString statusCell(AppEntrustWidget* page, int row)
{
    auto* cell = qobject_cast<MyCellWidget*>(page->entrustTable()->cellWidget(row, page->entrustColumn(AppEntrustWidget::KeyStatus)));
    return cell ? cell->fullText() : QStringLiteral("(no cell)");
}

// What the status cell of `row` paints, its runs joined.
QString statusPainted(AppEntrustWidget* page, int row)
{
    auto* cell = qobject_cast<MyCellWidget*>(page->entrustTable()->cellWidget(row, page->entrustColumn(AppEntrustWidget::KeyStatus)));
    return cell ? apptradingtest::TextRecorder::of(cell).texts().join(QString()) : QStringLiteral("(no cell)");
}

// The status cell's text is painted whole, or cut at its end with its beginning kept and the
// whole in its tool tip.
void expectStatusReadable(AppEntrustWidget* page, int row)
{
    auto* cell = qobject_cast<MyCellWidget*>(page->entrustTable()->cellWidget(row, page->entrustColumn(AppEntrustWidget::KeyStatus)));
    ASSERT_TRUE(cell);
    const QString painted = statusPainted(page, row);
    EXPECT_LE(cell->fontMetrics().horizontalAdvance(painted), cell->contentsRect().width())
        << "\"" << painted.toStdString() << "\" is wider than its cell";
    if (painted != cell->fullText()) {
        EXPECT_TRUE(painted.endsWith(QChar(0x2026)) && painted.size() > 1 && cell->fullText().startsWith(painted.chopped(1)))
            << "\"" << painted.toStdString() << "\" does not begin \"" << cell->fullText().toStdString() << "\"";
        EXPECT_TRUE(cell->toolTip().contains(cell->fullText())) << cell->toolTip().toStdString();
    }
}

// A working order's state with its cancel's or change's beside it ("已报，撤单已发出") is painted
// whole in the column as it comes; in a column the trader narrowed, it keeps its beginning (the
// order's own state), the whole in the cell's tip.
TEST_F(EntrustActions, AStatusWithItsRequestsStateIsPaintedFromItsBeginning)
{
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::CancelOrderWindow, 1);
    page->setAnswerLimit(5000);
    auto submitted = varied(1, 2, 1), partFilled = varied(2, 3, 2);
    submitted.statusText = t(76);
    partFilled.statusText = t(77);
    load({submitted, partFilled});
    for (const QString& id : {QStringLiteral("O1"), QStringLiteral("O2")})
        page->buttonsAt(page->rowOfOrder(id))->revokeButton()->click();
    settle();
    // The two cancels leave on the page's workers, in either order.
    QStringList sent = cancelledIds();
    sent.sort();
    ASSERT_EQ(sent, (QStringList{QStringLiteral("O1"), QStringLiteral("O2")}));
    const struct {
        const char* step;
        int request;
    } steps[] = {{"sent", 9690}, {"unknown", 9692}};
    for (const auto& s : steps) {
        if (s.request == 9692) {
            clock += 5000;
            page->checkDeadlines();
        }
        for (const auto& d : {submitted, partFilled}) {
            const int row = page->rowOfOrder(d.orderId);
            EXPECT_EQ(statusPainted(page.get(), row).toStdString(), t(s.request).arg(d.statusText).toStdString()) << s.step << " " << d.orderId.toStdString();
        }
    }
    const int column = page->entrustColumn(AppEntrustWidget::KeyStatus);
    table()->setColumnWidth(column, 60);
    drain();
    for (const auto& d : {submitted, partFilled}) {
        const int row = page->rowOfOrder(d.orderId);
        const QString painted = statusPainted(page.get(), row);
        EXPECT_NE(painted, t(9692).arg(d.statusText)) << "not cut at 60 pixels";
        EXPECT_TRUE(painted.startsWith(d.statusText.left(2))) << painted.toStdString();
        expectStatusReadable(page.get(), row);
    }
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::CancelOrderWindow, 0);
}

// Widths saved by an earlier run: the status column's former first width (80) takes the width
// the states need, any other width the trader gave it stays.
TEST_F(EntrustActions, AStoredStatusWidthOfTheFormerFirstWidthTakesTheOneItsStatesNeed)
{
    const int fitted = table()->columnWidth(page->entrustColumn(AppEntrustWidget::KeyStatus));
    ASSERT_GT(fitted, 80);
    for (int stored : {80, 95}) {
        QStringList widths;
        for (int key = 0; key < table()->columnCount(); ++key)
            widths << QString::number(key == AppEntrustWidget::KeyStatus ? stored : 100);
        page.reset();
        setIni(QStringLiteral("HeaderWidth/AppEntrustWidget"), widths.join(QLatin1Char('/')) + QLatin1Char('/'));
        make();
        EXPECT_EQ(table()->columnWidth(page->entrustColumn(AppEntrustWidget::KeyStatus)), stored == 80 ? fitted : stored);
        EXPECT_EQ(table()->columnWidth(page->entrustColumn(AppEntrustWidget::KeyName)), 100);
    }
}

// A cancel into an order system that does not answer: the row says "cancel sent" and offers no
// second cancel until the answer; a fill meanwhile changes nothing of that; past the limit the
// row says its outcome is unknown, the trader is told once, and a second cancel is asked first
// even with the cancel question switched off; its answer ends it all.
TEST_F(EntrustActions, ACancelIsPendingOnItsRowUntilItsAnswerAndUnknownPastItsLimit)
{
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::CancelOrderWindow, 1);
    page->setAnswerLimit(5000);
    const auto d = varied(1, 2, 1);
    load({d, varied(2, 2, 2)});
    const int row = page->rowOfOrder(QStringLiteral("O1"));
    page->buttonsAt(row)->revokeButton()->click();
    settle();
    ASSERT_EQ(cancelledIds(), QStringList{QStringLiteral("O1")});
    EXPECT_EQ(statusCell(page.get(), row), t(9690).arg(d.statusText));
    expectStatusReadable(page.get(), row);
    EXPECT_FALSE(page->buttonsAt(row)->revokeButton()->isEnabled());
    EXPECT_FALSE(page->buttonsAt(row)->changeButton()->isEnabled());
    page->buttonsAt(row)->revokeButton()->click();
    page->slotAllCancel(true);
    settle();
    EXPECT_EQ(cancelledIds(), (QStringList{QStringLiteral("O1"), QStringLiteral("O2")})) << "a second cancel of O1 went out";
    prompts.clear(); // the cancel-all question

    // A partial fill while the cancel is unanswered: still under way.
    auto part = d;
    part.status = 3;
    part.execType = 11;
    part.tradedVolume = 10;
    part.statusText = QStringLiteral("S3-1");
    push(part);
    EXPECT_TRUE(page->isBusy(QStringLiteral("O1"))) << "a fill released the unanswered cancel";
    EXPECT_EQ(statusCell(page.get(), row), t(9690).arg(part.statusText));
    EXPECT_FALSE(page->buttonsAt(row)->revokeButton()->isEnabled());

    clock += 5000;
    page->checkDeadlines();
    EXPECT_EQ(noticesWith(9160), 1);
    EXPECT_TRUE(page->hasUnknownRequest(QStringLiteral("O1")));
    EXPECT_EQ(statusCell(page.get(), row), t(9692).arg(part.statusText));
    expectStatusReadable(page.get(), row);
    // Still followed: the row's buttons stay off; a repeat from the row's keys is asked first,
    // whatever the flag: declined, nothing goes; confirmed, one cancel goes.
    EXPECT_FALSE(page->buttonsAt(row)->revokeButton()->isEnabled());
    EXPECT_FALSE(page->buttonsAt(row)->changeButton()->isEnabled());
    const auto deleteKey = [&] {
        table()->setCurrentCell(row, page->entrustColumn(AppEntrustWidget::KeyCode));
        emit table()->SigKeyDelete();
    };
    answer = 0;
    deleteKey();
    settle();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, AppEntrustWidget::PromptKind::Repeat);
    EXPECT_EQ(prompts[0].lines.value(1), t(9694));
    EXPECT_EQ(cancelledIds().count(QStringLiteral("O1")), 1);
    answer = 1;
    deleteKey();
    settle();
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(cancelledIds().count(QStringLiteral("O1")), 2);
    EXPECT_EQ(statusCell(page.get(), row), t(9690).arg(part.statusText));

    // The answer ends it: the row shows the order's state alone.
    emit OMSTradeChannel::getInstance()->sigRespEntrustCancelOf(QStringLiteral("O1"), 0, QV::RspInfoField{});
    drain();
    EXPECT_FALSE(page->isBusy(QStringLiteral("O1")));
    EXPECT_FALSE(page->hasUnknownRequest(QStringLiteral("O1")));
    EXPECT_EQ(statusCell(page.get(), row), part.statusText);
    EXPECT_EQ(page->unknownOrders(), QStringList{QStringLiteral("O2")}); // cancel all's, unanswered
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::CancelOrderWindow, 0);
}

// The same discipline for a change made in the row: pending until its answer or its outcome
// (replaced), a fill meanwhile keeps it, unknown past its limit, and a repeat asked first.
TEST_F(EntrustActions, AChangeIsPendingOnItsRowUntilItsOutcomeAndARepeatIsAskedFirst)
{
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::ModifyOrderWindow, 1);
    page->setAnswerLimit(5000);
    const auto d = varied(1, 2, 1);
    load({d});
    const auto changeInRow = [&] {
        QTest::mouseClick(plusOf(page->editorAt(0)), Qt::LeftButton);
        page->priceTip()->okButton()->click();
        settle();
    };
    changeInRow();
    ASSERT_EQ(updatedIds(), QStringList{QStringLiteral("O1")});
    EXPECT_EQ(statusCell(page.get(), 0), t(9691).arg(d.statusText));
    EXPECT_FALSE(page->buttonsAt(0)->changeButton()->isEnabled());
    EXPECT_FALSE(page->buttonsAt(0)->revokeButton()->isEnabled());
    auto part = d;
    part.status = 3;
    part.execType = 11;
    part.tradedVolume = 10;
    push(part);
    EXPECT_TRUE(page->isBusy(QStringLiteral("O1"))) << "a fill released the unanswered change";
    clock += 5000;
    page->checkDeadlines();
    EXPECT_EQ(statusCell(page.get(), 0), t(9693).arg(part.statusText));
    // Still followed: the row's buttons and editor stay off; a repeat from a modify window is
    // asked first.
    EXPECT_FALSE(page->buttonsAt(0)->changeButton()->isEnabled());
    EXPECT_FALSE(page->buttonsAt(0)->revokeButton()->isEnabled());
    EXPECT_FALSE(plusOf(page->editorAt(0))->isEnabled());
    const auto changeFromWindow = [&] {
        page->slotModifyConfirmed(int(d.volume), d.price + 0.5, d.status, QStringLiteral("O1"));
        settle();
    };
    answer = 0;
    changeFromWindow();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, AppEntrustWidget::PromptKind::Repeat);
    EXPECT_EQ(prompts[0].lines.value(1), t(9695));
    EXPECT_EQ(updatedIds().size(), 1);
    answer = 1;
    changeFromWindow();
    EXPECT_EQ(updatedIds().size(), 2);
    // Replaced: the order system's outcome of the change ends it.
    auto replaced = part;
    replaced.execType = 10;
    replaced.price = d.price + 0.5;
    push(replaced);
    EXPECT_FALSE(page->isBusy(QStringLiteral("O1")));
    EXPECT_FALSE(page->hasUnknownRequest(QStringLiteral("O1")));
    EXPECT_EQ(statusCell(page.get(), 0), replaced.statusText);
    EXPECT_TRUE(page->buttonsAt(0)->changeButton()->isEnabled());
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::ModifyOrderWindow, 0);
}

} // namespace entrustactionstest

namespace entrustactionstest {

// Every refusal of a cancel or a change is one box that says why: the error table's text with
// the number, else the order system's words in a sentence of the interface's language, else
// that it gave no reason; the refusal's report after the answer adds no second, empty box, and
// one that came alone says what was refused.
TEST_F(EntrustActions, ARefusedCancelOrChangeIsExplainedInOneBox)
{
    OmsErrorMessage::loadData(QStringLiteral("3001"), QStringLiteral("No such stock"));
    load({varied(1, 2, 1), varied(2, 2, 2)});
    const QString body = t(464) + QStringLiteral(":   ");
    struct Case {
        bool change;
        int error;
        const char* words;
        QString expected;
    };
    const Case cases[] = {
        {false, 3006, "refused", body + t(9696).arg(QStringLiteral("3006"), QStringLiteral("refused"))},
        {true, 3001, "", body + QStringLiteral("No such stock (3001)")},
        // The table's text goes before the order system's words.
        {false, 3001, "refused", body + QStringLiteral("No such stock (3001)")},
        {false, 3007, "", body + t(9660).arg(3007)},
    };
    for (const Case& c : cases) {
        notices.clear();
        QV::RspInfoField refused{};
        refused.ErrorID = c.error;
        std::strncpy(refused.ErrorMsg, c.words, sizeof refused.ErrorMsg - 1);
        if (c.change) emit OMSTradeChannel::getInstance()->sigRespEntrustUpdateOf(QStringLiteral("O1"), 0, refused);
        else emit OMSTradeChannel::getInstance()->sigRespEntrustCancelOf(QStringLiteral("O1"), 0, refused);
        drain();
        auto rejected = varied(1, 2, 1);
        rejected.execType = c.change ? 5 : 4;
        push(rejected);
        ASSERT_EQ(notices.size(), 1u) << c.error;
        EXPECT_EQ(notices[0].title, t(c.change ? 475 : 474)) << c.error;
        EXPECT_EQ(notices[0].text, c.expected) << c.error;
    }
    // A refusal's report alone, without a reason.
    notices.clear();
    auto rejected = varied(2, 2, 2);
    rejected.execType = 4;
    push(rejected);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, t(9697));
}

} // namespace entrustactionstest

namespace entrustactionstest {

// A confirmed change from a modify window while the order's cancel is under way is not sent,
// and the trader is told so instead of hearing nothing; a fractional order's change in its row
// is not sent with its quantity cut to whole shares, and the trader is told why.
TEST_F(EntrustActions, AChangeThatCannotGoOutSaysWhy)
{
    auto fractional = varied(2, 2, 2);
    fractional.exchange = 9;
    fractional.code = QStringLiteral("AAPL");
    fractional.volume = 2.5;
    fractional.fractional = true;
    load({varied(1, 2, 1), fractional});
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::CancelOrderWindow, 1);
    page->buttonsAt(page->rowOfOrder(QStringLiteral("O1")))->revokeButton()->click();
    settle();
    ASSERT_TRUE(page->isBusy(QStringLiteral("O1")));
    page->slotModifyConfirmed(100, 12.5, 2, QStringLiteral("O1"));
    settle();
    EXPECT_TRUE(updatedIds().isEmpty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, t(475));
    EXPECT_EQ(notices[0].text, t(9688));

    notices.clear();
    ChgPriceView* editor = page->editorAt(page->rowOfOrder(QStringLiteral("O2")));
    ASSERT_TRUE(editor);
    const QString before = editor->getLText();
    QTest::mouseClick(plusOf(editor), Qt::LeftButton);
    page->priceTip()->okButton()->click();
    settle();
    EXPECT_TRUE(updatedIds().isEmpty()) << "sent with its quantity cut";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, t(9689));
    EXPECT_EQ(editor->getLText(), before);
    ReadLocalDataBase::GetInstance()->WriteLocalData(ReadLocalDataBase::CancelOrderWindow, 0);
}

// An order that can never be changed (a Shanghai or Shenzhen one, a market order) has its
// change button disabled; its tool tip says why, and a press on it says so instead of nothing.
TEST_F(EntrustActions, ThePressedChangeButtonOfAnOrderThatCannotBeChangedSaysWhy)
{
    auto mainland = varied(1, 2, 1);
    mainland.exchange = 5;
    mainland.code = QStringLiteral("600000");
    auto market = varied(2, 2, 2);
    market.orderType = 1;
    load({mainland, market, varied(3, 2, 3)});
    const struct {
        const char* id;
        int text;
    } cases[] = {{"O1", 9191}, {"O2", 9192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        notices.clear();
        OperateButtons* buttons = page->buttonsAt(page->rowOfOrder(QLatin1String(c.id)));
        ASSERT_TRUE(buttons);
        QPushButton* change = buttons->changeButton();
        EXPECT_FALSE(change->isEnabled());
        EXPECT_EQ(change->toolTip(), t(c.text));
        QTest::mouseClick(change, Qt::LeftButton, {}, change->rect().center());
        settle();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].title, t(475));
        EXPECT_EQ(notices[0].text, t(c.text));
        EXPECT_TRUE(updatedIds().isEmpty());
    }
    // A row that can be changed keeps its plain tool tip and opens no refusal.
    notices.clear();
    OperateButtons* other = page->buttonsAt(page->rowOfOrder(QStringLiteral("O3")));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->changeButton()->isEnabled());
    EXPECT_EQ(other->changeButton()->toolTip(), t(457));
}

// A cancel goes only for the order its question showed: not when a logout or the lock came
// while the question was open, not when the order left the list meanwhile, and not when the id
// now belongs to another order (the order system restarted and gave it out again).
TEST_F(EntrustActions, ACancelGoesOnlyForTheOrderItsQuestionShowed)
{
    const struct {
        const char* name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"locked", [] { LocalMemoryCache::getInstance()->setAccountLoginStatus(false); }},
        {"left the list", [this] { load({varied(2, 2, 2)}); }},
        {"id given out again", [this] {
             auto other = varied(1, 2, 1);
             other.code = QStringLiteral("00388");
             other.insertTimeText = QStringLiteral("12-29 09:30:00");
             load({other});
         }},
    };
    for (const auto& c : cases) {
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        load({varied(1, 2, 1)});
        duringPrompt = c.meanwhile;
        prompts.clear();
        page->buttonsAt(page->rowOfOrder(QStringLiteral("O1")))->revokeButton()->click();
        duringPrompt = nullptr;
        settle();
        ASSERT_EQ(prompts.size(), 1u) << c.name;
        EXPECT_TRUE(cancelledIds().isEmpty()) << c.name;
    }
    // The same for cancel all's question.
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    load({varied(1, 2, 1)});
    duringPrompt = [] { LocalMemoryCache::getInstance()->setAccountLoginStatus(false); };
    page->slotAllCancel(true);
    duringPrompt = nullptr;
    settle();
    EXPECT_TRUE(cancelledIds().isEmpty());
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    load({varied(1, 2, 1)});
    duringPrompt = [this] { load({varied(2, 2, 2)}); };
    page->slotAllCancel(true);
    duringPrompt = nullptr;
    settle();
    EXPECT_TRUE(cancelledIds().isEmpty()) << "cancel all sent for an order gone from the list";
}

// The cell widgets a table holds, once the widgets handed back are deleted (as the event loop
// deletes them).
int cellWidgetsOf(CustomTable* t)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return t->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
}

// A day of pushed deals and a scroll through a day of orders keep about a view's worth of cell
// widgets, not one set for every row ever seen: a row that comes back into sight gets them again
// as they were, and the row whose price is being stepped keeps its own with the stepped price.
TEST_F(EntrustActions, RowsLeavingTheViewGiveUpTheirCellWidgets)
{
    QList<TradeEntrustNodeData> day;
    for (int n = 1; n <= 300; ++n) day << varied(n, 2, n % 200);
    load(day);
    drain();
    CustomTable* trades = page->tradeTable();
    const int tradeRowsNear = trades->viewport()->height() / trades->verticalHeader()->defaultSectionSize() + 22;
    for (int n = 0; n < 200; ++n) {
        // Each newer than the last: the top row.
        page->slotRespTradeOverRtn(deal(QStringLiteral("T%1").arg(n), QStringLiteral("O%1").arg(n + 1), n));
        drain();
    }
    ASSERT_EQ(trades->rowCount(), 200);
    EXPECT_LE(cellWidgetsOf(trades), tradeRowsNear);
    const int sideColumn = page->tradeColumn(AppEntrustWidget::TKeySide);
    for (int row : {0, 5}) {
        auto* side = qobject_cast<MyCellWidget*>(trades->cellWidget(row, sideColumn));
        ASSERT_TRUE(side) << "row " << row;
        EXPECT_EQ(side->text(), getDirectionOffsetText(-1, 2));
    }
    // Scrolled to the oldest deals, they have theirs.
    trades->verticalScrollBar()->setValue(trades->verticalScrollBar()->maximum());
    drain();
    EXPECT_TRUE(trades->cellWidget(199, sideColumn));
    EXPECT_FALSE(trades->cellWidget(0, sideColumn));
    EXPECT_LE(cellWidgetsOf(trades), tradeRowsNear);

    // The order table: the price of the top row is being stepped, then the view goes through
    // the whole day and back.
    ChgPriceView* stepped = page->editorAt(0);
    ASSERT_TRUE(stepped);
    QTest::mouseClick(plusOf(stepped), Qt::LeftButton);
    ASSERT_TRUE(page->priceTip()->isVisible());
    const QString steppedText = stepped->getLText();
    QScrollBar* bar = table()->verticalScrollBar();
    const int orderRowsNear = table()->viewport()->height() / table()->verticalHeader()->defaultSectionSize() + 22;
    for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep() / 2)) {
        bar->setValue(value);
        drain();
        // Four widgets a row at most (status, side, editor, buttons), the stepped row's besides.
        ASSERT_LE(cellWidgetsOf(table()), 4 * orderRowsNear + 4) << "at " << value;
    }
    bar->setValue(bar->maximum());
    drain();
    expectRowsOwnTheirWidgets(page.get(), "at the end");
    EXPECT_EQ(page->editorAt(0), stepped);
    bar->setValue(0);
    drain();
    expectRowsOwnTheirWidgets(page.get(), "back at the top");
    ASSERT_EQ(page->editorAt(0), stepped);
    EXPECT_EQ(stepped->getLText(), steppedText);
    EXPECT_TRUE(page->priceTip()->isVisible());
    page->priceTip()->cancelButton()->click();
    drain();
    // A row whose change is under way gets its widgets back still.
    ChgPriceView* editor = page->editorAt(2);
    ASSERT_TRUE(editor);
    QTest::mouseClick(plusOf(editor), Qt::LeftButton);
    page->priceTip()->okButton()->click();
    settle();
    ASSERT_TRUE(page->isBusy(page->recordAt(2).orderId));
    bar->setValue(bar->maximum());
    drain();
    EXPECT_EQ(page->editorAt(2), nullptr);
    bar->setValue(0);
    drain();
    ASSERT_TRUE(page->editorAt(2) && page->buttonsAt(2));
    EXPECT_FALSE(page->editorAt(2)->getPLineEdit()->isEnabled());
    EXPECT_FALSE(plusOf(page->editorAt(2))->isEnabled());
    EXPECT_FALSE(page->buttonsAt(2)->revokeButton()->isEnabled());
}

} // namespace entrustactionstest

namespace entrustactionstest {

// A change (or cancel) goes unknown, its repeat is sent; then the first one's answer or its
// outcome's report arrives late: it settles the first, and the repeat stays under way until its
// own answer, which ends it.
TEST_F(EntrustActions, ALateAnswerOfARequestSettlesThatRequestNotItsRepeat)
{
    page->setAnswerLimit(5000);
    enum class Late { Answer, Report };
    struct Case {
        bool change;
        Late late;
    };
    const Case cases[] = {{true, Late::Answer}, {true, Late::Report}, {false, Late::Answer}, {false, Late::Report}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(c.change ? "change" : "cancel") + (c.late == Late::Answer ? " answer" : " report");
        ++n;
        const auto d = varied(n, 2, n);
        load({d});
        const QString id = d.orderId;
        const auto send = [&] {
            const int row = page->rowOfOrder(id);
            if (c.change) {
                QTest::mouseClick(plusOf(page->editorAt(row)), Qt::LeftButton);
                page->priceTip()->okButton()->click();
            } else {
                page->buttonsAt(row)->revokeButton()->click();
            }
            settle();
            return lastRequestId();
        };
        const int first = send();
        ASSERT_GT(first, 0) << name;
        clock += 5000;
        page->checkDeadlines();
        ASSERT_TRUE(page->hasUnknownRequest(id)) << name;
        const double asked = c.change ? lastUpdatedPrice() : 0;
        // The row stays guarded while the first is followed: the repeat comes from a modify
        // window or the row's Delete key, and is asked first.
        if (c.change) {
            page->slotModifyConfirmed(int(d.volume), asked, d.status, id);
        } else {
            table()->setCurrentCell(page->rowOfOrder(id), page->entrustColumn(AppEntrustWidget::KeyCode));
            emit table()->SigKeyDelete();
        }
        settle();
        const int second = lastRequestId();
        ASSERT_NE(second, first) << name;
        ASSERT_TRUE(page->isBusy(id)) << name;
        // The first one's outcome, late.
        if (c.late == Late::Answer) {
            if (c.change) emit OMSTradeChannel::getInstance()->sigRespEntrustUpdateOf(id, first, QV::RspInfoField{});
            else emit OMSTradeChannel::getInstance()->sigRespEntrustCancelOf(id, first, QV::RspInfoField{});
            drain();
        } else {
            auto outcome = d;
            // A change replaced at the price asked; a cancel refused.
            outcome.execType = c.change ? 10 : 4;
            if (c.change) outcome.price = asked;
            push(outcome);
        }
        EXPECT_TRUE(page->isBusy(id)) << name << ": the first request's outcome ended its repeat";
        EXPECT_FALSE(page->hasUnknownRequest(id)) << name;
        EXPECT_FALSE(page->unknownOrders().contains(id)) << name;
        EXPECT_FALSE(page->buttonsAt(page->rowOfOrder(id))->revokeButton()->isEnabled()) << name;
        // The repeat's own answer ends it.
        if (c.change) emit OMSTradeChannel::getInstance()->sigRespEntrustUpdateOf(id, second, QV::RspInfoField{});
        else emit OMSTradeChannel::getInstance()->sigRespEntrustCancelOf(id, second, QV::RspInfoField{});
        drain();
        EXPECT_FALSE(page->isBusy(id)) << name;
        clock += 5000;
        page->checkDeadlines();
        EXPECT_FALSE(page->hasUnknownRequest(id)) << name;
    }
}

// The order list read after a lost link settles the changes and cancels the loss cut, as it
// shows the orders: a cancelled order, an order at its new price or still at its old one; none
// of them is later said unknown, and the next change of the order asks no repeat question.
TEST_F(EntrustActions, TheListReadAfterALostLinkSettlesTheChangesAndCancelsItCut)
{
    page->setAnswerLimit(5000);
    const auto o1 = varied(1, 2, 1), o2 = varied(2, 2, 2), o3 = varied(3, 2, 3), o4 = varied(4, 2, 4);
    load({o1, o2, o3, o4});
    // O4's cancel goes unknown before the link is lost.
    page->buttonsAt(page->rowOfOrder(o4.orderId))->revokeButton()->click();
    settle();
    clock += 5000;
    page->checkDeadlines();
    ASSERT_TRUE(page->hasUnknownRequest(o4.orderId));
    const int unknownNotices = noticesWith(9160);
    page->buttonsAt(page->rowOfOrder(o1.orderId))->revokeButton()->click();
    QTest::mouseClick(plusOf(page->editorAt(page->rowOfOrder(o2.orderId))), Qt::LeftButton);
    page->priceTip()->okButton()->click();
    settle();
    const double newPrice = lastUpdatedPrice();
    QTest::mouseClick(plusOf(page->editorAt(page->rowOfOrder(o3.orderId))), Qt::LeftButton);
    page->priceTip()->okButton()->click();
    settle();
    ASSERT_NE(newPrice, o2.price);
    for (const auto& d : {o1, o2, o3}) ASSERT_TRUE(page->isBusy(d.orderId)) << d.orderId.toStdString();
    clock += 2500;
    MsgServiceStatus down;
    down.type = 2;
    down.state = 1;
    StockDataCenter::getInstance()->onServiceStatusChanged(down);
    drain();
    MsgServiceStatus up = down;
    up.state = 2;
    StockDataCenter::getInstance()->onServiceStatusChanged(up);
    drain();
    // O1 cancelled, O2 at its new price, O3 as it was, O4 still working.
    auto cancelled = o1;
    cancelled.status = 5;
    cancelled.statusText = QStringLiteral("S5-1");
    auto changed = o2;
    changed.price = newPrice;
    load({cancelled, changed, o3, o4});
    for (const auto& d : {o1, o2, o3, o4}) {
        EXPECT_FALSE(page->isBusy(d.orderId)) << d.orderId.toStdString();
        EXPECT_FALSE(page->hasUnknownRequest(d.orderId)) << d.orderId.toStdString();
    }
    clock += 5000;
    page->checkDeadlines();
    EXPECT_EQ(noticesWith(9160), unknownNotices);
    EXPECT_TRUE(page->unknownOrders().isEmpty()) << page->unknownOrders().join(',').toStdString();
    prompts.clear();
    QTest::mouseClick(plusOf(page->editorAt(page->rowOfOrder(o3.orderId))), Qt::LeftButton);
    page->priceTip()->okButton()->click();
    settle();
    for (const auto& p : prompts)
        EXPECT_NE(p.kind, AppEntrustWidget::PromptKind::Repeat) << "a repeat was asked of a change the list settled";
    EXPECT_TRUE(page->isBusy(o3.orderId));
}

} // namespace entrustactionstest

namespace entrustactionstest {

// A change or cancel without its answer in time: while it is followed its row stays guarded (no
// live button or price step), its notice names the order, and the request's own outcome (its
// answer, or the order seen ended) settles it and closes what the notice said of it.
TEST_F(EntrustActions, AnUnknownRequestGuardsItsRowNamesItsOrderAndItsOutcomeClosesIt)
{
    enum class Outcome { Answer, Ended, ListWhileHidden };
    struct Case {
        const char* name;
        bool change;
        Outcome outcome; // Ended: the order seen ended in a reload of the channel's list;
                         // ListWhileHidden: the list read after a lost link, the page hidden
    };
    const Case cases[] = {
        {"change, answered", true, Outcome::Answer},
        {"cancel, answered", false, Outcome::Answer},
        {"cancel, order ended", false, Outcome::Ended},
        {"change, list after a lost link while hidden", true, Outcome::ListWhileHidden},
        {"cancel, list after a lost link while hidden", false, Outcome::ListWhileHidden},
    };
    for (const Case& c : cases) {
        page.reset();
        prompts.clear();
        notices.clear();
        make();
        page->setAnswerLimit(1000);
        auto d = varied(1, 2, 1);
        d.name = QStringLiteral("Alpha");
        d.volume = 300;
        const auto other = varied(2, 2, 2);
        load({d, other});
        int row = page->rowOfOrder(d.orderId);
        if (c.change) {
            QTest::mouseClick(plusOf(page->editorAt(row)), Qt::LeftButton);
            page->priceTip()->okButton()->click();
        } else {
            page->buttonsAt(row)->revokeButton()->click();
        }
        settle();
        const int sent = lastRequestId();
        const double newPrice = lastUpdatedPrice();
        clock += 1001;
        page->checkDeadlines();
        ASSERT_TRUE(page->hasUnknownRequest(d.orderId)) << c.name;
        row = page->rowOfOrder(d.orderId);
        EXPECT_FALSE(page->buttonsAt(row)->revokeButton()->isEnabled()) << c.name;
        EXPECT_FALSE(page->buttonsAt(row)->changeButton()->isEnabled()) << c.name;
        EXPECT_FALSE(plusOf(page->editorAt(row))->isEnabled()) << c.name;
        QPointer<QWidget> shown = page->unknownNotice();
        ASSERT_TRUE(shown) << c.name;
        const QString said = page->unknownNoticeText();
        for (const QString& part : {t(c.change ? 457 : 458), d.orderId, d.code, d.name,
                                    getDirectionOffsetText(d.side, d.openClose).trimmed(), QStringLiteral("300")})
            EXPECT_TRUE(said.contains(part)) << c.name << ": " << part.toStdString() << " not in " << said.toStdString();
        EXPECT_FALSE(said.contains(other.orderId)) << c.name;

        const bool byAnswer = c.outcome == Outcome::Answer;
        if (c.outcome == Outcome::ListWhileHidden) {
            // The trader looks at another tab; the link goes and comes back, and the list read
            // at the login again shows the change made (or the order cancelled).
            page->hide();
            MsgServiceStatus status;
            status.type = 2;
            status.state = 1;
            StockDataCenter::getInstance()->onServiceStatusChanged(status);
            drain();
            status.state = 2;
            StockDataCenter::getInstance()->onServiceStatusChanged(status);
            drain();
            auto listed = d;
            if (c.change) {
                listed.price = newPrice;
            } else {
                listed.status = 5;
                listed.statusText = QStringLiteral("S5-1");
            }
            load({listed, other});
            EXPECT_FALSE(page->hasUnknownRequest(d.orderId)) << c.name << ": settled only when the page is shown";
            EXPECT_TRUE(shown.isNull() || !shown->isVisible()) << c.name << ": the notice stayed while the page was hidden";
            page->show();
            drain();
        } else if (byAnswer && c.change) {
            emit OMSTradeChannel::getInstance()->sigRespEntrustUpdateOf(d.orderId, sent, QV::RspInfoField{});
            drain();
            auto replaced = d;
            replaced.execType = 10;
            replaced.price = newPrice;
            push(replaced);
        } else if (byAnswer) {
            emit OMSTradeChannel::getInstance()->sigRespEntrustCancelOf(d.orderId, sent, QV::RspInfoField{});
            drain();
        } else {
            auto ended = d;
            ended.status = 5;
            ended.statusText = QStringLiteral("S5-1");
            OMSTradeChannelProbe::setOrders({ended, other});
            page->refreshData(true);
            drain();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(page->hasUnknownRequest(d.orderId)) << c.name;
        EXPECT_TRUE(page->unknownOrders().isEmpty()) << c.name;
        EXPECT_TRUE(shown.isNull() || !shown->isVisible()) << c.name << ": the notice stayed";
        row = page->rowOfOrder(d.orderId);
        if (byAnswer || (c.outcome == Outcome::ListWhileHidden && c.change)) {
            ASSERT_GE(row, 0) << c.name;
            EXPECT_TRUE(page->buttonsAt(row)->revokeButton()->isEnabled()) << c.name;
        }
    }
}

// An order seen ended while its cancel is still under way (a reload that brought its cancelled
// state, no push of it) has its outcome: at the cancel's limit no "outcome unknown" is raised.
TEST_F(EntrustActions, ASettledCancelNeverRaisesItsUnknownNotice)
{
    page->setAnswerLimit(1000);
    const auto d = varied(1, 2, 1);
    load({d});
    page->buttonsAt(0)->revokeButton()->click();
    settle();
    ASSERT_TRUE(page->isBusy(d.orderId));
    auto ended = d;
    ended.status = 5;
    OMSTradeChannelProbe::setOrders({ended});
    page->refreshData(true);
    drain();
    clock += 5000;
    page->checkDeadlines();
    EXPECT_EQ(noticesWith(9160), 0);
    EXPECT_FALSE(page->unknownNotice());
    EXPECT_FALSE(page->isBusy(d.orderId));
    EXPECT_FALSE(page->hasUnknownRequest(d.orderId));
}

} // namespace entrustactionstest
