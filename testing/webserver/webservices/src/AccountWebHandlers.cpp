#include "AccountWebHandlers.h"

#include "MarketData.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace QV::Testing::accountweb {

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string str(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString().toStdString();
}

double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// "yyyy-MM-dd hh:mm:ss" of a yyyymmdd date and an hhmmss time.
QString dateTime(int date, int time)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date / 10000 % 10000, date / 100 % 100, date % 100,
                  time / 10000 % 100, time / 100 % 100, time % 100);
    return QString::fromLatin1(buf);
}

QString clockTime(int time)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", time / 10000 % 100, time / 100 % 100, time % 100);
    return QString::fromLatin1(buf);
}

// The display text of an order status of the order system, in the caller's language.
QString statusName(int status, bool english)
{
    static const char* const chinese[] = {"",     "待报", "已报",     "部分成交", "已成交",
                                          "已撤单", "已拒绝", "已失效", "待改",     "待撤"};
    static const char* const inEnglish[] = {"",          "Pending",  "Submitted", "Part filled", "Filled",
                                            "Cancelled", "Rejected", "Expired",   "Amending",    "Cancelling"};
    if (status < 0 || status > 9) return QString();
    return QString::fromUtf8(english ? inEnglish[status] : chinese[status]);
}

// The terminal names its interface language in the header's user agent.
bool englishCaller(const Call& c)
{
    return c.header.value("ua").toObject().value("language").toString() == QLatin1String("en_US");
}

int stockIdOf(const std::string& code, const std::string& exchange)
{
    static const std::map<std::pair<std::string, std::string>, int> ids = [] {
        std::map<std::pair<std::string, std::string>, int> out;
        const auto& list = WebServices::instruments();
        for (std::size_t i = 0; i < list.size(); ++i)
            out.emplace(std::make_pair(list[i].code, list[i].exchange), static_cast<int>(i) + 1);
        return out;
    }();
    const auto it = ids.find(std::make_pair(code, exchange));
    return it == ids.end() ? 0 : it->second;
}

QJsonObject stockBlock(const std::string& code, const std::string& exchange, const std::string& name)
{
    QJsonObject o;
    o["stock_id"] = stockIdOf(code, exchange);
    o["code"] = q(code);
    o["exchange"] = q(exchange);
    o["name"] = q(name);
    o["is_suspend"] = 0;
    o["type"] = exchange == "NASDAQ" || exchange == "NYSE" ? 2 : 1;
    return o;
}

// The date range of a history query: both dates given, or today when neither is.
bool rangeOf(const Services& sv, const Call& c, int& from, int& to)
{
    from = c.data.value("strdate").toInt();
    to = c.data.value("enddate").toInt();
    if (from == 0 && to == 0 && sv.store.history.today)
        from = to = sv.store.history.today();
    if (to == 0)
        to = from;
    return from <= to;
}

// Records after the one named by "min_order_seq" (all when empty or unknown), at most
// "query_num" of them (none for 0 or less).
template <class R, class Seq>
std::vector<R> page(std::vector<R> all, const Call& c, Seq seqOf, int defaultCount)
{
    const std::string after = str(c.data, "min_order_seq");
    if (!after.empty()) {
        auto it = std::find_if(all.begin(), all.end(), [&](const R& r) { return seqOf(r) == after; });
        if (it != all.end())
            all.erase(all.begin(), it + 1);
    }
    const int count = c.data.contains("query_num") ? c.data.value("query_num").toInt() : defaultCount;
    if (count <= 0)
        return {};
    if (all.size() > static_cast<std::size_t>(count))
        all.resize(static_cast<std::size_t>(count));
    return all;
}

// The history answers are written as text: a year of orders is tens of thousands of records,
// which the JSON classes build far too slowly for the client's time limit.
class JsonText {
public:
    JsonText& key(const char* k)
    {
        comma();
        m_out += '"';
        m_out += k;
        m_out += "\":";
        m_fresh = true;
        return *this;
    }
    JsonText& text(const std::string& v)
    {
        comma();
        m_out += '"';
        for (unsigned char ch : v) {
            switch (ch) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (ch < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                    m_out += buf;
                } else {
                    m_out += static_cast<char>(ch);
                }
            }
        }
        m_out += '"';
        return *this;
    }
    JsonText& text(const QString& v) { return text(v.toStdString()); }
    JsonText& text(const char* v) { return text(std::string(v)); }
    JsonText& number(double v)
    {
        comma();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.12g", std::isfinite(v) ? v : 0.0);
        m_out += buf;
        return *this;
    }
    JsonText& open(char bracket)
    {
        comma();
        m_out += bracket;
        m_fresh = true;
        return *this;
    }
    JsonText& close(char bracket)
    {
        m_out += bracket;
        m_fresh = false;
        return *this;
    }
    const std::string& str() const { return m_out; }

