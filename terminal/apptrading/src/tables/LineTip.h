#pragma once

#include <QBasicTimer>
#include <QFrame>

class QPushButton;

// A frameless OK / Cancel popup under a price entry; hides itself, and reports a cancel, a
// set time after the mouse left it. GUI thread.
class LineTip : public QFrame {
    Q_OBJECT
public:
    explicit LineTip(QWidget* parent);

    QPushButton* okButton() const { return m_okBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }
    QBasicTimer& hideTimer() { return m_hideTimer; }
    // 1000 ms unless a test shortens it.
    void setHideInterval(int milliseconds) { m_hideInterval = milliseconds; }
    int hideInterval() const { return m_hideInterval; }
    void startHideTimer();
    void stopHideTimer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QWidget* m_background;
    QPushButton* m_okBtn;
    QPushButton* m_cancelBtn;
    QBasicTimer m_hideTimer;
    int m_hideInterval = 1000;
};
