#include "StationTestSupport.h"

#include "app/CustomApplication.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

using Action = CustomApplication::KeyAction;

namespace {

CustomApplication* application()
{
    return qobject_cast<CustomApplication*>(QCoreApplication::instance());
}

// The commands the hub broadcast since the spy was made.
QList<int> commands(QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& call : spy) {
        const StockSearch s = call.at(0).value<StockSearch>();
        EXPECT_EQ(s.kind, StockSearch::KindCommand);
        EXPECT_EQ(s.target, 0);
        out << s.command;
    }
    return out;
}

// A main window with a search popup, handed to the application; taken back at the end, so
// that other tests see the application as before.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = application();
        ASSERT_NE(app, nullptr);
        CustomApplication::SearchPopup hooks;
        hooks.create = [this](QWidget* main) {
            auto* p = new QWidget(main, Qt::Popup | Qt::FramelessWindowHint);
            popupEdit = new QLineEdit(p);
            return p;
        };
        hooks.focusEdit = [this](QWidget*) { ++focusCalls; };
        app->setSearchPopup(hooks);
        window = std::make_unique<QWidget>();
        field = new QLineEdit(window.get());
        window->show();
        // Activation and focus events stop the idle timer: let them pass first.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        StationTest::waitFor([this] { return field->hasFocus(); }, 5000);
        QCoreApplication::processEvents();
        now = std::chrono::steady_clock::now();
        app->setClock([this] { return now; });
        app->setMainWindow(window.get());
        app->setMainWindowReady(true);
        previousLock = SystemSingleton::getInstance()->getTradingLockTime();
    }
    void TearDown() override
    {
        app->setMainWindowReady(false);
        app->setExternalInput(false);
        window.reset();
        app->setSearchPopup({});
        app->setClock({});
        app->setMinuteLength(std::chrono::minutes(1));
        SystemSingleton::getInstance()->setTradingLockTime(previousLock);
    }
    QWidget* popup() const { return app->searchWindowForTest(); }

    CustomApplication* app = nullptr;
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QLineEdit* popupEdit = nullptr;
    int focusCalls = 0;
    std::chrono::steady_clock::time_point now;
    int previousLock = 30;
};

} // namespace

TEST(CustomApplicationKeys, KeyTableWithAndWithoutControl)
{
    struct Case {
        int key;
        bool control;
        bool repeat;
        bool external;
        Action action;
        int command;
    };
    const Case cases[] = {
        {Qt::Key_F1, false, false, false, Action::Send, 1},    {Qt::Key_F4, false, false, false, Action::Send, 4},
        {Qt::Key_F5, false, false, false, Action::Send, 5},    {Qt::Key_F5, false, true, false, Action::Consume, 0},
        {Qt::Key_F6, false, true, false, Action::Send, 6},     {Qt::Key_F8, false, true, false, Action::Consume, 0},
        {Qt::Key_F8, false, false, true, Action::Send, 8},     {Qt::Key_F10, false, false, false, Action::Send, 10},
        {Qt::Key_Tab, false, false, false, Action::Send, 11},  {Qt::Key_Tab, false, false, true, Action::Pass, 0},
        {Qt::Key_Backtab, false, false, true, Action::Send, 91}, {Qt::Key_F7, false, false, false, Action::Pass, 0},
        {Qt::Key_F9, false, false, false, Action::Pass, 0},    {Qt::Key_F11, false, false, false, Action::Pass, 0},
        {Qt::Key_2, true, false, false, Action::Send, 92},     {Qt::Key_9, true, true, true, Action::Send, 99},
        {Qt::Key_0, true, false, false, Action::Pass, 0},      {Qt::Key_1, true, false, false, Action::Pass, 0},
        {Qt::Key_Period, true, false, true, Action::Send, 100}, {Qt::Key_Delete, true, false, false, Action::Send, 100},
        // Ctrl+Delete in a text field that keeps its keys deletes a word, never every order.
        {Qt::Key_Delete, true, false, true, Action::Pass, 0},  {Qt::Key_C, true, false, false, Action::Pass, 0},
        // A held cancel-all key sends one cancel-all, not one per repeat.
        {Qt::Key_Period, true, true, false, Action::Consume, 0}, {Qt::Key_Delete, true, true, false, Action::Consume, 0},
        {Qt::Key_2, false, false, false, Action::Pass, 0},     {Qt::Key_Delete, false, false, false, Action::Pass, 0},
    };
    for (const Case& c : cases) {
        int command = -7;
        EXPECT_EQ(CustomApplication::commandForKey(c.key, c.control, c.repeat, c.external, command), c.action)
            << std::hex << c.key << " ctrl " << c.control << " repeat " << c.repeat << " external " << c.external;
        if (c.action == Action::Send) {
            EXPECT_EQ(command, c.command) << std::hex << c.key;
        }
    }
}

