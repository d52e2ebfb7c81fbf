#include "app/CustomApplication.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <time.h>

namespace {
constexpr std::chrono::seconds kActivityThrottle{2};

// The coarse monotonic clock: a few nanoseconds per read, and millisecond steps are plenty for
// a 2-second throttle on every event of the program.
std::chrono::steady_clock::time_point coarseNow()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}
constexpr int kIdleLockMessage = 8;
} // namespace

CustomApplication::CustomApplication(int& argc, char** argv) : AppSprit(argc, argv)
{
    connect(this, &CustomApplication::sigUI, this, &CustomApplication::onActivity, Qt::QueuedConnection);
}

CustomApplication::~CustomApplication() = default;

QTimer* CustomApplication::idleTimerForTest() const
{
    return idleTimer;
}

QWidget* CustomApplication::searchWindowForTest() const
{
    return searchWindow;
}

void CustomApplication::setSearchPopup(SearchPopup popup)
{
    m_popup = std::move(popup);
}

void CustomApplication::setMainWindow(QWidget* mainWindow)
{
    if (m_popup.create) searchWindow = m_popup.create(mainWindow);
    lastActivity = m_clock ? m_clock() : coarseNow();
    lastInput = lastActivity;
    m_hasActivity = true;
    auto* timer = new QTimer(mainWindow);
    connect(timer, &QTimer::timeout, this, &CustomApplication::onIdleTimeout);
    connect(timer, &QObject::destroyed, this, [this, timer] {
        if (idleTimer == timer) idleTimer = nullptr;
    });
    idleTimer = timer;
}

CustomApplication::KeyAction CustomApplication::commandForKey(int key, bool control, bool autoRepeat,
                                                              bool externalInput, int& command)
{
    command = 0;
    if (control) {
        if (key >= Qt::Key_2 && key <= Qt::Key_9) {
            command = 92 + (key - Qt::Key_2);
            return KeyAction::Send;
        }
        // Holding the cancel-all keys must not send one cancel-all per repeat.
        if (key == Qt::Key_Period) {
            if (autoRepeat) return KeyAction::Consume;
            command = 100;
            return KeyAction::Send;
        }
        // Ctrl+Delete cancels every open order on the trading page: a text field that keeps its
        // own keys (Delete removes the word there) must not trigger it.
        if (key == Qt::Key_Delete && !externalInput) {
            if (autoRepeat) return KeyAction::Consume;
            command = 100;
            return KeyAction::Send;
        }
        return KeyAction::Pass;
    }
    switch (key) {
    case Qt::Key_F1: command = 1; return KeyAction::Send;
    case Qt::Key_F2: command = 2; return KeyAction::Send;
    case Qt::Key_F3: command = 3; return KeyAction::Send;
    case Qt::Key_F4: command = 4; return KeyAction::Send;
    case Qt::Key_F6: command = 6; return KeyAction::Send;
    case Qt::Key_F10: command = 10; return KeyAction::Send;
    case Qt::Key_Backtab: command = 91; return KeyAction::Send;
    case Qt::Key_F5:
    case Qt::Key_F8:
        if (autoRepeat) return KeyAction::Consume;
        command = key == Qt::Key_F5 ? 5 : 8;
        return KeyAction::Send;
    case Qt::Key_Tab:
        if (externalInput) return KeyAction::Pass;
        command = 11;
        return KeyAction::Send;
    default:
        return KeyAction::Pass;
    }
}

bool CustomApplication::searchShowing() const
{
    return searchWindow && searchWindow->isVisible();
}

void CustomApplication::focusSearch()
{
    if (searchWindow && m_popup.focusEdit) m_popup.focusEdit(searchWindow);
}

bool CustomApplication::isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

void CustomApplication::noteUserInput()
{
    if (!idleTimer) return;
    const auto now = m_clock ? m_clock() : coarseNow();
    lastInput = now;
    if (!m_hasActivity || lastActivity + kActivityThrottle <= now) {
        lastActivity = now;
        m_hasActivity = true;
        emit sigUI();
    }
}

