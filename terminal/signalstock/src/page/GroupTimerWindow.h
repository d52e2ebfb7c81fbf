#pragma once

#include <SarvikChartLib/BaseWindow.h>

#include <SarvikBLL/StockSearch.h>

class GroupTimerWidget;

// The four-chart time-share window; Escape hides it with its charts as they are. GUI thread.
class GroupTimerWindow : public BaseWindow {
    Q_OBJECT
public:
    GroupTimerWindow();

    void setStock(const StockSearch& stock);
    GroupTimerWidget* group() const { return groupWidget; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GroupTimerWidget* groupWidget;
};
