#include "BottomTestSupport.h"
#include "BottomWebFixture.h"
#include "StationTestSupport.h"

#include "bottom/BottomControl.h"
#include "bottom/BottomLinkDelgate.h"
#include "bottom/BottomIndexDelgate.h"
#include "bottom/BottomIndexModel.h"
#include "bottom/BottomLinkModel.h"
#include "bottom/BottomLinkSeletWidget.h"
#include "bottom/BottomListView.h"
#include "bottom/BottomStockState.h"
#include "bottom/BottomWidget.h"
#include "bottom/TcpChangedWindow.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/SystemSingleton.h>

#include <SarvikChartLib/DateTimeClass.h>
#include <SarvikChartLib/Initialize.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <QV/Base/Common/WallClock.h>

using QV::Testing::WebServices;

namespace {

BottomTimings fastTimings()
{
    BottomTimings t;
    t.tickMs = 3600 * 1000;  // the tests tick the ticker themselves
    t.retryMs = 10;
    t.linkCheckMs = 0;  // the check runs on the next turn of the event loop
    t.switchLimitMs = 20000;
    t.followServerClock = false;  // minute ticks come from the tests alone
    return t;
}

// A bar on a fake centre, shown in a window of the main window's width.
struct Bar {
    explicit Bar(std::shared_ptr<FakeBottomFeed> f = BottomTest::standardFeed(), BottomTimings timings = fastTimings())
        : feed(std::move(f)), bar(new BottomWidget(&window, feed, timings))
    {
        window.resize(1280, 40);
        bar->setGeometry(0, 5, 1280, bar->height());
    }
    void show()
    {
        window.show();
        QCoreApplication::processEvents();
    }
    // One tick of the ticker, delivered as the bar receives it (queued).
    void tick()
    {
        bar->indexControl()->onTimeout();
        QCoreApplication::processEvents();
    }
    QString shownCode(int row = 0) const
    {
        const auto* model = bar->indexModel();
        return model->data(model->index(row), Qt::UserRole).value<StockIndex>().code;
    }
    void pointerOverTicker(bool over)
    {
        QEvent e(over ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(bar->indexView(), &e);
    }

    std::shared_ptr<FakeBottomFeed> feed;
    QWidget window;
    BottomWidget* bar;
};

} // namespace

class BottomBar : public BottomTest::PlaceholderTexts {};

TEST_F(BottomBar, FirstShowFillsTheAShareGroupUnlockedAndTheMarketStates)
{
    Bar b;
    QSignalSpy usChanged(b.bar, &BottomWidget::sigUsTradeStateChange);
    b.show();
    EXPECT_EQ(b.bar->marketBox()->currentIndex(), 0);
    EXPECT_EQ(b.shownCode(), QStringLiteral("000001"));
    EXPECT_FALSE(b.bar->lineLockButton()->isChecked());
    EXPECT_EQ(b.bar->lineLockButton()->toolTip(), QStringLiteral("T195"));
    EXPECT_EQ(b.bar->lockedMarketIndex(), -1);
    EXPECT_TRUE(b.bar->indexControl()->isRotating());
    EXPECT_EQ(b.bar->marketBox()->itemText(1), QStringLiteral("午间休市"));
    EXPECT_EQ(usChanged.count(), 1);
    EXPECT_TRUE(b.bar->stateWidget()->isVisible());

    // The ticker rotates from here, and the bar follows it with the combo without locking.
    b.tick();  // first tick: first group
    b.tick();
    EXPECT_EQ(b.shownCode(), QStringLiteral("HSI"));
    EXPECT_EQ(b.bar->marketBox()->currentIndex(), 1);
    EXPECT_FALSE(b.bar->lineLockButton()->isChecked());
    b.tick();
    EXPECT_EQ(b.bar->marketBox()->currentIndex(), 2);
    EXPECT_FALSE(b.bar->lineLockButton()->isChecked());
}

TEST_F(BottomBar, ChoosingAMarketLocksTheTickerAndShowingAgainUnlocksIt)
{
    Bar b;
    b.show();
    b.bar->marketBox()->setCurrentIndex(1);
    EXPECT_TRUE(b.bar->lineLockButton()->isChecked());
    EXPECT_EQ(b.bar->lineLockButton()->toolTip(), QStringLiteral("T194"));
    EXPECT_EQ(b.bar->lockedMarketIndex(), 1);
    EXPECT_EQ(b.shownCode(), QStringLiteral("HSI"));
    for (int i = 0; i < 3; ++i) b.tick();
    EXPECT_EQ(b.shownCode(), QStringLiteral("HSI"));

    // A click on the lock unlocks.
    b.bar->lineLockButton()->click();
    EXPECT_FALSE(b.bar->lineLockButton()->isChecked());
    EXPECT_EQ(b.bar->lockedMarketIndex(), -1);

    b.bar->marketBox()->setCurrentIndex(2);
    ASSERT_TRUE(b.bar->lineLockButton()->isChecked());
    b.window.hide();
    b.show();
    EXPECT_FALSE(b.bar->lineLockButton()->isChecked());
    EXPECT_EQ(b.bar->marketBox()->currentIndex(), 0);
    EXPECT_EQ(b.shownCode(), QStringLiteral("000001"));

    // Shown while the pointer rests on the ticker: still unlocked afterwards.
    b.pointerOverTicker(true);
    b.window.hide();
    b.show();
    EXPECT_FALSE(b.bar->lineLockButton()->isChecked());
}

TEST_F(BottomBar, PointerOnTheTickerHoldsItUnlessTheLineIsLocked)
{
    Bar b;
    b.show();
    b.tick();
    b.pointerOverTicker(true);
    b.tick();
    EXPECT_EQ(b.shownCode(), QStringLiteral("000001"));
    // Choosing a market meanwhile does nothing either.
    b.bar->marketBox()->setCurrentIndex(2);
    EXPECT_FALSE(b.bar->lineLockButton()->isChecked());
    b.pointerOverTicker(false);
    b.tick();
    EXPECT_EQ(b.shownCode(), QStringLiteral(".DJI"));

    // Locked: the pointer does not hold it. (The web list fails from here, so the refresh
    // that this fourth tick starts cannot race the reset's values.)
    b.feed->setWebList(9999, {});
    b.bar->marketBox()->setCurrentIndex(1);
    ASSERT_TRUE(b.bar->lineLockButton()->isChecked());
    b.pointerOverTicker(true);
    b.feed->marketRefresh(6);
    b.tick();
    const auto* model = b.bar->indexModel();
    EXPECT_EQ(model->data(model->index(0), Qt::UserRole).value<StockIndex>().lastText, QStringLiteral("17800.00"));
}

TEST_F(BottomBar, AnIndexClickSendsCommand1008)
{
    // An index that the search index cannot know (other tests may fill it with real codes).
    auto feed = BottomTest::standardFeed();
    feed->addInstrument(QStringLiteral("QVX.TEST"), 5, QStringLiteral("测试指数"), 1000.0);
    feed->setWebList(0, {{QStringLiteral("QVX.TEST"), QStringLiteral("SESH"), 1001.0, 1.0, QStringLiteral("0.10%")}});
    Bar b(feed);
    b.show();
    std::vector<StockSearch> sent;
    QObject::connect(FrameManager::getInstance(), &FrameManager::SendOrPostMessage, b.bar,
                     [&](StockSearch s) { sent.push_back(s); });
    b.bar->indexView()->setCurrentIndex(b.bar->indexModel()->index(0));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 1008);
    // The search index knows no instrument here: the empty record travels with the command.
    EXPECT_EQ(sent[0].kind, -1);
}

