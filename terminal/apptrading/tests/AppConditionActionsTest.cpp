// The condition orders as a trader acts on them while reports keep coming: the row menu acts on
// the order it opened over, the cancel question names that order, and a cancel without answer
// is settled by its own answer, report or deadline.
#include "EntrustTestSupport.h"

#include "MyCellWidget.h"
#include "OperateButtons.h"
#include "TextRecorder.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/CustomTable.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cstring>
#include <memory>
#include <mutex>

namespace conditionactionstest {

using namespace entrusttest;

QString t(int n) { return LTranslater::getTranstext(n); }

class ConditionActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        userIni();
        setIni(QStringLiteral("HeaderOrder/AppConditionWidget"), QVariant());
        // The questions are asked, whatever an earlier test left in the user's prompt flags.
        for (auto name : {ReadLocalDataBase::ModifyOrderWindow, ReadLocalDataBase::CancelOrderWindow,
                          ReadLocalDataBase::AllRepealWindow})
            ReadLocalDataBase::GetInstance()->WriteLocalData(name, 0);
        OMSTradeChannelProbe::setConditions({});
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        page = std::make_unique<AppConditionWidget>();
        page->setPromptHook([this](const QString& title, const QString& text) {
            prompts << text;
            promptTitles << title;
            return answer;
        });
        page->setNoticeHook([this](int code, const QString& title, const QString& text) {
            notices.push_back({code, title, text});
        });
        page->setConnectedCheck([] { return true; });
        page->setCancelCall([this](const TradeConditionCancelData& d) {
            std::lock_guard<std::mutex> lock(mutex);
            cancelled << d.conditionOrderId;
            return 0;
        });
        page->setClock([this] { return clock; });
        page->resize(1400, 600);
        page->show();
        page->setTradeLogin(true);
    }
    void TearDown() override
    {
        page.reset();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        OMSTradeChannelProbe::setConditions({});
        drain();
    }
    void load(const QList<TradeConditionNodeData>& list)
    {
        OMSTradeChannelProbe::setConditions(list);
        emit OMSTradeChannel::getInstance()->sigRespConditionList(QV::RspInfoField{});
        drain();
    }
    void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        drain();
    }
    CustomTable* table() const { return page->table(); }
    QStringList cancelledIds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return cancelled;
    }
    bool buttonsEnabled(const QString& id) const
    {
        OperateButtons* b = page->buttonsAt(page->rowOfOrder(id));
        return b && b->revokeButton()->isEnabled();
    }
    void revoke(const QString& id) { page->buttonsAt(page->rowOfOrder(id))->revokeButton()->click(); }
    int unknownNotices() const
    {
        int n = 0;
        for (const auto& x : notices) n += x.text == t(9160);
        return n;
    }

    std::unique_ptr<AppConditionWidget> page;
    QStringList prompts;
    QStringList promptTitles;
    std::vector<Notice> notices;
    int answer = 1;
    qint64 clock = 1000;
    std::mutex mutex;
    QStringList cancelled;
};

TradeConditionNodeData waiting(const QString& id, int minute, const QString& code)
{
    auto d = condition(id, '0', 1, minute);
    d.code = code;
    return d;
}

