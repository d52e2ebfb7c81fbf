#pragma once

#include <QListView>

// The stock search popup's result list. Typed characters are not searched in the list: they
// go on to the popup, which hands them to the input line. GUI thread.
class SpiritListView : public QListView {
    Q_OBJECT
public:
    explicit SpiritListView(QWidget* parent = nullptr) : QListView(parent) {}

    void forwardKeyPress(QKeyEvent* event) { QListView::keyPressEvent(event); }

signals:
    void mouseEnter();
    void mouseLeave();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