// In the smallest window the bar is 931 pixels wide: two long index names give up width so
// that both indices, with their figures, end before the market flags; a wide bar shows them whole.
TEST_F(BottomBar, LongIndexNamesShrinkBeforeTheMarketFlags)
{
    auto feed = BottomTest::standardFeed();
    feed->addInstrument(QStringLiteral("000001"), 5, QStringLiteral("Shanghai Stock Exchange Composite Index"), 3000.0);
    feed->addInstrument(QStringLiteral("399001"), 6, QStringLiteral("Shenzhen Stock Exchange Component Index"), 9800.0);
    for (const int width : {931, 1800}) {
        SCOPED_TRACE(width);
        Bar b(feed);
        b.window.resize(width, 40);
        b.bar->setGeometry(0, 5, width, b.bar->height());
        b.show();
        BottomListView* view = b.bar->indexView();
        ASSERT_EQ(b.bar->indexModel()->rowCount(), 2);
        view->doItemsLayout();
        const QRect visible = view->viewport()->rect();
        const QRect flags = b.bar->stateWidget()->geometry();
        EXPECT_LE(view->geometry().right(), flags.left());
        auto* delegate = static_cast<BottomIndexDelgate*>(view->itemDelegate());
        int cut = 0;
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            const QModelIndex index = b.bar->indexModel()->index(row);
            const QRect item = view->visualRect(index);
            EXPECT_TRUE(visible.contains(item)) << item.x() << "+" << item.width() << " in " << visible.width();
            const QString name = index.data(Qt::UserRole + 1).toString();
            const int nameWidth = QFontMetrics(delegate->font()).horizontalAdvance(name);
            cut += nameWidth - delegate->nameRoom(index);
        }
        if (width == 931)
            EXPECT_GT(cut, 0) << "the names are shortened";
        else
            EXPECT_EQ(cut, 0) << "a wide bar shows the names whole";
    }
}

