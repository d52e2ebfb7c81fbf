#pragma once

#include <QDialog>

class LoadingControle;
class QTimer;

// The modal wait of a quote-line switch: a busy animation and a text. Escape does not close
// it; the line popup accepts it when the outcome arrives. So that a switch that never reports
// cannot hold the terminal, the wait ends by itself after its time limit, and the user can
// cancel it. GUI thread.
class TcpChangedWindow : public QDialog {
    Q_OBJECT
public:
    TcpChangedWindow();

    // Longest wait in milliseconds for one exec(); 0 or less: no limit.
    void setTimeLimit(int ms) { m_limitMs = ms; }
    int timeLimit() const { return m_limitMs; }
    LoadingControle* overlay() const { return m_overlay; }

    int exec() override;
    // The last exec() ended by its time limit.
    bool timedOut() const { return m_timedOut; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LoadingControle* m_overlay;
    QTimer* m_limit;
    int m_limitMs = 30000;
    bool m_timedOut = false;
};
