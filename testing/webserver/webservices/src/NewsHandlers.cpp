#include "MarketData.h"

#include <QV/Testing/Universe.h>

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
    const char* englishTopic;
};

// The channels of the lower tab area's news tabs, in their order: news, announcements, research.
const Channel kChannels[] = {{"50", "公司新闻", "Company news"}, {"51", "公告", "Announcement"}, {"53", "研报", "Research"}};

// The stock's name in the caller's language: the English name where the list has one.
QString displayName(const Instrument& st, bool english)
{
    if (english) {
        const Universe::Instrument* u = Universe::instance().find(st.exchange, st.code);
        if (u && !u->englishName.empty()) return QString::fromStdString(u->englishName);
    }
    return QString::fromStdString(st.name);
}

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
    // Titles in the caller's language, as its header names it; an English one leads with its
    // topic and number, as the long English names would hide them in the list.
    const QString name = displayName(*st, r.english);
    const QString title = r.english ? QStringLiteral("%2 %3: %1") : QString::fromUtf8("%1 %2：第%3条");
    const QString topic = QString::fromUtf8(r.english ? ch->englishTopic : ch->topic);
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
            o["title"] = title.arg(name, topic).arg(index);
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

QString cell(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(label.toHtmlEscaped(), value.toHtmlEscaped());
}

} // namespace

void addNewsHandlers(Handlers& out)
{
    out["/TorvexStock/hot/getHotSubject"] = news;
}

bool f10Page(const std::string& exchange, const std::string& code, bool english, std::string& html)
{
    const Instrument* st = findInstrument(code, exchange);
    if (!st)
        return false;
    const Universe::Instrument* u = Universe::instance().find(st->exchange, st->code);
    const QString name = displayName(*st, english);
    QString industry = QStringLiteral("--");
    if (u && u->industry >= 0 && u->industry < static_cast<int>(Universe::industries().size())) {
        const Universe::Industry& i = Universe::industries()[static_cast<std::size_t>(u->industry)];
        industry = QString::fromUtf8(english ? i.english : st->exchange == "HKEX" ? i.traditional : i.simplified);
    }
    auto text = [english](const char* chinese, const char* inEnglish) {
        return QString::fromUtf8(english ? inEnglish : chinese);
    };
    const QString key = QStringLiteral("%1.%2").arg(QString::fromStdString(st->code), QString::fromStdString(st->exchange));
    QString page = QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">"
                                  "<title>%2 %3 F10</title></head>\n<body>\n<h1>%2 (%3)</h1>\n<h2>%4</h2>\n<table>\n")
                       .arg(english ? QStringLiteral("en") : QStringLiteral("zh"), name.toHtmlEscaped(), key.toHtmlEscaped(),
                            text("公司概况", "Company profile"));
    page += cell(text("代码", "Code"), key);
    page += cell(text("名称", "Name"), name);
    page += cell(text("行业", "Industry"), industry);
    page += cell(text("昨收", "Previous close"), QString::number(st->preClose, 'f', u ? u->decimals : 2));
    // The stock's own capital and ratios, as its profile and quotes carry them.
    if (u && u->floatShares > 0) {
        page += cell(text("总股本", "Total shares"), QString::number(u->totalShares, 'f', 0));
        page += cell(text("流通股本", "Float shares"), QString::number(u->floatShares, 'f', 0));
        page += cell(text("市盈率", "P/E"), QString::number(u->peRatio, 'f', 2));
        page += cell(text("市净率", "P/B"), QString::number(u->pbRatio, 'f', 2));
    }
    page += QStringLiteral("</table>\n</body></html>\n");
    html = page.toStdString();
    return true;
}

} // namespace webmarket
} // namespace Testing
} // namespace QV