TEST_F(BottomBar, AnEmptyStateAnswerIsFetchedThreeMoreTimes)
{
    auto feed = BottomTest::standardFeed();
    feed->setStates({});
    Bar b(feed);
    EXPECT_TRUE(b.bar->retrying());
    b.show();
    EXPECT_FALSE(b.bar->stateWidget()->isVisible());
    ASSERT_TRUE(BottomTest::waitUntil([&] { return !b.bar->retrying(); }));
    b.bar->waitIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(feed->stateCalls, 4);  // construction and three retries
    EXPECT_FALSE(b.bar->retrying());
    EXPECT_TRUE(b.bar->marketBox()->itemText(0).isEmpty());

    // A later non-empty answer (minute tick) fills flags and combo.
    feed->setStates({{0, QStringLiteral("交易中")}, {1, QString()}, {2, QStringLiteral("盘前")}});
    QSignalSpy usChanged(b.bar, &BottomWidget::sigUsTradeStateChange);
    QDateTime now = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs());
    b.bar->onMinuteChanged(now);
    ASSERT_TRUE(BottomTest::waitUntil([&] { return b.bar->marketStates().value(0) == QStringLiteral("交易中"); }));
    EXPECT_EQ(usChanged.count(), 1);
    EXPECT_EQ(b.bar->marketBox()->itemText(2), QStringLiteral("盘前"));
    EXPECT_TRUE(b.bar->stateWidget()->isVisible());
    EXPECT_FALSE(b.bar->stateWidget()->flagLabel(1)->isVisible());
    // The same text again emits nothing.
    b.bar->onMinuteChanged(now);
    b.bar->waitIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(usChanged.count(), 1);
}

TEST_F(BottomBar, RightsChangesFetchTheStatesForCommandsTwoAndFour)
{
    Bar b;
    b.show();
    struct Case {
        int command;
        int fetches;
    };
    for (const Case& c : {Case{2, 1}, Case{4, 1}, Case{8, 0}, Case{5, 0}}) {
        SCOPED_TRACE(c.command);
        const int before = b.feed->stateCalls;
        b.feed->rights(c.command);
        b.bar->waitIdle();
        EXPECT_EQ(b.feed->stateCalls - before, c.fetches);
    }
}

TEST_F(BottomBar, QuoteLinkDropIsReconnectedOnlyWhenItStaysDown)
{
    Bar b;
    b.show();
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T192"));

    // Down, back up within the check: no reconnect.
    b.bar->slotStatesChanged({1, 1});
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T191"));
    b.bar->slotStatesChanged({1, 2});
    QCoreApplication::processEvents();
    b.bar->waitIdle();
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T192"));
    EXPECT_EQ(b.feed->reconnects, 0);

    // Down and still down at the check: one reconnect, after which the link is up again.
    b.feed->connected = false;
    b.bar->slotStatesChanged({1, 1});
    ASSERT_TRUE(BottomTest::waitUntil([&] { return b.feed->reconnects == 1; }));
    b.bar->waitIdle();
    EXPECT_TRUE(b.feed->isConnection());
    b.bar->slotStatesChanged({1, 2});
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T192"));

    // The second service and other numbers.
    b.bar->slotStatesChanged({2, 1});
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T191"));
    b.bar->slotStatesChanged({3, 2});
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T191"));
    b.bar->slotStatesChanged({2, 2});
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T192"));
    // A trade server silent on an open link is shown down too, until it answers.
    b.bar->slotStatesChanged({2, 3});
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T191"));
    b.bar->slotStatesChanged({2, 2});
    EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T192"));
}

