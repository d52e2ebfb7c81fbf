#include "AccountWebHandlers.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// The display text of an order status of the order system.
QString statusName(int status)
{
    static const char* const names[] = {"",     "待报", "已报",     "部分成交", "已成交",
                                        "已撤单", "已拒绝", "已失效", "待改",     "待撤"};
    return QString::fromUtf8(status >= 0 && status <= 9 ? names[status] : "");
}

int stockIdOf(const std::string& code, const std::string& exchange)
{
    const auto& list = WebServices::instruments();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].code == code && list[i].exchange == exchange)
            return static_cast<int>(i) + 1;
    return 0;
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
    QJsonArray list;
    double buy = 0, sell = 0;
    for (const HistoryOrder& h : rows) {
        QJsonObject o;
        o["order_seq"] = q(h.orderId);
        o["exchange"] = q(h.webExchange);
        o["code"] = q(h.code);
        o["name"] = q(h.name);
        o["dir"] = h.side == 2 ? -1 : 1;
        o["orderprice"] = h.price;
        o["orderqty"] = static_cast<double>(h.quantity);
        o["matchqty"] = static_cast<double>(h.filled);
        o["cancelqty"] = static_cast<double>(h.status == 5 ? h.quantity - h.filled : 0);
        o["matchamt"] = round3(h.filledAmount);
        o["orderstatus"] = statusName(h.status);
        o["orderstatusval"] = QString::number(h.status);
        o["errormsg"] = q(h.statusText);
        o["avg_trade_price"] = h.filled > 0 ? QString::number(h.filledAmount / static_cast<double>(h.filled), 'f', 3)
                                            : QString();
        o["type"] = "2";
        o["type_text"] = QString::fromUtf8("限价单");
        o["ordertime"] = clockTime(h.time);
        o["orderdatetime"] = dateTime(h.date, h.time);
        o["orderdatetime_new"] = dateTime(h.date, h.time);
        o["bj_date_time"] = dateTime(h.date, h.time);
        o["stock_info"] = stockBlock(h.code, h.webExchange, h.name);
        (h.side == 2 ? sell : buy) += h.filledAmount;
        list.append(o);
    }
    QJsonObject r;
    r["details"] = list;
    r["total_buy_amt"] = round3(buy);
    r["total_sale_amt"] = round3(sell);
    return sv.answer(r);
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
    QJsonArray list;
    for (const HistoryDeal& d : rows) {
        QJsonObject o;
        o["order_seq"] = q(d.orderId);
        o["depute_seq"] = q(d.dealId);
        o["exchange"] = q(d.webExchange);
        o["code"] = q(d.code);
        o["name"] = q(d.name);
        o["dir"] = d.side == 2 ? -1 : 1;
        o["match_qty"] = static_cast<double>(d.quantity);
        o["match_price"] = d.price;
        o["matchamt"] = round3(d.price * static_cast<double>(d.quantity));
        o["matchtype"] = "0";
        o["tdate"] = d.date;
        o["match_time"] = d.time;
        o["exchange_date"] = dateTime(d.date, d.time);
        o["exchange_time"] = clockTime(d.time);
        o["exchange_date_time_new"] = dateTime(d.date, d.time);
        o["bj_date_time"] = dateTime(d.date, d.time);
        o["stock_info"] = stockBlock(d.code, d.webExchange, d.name);
        list.append(o);
    }
    QJsonObject r;
    r["details"] = list;
    return sv.answer(r);
}

// Lendable stocks by code, 30 a page after the code "min_order_seq" names; past the end an
// empty page. Locate fees come in the three forms the page shows: 0, none ("--") and 0.01 a
// share with a minimum of 5.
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
        if (wanted && QString::fromStdString(st.code).toUpper().startsWith(prefix))
            rows.emplace_back(st.code, &st);
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray list;
    for (const auto& row : rows) {
        if (count <= 0 || list.size() >= std::min(count, 500))
            break;
        if (!after.empty() && row.first <= after)
            continue;
        const WebServices::Instrument& st = *row.second;
        static const char* const fees[][2] = {{"0", "0"}, {"--", "--"}, {"0.01", "5"}};
        const int kind = stockIdOf(st.code, st.exchange) % 3;
        QJsonObject margin;
        margin["lombard_rate"] = "50";
        margin["impawn_rate"] = "55";
        margin["locate_fee"] = fees[kind][0];
        margin["min_locate_fee"] = fees[kind][1];
        const double last = round3(st.preClose * 1.012);
        QJsonObject o;
        o["stock_info"] = stockBlock(st.code, st.exchange, st.name);
        o["margin_info"] = margin;
        o["last_px"] = last;
        o["pre_close_px"] = st.preClose;
        o["rise_and_fall_value"] = round3(last - st.preClose);
        o["rise_and_fall_rate"] = QString::number((last - st.preClose) / st.preClose * 100.0, 'f', 2) + "%";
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
