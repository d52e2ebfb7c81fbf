#include <KLineViewKit/TargetTimeAxis.h>

#include <utility>

bool TargetTimeAxis::fromTimes(QVector<QDateTime> times, TargetTimeAxis& out)
{
    for (int i = 1; i < times.size(); ++i)
        if (!(times.at(i - 1) < times.at(i))) return false;
    out.times = std::move(times);
    return true;
}