TEST_F(BottomBar, NoReconnectWhileTheUsersLineSwitchAwaitsItsOutcome)
{
    BottomTimings timings = fastTimings();
    timings.switchLimitMs = 60000;
    Bar b(BottomTest::standardFeed(), timings);
    b.show();
    b.bar->onLinkBtnClicked();
    BottomLinkSeletWidget* popup = b.bar->linkSelectPopup();
    ASSERT_NE(popup, nullptr);
    // The line channel's (empty) list arrives queued and sizes the popup, which then stands
    // wholly on the screen (this bar is wider than the screen and stands at its top).
    ASSERT_TRUE(BottomTest::waitUntil([&] { return popup->height() == 2; }));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(popup->geometry()));
    LinkData line1, line2;
    line1.linkName = QStringLiteral("Line 1");
    line2.linkName = QStringLiteral("Line 2");
    popup->slotDataBack({line1, line2});

    b.feed->connected = false;
    int reconnectsDuringSwitch = -1;
    // Inside the switch's wait: the link drops and stays down past the check.
    QTimer::singleShot(0, b.bar, [&] {
        EXPECT_FALSE(popup->switchIdle);
        b.bar->slotStatesChanged({1, 1});
        // Queued behind the link check that the drop report started.
        QTimer::singleShot(0, b.bar, [&] {
            b.bar->waitIdle();
            reconnectsDuringSwitch = b.feed->reconnects;
            // The outcome arrives: the notice closes and the bar shows the failure.
            b.feed->loginState(-1, -1, QStringLiteral("T86"));
        });
    });
    popup->listView()->setCurrentIndex(popup->linkModel()->index(1, 0));
    EXPECT_EQ(reconnectsDuringSwitch, 0);
    EXPECT_TRUE(popup->switchIdle);
    ASSERT_TRUE(BottomTest::waitUntil([&] { return b.bar->linkStateText() == QStringLiteral("T191"); }));
}

