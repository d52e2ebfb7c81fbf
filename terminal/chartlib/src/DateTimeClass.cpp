#include <SarvikChartLib/DateTimeClass.h>

namespace {
// Made during the library's static initialisation and kept to the end of the process, so no
// reader ever sees it go.
[[maybe_unused]] DateTimeClass& instance = DateTimeClass::getInstance();
} // namespace

DateTimeClass& DateTimeClass::getInstance()
{
    static DateTimeClass* clock = new DateTimeClass;
    return *clock;
}

QDateTime& DateTimeClass::setDateTimeMSecs(qint64 msecs)
{
    if (m_timer.isActive()) m_timer.stop();
    m_baseTime = QDateTime::fromMSecsSinceEpoch(msecs);
    m_baseMinute = m_baseTime.time().minute();
    m_elapsed = 0;
    m_timer.start(1000, this);
    return m_baseTime;
}

void DateTimeClass::timerEvent(QTimerEvent*)
{
    m_elapsed += 1000;
    const QDateTime now = m_baseTime.addMSecs(m_elapsed);
    if (now.time().minute() == m_baseMinute) return;
    m_baseTime = now;
    m_baseMinute = now.time().minute();
    m_elapsed = 0;
    emit sigMinutesChange(m_baseTime);
}
