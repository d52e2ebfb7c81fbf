#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/NewsChannel.h>

#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <gtest/gtest.h>

namespace {

TEST(NewsChannel, StoresEveryChannelAndReplacesTheStock)
{
    QStringList asked;
    int round = 0;
    NewsChannel channel([&](const QString& code, const QString& exchange, const QString& kind,
                            ResponseListDataTemplate<ReceiveNewsData>& news, int amount, int type) {
        asked << QStringLiteral("%1 %2 %3 %4 %5").arg(code, exchange, kind).arg(amount).arg(type);
        if (kind != QLatin1String("50")) return;  // the other channels fail
        ReceiveNewsData item;
        item.title = QStringLiteral("title %1").arg(round);
        item.details_url = QStringLiteral("https://news/1");
        item.news_time = 1716897600000ull;  // 2024-05-28 12:00 UTC: that date in any zone within 11 hours
        news.append(item);
    });
    channel.getNews(QStringLiteral("600000"), 5);
    EXPECT_EQ(asked, QStringList({"600000 SESH 50 1000 0", "600000 SESH 51 1000 0", "600000 SESH 53 1000 0"}));

    const auto list = NewsCache::getInstance()->getNews(QStringLiteral("600000.5"), QStringLiteral("50"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].title, "title 0");
    EXPECT_EQ(list[0].timeText, "2024/05/28");
    EXPECT_TRUE(NewsCache::getInstance()->getNews(QStringLiteral("600000.5"), QStringLiteral("51")).isEmpty());

    round = 1;
    channel.getNews(QStringLiteral("600000"), 5);
    EXPECT_EQ(NewsCache::getInstance()->getNews(QStringLiteral("600000.5"), QStringLiteral("50"))[0].title, "title 1");

    asked.clear();
    channel.getNews(QString(), 5);
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