// The menu keeps the id of the order it opened over: a new condition order that moves the rows
// while it is open changes nothing of which order its cancel acts on, and the question names
// that order; an order that fired meanwhile is left alone.
TEST_F(ConditionActions, TheRowMenuActsOnTheOrderItOpenedOverAndTheQuestionNamesIt)
{
    load({waiting(QStringLiteral("C1"), 1, QStringLiteral("00001")), waiting(QStringLiteral("C2"), 2, QStringLiteral("00002"))});
    const auto withMenuOver = [&](const QString& id, const std::function<void()>& whileOpen) {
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
        EXPECT_TRUE(ran);
    };
    withMenuOver(QStringLiteral("C1"), [&] {
        page->slotPushed(waiting(QStringLiteral("C9"), 30, QStringLiteral("00009"))); // sorts above the rest
        page->cancelAction()->trigger();
    });
    settle();
    EXPECT_EQ(cancelledIds(), QStringList{QStringLiteral("C1")});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(t(702)));
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("00001."))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("C1")));
    // C2 fires while the menu is open: neither entry acts on the order that took its row.
    withMenuOver(QStringLiteral("C2"), [&] {
        auto fired = waiting(QStringLiteral("C2"), 2, QStringLiteral("00002"));
        fired.status = '2';
        page->slotPushed(fired);
        page->cancelAction()->trigger();
        page->modifyAction()->trigger();
    });
    settle();
    EXPECT_EQ(cancelledIds(), QStringList{QStringLiteral("C1")});
    EXPECT_EQ(prompts.size(), 1);
}

// A cancel that gets no answer has a deadline that starts when it leaves (not while its
// question is open); then the trader hears its outcome is unknown and the order's buttons work
// again. An answer settles only the cancel of the order it names, a report only its own order,
// and a login again to the same account keeps the deadline running.
TEST_F(ConditionActions, ACancelWithoutAnswerHasItsOwnDeadline)
{
    page->setAnswerLimit(10000);
    load({waiting(QStringLiteral("C1"), 1, QStringLiteral("00001")), waiting(QStringLiteral("C2"), 2, QStringLiteral("00002")),
          waiting(QStringLiteral("C3"), 3, QStringLiteral("00003"))});
    bool slowQuestion = true;
    page->setPromptHook([&](const QString&, const QString& text) {
        prompts << text;
        if (slowQuestion) {
            clock += 60000; // the first question stays open a minute
            page->checkDeadlines();
        }
        slowQuestion = false;
        return 1;
    });
    revoke(QStringLiteral("C1"));
    settle();
    EXPECT_EQ(unknownNotices(), 0);
    clock += 1000;
    revoke(QStringLiteral("C2"));
    clock += 1000;
    revoke(QStringLiteral("C3"));
    settle();
    ASSERT_EQ(cancelledIds().size(), 3);
    for (const char* id : {"C1", "C2", "C3"}) EXPECT_FALSE(buttonsEnabled(QString::fromLatin1(id))) << id;

    // An answer that names no order settles none; C1's answer settles C1 only.
    emit OMSTradeChannel::getInstance()->sigRespConditionCancel(QV::RspInfoField{});
    drain();
    for (const char* id : {"C1", "C2", "C3"}) EXPECT_TRUE(page->isCancelling(QString::fromLatin1(id))) << id;
    emit OMSTradeChannel::getInstance()->sigConditionCancelAnswered(QStringLiteral("C1"), 0);
    drain();
    EXPECT_FALSE(page->isCancelling(QStringLiteral("C1")));
    EXPECT_TRUE(buttonsEnabled(QStringLiteral("C1")));
    EXPECT_TRUE(page->isCancelling(QStringLiteral("C2")));
    // C3's report (cancelled): only C3 is settled.
    auto gone = waiting(QStringLiteral("C3"), 3, QStringLiteral("00003"));
    gone.status = '4';
    page->slotPushed(gone);
    EXPECT_FALSE(page->isCancelling(QStringLiteral("C3")));
    EXPECT_TRUE(page->isCancelling(QStringLiteral("C2")));

    // Logged in again to the same account: C2 still runs to its deadline.
    page->setTradeLogin(true);
    EXPECT_TRUE(page->isCancelling(QStringLiteral("C2")));
    clock += 8999; // C2 left 9.999 s ago
    page->checkDeadlines();
    EXPECT_TRUE(page->isCancelling(QStringLiteral("C2")));
    EXPECT_EQ(unknownNotices(), 0);
    clock += 2000;
    page->checkDeadlines();
    EXPECT_FALSE(page->isCancelling(QStringLiteral("C2")));
    EXPECT_TRUE(buttonsEnabled(QStringLiteral("C2")));
    EXPECT_EQ(unknownNotices(), 1);
    QPointer<QWidget> shown = page->unknownNotice();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(page->unknownOrders(), QStringList{QStringLiteral("C2")});
    // C1 is cancelled again and answered at once, while C2's answer is still lost: each answer
    // is its own order's, never credited to the oldest one left.
    revoke(QStringLiteral("C1"));
    settle();
    EXPECT_TRUE(page->isCancelling(QStringLiteral("C1")));
    emit OMSTradeChannel::getInstance()->sigConditionCancelAnswered(QStringLiteral("C1"), 0);
    drain();
    EXPECT_FALSE(page->isCancelling(QStringLiteral("C1")));
    EXPECT_TRUE(buttonsEnabled(QStringLiteral("C1")));
    EXPECT_EQ(page->unknownOrders(), QStringList{QStringLiteral("C2")});
    // C2's late answer: the notice has been overtaken and goes.
    emit OMSTradeChannel::getInstance()->sigConditionCancelAnswered(QStringLiteral("C2"), 0);
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page->unknownOrders().isEmpty());
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
}

