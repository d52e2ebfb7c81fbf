#pragma once

#include <SarvikChartLib/BaseDialog.h>

#include <QElapsedTimer>

#include <functional>

class QLabel;
class QPushButton;
class QThread;
class QTimer;

// Shown when the start-up cannot reach the services (down, frozen, or a server that fails its
// identity check): it says what failed and tries again, by itself every retry interval and at
// once on Retry. It is accepted as soon as a try succeeds, rejected by Exit or its close
// button. Each try runs on a thread of its own, so the window stays live while a frozen server
// holds it; a try still running when the dialog goes is given up (setAbort) and waited for.
// Made without a failure, it makes the start-up's first try at once: a try that ends within
// kQuietMs shows no window, a longer one shows the window trying, with Exit.
// GUI thread.
class StartupOutageDialog : public BaseDialog {
    Q_OBJECT
public:
    // One try at the services: empty when they answered, else what failed, in the user's words.
    // It runs on another thread.
    using Attempt = std::function<QString()>;

    StartupOutageDialog(const QString& failure, Attempt attempt, int retryMs, QWidget* parent = nullptr);
    ~StartupOutageDialog() override;

    // Runs the dialog; when it was closed while a try was under way, it returns once that try
    // has ended (given up at once by the abort, else within its own limits), with the window
    // gone and the events still handled, so that what follows (the business library's and the
    // transfers' end) never meets a running try. A first try that succeeds within kQuietMs
    // returns Accepted without a window.
    int exec() override;

    // What gives a try under way up (its calls fail at once) when the dialog closes during it.
    using Abort = std::function<void()>;
    void setAbort(Abort abort) { m_abort = std::move(abort); }

    QLabel* messageLabel() const { return m_message; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* exitButton() const { return m_exit; }
    bool trying() const { return m_worker != nullptr; }

    static constexpr int kRetryMs = 10000;
    // A start-up whose services answer within this shows no window before the login.
    static constexpr int kQuietMs = 400;
    static constexpr int kTextStarting = 9748;
    static constexpr int kTextTitle = 9742;
    static constexpr int kTextCannotStart = 9743;
    static constexpr int kTextRetry = 9745;
    static constexpr int kTextTrying = 9746;
    static constexpr int kTextExit = 224;

signals:
    void tryEnded();

protected slots:
    void onClose() override;

private:
    void tryAgain();
    void tried(const QString& failure);
    void showFailure(const QString& failure);
    void waitForTry();
    void done(int result) override;

    void setTitles(int text);

    Attempt m_attempt;
    Abort m_abort;
    int m_retryMs;
    QLabel* m_message;
    QPushButton* m_retry;
    QPushButton* m_exit;
    QTimer* m_timer;
    QThread* m_worker = nullptr;
    bool m_closed = false;
    bool m_failed = false; // a try failed: the window says the services cannot be reached
    // Since the last try started: the next starts the interval after it, however long a
    // silent server kept it.
    QElapsedTimer m_sinceTry;
};