TEST_F(BottomBar, ALineSwitchWithoutOutcomeGoesBackToTheLineInUseAndSaysSo)
{
    struct Case {
        const char* name;
        int limitMs;
        bool refusedAtOnce;  // the chosen line refuses the connection at once (state -1)
        bool comesUp;        // and then logs in within the limit
        bool cancel;         // the user cancels the wait
        bool back;           // back on the line in use before
        bool notice;
    };
    const Case cases[] = {
        {"no login within the limit", 1, false, false, false, true, true},
        // The drop report closes the waiting notice, but only the line's login settles the
        // switch: a line that never comes up fails at the limit.
        {"the line refused at once and never came up", 200, true, false, false, true, true},
        {"the line refused at once, then came up within the limit", 60000, true, true, false, false, false},
        {"cancelled", 60000, false, false, true, true, false},
    };
    const auto closeNotices = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("lineSwitchFailedNotice")) w->close();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeNotices();  // also those of other switches before
        BottomTimings timings = fastTimings();
        timings.switchLimitMs = c.limitMs;
        Bar b(BottomTest::standardFeed(), timings);
        b.show();
        b.bar->onLinkBtnClicked();
        BottomLinkSeletWidget* popup = b.bar->linkSelectPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(BottomTest::waitUntil([&] { return popup->height() == 2; }));
        LinkData inUse, dead;
        inUse.linkName = QStringLiteral("Main line");
        inUse.isCurrent = true;
        dead.linkName = QStringLiteral("Dead line");
        dead.stateText = LTranslater::getTranstext(4);
        popup->slotDataBack({inUse, dead});
        QSignalSpy quote(popup, &BottomLinkSeletWidget::sigLinkQuote);
        if (c.refusedAtOnce) {
            // The refusal is reported as soon as the switch is asked for, after the centre's
            // "connecting" (level 1, code 100), which closes a notice as an outcome would.
            QObject::connect(popup, &BottomLinkSeletWidget::sigLinkQuote, popup, [&](int row) {
                if (row != 1) return;
                b.feed->loginState(1, 100, QStringLiteral("T94"));
                b.feed->loginState(-1, -1, QStringLiteral("T86"));
            });
        }
        if (c.cancel) QTimer::singleShot(0, b.bar, [&] { popup->waitingNotice()->reject(); });
        popup->listView()->setCurrentIndex(popup->linkModel()->index(1, 0));
        EXPECT_TRUE(popup->switchIdle);
        EXPECT_EQ(popup->switchPending(), c.refusedAtOnce);
        if (c.refusedAtOnce) {
            EXPECT_FALSE(popup->waitingNotice()->isVisible());
            ASSERT_TRUE(BottomTest::waitUntil([&] { return b.bar->quoteStale(); }));
        }
        if (c.comesUp) b.feed->loginState(0, 0, QStringLiteral("T84"));
        ASSERT_TRUE(BottomTest::waitUntil([&] { return !popup->switchPending(); }));
        // Asked for the chosen line, then for the one in use before, which is marked again.
        ASSERT_EQ(quote.count(), c.back ? 2 : 1);
        EXPECT_EQ(quote.at(0).at(0).toInt(), 1);
        if (c.back) { EXPECT_EQ(quote.at(1).at(0).toInt(), 0); }
        EXPECT_EQ(popup->delegate()->markedRow(), c.back ? 0 : 1);
        EXPECT_TRUE(popup->switchIdle);
        if (c.comesUp) {
            ASSERT_TRUE(BottomTest::waitUntil([&] { return !b.bar->quoteStale(); }));
            EXPECT_EQ(b.bar->linkStateText(), QStringLiteral("T192"));
        }
        // A line that got no outcome reads as failed, also in a later list.
        const auto stateOf = [&](int row) {
            return popup->linkModel()->data(popup->linkModel()->index(row, 0), Qt::UserRole).value<LinkData>().stateText;
        };
        const QString expected = c.back ? LTranslater::getTranstext(9547) : LTranslater::getTranstext(4);
        EXPECT_EQ(stateOf(1), expected);
        popup->slotDataBack({inUse, dead});
        EXPECT_EQ(stateOf(1), expected);
        QMessageBox* notice = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("lineSwitchFailedNotice") && w->isVisible()) notice = qobject_cast<QMessageBox*>(w);
        EXPECT_EQ(notice != nullptr, c.notice);
        if (notice) {
            EXPECT_TRUE(notice->text().contains(QStringLiteral("Dead line")));
            EXPECT_TRUE(notice->text().contains(QStringLiteral("Main line")));
            notice->close();
        }
    }
}

TEST_F(BottomBar, TheLinePopupOpensWhollyOnTheScreenWhereverTheBarStands)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        bool atBottom;
    };
    for (const Case& c : {Case{"bar at the screen's bottom", true}, Case{"bar at the screen's top", false}}) {
        SCOPED_TRACE(c.name);
        Bar b;
        b.window.resize(avail.width(), 40);
        b.bar->setGeometry(0, 5, avail.width(), b.bar->height());
        b.window.move(avail.left(), c.atBottom ? avail.bottom() + 1 - 40 : avail.top());
        b.show();
        QTest::mouseClick(b.bar->linkWidget(), Qt::LeftButton);
        BottomLinkSeletWidget* popup = b.bar->linkSelectPopup();
        ASSERT_NE(popup, nullptr);
        // Where the popup stood before the line channel's list sized it counts too.
        EXPECT_TRUE(avail.contains(popup->geometry())) << popup->geometry().y() << "+" << popup->height();
        ASSERT_TRUE(BottomTest::waitUntil([&] { return popup->height() == 2; }));
        EXPECT_TRUE(popup->isVisible());
        const QRect barOnScreen(b.bar->mapToGlobal(QPoint(0, 0)), b.bar->size());
        popup->close();
        popup->setFixedHeight(3 * 24 + 2);
        QTest::mouseClick(b.bar->linkWidget(), Qt::LeftButton);
        ASSERT_TRUE(popup->isVisible());
        EXPECT_TRUE(avail.contains(popup->geometry())) << popup->geometry().y() << "+" << popup->height();
        EXPECT_FALSE(popup->geometry().intersects(barOnScreen));
        // Right-aligned with the bar as far as the screen allows.
        EXPECT_EQ(popup->geometry().right(), qMin(barOnScreen.right() - 1, avail.right()));
        if (c.atBottom) EXPECT_EQ(popup->geometry().bottom(), barOnScreen.top() - 2);
        else EXPECT_EQ(popup->geometry().top(), barOnScreen.bottom() + 2);
        popup->close();
    }
}

