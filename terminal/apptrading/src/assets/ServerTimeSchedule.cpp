#include "ServerTimeSchedule.h"

#include <QDateTime>

#include <cmath>

int ServerTimeSchedule::clockCode(double serverMs)
{
    // 253402300799 s is 9999-12-31 23:59:59 UTC, the last second a QDateTime text can show.
    if (!std::isfinite(serverMs) || serverMs < 0 || serverMs / 1000.0 > 253402300799.0) return -1;
    const qint64 seconds = static_cast<qint64>(serverMs / 1000.0);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    if (!local.isValid()) return -1;
    const QTime t = local.time();
    const int hour = t.hour() == 0 ? 24 : t.hour();
    return hour * 10000 + t.minute() * 100 + t.second();
}

ServerTimeSchedule::Step ServerTimeSchedule::onServerTime(double serverMs)
{
    const int code = clockCode(serverMs);
    if (code < 0) return {};
    return step(code);
}

ServerTimeSchedule::Step ServerTimeSchedule::step(int c)
{
    Step s;
    if (c < 84500) return s; // 01:00:00 to 08:44:59: the poll keeps its interval
    // One refresh at a time: a download still running when the next answer comes is enough.
    bool idle = false;
    s.refresh = m_refreshing.compare_exchange_strong(idle, true);
    if (c < 211500) {
        if (m_slow && c < 90800) {
            s.intervalMs = kFastMs;
            m_slow = false;
        } else if (c >= 90800 && c < 211000 && !m_slow) {
            s.intervalMs = kSlowMs;
            m_slow = true;
        } else if (c >= 211000 && m_slow) {
            s.intervalMs = kFastMs;
            m_slow = false;
        }
    } else {
        if (m_slow && c < 211800) {
            s.intervalMs = kFastMs;
            m_slow = false;
        } else if (c >= 211800 && !m_slow) {
            s.intervalMs = kSlowMs;
            m_slow = true;
        }
    }
    return s;
}
