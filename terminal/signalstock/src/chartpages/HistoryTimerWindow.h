#pragma once

#include <SarvikBLL/TimerKLineSendData.h>

#include <SarvikChartLib/BaseWindow.h>

class HistoryTimer;

// The window of the history time-share chart; the K-line page hands it each day. GUI thread.
class HistoryTimerWindow : public BaseWindow {
    Q_OBJECT
public:
    HistoryTimerWindow();
    ~HistoryTimerWindow() override;

    void setSendData(TimerKLineSendData data);
    HistoryTimer* chart() const { return historyTimer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    HistoryTimer* historyTimer;
};
