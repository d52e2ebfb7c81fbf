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
// holds it; a try still running when the dialog goes is waited for (it has its own limits).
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
    // has ended (within its own limits), with the window gone and the events still handled,
    // so that what follows (the business library's and the transfers' end) never meets a
    // running try.
    int exec() override;

    QLabel* messageLabel() const { return m_message; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* exitButton() const { return m_exit; }
    bool trying() const { return m_worker != nullptr; }

    static constexpr int kRetryMs = 10000;
    static constexpr int kTextTitle = 9742;
    static constexpr int kTextCannotStart = 9743;
    static constexpr int kTextRetry = 9745;
    static constexpr int kTextTrying = 9746;
    static constexpr int kTextExit = 224;

protected slots:
    void onClose() override;

private:
    void tryAgain();
    void tried(const QString& failure);
    void showFailure(const QString& failure);
    void waitForTry();
    void done(int result) override;

    Attempt m_attempt;
    int m_retryMs;
    QLabel* m_message;
    QPushButton* m_retry;
    QPushButton* m_exit;
    QTimer* m_timer;
    QThread* m_worker = nullptr;
    bool m_closed = false;
    // Since the last try started: the next starts the interval after it, however long a
    // silent server kept it.
    QElapsedTimer m_sinceTry;
};