bool CustomApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only the user's own input is activity: pushes, repaints, notices popping up, focus and
    // window moves they cause must never keep the trading page from locking.
    if (isUserInput(type)) noteUserInput();
    if (type == QEvent::InputMethod && mainWindowReady && searchWindow && !searchShowing() && !externalInput) {
        focusSearch();
        searchWindow->show();
        return false;
    }
    if (type == QEvent::MouseButtonPress && receiver->isWindowType() && activePopupWidget())
        return pressWithPopup(receiver, static_cast<QMouseEvent*>(event));
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) && receiver->isWidgetType()) {
        const QPointer<QWidget> before = m_buttonReceiver;
        m_buttonReceiver = static_cast<QWidget*>(receiver);
        ++m_buttonDepth;
        const bool result = AppSprit::notify(receiver, event);
        --m_buttonDepth;
        m_buttonReceiver = before;
        return result;
    }
    if (type == QEvent::Show && receiver->isWidgetType()) {
        auto* shown = static_cast<QWidget*>(receiver);
        if (shown->windowType() == Qt::Popup) {
            m_lastPopup = shown;
            m_lastPopupOpener = m_buttonDepth > 0 ? m_buttonReceiver : nullptr;
        }
    }
    if (type != QEvent::KeyPress) return AppSprit::notify(receiver, event);

    // A modal box (a refusal, a question, a confirmation) keeps its keys: no order, cancel or
    // page command starts behind it, and typing opens no search.
    if (activeModalWidget()) return AppSprit::notify(receiver, event);

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    int command = 0;
    switch (commandForKey(key, keyEvent->modifiers().testFlag(Qt::ControlModifier), keyEvent->isAutoRepeat(),
                          externalInput, command)) {
    case KeyAction::Send:
        sendCommand(command);
        return true;
    case KeyAction::Consume:
        return true;
    case KeyAction::Pass:
        break;
    }
    const bool typing = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    if (typing && mainWindowReady && searchWindow) {
        if (!searchShowing()) {
            if (!externalInput) {
                focusSearch();
                searchWindow->show();
            }
        } else {
            focusSearch();
        }
    }
    return AppSprit::notify(receiver, event);
}

namespace {

// The widget a press at `global` falls on outside the open popup: in the window it was sent to
// or, where the popup holds the pointer (the press came to the popup's window), in the window
// under it.
QWidget* widgetUnder(QObject* receiver, QWidget* popup, const QPoint& global)
{
    QWidget* top = nullptr;
    if (receiver != popup->windowHandle()) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == receiver) {
                top = w;
                break;
            }
    }
    if (!top) top = QApplication::topLevelAt(global);
    if (!top || top == popup || !top->isVisible() || !top->frameGeometry().contains(global)) return nullptr;
    QWidget* child = top->childAt(top->mapFromGlobal(global));
    return child ? child : top;
}

} // namespace

bool CustomApplication::pressWithPopup(QObject* receiver, QMouseEvent* press)
{
    QWidget* popup = activePopupWidget();
    const QPoint global = press->globalPos();
    if (popup->frameGeometry().contains(global)) return AppSprit::notify(receiver, press);
    const QPointer<QWidget> target = widgetUnder(receiver, popup, global);
    const bool onOpener = popup == m_lastPopup && m_lastPopupOpener && target
                          && (target == m_lastPopupOpener || m_lastPopupOpener->isAncestorOf(target));
    // Qt passes such a press on only where it could grab the pointer for the popup (not on
    // every X server, never offscreen); the decision is taken here alone, the same everywhere.
    const QPointer<QWidget> closing = popup;
    const bool noReplay = popup->testAttribute(Qt::WA_NoMouseReplay);
    popup->setAttribute(Qt::WA_NoMouseReplay, true);
    const bool result = AppSprit::notify(receiver, press);
    if (closing) closing->setAttribute(Qt::WA_NoMouseReplay, noReplay);
    if (activePopupWidget() || !target || onOpener) return result;
    if (QWidget* modal = activeModalWidget(); modal && modal != target->window() && !modal->isAncestorOf(target))
        return result;
    QWindow* window = target->window()->windowHandle();
    if (!window || !window->geometry().contains(global)) return result;
    if (!target->isActiveWindow()) target->activateWindow();
    const QPointF local = window->mapFromGlobal(global);
    auto* replay = new QMouseEvent(QEvent::MouseButtonPress, local, local, QPointF(global), press->button(),
                                   press->buttons(), press->modifiers());
    replay->setTimestamp(press->timestamp());
    // Posted, as Qt does, so that a menu's own event loop ends first.
    QCoreApplication::postEvent(window, replay);
    return result;
}

void CustomApplication::sendCommand(int code)
{
    StockSearch message;
    message.kind = StockSearch::KindCommand;
    message.target = 0;
    message.command = code;
    FrameManager::getInstance()->FrameManagerSendMessage(message);
}

std::chrono::milliseconds CustomApplication::lockInterval() const
{
    const int minutes = SystemSingleton::getInstance()->getTradingLockTime();
    return minutes > 0 ? m_minute * minutes : std::chrono::milliseconds(0);
}

void CustomApplication::onActivity()
{
    if (!idleTimer) return;
    const auto interval = lockInterval();
    idleTimer->stop();
    if (interval.count() <= 0) return;
    // Every activity signal starts a full idle interval again.
    idleTimer->setInterval(static_cast<int>(interval.count()));
    idleTimer->start();
}

void CustomApplication::onIdleTimeout()
{
    const auto interval = lockInterval();
    if (interval.count() <= 0) return;
    // Input within the 2-second throttle did not restart the timer: wait for the rest.
    const auto now = m_clock ? m_clock() : coarseNow();
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastInput);
    if (idleTimer && idle < interval) {
        idleTimer->start(static_cast<int>((interval - idle).count()));
        return;
    }
    if (idleTimer && idleTimer->interval() != interval.count()) idleTimer->start(static_cast<int>(interval.count()));
    FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(static_cast<RwhfInfoData>(kIdleLockMessage)));
}