private:
    void comma()
    {
        if (!m_fresh && !m_out.empty())
            m_out += ',';
        m_fresh = false;
    }
    std::string m_out;
    bool m_fresh = true;
};

void writeStock(JsonText& j, const std::string& code, const std::string& exchange, const std::string& name)
{
    j.key("stock_info").open('{');
    j.key("stock_id").number(stockIdOf(code, exchange));
    j.key("code").text(code);
    j.key("exchange").text(exchange);
    j.key("name").text(name);
    j.key("is_suspend").number(0);
    j.key("type").number(exchange == "NASDAQ" || exchange == "NYSE" ? 2 : 1);
    j.close('}');
}

// The success answer with a body written as text.
WebResponse answerText(Services& sv, const std::string& data)
{
    WebResponse r = sv.answer(QJsonValue());
    const std::size_t end = r.body.rfind('}');
    if (end != std::string::npos)
        r.body = r.body.substr(0, end) + ",\"response_data\":" + data + "}";
    return r;
}

WebResponse orders(Services& sv, const Call& c)
{
    std::string why;
    WebServices::User* u = sv.tradeUser(why);
    if (!u)
        return sv.refuse(WebServices::NotTradeLoggedIn, why);
    if (!sv.store.history.orders)
        return sv.previous();
    int from = 0, to = 0;
    std::vector<HistoryOrder> rows;
    if (rangeOf(sv, c, from, to))
        rows = page(sv.store.history.orders(u->fundsAccount, from, to), c,
                    [](const HistoryOrder& h) { return h.orderId; }, 999999);
    const bool english = englishCaller(c);
    JsonText j;
    j.open('{').key("details").open('[');
    double buy = 0, sell = 0;
    for (const HistoryOrder& h : rows) {
        j.open('{');
        j.key("order_seq").text(h.orderId);
        j.key("exchange").text(h.webExchange);
        j.key("code").text(h.code);
        j.key("name").text(h.name);
        j.key("dir").number(h.side == 2 ? -1 : 1);
        j.key("orderprice").number(h.price);
        j.key("orderqty").number(static_cast<double>(h.quantity));
        j.key("matchqty").number(static_cast<double>(h.filled));
        j.key("cancelqty").number(static_cast<double>(h.status == 5 ? h.quantity - h.filled : 0));
        j.key("matchamt").number(round3(h.filledAmount));
        j.key("orderstatus").text(statusName(h.status, english));
        j.key("orderstatusval").text(std::to_string(h.status));
        j.key("errormsg").text(h.statusText);
        j.key("avg_trade_price")
            .text(h.filled > 0 ? QString::number(h.filledAmount / static_cast<double>(h.filled), 'f', 3) : QString());
        j.key("type").text("2");
        j.key("type_text").text(english ? QStringLiteral("Limit") : QString::fromUtf8("限价单"));
        j.key("ordertime").text(clockTime(h.time));
        const QString when = dateTime(h.date, h.time);
        j.key("orderdatetime").text(when);
        j.key("orderdatetime_new").text(when);
        j.key("bj_date_time").text(when);
        writeStock(j, h.code, h.webExchange, h.name);
        j.close('}');
        (h.side == 2 ? sell : buy) += h.filledAmount;
    }
    j.close(']');
    j.key("total_buy_amt").number(round3(buy));
    j.key("total_sale_amt").number(round3(sell));
    j.close('}');
    return answerText(sv, j.str());
}

