#pragma once

#include <SarvikBLL/TimerKLineSendData.h>

#include <KLineViewKit/AxisRecords.h>

#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <memory>

class HistoryTimerChannel;
class QThread;
class TargetTitle;
class TimerPannal;
class TimerTargetPannal;
class TimerThumb;

// The time-share chart of one past day: price line, volume, time axis and a title line with
// the date and legend. Its channel runs on a thread of its own. GUI thread.
class HistoryTimer : public QWidget {
    Q_OBJECT
public:
    explicit HistoryTimer(QWidget* parent = nullptr);
    ~HistoryTimer() override;

    void setSendData(TimerKLineSendData data);
    void getAllTime();
    const TimerKLineSendData& currentDay() const { return sendData; }

    TargetTitle* titleLine() const { return title; }
    TimerPannal* pricePanel() const { return pannal; }
    TimerTargetPannal* volumePanel() const { return targetPannal; }
    TimerThumb* axis() const { return thumb; }
    HistoryTimerChannel* timerChannel() const { return channel; }
    bool crossOn() const { return crossOnFlag; }

signals:
    void stockChanged(TimerKLineSendData hd);

public slots:
    void getAllTimeComplate(TimerKLineSendData hd);
    void getTimerDataChanged(TimerKLineSendData hd);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void tcpReloaded();

private:
    struct StatusGuard;

    bool isShown(const TimerKLineSendData& hd) const { return hd.exchange == sendData.exchange && hd.code == sendData.code; }
    void thumbCommplate(const TimerThumbArg& arg);
    void getTarget();

    TargetTitle* title;
    HistoryTimerChannel* channel;
    QThread* thread;
    TimerThumb* thumb;
    TimerPannal* pannal;
    TimerTargetPannal* targetPannal;
    bool crossOnFlag = false;
    TimerKLineSendData sendData;
    std::shared_ptr<StatusGuard> statusGuard;
    boost::signals2::scoped_connection statusConnection;
};
