#pragma once

#include <KLineViewKit/KLineViewKitExport.h>

#include <QDateTime>
#include <QObject>

#include <map>

// All bar times of the loaded history and the two times that anchor the navigator's window:
// startTime (first visible bar; null = not placed yet) and endTime (the drag origin).
// GUI thread.
class KLINEVIEWKIT_API StockTimeMap : public QObject {
    Q_OBJECT
public:
    explicit StockTimeMap(QObject* parent);
    ~StockTimeMap() override;

    void addDateTime(const QDateTime& t);
    void setKeyValue(const QDateTime& t, int value);
    void setDateTime(std::map<QDateTime, int>& times);
    void init();
    void resetStartTimeOrEndTime();
    const std::map<QDateTime, int>& getAllTimeMap() const { return allTimeMap; }
    QDateTime getIndexOneTime() const;
    int Count() const { return static_cast<int>(allTimeMap.size()); }
    QDateTime getStartTime() const { return startTime; }
    void setStartTime(const QDateTime& t) { startTime = t; }
    QDateTime getEndTime() const { return endTime; }
    void setEndTime(QDateTime t) { endTime = t; }
    void initEndTime() { endTime = QDateTime(); }
    void setTime(const QDateTime& start, const QDateTime& end);
    bool isStartTimeNull() const { return startTime.isNull(); }
    bool isEndTimeNull() const { return endTime.isNull(); }
    // True when the window starts within the first count loaded bars.
    bool isDynamicSend(int count) const;

private:
    std::map<QDateTime, int> allTimeMap;
    QDateTime startTime;
    QDateTime endTime;
};