WebResponse deals(Services& sv, const Call& c)
{
    std::string why;
    WebServices::User* u = sv.tradeUser(why);
    if (!u)
        return sv.refuse(WebServices::NotTradeLoggedIn, why);
    if (!sv.store.history.deals)
        return sv.previous();
    int from = 0, to = 0;
    std::vector<HistoryDeal> rows;
    if (rangeOf(sv, c, from, to))
        rows = page(sv.store.history.deals(u->fundsAccount, from, to), c,
                    [](const HistoryDeal& d) { return d.dealId; }, 99999);
    JsonText j;
    j.open('{').key("details").open('[');
    for (const HistoryDeal& d : rows) {
        j.open('{');
        // A deal's own number is its "order_seq" (the paging cursor); the order it fills is
        // its "depute_seq", the order (委托) number the deals table shows under that title.
        j.key("order_seq").text(d.dealId);
        j.key("depute_seq").text(d.orderId);
        j.key("exchange").text(d.webExchange);
        j.key("code").text(d.code);
        j.key("name").text(d.name);
        j.key("dir").number(d.side == 2 ? -1 : 1);
        j.key("match_qty").number(static_cast<double>(d.quantity));
        j.key("match_price").number(d.price);
        j.key("matchamt").number(round3(d.price * static_cast<double>(d.quantity)));
        j.key("matchtype").text("0");
        j.key("tdate").number(d.date);
        j.key("match_time").number(d.time);
        const QString when = dateTime(d.date, d.time);
        j.key("exchange_date").text(when);
        j.key("exchange_time").text(clockTime(d.time));
        j.key("exchange_date_time_new").text(when);
        j.key("bj_date_time").text(when);
        writeStock(j, d.code, d.webExchange, d.name);
        j.close('}');
    }
    j.close(']').close('}');
    return answerText(sv, j.str());
}

// Lendable stocks by code, 30 a page after the code "min_order_seq" names; past the end an
// empty page. Only ordinary stocks lend: no index, warrant, bull/bear contract or option. Each
// row's price is the quote server's of the moment where the backend gives its figures, so the
// list shows what the stock's quote page shows. Locate fees come in the three forms the page
// shows: 0, none ("--") and 0.01 a share with a minimum of 5.
WebResponse lendable(Services& sv, const Call& c)
{
    if (!sv.loggedIn())
        return sv.refuse(WebServices::NotLoggedIn, "not logged in");
    const std::string market = c.data.contains("market") ? str(c.data, "market") : std::string("US");
    QString prefix = c.data.value("code").toString().toUpper();
    const std::string after = str(c.data, "min_order_seq");
    const int count = c.data.contains("query_num") ? c.data.value("query_num").toInt() : 30;
    std::vector<std::pair<std::string, const WebServices::Instrument*>> rows;
    for (const auto& st : WebServices::instruments()) {
        const bool us = st.exchange == "NASDAQ" || st.exchange == "NYSE";
        const bool wanted = market == "US" ? us : market == "HK" ? st.exchange == "HKEX" : false;
        if (wanted && webmarket::kindOf(st.code, st.exchange) == webmarket::Kind::Stock
            && QString::fromStdString(st.code).toUpper().startsWith(prefix))
            rows.emplace_back(st.code, &st);
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const WebServices::Instrument*> page;
    for (const auto& row : rows) {
        if (count <= 0 || static_cast<int>(page.size()) >= std::min(count, 500))
            break;
        if (!after.empty() && row.first <= after)
            continue;
        page.push_back(row.second);
    }
    std::map<std::string, WebServices::QuoteFigures> figures;
    if (sv.quotes && *sv.quotes && !page.empty()) {
        std::set<std::string> keys;
        for (const WebServices::Instrument* st : page) keys.insert(st->exchange + ":" + st->code);
        figures = (*sv.quotes)(keys);
    }
    QJsonArray list;
    for (const WebServices::Instrument* row : page) {
        const WebServices::Instrument& st = *row;
        static const char* const fees[][2] = {{"0", "0"}, {"--", "--"}, {"0.01", "5"}};
        const int kind = stockIdOf(st.code, st.exchange) % 3;
        // The stock's own lombard rate, as its information gives it on the same page.
        const QString lombard = QString::number(webmarket::lombardPercent(st.code));
        QJsonObject margin;
        margin["lombard_rate"] = lombard + "%";
        margin["impawn_rate"] = lombard;
        margin["locate_fee"] = fees[kind][0];
        margin["min_locate_fee"] = fees[kind][1];
        double last = webmarket::lastPrice(st), pre = st.preClose;
        const auto quoted = figures.find(st.exchange + ":" + st.code);
        if (quoted != figures.end() && quoted->second.last > 0) {
            last = quoted->second.last;
            if (quoted->second.preClose > 0) pre = quoted->second.preClose;
        }
        QJsonObject o;
        o["stock_info"] = stockBlock(st.code, st.exchange, st.name);
        o["margin_info"] = margin;
        o["last_px"] = last;
        o["pre_close_px"] = pre;
        o["rise_and_fall_value"] = round3(last - pre);
        o["rise_and_fall_rate"] = QString::number(webmarket::changeRatio(last, pre) * 100.0, 'f', 2) + "%";
        list.append(o);
    }
    return sv.answer(list);
}

// The US pre-market session's times, which the order ticket cuts out around the "~".
WebResponse preTrade(Services& sv, const Call&)
{
    if (!sv.loggedIn())
        return sv.refuse(WebServices::NotLoggedIn, "not logged in");
    QJsonObject r;
    r["hint_text"] = QString::fromUtf8("美股盘前交易时段 04:00~09:30（美东时间）");
    return sv.answer(r);
}

// The trade login as before, with the real service's two further answers: after two wrong
// passwords a login without a picture code is answered 10061, after five the account is
// locked (10104). A good login clears the count of an account not locked.
WebResponse tradeLogin(Services& sv, const Call& c)
{
    const QJsonObject login = c.data.value("login").toObject();
    const std::string account = str(login, "account");
    int& failures = sv.store.tradeLoginFailures[account];
    if (failures >= kLockAfterFailures)
        return sv.refuse(kTradeAccountLocked, "trade account locked after wrong passwords");
    if (failures >= kPictureCodeAfterFailures && str(c.data, "verify_code").empty())
        return sv.refuse(kPictureCodeNeeded, "picture code needed");
    WebResponse r = sv.previous();
    const QJsonObject header = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("header").toObject();
    const int code = header.value("response_code").toInt(-1);
    if (code == WebServices::WrongTradePassword)
        ++failures;
    else if (code == 0)
        failures = 0;
    return r;
}

// The watch list in the order the terminal sends (a drag or a move to the top); stocks it
// leaves out keep their places after the named ones.
WebResponse watchListOrder(Services& sv, const Call& c)
{
    if (!sv.loggedIn())
        return sv.refuse(WebServices::NotLoggedIn, "not logged in");
    WebServices::User* u = sv.user(str(c.header, "user_name"));
    if (!u)
        return sv.refuse(WebServices::WrongLogin, "unknown user");
    std::vector<std::pair<std::string, std::string>> ordered;
    for (const QJsonValue& v : c.data.value("stock_info").toArray()) {
        const QJsonObject o = v.toObject();
        const auto entry = std::make_pair(str(o, "code"), str(o, "exchange"));
        if (std::find(u->watchList.begin(), u->watchList.end(), entry) != u->watchList.end()
            && std::find(ordered.begin(), ordered.end(), entry) == ordered.end())
            ordered.push_back(entry);
    }
    for (const auto& entry : u->watchList)
        if (std::find(ordered.begin(), ordered.end(), entry) == ordered.end())
            ordered.push_back(entry);
    u->watchList = ordered;
    return sv.answer(QJsonValue());
}

} // namespace

