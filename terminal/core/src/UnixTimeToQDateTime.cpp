#include <SarvikCore/UnixTimeToQDateTime.h>

#include <cstdint>

UnixTimeToQDateTime& UnixTimeToQDateTime::operator=(const UnixTimeToQDateTime&)
{
    return *this;
}

UnixTimeToQDateTime& UnixTimeToQDateTime::operator=(UnixTimeToQDateTime&&)
{
    return *this;
}

QDateTime UnixTimeToQDateTime::UnixMilliSecondToQDateTime(qint64 milliseconds)
{
    if (milliseconds < 0) return QDateTime();
    // Seconds as an unsigned 32-bit count, as the news services have always been read.
    const auto seconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(milliseconds / 1000));
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::LocalTime);
}
