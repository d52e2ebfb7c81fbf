#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// The terms of use with a ten-second countdown before the acceptance box can be ticked; the
// agree button follows the box. GUI thread.
class SARVIKLOGLINDILOG_API Statement : public QWidget {
    Q_OBJECT
public:
    explicit Statement(QWidget* parent = nullptr);

    // One second of the countdown (the timer's step).
    void tick();
    static QString termsText();
    QPushButton* agreeButton() const { return m_agree; }
    QCheckBox* acceptBox() const { return m_box; }

signals:
    void judgetime();
    void rvbool();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onAgree();

    QLabel* m_text;
    QLabel* m_countdown;
    QPushButton* m_agree;
    QCheckBox* m_box;
    QTimer* m_timer;
    int m_remaining = 10;
};
