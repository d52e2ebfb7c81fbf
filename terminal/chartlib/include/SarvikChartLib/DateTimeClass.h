#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QBasicTimer>
#include <QDateTime>
#include <QObject>

// The process-wide clock of server time. Set from the server's time, it runs on in one-second
// steps and emits sigMinutesChange when the minute changes; its stored time moves only then.
// Created while the library loads; GUI thread.
class SARVIKCHARTLIB_API DateTimeClass : public QObject {
    Q_OBJECT
public:
    static DateTimeClass& getInstance();

    QDateTime& setDateTimeMSecs(qint64 msecs);
    QDateTime& getDateTime() { return m_baseTime; }

signals:
    void sigMinutesChange(QDateTime& time);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    DateTimeClass() = default;

    QBasicTimer m_timer;
    QDateTime m_baseTime;
    int m_baseMinute = 0;
    int m_elapsed = 0;
};