TEST(CustomApplicationKeys, BeforeTheMainWindowCommandsGoOutButTypingOpensNothing)
{
    CustomApplication* app = application();
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(app->isMainWindowReady());
    QWidget target;
    target.show();
    QSignalSpy spy(FrameManager::getInstance(), &FrameManager::SendOrPostMessage);
    QTest::keyClick(&target, Qt::Key_F2);
    QTest::keyClick(&target, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&target, Qt::Key_A);
    EXPECT_EQ(commands(spy), (QList<int>{2, 93}));
    EXPECT_EQ(app->idleTimerForTest(), nullptr);
}

TEST_F(MainWindowFixture, TypingOpensThePopupUnlessAFieldKeepsItsKeys)
{
    ASSERT_NE(popup(), nullptr);
    QSignalSpy spy(FrameManager::getInstance(), &FrameManager::SendOrPostMessage);

    // A text field of a page that keeps its own keys: "6" stays in the field.
    app->setExternalInput(true);
    QTest::keyClick(field, Qt::Key_6);
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("6"));
    app->setExternalInput(false);

    // Ctrl+C outside a text field goes on to the typing rule like a plain C.
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_EQ(focusCalls, 1);
    // With the popup open, typing keeps the focus in its input line.
    QTest::keyClick(window.get(), Qt::Key_6);
    EXPECT_EQ(focusCalls, 2);
    EXPECT_TRUE(commands(spy).isEmpty());
    popup()->hide();

    // An input-method event while the popup is hidden opens it and is not delivered.
    QInputMethodEvent composing(QStringLiteral("zh"), {});
    EXPECT_FALSE(QCoreApplication::sendEvent(field, &composing));
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_TRUE(field->text() == QStringLiteral("6"));
    popup()->hide();
}

TEST_F(MainWindowFixture, IdleTimerLocksAfterTheSetMinutesWithoutActivity)
{
    // Long enough never to run out on its own during the test: its time-out is called by hand.
    app->setMinuteLength(std::chrono::milliseconds(100000));
    SystemSingleton::getInstance()->setTradingLockTime(3);
    QTimer* idle = app->idleTimerForTest();
    ASSERT_NE(idle, nullptr);
    QSignalSpy activity(app, &CustomApplication::sigUI);
    QSignalSpy locks(FrameManager::getInstance(), &FrameManager::SigSimpleMessage);

    // Key presses are activity, at most one signal per 2 seconds of the injected clock.
    now += std::chrono::seconds(2);
    QTest::keyPress(window.get(), Qt::Key_Shift);
    QTest::keyPress(window.get(), Qt::Key_Shift);
    EXPECT_EQ(activity.count(), 1);
    ASSERT_TRUE(StationTest::waitFor([&] { return idle->isActive(); }, 5000)) << activity.count();
    EXPECT_EQ(idle->interval(), 300000);

    // A mouse move is input too, under the same throttle; each signal restarts a full interval.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    now += std::chrono::milliseconds(1999);
    QCoreApplication::sendEvent(window.get(), &move);
    EXPECT_EQ(activity.count(), 1);
    now += std::chrono::milliseconds(1);
    QCoreApplication::sendEvent(window.get(), &move);
    EXPECT_EQ(activity.count(), 2);
    ASSERT_TRUE(StationTest::waitFor([&] { return idle->isActive(); }));

    // The interval has passed since the last input.
    now += std::chrono::seconds(300);
    // Its time-out sends the idle-lock message, and repeats until activity stops it.
    app->onIdleTimeout();
    app->onIdleTimeout();
    ASSERT_EQ(locks.count(), 2);
    EXPECT_EQ(static_cast<int>(locks.at(0).at(0).value<RwhfInfoData>()), 8);

    // A lock time of 0 stops the timer at the next activity; no lock is ever sent.
    SystemSingleton::getInstance()->setTradingLockTime(0);
    now += std::chrono::seconds(2);
    QTest::keyPress(window.get(), Qt::Key_Shift);
    ASSERT_TRUE(StationTest::waitFor([&] { return !idle->isActive(); }));
    app->onIdleTimeout();
    EXPECT_EQ(locks.count(), 2);
}

