#pragma once

#include <SarvikBLL/Export.h>

#include <KLineViewKit/ChartData.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <map>

// One news item.
struct SARVIKBLL_API UINewsModel {
    UINewsModel() = default;
    UINewsModel(const QString& title, const QString& link, const QString& timeText)
        : title(title), link(link), timeText(timeText)
    {
    }
    QString title;
    QString link;
    QString timeText;
    QDateTime newsTime;
};

// The news of one stock by category ("50", "51", "53").
class SARVIKBLL_API MapCacheNewsModel {
public:
    // The category's list (refreshing lastTime), or an empty list.
    const QList<UINewsModel>& getNews(const QString& category);
    void updateNews(const QString& category, const QList<UINewsModel>& list);
    const QDateTime& getLastTime() const { return lastTime; }

    QDateTime lastTime;
    QMap<QString, QList<UINewsModel>> newsByType;
    QList<UINewsModel> emptyList;
};

// The news of the stocks looked at last (at most MaxCount, then it starts afresh), and the
// news markers of the daily K-line chart. Any thread; results are copies.
class SARVIKBLL_API NewsCache : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxCount = 10;
    static NewsCache* getInstance();

    void updateNewsMap(const QString& key, const MapCacheNewsModel& record);
    QList<UINewsModel> getNews(const QString& key, const QString& category);
    QMap<QDateTime, QList<InformationNewsData>> getMineNews(const QString& key, const QString& kind,
                                                           const std::map<QDateTime, int>& timePoints);
    int count() const;

signals:
    void newsChanged(const QString& key);

private:
    explicit NewsCache(QObject* parent = nullptr);
    friend struct LoadTimeSingletons;

    QMap<QString, MapCacheNewsModel> newsMap;
    mutable QReadWriteLock m_lock;
    QList<UINewsModel> emptyList;
};
