#pragma once

#include <QListView>

// The picker's result list; tells when the mouse comes and goes, and takes the arrow keys the
// picker hands it. GUI thread.
class TimerSpiritListView : public QListView {
    Q_OBJECT
public:
    explicit TimerSpiritListView(QWidget* parent = nullptr);
    void handleKey(QKeyEvent* event) { keyPressEvent(event); }

signals:
    void mouseEnter();
    void mouseLeave();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
