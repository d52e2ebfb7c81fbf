#include <KLineViewKit/StockTimeMap.h>

StockTimeMap::StockTimeMap(QObject* parent) : QObject(parent) {}

StockTimeMap::~StockTimeMap() = default;

void StockTimeMap::addDateTime(const QDateTime& t)
{
    allTimeMap.emplace(t, 0);
}

void StockTimeMap::setKeyValue(const QDateTime& t, int value)
{
    allTimeMap[t] = value;
}

void StockTimeMap::setDateTime(std::map<QDateTime, int>& times)
{
    resetStartTimeOrEndTime();
    if (&times != &allTimeMap) allTimeMap = times;
}

void StockTimeMap::init()
{
    allTimeMap.clear();
    resetStartTimeOrEndTime();
}

void StockTimeMap::resetStartTimeOrEndTime()
{
    startTime = QDateTime();
    endTime = QDateTime();
}

QDateTime StockTimeMap::getIndexOneTime() const
{
    return allTimeMap.empty() ? QDateTime() : allTimeMap.begin()->first;
}

void StockTimeMap::setTime(const QDateTime& start, const QDateTime& end)
{
    startTime = start;
    endTime = end;
}

bool StockTimeMap::isDynamicSend(int count) const
{
    if (startTime.isNull() || allTimeMap.empty()) return false;
    int index = 0;
    for (auto it = allTimeMap.begin(); it != allTimeMap.end(); ++it) {
        if (it->first == startTime || std::next(it) == allTimeMap.end()) break;
        ++index;
    }
    return index < count;
}
