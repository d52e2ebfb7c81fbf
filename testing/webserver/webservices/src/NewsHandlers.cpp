#include "MarketData.h"

#include <QJsonArray>

#include <algorithm>

namespace QV {
namespace Testing {
namespace webmarket {

namespace {

constexpr int kItemsPerChannel = 1000;
constexpr int kMaxAmount = 5000;
constexpr int kItemsPerDay = 10;

struct Channel {
    const char* id;
    const char* topic;
};

// The channels of the lower tab area's news tabs, in their order: news, announcements, research.
const Channel kChannels[] = {{"50", "公司新闻"}, {"51", "公告"}, {"53", "研报"}};

// Links a page must not follow blindly: scripts, local files, markup in the address, a very
// long one and none at all, among the plain ones.
QString hostileLink(int n)
{
    switch (n % 7) {
    case 0:
        return QStringLiteral("javascript:alert(document.cookie)");
    case 1:
        return QStringLiteral("file:///etc/passwd");
    case 2:
        return QStringLiteral("https://news.example/item?q=<script>alert(1)</script>");
    case 3:
        return QStringLiteral("https://news.example/\"onmouseover=\"alert(1)");
    case 4:
        return QStringLiteral("data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==");
    case 5:
        return QStringLiteral("https://news.example/") + QString(4096, QLatin1Char('a'));
    default:
        return QString();
    }
}

Reply news(const Request& r)
{
    const Instrument* st = findInstrument(r.data.value("code").toString().toStdString(),
                                          r.data.value("exchange").toString().toStdString());
    if (!st)
        return fail(WebServices::NoSuchStock, "no such stock");
    const QString channel = r.data.value("channel").toString();
    const Channel* ch = nullptr;
    for (const Channel& c : kChannels)
        if (channel == QLatin1String(c.id))
            ch = &c;
    if (!ch)
        return fail(WebServices::BadRequest, "unknown channel");
    const int amount = r.data.value("amount").toInt();
    if (amount > kMaxAmount)
        return fail(WebServices::BadRequest, "too many items asked");
    const int n = std::min(std::max(0, amount), kItemsPerChannel);

    // Newest first, ten a trading day at 08:00, 08:55, ... local time, none after the clock.
    const ServerClock::Market market = marketOf(st->exchange);
    int minuteNow = 0;
    int day = today(r.clock, market, &minuteNow);
    const std::int64_t now = r.clock.nowMs();
    const QString name = QString::fromStdString(st->name);
    const QString code = QString::fromStdString(st->code);
    QJsonArray list;
    int index = 0;
    for (; list.size() < n; --day) {
        if (!isTradingDay(day))
            continue;
        for (int slot = kItemsPerDay - 1; slot >= 0 && list.size() < n; --slot) {
            const std::int64_t at = epochMsOf(market, day, 8 * 60 + slot * 55);
            if (at > now)
                continue;
            ++index;
            QJsonObject o;
            o["title"] = QString::fromUtf8("%1 %2：第%3条").arg(name, QString::fromUtf8(ch->topic)).arg(index);
            o["details_url"] = index % 50 == 0 ? hostileLink(index / 50)
                                               : QStringLiteral("https://news.example/%1/%2/%3.html")
                                                     .arg(QLatin1String(ch->id), code)
                                                     .arg(index);
            o["news_time"] = static_cast<double>(at);
            list.append(o);
        }
    }
    return ok(list);
}

} // namespace

void addNewsHandlers(Handlers& out)
{
    out["/TorvexStock/hot/getHotSubject"] = news;
}

} // namespace webmarket
} // namespace Testing
} // namespace QV
