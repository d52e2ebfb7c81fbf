#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QListView>

// The completer's list: only Return and Enter act (while it is visible and focused), and it
// reports losing the focus. GUI thread.
class SARVIKCHARTLIB_API MyListView : public QListView {
    Q_OBJECT
public:
    explicit MyListView(QWidget* parent = nullptr) : QListView(parent) {}
    // The ordinary item-view key handling (moving the current row).
    void viewKeyPress(QKeyEvent* event) { QListView::keyPressEvent(event); }

signals:
    void sigInderEnter(const QModelIndex& index);
    void sigListLeaved();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
