#include <SarvikBLL/NewsCache.h>

#include <QReadLocker>
#include <QWriteLocker>
#include <QV/Base/Common/WallClock.h>

const QList<UINewsModel>& MapCacheNewsModel::getNews(const QString& category)
{
    auto it = newsByType.constFind(category);
    if (it == newsByType.constEnd()) return emptyList;
    lastTime = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs());
    return it.value();
}

void MapCacheNewsModel::updateNews(const QString& category, const QList<UINewsModel>& list)
{
    lastTime = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs());
    newsByType.insert(category, list);
}

NewsCache::NewsCache(QObject* parent) : QObject(parent) {}

void NewsCache::updateNewsMap(const QString& key, const MapCacheNewsModel& record)
{
    if (key == QLatin1String(".")) return;
    {
        QWriteLocker lock(&m_lock);
        auto it = newsMap.find(key);
        if (it != newsMap.end()) {
            it->lastTime = record.lastTime;
            it->newsByType = record.newsByType;
            it->emptyList = record.emptyList;
        } else {
            // Full: start afresh rather than drop the oldest.
            if (newsMap.size() >= MaxCount) newsMap.clear();
            newsMap.insert(key, record);
        }
    }
    emit newsChanged(key);
}

QList<UINewsModel> NewsCache::getNews(const QString& key, const QString& category)
{
    QWriteLocker lock(&m_lock);
    auto it = newsMap.find(key);
    if (it == newsMap.end()) return QList<UINewsModel>();
    return it->getNews(category);
}

QMap<QDateTime, QList<InformationNewsData>> NewsCache::getMineNews(const QString& key, const QString& kind,
                                                                  const std::map<QDateTime, int>& timePoints)
{
    QMap<QDateTime, QList<InformationNewsData>> result;
    if (kind != QLatin1String("dk") || timePoints.empty()) return result;
    QWriteLocker lock(&m_lock);
    auto it = newsMap.find(key);
    if (it == newsMap.end()) return result;
    const QList<UINewsModel> news = it->getNews(QStringLiteral("53"));
    for (const auto& point : timePoints) {
        QList<InformationNewsData> markers;
        for (const UINewsModel& item : news) {
            if (item.newsTime != point.first) continue;
            InformationNewsData marker;
            marker.text = QStringLiteral("%1 %2").arg(item.timeText, item.title);
            marker.link = item.link;
            markers.append(marker);
        }
        if (!markers.isEmpty()) result.insert(point.first, markers);
    }
    return result;
}

int NewsCache::count() const
{
    QReadLocker lock(&m_lock);
    return newsMap.size();
}
