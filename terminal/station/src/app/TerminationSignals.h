#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGHUP (the desktop session ending, `kill`) into a Qt signal on the GUI
// thread, so that the program ends through its own exit path. The signal handler only writes
// the signal's number into a pipe; the pipe's read end is watched by the event loop. One
// instance at a time; it restores the previous handlers when destroyed. GUI thread.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the handlers could not be installed (another instance lives, no pipe).
    bool active() const { return m_active; }
    // The last signal received, 0 before any.
    int received() const { return m_received; }

signals:
    // Once for every signal received, in the event loop after it arrived.
    void requested(int signal);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
    bool m_active = false;
};