// Keys pressed in a modal box stay in that box: F5 and F8 start no order from the docked
// ticket behind it, Ctrl+. cancels nothing, and typing opens no search; once it is closed the
// same keys are commands again.
TEST_F(MainWindowFixture, KeysInAModalBoxStayInTheBox)
{
    QSignalSpy spy(FrameManager::getInstance(), &FrameManager::SendOrPostMessage);
    QDialog box(window.get());
    auto* answer = new QLineEdit(&box);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(StationTest::waitFor([&] { return QApplication::activeModalWidget() == &box; }, 5000));
    answer->setFocus();
    for (const int key : {int(Qt::Key_F5), int(Qt::Key_F8), int(Qt::Key_F2)}) QTest::keyClick(answer, Qt::Key(key));
    QTest::keyClick(answer, Qt::Key_Period, Qt::ControlModifier);
    QTest::keyClick(answer, Qt::Key_A);
    EXPECT_TRUE(commands(spy).isEmpty());
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_EQ(answer->text(), QStringLiteral("a")) << "the box's own field has its keys";
    box.hide();
    ASSERT_TRUE(StationTest::waitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    QTest::keyClick(window.get(), Qt::Key_F5);
    QTest::keyClick(window.get(), Qt::Key_F8);
    EXPECT_EQ(commands(spy), (QList<int>{5, 8}));
}

TEST_F(MainWindowFixture, OnlyTheUsersInputKeepsTheTradingPageFromLocking)
{
    app->setMinuteLength(std::chrono::milliseconds(100000));
    SystemSingleton::getInstance()->setTradingLockTime(1);
    QTimer* idle = app->idleTimerForTest();
    ASSERT_NE(idle, nullptr);
    QSignalSpy activity(app, &CustomApplication::sigUI);
    QSignalSpy locks(FrameManager::getInstance(), &FrameManager::SigSimpleMessage);
    now += std::chrono::seconds(2);
    QTest::keyPress(window.get(), Qt::Key_Shift);
    ASSERT_TRUE(StationTest::waitFor([&] { return idle->isActive(); }, 5000));
    const int inputs = activity.count();
    // Input inside the throttle sends no signal, but the lock waits a full interval after it.
    now += std::chrono::seconds(1);
    QTest::keyPress(window.get(), Qt::Key_Shift);
    EXPECT_EQ(activity.count(), inputs);

    // What a fill notice brings while nobody touches the program: a window popping up and
    // taking the focus, moves, posted messages, repaints.
    now += std::chrono::seconds(60);
    QWidget notice;
    notice.resize(200, 80);
    notice.show();
    notice.move(40, 40);
    notice.activateWindow();
    QCoreApplication::postEvent(window.get(), new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    notice.hide();
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(activity.count(), inputs);
    EXPECT_TRUE(idle->isActive());

    // A full interval after the signal, one second short of one after the last key.
    now += std::chrono::seconds(39);
    app->onIdleTimeout();
    EXPECT_EQ(locks.count(), 0);
    EXPECT_TRUE(idle->isActive());
    EXPECT_EQ(idle->interval(), 1000);

    now += std::chrono::seconds(1);
    app->onIdleTimeout();
    ASSERT_EQ(locks.count(), 1);
    EXPECT_EQ(static_cast<int>(locks.at(0).at(0).value<RwhfInfoData>()), 8);
    EXPECT_EQ(idle->interval(), 100000);
}