std::map<std::string, Handler> handlers()
{
    std::map<std::string, Handler> h;
    h["/exchange/getDepute"] = orders;
    h["/exchange/getExchangeDetail"] = deals;
    h["/TorvexStock/stock/getMarginStockInfo"] = lendable;
    h["/exchange/getPreTradeInfo"] = preTrade;
    h["/auth/loginauthorization"] = tradeLogin;
    h["/TorvexStock/stock/editOptionalStock"] = watchListOrder;
    return h;
}

WebServices::User watchListUser()
{
    WebServices::User u;
    u.phone = "13600136000";
    u.password = "Watch500";
    u.userId = 10090;
    u.nickname = "watch list";
    u.userCode = "U0000010090";
    u.hkLevel2 = u.usLevel2 = true;
    // Hong Kong, mainland and US stocks in turn, up to 500.
    std::vector<std::pair<std::string, std::string>> markets[3];
    for (const auto& st : WebServices::instruments()) {
        const int m = st.exchange == "HKEX" ? 0 : st.exchange == "SESH" || st.exchange == "SESZ" ? 1
                    : st.exchange == "NASDAQ" || st.exchange == "NYSE"               ? 2
                                                                                     : -1;
        if (m >= 0)
            markets[m].emplace_back(st.code, st.exchange);
    }
    for (std::size_t i = 0; u.watchList.size() < 500; ++i) {
        bool any = false;
        for (auto& m : markets)
            if (i < m.size() && u.watchList.size() < 500) {
                u.watchList.push_back(m[i]);
                any = true;
            }
        if (!any)
            break;
    }
    return u;
}

} // namespace QV::Testing::accountweb