// Answers that come youngest first settle each its own cancel, never the oldest one under way.
TEST_F(ConditionActions, AnAnswerToAYoungerCancelSettlesThatCancelOnly)
{
    page->setAnswerLimit(10000);
    load({waiting(QStringLiteral("C1"), 1, QStringLiteral("00001")), waiting(QStringLiteral("C2"), 2, QStringLiteral("00002")),
          waiting(QStringLiteral("C3"), 3, QStringLiteral("00003"))});
    for (const char* id : {"C1", "C2", "C3"}) {
        revoke(QString::fromLatin1(id));
        settle();
        clock += 1000;
    }
    ASSERT_EQ(cancelledIds().size(), 3);
    emit OMSTradeChannel::getInstance()->sigConditionCancelAnswered(QStringLiteral("C3"), 0);
    drain();
    EXPECT_FALSE(page->isCancelling(QStringLiteral("C3")));
    EXPECT_TRUE(page->isCancelling(QStringLiteral("C1")));
    EXPECT_TRUE(page->isCancelling(QStringLiteral("C2")));
    emit OMSTradeChannel::getInstance()->sigConditionCancelAnswered(QStringLiteral("C2"), 0);
    drain();
    EXPECT_FALSE(page->isCancelling(QStringLiteral("C2")));
    EXPECT_TRUE(page->isCancelling(QStringLiteral("C1")));
    EXPECT_FALSE(buttonsEnabled(QStringLiteral("C1")));
    EXPECT_TRUE(buttonsEnabled(QStringLiteral("C2")));
    // The oldest, unanswered, is the one said unknown at its limit.
    clock += 10000;
    page->checkDeadlines();
    EXPECT_EQ(page->unknownOrders(), QStringList{QStringLiteral("C1")});
}

// A refused change or cancel of a condition order is told with the error table's text, else
// the order system's words, else the number: never an empty "Result:" box.
TEST_F(ConditionActions, ARefusedChangeOrCancelIsToldWithTheTablesTextElseItsWordsElseItsNumber)
{
    OmsErrorMessage::loadData(QStringLiteral("3001"), QStringLiteral("No such stock"));
    const QString body = t(464) + QStringLiteral(":   ");
    const struct {
        bool change;
        int error;
        const char* words;
        QString expected;
    } cases[] = {
        {true, 3001, "refused", body + QStringLiteral("No such stock (3001)")},
        {false, 3001, "", body + QStringLiteral("No such stock (3001)")},
        {true, 3999, "out of hours", body + t(9696).arg(QStringLiteral("3999"), QStringLiteral("out of hours"))},
        {false, 3999, "", body + t(9660).arg(3999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        notices.clear();
        QV::RspInfoField refused{};
        refused.ErrorID = c.error;
        std::strncpy(refused.ErrorMsg, c.words, sizeof refused.ErrorMsg - 1);
        if (c.change) emit OMSTradeChannel::getInstance()->sigRespConditionUpdate(refused);
        else emit OMSTradeChannel::getInstance()->sigRespConditionCancel(refused);
        drain();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].title, t(c.change ? 463 : 465));
        EXPECT_EQ(notices[0].text, c.expected);
    }
}

