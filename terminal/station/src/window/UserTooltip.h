#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// The user card shown next to the menu bar's picture: photo, user name, nickname and a
// "switch user" button. Texts and photo are those of the login current when it was built.
// Top-level tool window; GUI thread.
class UserTooltip : public QWidget {
    Q_OBJECT
public:
    UserTooltip();
    ~UserTooltip() override;

    void showAt(const QPoint& position);
    // Hides the card after a second unless the pointer enters it first.
    void hideLater();

signals:
    void sigReboot(int code);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_imageLabel;
    QTimer* m_hideTimer;
};
