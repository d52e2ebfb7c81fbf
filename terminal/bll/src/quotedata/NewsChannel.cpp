#include <SarvikBLL/NewsChannel.h>

#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/StockHotService.h>
#include <SarvikBLL/Utility.h>

#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCore/UnixTimeToQDateTime.h>
#include <QV/Base/Common/WallClock.h>

NewsChannel::NewsChannel() : NewsChannel(&StockHotService::GetNews) {}

NewsChannel::NewsChannel(Fetch fetch) : m_dateFormat(QStringLiteral("yyyy/MM/dd")), m_fetch(std::move(fetch)) {}

void NewsChannel::getNews(const QString& code, int exchange)
{
    if (code.isEmpty()) return;
    const QString webExchange = Utility::exchangeIntToWebExchange(exchange);
    MapCacheNewsModel record;
    for (const char* channel : {"50", "51", "53"}) {
        ResponseListDataTemplate<ReceiveNewsData> answer;
        if (m_fetch) m_fetch(code, webExchange, QString::fromLatin1(channel), answer, 1000, 0);
        QList<UINewsModel> items;
        for (const ReceiveNewsData& news : answer) {
            const QDateTime time = UnixTimeToQDateTime::UnixMilliSecondToQDateTime(qint64(news.news_time));
            UINewsModel item(news.title, news.details_url, time.toString(m_dateFormat));
            item.newsTime = time;
            items.append(item);
        }
        record.lastTime = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs());
        record.newsByType[QString::fromLatin1(channel)] = items;
    }
    NewsCache::getInstance()->updateNewsMap(QStringLiteral("%1.%2").arg(code).arg(exchange), record);
}