// The ticket changes stock only when the trader picks a condition row, not when the table
// takes the focus and the view makes a row current.
TEST_F(ConditionActions, TheTicketChangesStockOnlyWhenTheTraderPicksARow)
{
    load({waiting(QStringLiteral("C1"), 1, QStringLiteral("00001")), waiting(QStringLiteral("C2"), 2, QStringLiteral("00002"))});
    page->activateWindow();
    QApplication::setActiveWindow(page.get());
    drain();
    struct {
        int n = 0;
        int count() const { return n; }
    } picks;
    QObject::connect(page.get(), &AppConditionWidget::sigConditionClick, page.get(), [&](StockSearch&) { ++picks.n; });
    table()->clearFocus();
    table()->setFocus(Qt::TabFocusReason);
    drain();
    EXPECT_EQ(picks.count(), 0);
    // A current row the page sets (a sort keeps the current order's row current).
    table()->setCurrentItem(table()->item(1, 0));
    table()->setCurrentItem(table()->item(0, 0));
    EXPECT_EQ(picks.count(), 0);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualItemRect(table()->item(1, 1)).center());
    EXPECT_EQ(picks.count(), 1);
    QTest::keyClick(table(), Qt::Key_Up);
    EXPECT_EQ(picks.count(), 2);
}

// A change said unknown at its limit is still followed by its request: its late answer (or the
// list read after a lost link, which the channel turns into that answer) settles its row and its
// line of the notice, and the trader is told in one line that it was answered, the notice being
// closed or not; a refusal is told by its own notice only. The answer of the unknown change while
// its repeat is under way leaves the repeat under way until the repeat's own answer.
TEST_F(ConditionActions, AChangeSaidUnknownIsSettledByItsOwnLateAnswer)
{
    struct Case {
        const char* name;
        bool repeat;
        bool closeNotice;
        int errorId;
    };
    const Case cases[] = {
        {"its late answer, the notice up", false, false, 0},
        {"its late answer, the notice closed", false, true, 0},
        {"its late refusal", false, true, 3001},
        {"its late answer with a repeat under way", true, false, 0},
    };
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    const QString answered = t(9193).arg(QStringLiteral("00700.HK Tencent"));
    const auto toldAnswered = [&] {
        int n = 0;
        for (const auto& x : notices) n += x.text == answered;
        return n;
    };
    int request = 910;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        page->setAnswerLimit(10000);
        load({waiting(QStringLiteral("C1"), 1, QStringLiteral("00700")), waiting(QStringLiteral("C2"), 2, QStringLiteral("00005"))});
        const auto stateOf = [&](const QString& id) {
            auto* w = qobject_cast<MyCellWidget*>(
                table()->cellWidget(page->rowOfOrder(id), page->column(AppConditionWidget::ColState)));
            return w ? w->fullText() : QString();
        };
        const QString waitingText = stateOf(QStringLiteral("C1"));
        const int first = ++request;
        emit channel->sigOrderAwaiting(first, QStringLiteral("change"));
        emit channel->sigConditionRequestAwaiting(first, QStringLiteral("C1"), true);
        drain();
        clock += 10000;
        page->checkDeadlines();
        ASSERT_TRUE(page->hasUnknownRequest(QStringLiteral("C1")));
        ASSERT_TRUE(page->unknownOrders().contains(QStringLiteral("C1")));
        if (c.closeNotice) {
            ASSERT_TRUE(page->unknownNotice());
            page->unknownNotice()->close();
        }
        if (c.repeat) {
            const int second = ++request;
            emit channel->sigOrderAwaiting(second, QStringLiteral("change"));
            emit channel->sigConditionRequestAwaiting(second, QStringLiteral("C1"), true);
            drain();
            emit channel->sigOrderAnswered(first, 0, true, QStringLiteral("change"));
            drain();
            EXPECT_TRUE(page->isChanging(QStringLiteral("C1"))) << "the repeat was settled by the first change's answer";
            EXPECT_FALSE(buttonsEnabled(QStringLiteral("C1")));
            EXPECT_EQ(toldAnswered(), 0);
            emit channel->sigOrderAnswered(second, 0, false, QStringLiteral("change"));
        } else {
            emit channel->sigOrderAnswered(first, c.errorId, true, QStringLiteral("change"));
        }
        drain();
        EXPECT_FALSE(page->isChanging(QStringLiteral("C1")));
        EXPECT_FALSE(page->hasUnknownRequest(QStringLiteral("C1")));
        EXPECT_FALSE(page->unknownOrders().contains(QStringLiteral("C1")));
        EXPECT_EQ(stateOf(QStringLiteral("C1")), waitingText);
        EXPECT_TRUE(buttonsEnabled(QStringLiteral("C1")));
        EXPECT_TRUE(buttonsEnabled(QStringLiteral("C2")));
        EXPECT_EQ(toldAnswered(), c.errorId == 0 ? 1 : 0);
    }
}

} // namespace conditionactionstest