TEST_F(BottomWebFixture, MarketStatesAndServerClockComeFromTheWebServices)
{
    auto feed = BottomTest::standardFeed();
    feed->useWeb = true;
    Bar b(feed);
    b.show();
    EXPECT_EQ(b.bar->marketStates().value(0), QString::fromUtf8("交易中"));
    EXPECT_EQ(b.bar->marketBox()->itemText(2), QString::fromUtf8("已收盘"));
    EXPECT_EQ(SystemSingleton::getInstance()->getUstradeState(), 5);

    // Every minute tick hands the time on and fetches the states; the 30th reads the
    // server time and sets the shared clock from it.
    DateTimeClass::getInstance().setDateTimeMSecs(QDateTime(QDate(2001, 2, 3), QTime(4, 5)).toMSecsSinceEpoch());
    const int statesBefore = static_cast<int>(server.received("/TorvexStock/stock/getStockTimeStatus").size());
    for (int minute = 0; minute < 29; ++minute) {
        QDateTime t = QDateTime(QDate(2001, 2, 3), QTime(4, 5)).addSecs(60 * minute);
        b.bar->onMinuteChanged(t);
    }
    b.bar->waitIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(b.bar->serverTime().date(), QDate(2001, 2, 3));
    EXPECT_EQ(feed->timeCalls, 0);
    EXPECT_EQ(static_cast<int>(server.received("/TorvexStock/stock/getStockTimeStatus").size()) - statesBefore, 29);

    QDateTime last = QDateTime(QDate(2001, 2, 3), QTime(4, 35));
    b.bar->onMinuteChanged(last);
    b.bar->waitIdle();
    ASSERT_TRUE(BottomTest::waitUntil([&] { return b.bar->serverTime().date() != QDate(2001, 2, 3); }));
    EXPECT_EQ(feed->timeCalls, 1);
    EXPECT_LT(std::abs(b.bar->serverTime().secsTo(QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()))), 600);
    EXPECT_EQ(DateTimeClass::getInstance().getDateTime().date(), b.bar->serverTime().date());

    // Failed reads keep the states and leave the clock at the last minute tick.
    server.setFault("/TorvexStock/stock/getStockTimeStatus", WebServices::Fault::HttpError);
    server.setFault("/exchange/checkDevice", WebServices::Fault::HttpError);
    const QDateTime start = QDateTime(QDate(2002, 3, 4), QTime(5, 6));
    for (int minute = 0; minute < 30; ++minute) {
        QDateTime t = start.addSecs(60 * minute);
        b.bar->onMinuteChanged(t);
    }
    b.bar->waitIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(feed->timeCalls, 2);
    EXPECT_EQ(b.bar->serverTime(), start.addSecs(60 * 29));
    EXPECT_EQ(b.bar->marketStates().value(2), QString::fromUtf8("已收盘"));
}

TEST_F(BottomBar, Screenshots)
{
    Bar b;
    b.show();
    b.tick();
    b.tick();
    b.feed->reconnectSucceeds = false;
    b.feed->connected = false;
    b.bar->slotStatesChanged({1, 1});
    Initialize::INITIALIZE(0);
    QCoreApplication::processEvents();
    StationTest::screenshot(&b.window, QStringLiteral("bottom-bar-dark"));
    Initialize::loadLightSkin();
    b.bar->slotStatesChanged({1, 2});
    b.tick();
    QCoreApplication::processEvents();
    StationTest::screenshot(&b.window, QStringLiteral("bottom-bar-light"));
    qApp->setStyleSheet(QString());
}
