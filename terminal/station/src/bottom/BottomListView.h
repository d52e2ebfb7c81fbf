#pragma once

#include <SarvikChartLib/CustomListView.h>

// The ticker's view: while the pointer rests on it (and the line is not locked) the bar takes
// no new groups, so an index does not move away under a click. GUI thread.
class BottomListView : public CustomListView {
    Q_OBJECT
public:
    explicit BottomListView(QWidget* parent = nullptr);

    bool updatesEnabled = true;
    bool lineLocked = false;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Tells the delegate the width its items share and lays them out again.
    void resizeEvent(QResizeEvent* event) override;
};
