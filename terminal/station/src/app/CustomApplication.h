#pragma once

#include <SarvikChartLib/AppSprit.h>

#include <QEvent>
#include <QPointer>

#include <chrono>
#include <functional>

class QMouseEvent;
class QTimer;
class QWidget;

// The terminal's application object. Before any widget sees an event it (1) watches the user's
// input and drives the idle timer that locks the trading page, (2) turns function keys and
// Ctrl shortcuts into command messages for every frame page, and (3) opens the stock search
// popup when the user starts typing a letter or a digit anywhere, and (4) lets a press that
// closes a popup (a drop-down list, a menu) go on to what lies under it, as it does on the
// desktop the terminal was made for, so another drop-down opens on its first click; a press
// on the popup's own opener only closes it. GUI thread only.
class CustomApplication : public AppSprit {
    Q_OBJECT
public:
    // What a key press becomes (commandForKey).
    enum class KeyAction { Pass, Send, Consume };

    // How the stock search popup is made and focused; set before setMainWindow.
    struct SearchPopup {
        std::function<QWidget*(QWidget* mainWindow)> create;
        std::function<void(QWidget* popup)> focusEdit;
    };

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    CustomApplication(int& argc, char** argv);
    ~CustomApplication() override;

    void setSearchPopup(SearchPopup popup);
    // Creates the search popup and the idle timer as children of the main window.
    void setMainWindow(QWidget* mainWindow);
    // Set right after setMainWindow: from then on typing opens the popup.
    void setMainWindowReady(bool ready) { mainWindowReady = ready; }
    bool isMainWindowReady() const { return mainWindowReady; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Broadcasts the command message (a StockSearch of kind 2) with that number.
    static void sendCommand(int code);

    // The key table: the command a key press sends and whether it is taken from its receiver.
    static KeyAction commandForKey(int key, bool control, bool autoRepeat, bool externalInput, int& command);

    // Seams for tests: the activity clock (empty: the system's coarse steady clock) and the
    // length of an idle "minute".
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setMinuteLength(std::chrono::milliseconds minute) { m_minute = minute; }
    QTimer* idleTimerForTest() const;
    QWidget* searchWindowForTest() const;

signals:
    // User activity, at most once per 2 seconds.
    void sigUI();

public slots:
    void onActivity();
    void onIdleTimeout();

    // The event types that are the user's own input (mouse, keys, wheel, touch, input method).
    static bool isUserInput(QEvent::Type type);

private:
    void noteUserInput();
    std::chrono::milliseconds lockInterval() const;
    bool searchShowing() const;
    void focusSearch();
    // A press on a window while a popup is open (entry point 4).
    bool pressWithPopup(QObject* receiver, QMouseEvent* press);

    QPointer<QWidget> searchWindow;
    // Nulled by the timer's destroyed signal: a plain pointer is read on every event.
    QTimer* idleTimer = nullptr;
    bool mainWindowReady = false;
    bool m_hasActivity = false;
    std::chrono::steady_clock::time_point lastActivity{};
    // The last user input, throttled or not: the lock waits for a full interval after it.
    std::chrono::steady_clock::time_point lastInput{};
    SearchPopup m_popup;
    Clock m_clock;
    std::chrono::milliseconds m_minute{60000};
    // The widget taking the mouse button event being delivered, and the popup shown last while
    // one was, with that widget as its opener.
    int m_buttonDepth = 0;
    QPointer<QWidget> m_buttonReceiver;
    QPointer<QWidget> m_lastPopup;
    QPointer<QWidget> m_lastPopupOpener;
};