namespace conditionactionstest {

// A change from a modify window is under way on its order's row (no second change or cancel
// until its outcome), unknown past its limit, and a repeat is asked first; the order's report
// settles it. A second cancel after one of unknown outcome is asked first as well, whatever the
// flags say. Each unknown request is told once, by the table.
TEST_F(ConditionActions, AChangeOrCancelIsUnderWayOnItsRowAndARepeatIsAskedFirst)
{
    page->setAnswerLimit(10000);
    int windows = 0;
    AppConditionWidget::setModifyFactory([&](AppConditionWidget*, const AppConditionWidget::ModifyRequest&) -> QWidget* {
        ++windows;
        return nullptr;
    });
    // C1 a plain condition order (its change window is titled as such), C2 a stop.
    auto c1 = waiting(QStringLiteral("C1"), 1, QStringLiteral("00700"));
    c1.conditionType = 5;
    load({c1, waiting(QStringLiteral("C2"), 2, QStringLiteral("00005"))});
    const auto stateOf = [&](const QString& id) {
        auto* w = qobject_cast<MyCellWidget*>(
            table()->cellWidget(page->rowOfOrder(id), page->column(AppConditionWidget::ColState)));
        return w ? w->fullText() : QString();
    };
    // As painted: whole, or cut at its end so that its beginning, the order's own state, stays
    // (the whole in the cell's tip).
    const auto expectStatePainted = [&](const QString& id, const QString& whole) {
        auto* w = table()->cellWidget(page->rowOfOrder(id), page->column(AppConditionWidget::ColState));
        ASSERT_TRUE(w);
        const QString painted = apptradingtest::TextRecorder::of(w).texts().join(QString());
        if (painted == whole) return;
        EXPECT_TRUE(painted.endsWith(QChar(0x2026)) && painted.size() > 1 && whole.startsWith(painted.chopped(1)))
            << "\"" << painted.toStdString() << "\" does not begin \"" << whole.toStdString() << "\"";
        EXPECT_TRUE(w->toolTip().contains(whole)) << w->toolTip().toStdString();
    };
    const QString waitingText = stateOf(QStringLiteral("C1"));
    ASSERT_FALSE(waitingText.isEmpty());
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    emit channel->sigOrderAwaiting(901, QStringLiteral("change"));
    emit channel->sigConditionRequestAwaiting(901, QStringLiteral("C1"), true);
    drain();
    EXPECT_TRUE(page->isChanging(QStringLiteral("C1")));
    EXPECT_FALSE(buttonsEnabled(QStringLiteral("C1")));
    EXPECT_EQ(stateOf(QStringLiteral("C1")), t(9691).arg(waitingText));
    expectStatePainted(QStringLiteral("C1"), t(9691).arg(waitingText));
    EXPECT_TRUE(buttonsEnabled(QStringLiteral("C2")));
    emit page->buttonsAt(page->rowOfOrder(QStringLiteral("C1")))->sigChangeClicked();
    EXPECT_EQ(windows, 0) << "a second change window opened while the change was under way";

    clock += 10000;
    page->checkDeadlines();
    EXPECT_EQ(unknownNotices(), 1);
    EXPECT_TRUE(page->hasUnknownRequest(QStringLiteral("C1")));
    EXPECT_TRUE(buttonsEnabled(QStringLiteral("C1")));
    EXPECT_EQ(stateOf(QStringLiteral("C1")), t(9693).arg(waitingText));
    // The notice names the order and what was asked of it.
    const QString c1Unknown = t(9693).arg(QStringLiteral("00700.HK Tencent"));
    EXPECT_EQ(page->unknownNoticeText().toStdString(), (c1Unknown + QLatin1Char('\n') + t(9160)).toStdString());
    answer = 0;
    emit page->buttonsAt(page->rowOfOrder(QStringLiteral("C1")))->sigChangeClicked();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(t(9695))) << prompts[0].toStdString();
    EXPECT_EQ(promptTitles.value(0).toStdString(), t(461).toStdString()) << "asked under another kind's title";
    EXPECT_EQ(windows, 0);
    // Its report: the order as the change left it.
    emit channel->sigRespConditionRtn(waiting(QStringLiteral("C1"), 1, QStringLiteral("00700")));
    drain();
    EXPECT_FALSE(page->hasUnknownRequest(QStringLiteral("C1")));
    EXPECT_FALSE(page->unknownOrders().contains(QStringLiteral("C1")));
    EXPECT_EQ(stateOf(QStringLiteral("C1")), waitingText);

