#include <SarvikBLL/OmsConvertClock.h>

#include <SarvikBLL/Utility.h>

#include <QV/Base/Common/WallClock.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
constexpr qint64 kDay = 86400;
// Qt takes the local form of these instants from localtime_r/mktime; outside them it has
// rules of its own, which the plain construction keeps.
constexpr qint64 kFirstSecond = 366 * kDay;     // 1971-01-02
constexpr qint64 kLastSecond = 2145916800 - kDay; // 2037-12-31
// Wider than any daylight-saving step, so a change just outside a day still counts.
constexpr qint64 kMargin = 3 * 3600;

struct Day {
    qint64 julian = -1;
    int offset = 0;
    bool uniform = false;
};

struct Days {
    bool tzSet = false;
    std::string tz;
    Day days[4];
    unsigned next = 0;
};

thread_local Days t_days;

bool inRange(qint64 seconds)
{
    return seconds >= kFirstSecond && seconds < kLastSecond;
}

// The local offset of an instant from the zone data the C library holds: localtime_r does
// not look at the zone file again.
bool offsetAt(qint64 seconds, int& offset)
{
    if (!inRange(seconds)) return false;
    const time_t t = static_cast<time_t>(seconds);
    tm local;
    if (!localtime_r(&t, &local)) return false;
    offset = static_cast<int>(local.tm_gmtoff);
    return true;
}

// The days learnt under another TZ are of no use.
void followZone(Days& c)
{
    const char* tz = std::getenv("TZ");
    const bool set = tz != nullptr;
    if (set == c.tzSet && (!set || c.tz == tz)) return;
    c.tzSet = set;
    c.tz = set ? tz : "";
    for (Day& d : c.days) d = Day();
}

const Day& dayOf(qint64 julian)
{
    Days& c = t_days;
    followZone(c);
    for (const Day& d : c.days) {
        if (d.julian == julian) return d;
    }
    Day& d = c.days[c.next++ % 4];
    d = Day();
    d.julian = julian;
    // Once per day learnt: the zone may have changed since the library last read it.
    tzset();
    const qint64 start = (julian - kEpochJulianDay) * kDay; // local midnight, counted as UTC
    int guess = 0;
    int offset = 0;
    int before = 0;
    int after = 0;
    if (offsetAt(start + kDay / 2, guess) && offsetAt(start + kDay / 2 - guess, offset)
        && offsetAt(start - kMargin - offset, before) && offsetAt(start + kDay + kMargin - offset, after)) {
        d.offset = offset;
        d.uniform = before == offset && after == offset;
    }
    return d;
}

} // namespace

QDateTime OmsConvertClock::localDateTime(int date, int time)
{
    const int given = date;
    if (date == 0) {
        // Today, as the terminal's clock gives it.
        const time_t now = static_cast<time_t>(QV::Base::Common::WallClock::nowMs() / 1000);
        tm local;
        if (localtime_r(&now, &local)) date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    }
    if (date > 0 && time >= 0 && time / 10000000 <= 23 && time / 100000 % 100 <= 59 && time / 1000 % 100 <= 59) {
        const QDate day(date / 10000, date / 100 % 100, date % 100);
        const QTime clock(time / 10000000, time / 100000 % 100, time / 1000 % 100);
        if (day.isValid()) {
            const Day& d = dayOf(day.toJulianDay());
            const qint64 wall = (day.toJulianDay() - kEpochJulianDay) * kDay + clock.msecsSinceStartOfDay() / 1000;
            int offset = 0;
            // The instant is checked against the zone as well: a zone changed under a kept day
            // falls back.
            if (d.uniform && offsetAt(wall - d.offset, offset) && offset == d.offset)
                return QDateTime(day, clock, Qt::OffsetFromUTC, offset);
        }
    }
    return Utility::IntToQDateTimeSecond(given, time);
}

QString OmsConvertClock::shiftedText(const QDateTime& t, qint64 seconds, const QString& format)
{
    if (t.isValid() && t.timeSpec() != Qt::LocalTime) {
        const qint64 ms = t.toMSecsSinceEpoch() + seconds * 1000;
        const qint64 whole = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        int offset = 0;
        if (offsetAt(whole, offset)) return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset).toString(format);
    }
    return t.toLocalTime().addSecs(seconds).toString(format);
}