    // A cancel of unknown outcome, then another of the same order: asked first.
    prompts.clear();
    answer = 1;
    revoke(QStringLiteral("C2"));
    settle();
    ASSERT_EQ(cancelledIds(), QStringList{QStringLiteral("C2")});
    prompts.clear(); // the cancel question
    EXPECT_EQ(stateOf(QStringLiteral("C2")), t(9690).arg(waitingText));
    clock += 10000;
    page->checkDeadlines();
    EXPECT_EQ(unknownNotices(), 2);
    EXPECT_EQ(stateOf(QStringLiteral("C2")), t(9692).arg(waitingText));
    expectStatePainted(QStringLiteral("C2"), t(9692).arg(waitingText));
    EXPECT_EQ(page->unknownNoticeText().toStdString(),
              (t(9692).arg(QStringLiteral("00005.HK Tencent")) + QLatin1Char('\n') + t(9160)).toStdString());
    ASSERT_TRUE(buttonsEnabled(QStringLiteral("C2")));
    answer = 0;
    revoke(QStringLiteral("C2"));
    settle();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(t(9694))) << prompts[0].toStdString();
    EXPECT_EQ(cancelledIds().size(), 1);
    answer = 1;
    revoke(QStringLiteral("C2"));
    settle();
    EXPECT_EQ(prompts.size(), 2) << "the repeat's question and no other";
    EXPECT_EQ(cancelledIds().size(), 2);
    EXPECT_FALSE(buttonsEnabled(QStringLiteral("C2")));
    AppConditionWidget::setModifyFactory(nullptr);
}

} // namespace conditionactionstest
