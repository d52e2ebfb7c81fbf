#include <QV/Testing/WebServices.h>
#include <QV/Testing/Universe.h>

#include "MarketData.h"

#include "AccountWebHandlers.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace QV {
namespace Testing {

namespace {

// Upper-case hexadecimal MD5 of bytes, computed apart from the terminal's helper so that a
// fault there shows as a refused request.
std::string md5Upper(const std::string& text)
{
    unsigned char digest[16];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// A kept session is filed under the SHA-256 of its auth_code, never under the code itself.
std::string sha256Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The server side of a protected password field: Base64 of AES-128-CBC (PKCS#7), key and
// vector the first 16 bytes of the material. False when it does not decrypt.
bool unprotect(const std::string& base64, const std::string& material, std::string& plain)
{
    if (material.size() < 16 || base64.empty())
        return false;
    const QByteArray cipher = QByteArray::fromBase64(QByteArray::fromStdString(base64),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (cipher.isEmpty() || cipher.size() % 16 != 0)
        return false;
    const unsigned char* key = reinterpret_cast<const unsigned char*>(material.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(static_cast<std::size_t>(cipher.size()) + 16, '\0');
    int n1 = 0, n2 = 0;
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, key) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &n1,
                             reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size()) == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(&out[0]) + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return false;
    out.resize(static_cast<std::size_t>(n1 + n2));
    plain = out;
    return true;
}

std::string lastEight(const std::string& s)
{
    return s.size() > 8 ? s.substr(s.size() - 8) : s;
}

std::string str(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString().toStdString();
}

qint64 int64(const QJsonObject& o, const char* key)
{
    return static_cast<qint64>(o.value(QLatin1String(key)).toDouble());
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

std::vector<WebServices::Instrument> makeInstruments()
{
    // The shared list (the quote server's and the instrument files'), with each instrument's
    // name in its market's script.
    std::vector<WebServices::Instrument> out;
    for (const Universe::Instrument& i : Universe::instance().instruments())
        out.push_back({i.exchange, i.code, i.preClose, i.name});
    return out;
}

QString yearMonthDay(int yyyymmdd)
{
    return QString::asprintf("%04d/%02d/%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

QString percent(double v) { return QString::number(v, 'f', 2) + "%"; }

// A Hong Kong warrant's or bull/bear contract's terms, as the service sends them (texts, rates
// with their "%"), worked out from the contract and its price against the underlying's price
// of the same moment; a bull or bear contract also has its call price. Other kinds get none.
void derivativeTerms(QJsonObject& p, const Universe::Instrument& d, double last,
                     const WebServices::QuoteFiguresSource& quotes)
{
    using K = Universe::Kind;
    const bool warrant = d.kind == K::CallWarrant || d.kind == K::PutWarrant;
    const bool contract = d.kind == K::Bull || d.kind == K::Bear;
    if (!warrant && !contract) return;
    const bool call = d.kind == K::CallWarrant || d.kind == K::Bull;
    p["strike"] = d.strike;
    if (contract) p["p_str_price"] = QString::number(d.callPrice, 'f', 3);
    if (d.issueSize > 0) p["perc_of_still_out"] = percent(100.0 * double(d.outstanding) / double(d.issueSize));
    if (d.ratio > 0) p["conversion_ratio"] = QString::number(d.ratio);
    if (warrant) p["implied_volatility"] = percent(100.0 * d.impliedVolatility);
    if (d.lastTradingDay > 0) p["last_trade_day"] = yearMonthDay(d.lastTradingDay);
    if (d.maturity > 0) p["maturity_date"] = yearMonthDay(d.maturity);
    double spot = 0.0;
    if (const Universe::Instrument* u = Universe::instance().find(std::string(), d.underlying)) {
        spot = u->preClose;
        if (quotes) {
            const std::string key = u->exchange + ":" + u->code;
            const auto figures = quotes({key});
            const auto f = figures.find(key);
            if (f != figures.end() && f->second.last > 0) spot = f->second.last;
        }
    }
    if (last <= 0 || d.ratio <= 0 || spot <= 0) return;
    const double perShare = last * d.ratio;
    const double breakEven = call ? d.strike + perShare : d.strike - perShare;
    p["break_even_price"] = QString::number(breakEven, 'f', 3);
    p["premium"] = percent(100.0 * (call ? breakEven - spot : spot - breakEven) / spot);
    const QString gearing = QString::number(spot / perShare, 'f', 2);
    p["leverage_ratio"] = gearing;
    if (contract) p["effective_gearing"] = gearing; // a contract moves one for one with its underlying
}

double lastPrice(const WebServices::Instrument& s)
{
    return round3(s.preClose * 1.012);
}

QJsonObject stockInfo(const WebServices::Instrument& s, int id)
{
    QJsonObject o;
    o["stock_id"] = id;
    o["code"] = q(s.code);
    o["exchange"] = q(s.exchange);
    o["name"] = q(s.name);
    o["short_name"] = q(s.name);
    o["type"] = s.exchange == "NASDAQ" || s.exchange == "NYSE" ? 2 : 1;
    o["lclose"] = s.preClose;
    o["is_suspend"] = 0;
    return o;
}

} // namespace

struct WebServices::State {
    State(std::uint16_t httpsPort, std::uint16_t plainPort)
        : tls([httpsPort] {
              WebServer::Options o;
              o.tls = true;
              o.port = httpsPort;
              return o;
          }()),
          plain([plainPort] {
              WebServer::Options o;
              o.port = plainPort;
              return o;
          }())
    {
    }
    mutable std::mutex mutex;
    WebServer tls;
    WebServer plain;
    std::vector<User> users;
    // Sessions by the auth_code the login issued: the login name.
    std::map<std::string, std::string> sessions;
    // Where the sessions outlive a restart (empty: nowhere), and the sessions read from there
    // that no request has used yet, by the SHA-256 of their auth_code.
    std::string sessionFile;
    std::map<std::string, std::string> keptSessions;
    void saveSessions() const
    {
        if (sessionFile.empty())
            return;
        const std::string part = sessionFile + ".part";
        {
            std::ofstream out(part, std::ios::trunc);
            for (const auto& kv : sessions)
                out << sha256Hex(kv.first) << ' ' << kv.second << '\n';
            for (const auto& kv : keptSessions)
                if (!sessions.count(kv.first))
                    out << kv.first << ' ' << kv.second << '\n';
            if (!out)
                return;
        }
        std::rename(part.c_str(), sessionFile.c_str());
    }
    // Trade sessions by the trade header's auth_code: the funds account.
    std::map<std::string, std::string> tradeSessions;
    std::map<std::string, std::string> smsCodes;      // telephone -> code
    // Wrong passwords in a row per telephone, and until when (server clock, ms) a telephone
    // that had too many may not log in.
    std::map<std::string, int> loginFailures;
    std::map<std::string, std::int64_t> loginLockedUntilMs;
    std::function<void(const std::string&, const std::string&)> textSink;
    void text(const std::string& phone)
    {
        smsCodes[phone] = nextCode();
        if (textSink) textSink(phone, smsCodes[phone]);
    }
    std::function<void(const std::string&)> watchListSink;
    std::function<void(const std::string&, const std::string&)> tradePasswordSink;
    // A trade password the call in hand set: funds account and password, told once unlocked.
    std::vector<std::pair<std::string, std::string>> passwordsSet;
    QuoteFiguresSource quoteFigures;
    std::shared_ptr<DayDeals> dayDeals;
    std::map<std::string, std::string> pictureCodes;  // account -> code
    std::set<std::string> verifiedPhones;             // passed the code check
    std::set<std::string> boundAccounts;
    std::map<std::string, std::pair<Fault, int>> faults;
    std::string rejection;
    std::string quoteHost = "127.0.0.1";
    int quotePort = 0;
    VersionOffer offer;
    int codeCounter = 0;
    std::shared_ptr<const ServerClock> clock = std::make_shared<ServerClock>();
    std::atomic<bool> openAllDay{false};
    // Held answers per path: how long each waits, and the switch that lets them go early.
    std::map<std::string, std::pair<std::chrono::milliseconds, std::shared_ptr<std::atomic<bool>>>> holds;

    // Called with the mutex held.
    void hold(const std::string& path, WebResponse& r) const
    {
        const auto it = holds.find(path);
        if (it == holds.end())
            return;
        r.holdFor = it->second.first;
        const std::shared_ptr<std::atomic<bool>> gate = it->second.second;
        r.released = [gate] { return gate->load(); };
    }
    accountweb::Store accounts;

    User* findUser(const std::string& phone)
    {
        for (User& u : users)
            if (u.phone == phone)
                return &u;
        return nullptr;
    }
    User* findByAccount(const std::string& account)
    {
        for (User& u : users)
            if (!account.empty() && u.fundsAccount == account)
                return &u;
        return nullptr;
    }
    std::string nextCode()
    {
        ++codeCounter;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%06d", (codeCounter * 379217 + 104729) % 1000000);
        return buf;
    }
};

namespace {

using State = WebServices::State;

struct Call {
    QJsonObject header;
    QJsonObject data;
    std::int64_t nowMs = 0; // the server clock when the request came
};

QJsonObject answerHeader(int code, const std::string& message, const QJsonObject& request, std::int64_t nowMs)
{
    QJsonObject h;
    h["response_code"] = code;
    h["error_message"] = q(message);
    h["system_time"] = static_cast<double>(nowMs); // answers carry milliseconds
    h["user_name"] = request.value("user_name");
    h["version"] = 1;
    h["user_type"] = request.value("user_type").toInt(1);
    return h;
}

WebResponse answer(const Call& c, const QJsonValue& data = QJsonValue(), int code = 0, const std::string& message = "")
{
    QJsonObject root;
    root["header"] = answerHeader(code, message, c.header, c.nowMs);
    if (!data.isUndefined() && !data.isNull())
        root["response_data"] = data;
    return WebResponse::json(QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString());
}

// What a user's own input makes the service refuse, as the service words it for the user: a
// sentence in the language the caller's header names ("zh_CN" or "en_US"); the terminal shows
// some of them as they come (the code check of a password reset, the trade login, the device
// binding). The rest are the fake's own notes on a faulty request, as they are.
struct Refusal {
    const char* english;
    const char* chinese;
};

const Refusal* userRefusal(const std::string& why)
{
    static const std::map<std::string, Refusal> texts = {
        {"wrong verification code", {"Wrong verification code.", "验证码错误"}},
        {"bad telephone number", {"The telephone number is not valid.", "手机号码格式不正确"}},
        {"user exists", {"This number is already registered.", "该手机号已注册"}},
        {"no user has this number", {"This number is not registered.", "该手机号未注册"}},
        {"verification code not checked", {"Check the verification code first.", "请先校验验证码"}},
        {"wrong user name or password", {"Wrong user name or password.", "账号或密码错误"}},
        {"too many wrong passwords: locked for a while",
         {"Too many wrong passwords: try again later.", "密码连续输错次数过多，请稍后再试"}},
        {"Wrong account or trade password.", {"Wrong account or trade password.", "交易账号或交易密码错误。"}},
        {"wrong trade password", {"Wrong trade password.", "交易密码错误"}},
        {"wrong picture code", {"Wrong picture code.", "图片验证码错误"}},
        {"picture code needed", {"Enter the picture code.", "请输入图片验证码"}},
        {"trade account locked after wrong passwords",
         {"Too many wrong trade passwords: the account is locked.", "交易密码连续输错次数过多，账号已锁定"}},
        {"unknown account", {"Unknown trade account.", "交易账号不存在"}},
        {"device not bound", {"This device is not bound to the trade account.", "本设备未绑定交易账号"}},
        {"not logged in", {"Please log in first.", "请先登录"}},
        {"no such stock", {"No such stock.", "没有这只股票"}},
    };
    const auto it = texts.find(why);
    return it == texts.end() ? nullptr : &it->second;
}

WebResponse refuse(State& s, const Call& c, int code, const std::string& why)
{
    s.rejection = why;
    const QString language = c.header.value("ua").toObject().value("language").toString();
    const Refusal* said = userRefusal(why);
    std::string message = why;
    if (said && language == QLatin1String("zh_CN")) message = said->chinese;
    else if (said && language == QLatin1String("en_US")) message = said->english;
    return answer(c, QJsonValue(), code, message);
}

// The session of a stored header: the auth_code the login issued, for the same user name.
const std::string* sessionOf(State& s, const QJsonObject& header)
{
    const std::string code = str(header, "auth_code");
    auto it = s.sessions.find(code);
    if (it == s.sessions.end() && !code.empty()) {
        // A session the server issued before it was restarted.
        auto kept = s.keptSessions.find(sha256Hex(code));
        if (kept != s.keptSessions.end() && kept->second == str(header, "user_name")) {
            it = s.sessions.emplace(code, kept->second).first;
            s.keptSessions.erase(kept);
        }
    }
    if (it == s.sessions.end() || it->second != str(header, "user_name"))
        return nullptr;
    return &it->second;
}

// The signed form of a stored header: auth_code = MD5(user_name + system_time) of a user
// that has a session.
bool signedSession(State& s, const QJsonObject& header)
{
    const std::string name = str(header, "user_name");
    if (md5Upper(name + std::to_string(int64(header, "system_time"))) != str(header, "auth_code"))
        return false;
    for (const auto& kv : s.sessions)
        if (kv.second == name)
            return true;
    for (const auto& kv : s.keptSessions)
        if (kv.second == name)
            return true;
    return false;
}

// A header signed with a password hash: auth_code = MD5(user_name + user_password + time).
bool passwordSigned(const QJsonObject& header, const std::string& passwordHash)
{
    return str(header, "user_password") == passwordHash
        && str(header, "auth_code")
        == md5Upper(str(header, "user_name") + passwordHash + std::to_string(int64(header, "system_time")));
}

QJsonObject areaInfo()
{
    struct Area {
        int id;
        const char* code;
        const char* name;
        const char* nameUs;
        int length;
    };
    static const Area areas[] = {{1, "+86", "中国大陆", "Mainland China", 11}, {2, "+852", "中国香港", "Hong Kong", 8},
                                 {3, "+853", "中国澳门", "Macao", 8},          {4, "+886", "中国台湾", "Taiwan", 9},
                                 {5, "+1", "美国", "United States", 10},       {6, "+65", "新加坡", "Singapore", 8},
                                 {7, "+44", "英国", "United Kingdom", 10}};
    QJsonArray list;
    int seq = 0;
    for (const Area& a : areas) {
        QJsonObject o;
        o["area_id"] = QString::number(a.id);
        o["area_country_code"] = QString::fromLatin1(a.code);
        o["area_name"] = QString::fromUtf8(a.name);
        o["area_name_us"] = QString::fromLatin1(a.nameUs);
        o["mobile_length"] = QString::number(a.length);
        o["seq"] = QString::number(++seq);
        list.append(o);
    }
    QJsonObject body;
    body["area_info"] = list;
    return body;
}

} // namespace

WebServices::WebServices(std::uint16_t httpsPort, std::uint16_t plainPort) : m_state(new State(httpsPort, plainPort))
{
    User demo;
    demo.phone = "13800138000";
    demo.password = "Demo1234";
    demo.userId = 10001;
    demo.nickname = "demo";
    demo.fundsAccount = "80012345";
    demo.fundsName = "Demo Trader";
    demo.fundsType = "0"; // a cash account: no financing, no stock lending
    demo.tradePassword = "135790";
    demo.userCode = "U0000010001";
    demo.hkLevel2 = true;
    demo.usLevel2 = true;
    demo.usOption = true;
    demo.optionUs = true;
    demo.watchList = {{"00001", "HKEX"}, {"00005", "HKEX"}, {"AAPL", "NASDAQ"}, {"600000", "SESH"}, {"IBM", "NYSE"}};
    m_state->users.push_back(demo);

    User hk;
    hk.phone = "85291234567";
    hk.areaCode = "+852";
    hk.password = "Hk123456";
    hk.userId = 10002;
    hk.nickname = "hk demo";
    hk.fundsAccount = "80098765";
    hk.fundsName = "HK Trader";
    hk.fundsType = "0"; // a cash account, as its trade login and its order server have it
    hk.userCode = "U0000010002";
    hk.hkLevel2 = true;
    hk.watchList = {{"00011", "HKEX"}};
    m_state->users.push_back(hk);

    User basic;
    basic.phone = "13900139000";
    basic.password = "Plain999";
    basic.userId = 10003;
    basic.nickname = "basic";
    basic.userCode = "U0000010003";
    m_state->users.push_back(basic);
    m_state->users.push_back(accountweb::watchListUser());
}

WebServices::~WebServices()
{
    stop();
}

const std::vector<WebServices::Instrument>& WebServices::instruments()
{
    static const std::vector<Instrument> list = makeInstruments();
    return list;
}

namespace {

const WebServices::Instrument* findInstrument(const std::string& code, const std::string& exchange, int* index = nullptr)
{
    const auto& list = WebServices::instruments();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].code == code && (exchange.empty() || list[i].exchange == exchange)) {
            if (index)
                *index = static_cast<int>(i) + 1;
            return &list[i];
        }
    return nullptr;
}

using Handler = std::function<WebResponse(State&, const Call&)>;

// Answers that need a logged-in user's stored header.
Handler needSession(Handler inner)
{
    return [inner](State& s, const Call& c) {
        if (!sessionOf(s, c.header))
            return refuse(s, c, WebServices::NotLoggedIn, "not logged in");
        return inner(s, c);
    };
}

QJsonObject userInfoJson(const WebServices::User& u)
{
    QJsonObject info;
    info["user_id"] = u.userId;
    info["user_name"] = q(u.phone);
    info["nickname"] = q(u.nickname);
    info["photo_url"] = q(u.photoUrl);
    info["area_country_code"] = q(u.areaCode);
    info["mobile_phone_number"] = q(u.phone);
    info["user_type"] = 1;
    info["gender"] = 0;
    info["stock_age"] = 3;
    return info;
}

QJsonObject fundsInfoJson(const WebServices::User& u)
{
    QJsonObject funds;
    funds["name"] = q(u.fundsName);
    funds["phone_number"] = q(u.phone);
    funds["funds_account"] = q(u.fundsAccount);
    funds["type"] = q(u.fundsAccount.empty() ? std::string() : u.fundsType);
    return funds;
}

// The trade session of a trade request: the stored trade header and a login record whose
// protected password decrypts to the account's trade password.
WebServices::User* tradeSession(State& s, const Call& c, std::string& why)
{
    auto it = s.tradeSessions.find(str(c.header, "auth_code"));
    if (it == s.tradeSessions.end()) {
        why = "no trade login";
        return nullptr;
    }
    WebServices::User* u = s.findByAccount(it->second);
    const QJsonObject login = c.data.value("login").toObject();
    std::string plain;
    if (!u || str(login, "account") != u->fundsAccount
        || !unprotect(str(login, "password"), u->fundsAccount + u->fundsAccount, plain) || plain != u->tradePassword) {
        why = "trade login record does not match";
        return nullptr;
    }
    return u;
}

QJsonArray ordersOf(const WebServices::User& u, std::int64_t nowMs)
{
    // Today's orders of the account: filled, partly filled, queued and cancelled.
    QJsonArray list;
    const char* codes[][2] = {{"00001", "HKEX"}, {"AAPL", "NASDAQ"}, {"00005", "HKEX"}, {"IBM", "NYSE"}};
    const int statuses[] = {2, 1, 0, 3};
    const char* statusTexts[] = {"已成交", "部分成交", "已报", "已撤单"};
    const QString day = QDateTime::fromMSecsSinceEpoch(nowMs).date().toString("yyyy-MM-dd");
    for (int i = 0; i < 4; ++i) {
        int idx = 0;
        const WebServices::Instrument* s = findInstrument(codes[i][0], codes[i][1], &idx);
        QJsonObject o;
        o["order_seq"] = QString::number(5000 + i);
        o["code"] = q(s->code);
        o["exchange"] = q(s->exchange);
        o["name"] = q(s->name);
        o["dir"] = i % 2 == 0 ? "1" : "2";
        o["orderprice"] = QString::number(s->preClose, 'f', 3);
        o["orderqty"] = QString::number((i + 1) * 100);
        o["matchqty"] = QString::number(statuses[i] == 2 ? (i + 1) * 100 : statuses[i] == 1 ? 50 : 0);
        o["orderstatus"] = QString::number(statuses[i]);
        o["orderstatusval"] = QString::fromUtf8(statusTexts[i]);
        o["orderdatetime"] = day + QStringLiteral(" 10:0%1:00").arg(i);
        o["stock_info"] = stockInfo(*s, idx);
        o["type"] = "0";
        list.append(o);
    }
    (void)u;
    return list;
}

std::map<std::string, Handler> makeHandlers()
{
    std::map<std::string, Handler> h;
    using WS = WebServices;

    // --- user API -------------------------------------------------------------------------
    auto loginCheck = [](State& s, const Call& c, WS::User*& user) -> bool {
        user = s.findUser(str(c.header, "user_name"));
        if (!user || str(c.header, "area_code") != user->areaCode)
            return false;
        // A registered user's password is known only as the hash its dialog sent.
        const std::string hash = !user->password.empty() && user->password[0] == '\x01' ? user->password.substr(1)
                                                                                       : md5Upper(user->password);
        const std::string expected = md5Upper(user->phone + hash + std::to_string(int64(c.header, "system_time")));
        return expected == str(c.header, "auth_code");
    };
    // As a broker's login: after a few wrong passwords in a row (in the login or in the
    // account check before it) the number is locked for a while, whatever password comes, and
    // the answer says so with its own code. Empty when the password is right.
    auto lockedOrWrong = [loginCheck](State& s, const Call& c, WS::User*& u) -> std::optional<WebResponse> {
        const std::string phone = str(c.header, "user_name");
        const auto locked = s.loginLockedUntilMs.find(phone);
        if (locked != s.loginLockedUntilMs.end()) {
            if (c.nowMs < locked->second)
                return refuse(s, c, WS::LoginLocked, "too many wrong passwords: locked for a while");
            s.loginLockedUntilMs.erase(locked);
            s.loginFailures.erase(phone);
        }
        if (loginCheck(s, c, u)) {
            s.loginFailures.erase(phone);
            return std::nullopt;
        }
        if (u && ++s.loginFailures[phone] >= WS::kLoginLockAfterFailures) {
            s.loginLockedUntilMs[phone] = c.nowMs + WS::kLoginLockMs;
            return refuse(s, c, WS::LoginLocked, "too many wrong passwords: locked for a while");
        }
        return refuse(s, c, WS::WrongLogin, "wrong user name or password");
    };
    h["/TorvexStock/auth/userlogin"] = [lockedOrWrong](State& s, const Call& c) {
        WS::User* u = nullptr;
        if (auto refused = lockedOrWrong(s, c, u))
            return *refused;
        s.sessions[str(c.header, "auth_code")] = u->phone;
        s.saveSessions();
        QJsonObject body;
        body["user_info"] = userInfoJson(*u);
        body["funds_info"] = fundsInfoJson(*u);
        return answer(c, body);
    };
    h["/TorvexStock/user/validUser"] = [lockedOrWrong](State& s, const Call& c) {
        WS::User* u = nullptr;
        if (auto refused = lockedOrWrong(s, c, u))
            return *refused;
        return answer(c);
    };
    h["/TorvexStock/user/reportdeviceinfo"] = [](State& s, const Call& c) {
        if (str(c.header, "imei").empty() && str(c.data, "imei").empty())
            return refuse(s, c, WS::ServerError, "device without identity");
        QJsonObject root;
        QJsonObject head;
        head["response_code"] = 0;
        head["key_code"] = "test-key"; // what the loopback quote server accepts by default
        head["imei"] = c.header.value("imei");
        head["version"] = 1;
        head["user_type"] = c.header.value("user_type");
        head["system_time"] = static_cast<double>(c.nowMs);
        root["header"] = head;
        return WebResponse::json(QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString());
    };
    h["/TorvexStock/user/userlogout"] = [](State& s, const Call& c) {
        s.sessions.erase(str(c.header, "auth_code"));
        s.keptSessions.erase(sha256Hex(str(c.header, "auth_code")));
        s.saveSessions();
        return answer(c);
    };
    h["/TorvexStock/user/sendverificationsms"] = [](State& s, const Call& c) {
        const std::string phone = str(c.data, "mobile_phone_number");
        if (phone.size() < 5)
            return refuse(s, c, WS::WrongVerifyCode, "bad telephone number");
        // No code for what cannot follow: registering a number that has a user, resetting the
        // password of a number that has none.
        const int purpose = c.data.value("type").toInt();
        if (purpose == 1 && s.findUser(phone))
            return refuse(s, c, WS::UserExists, "user exists");
        if (purpose == 2 && !s.findUser(phone))
            return refuse(s, c, WS::UnknownNumber, "no user has this number");
        s.text(phone);
        return answer(c);
    };
    h["/TorvexStock/user/checkverificationcode"] = [](State& s, const Call& c) {
        const std::string phone = str(c.data, "mobile_phone_number");
        auto it = s.smsCodes.find(phone);
        if (it == s.smsCodes.end() || it->second != str(c.data, "phone_verify_code"))
            return refuse(s, c, WS::WrongVerifyCode, "wrong verification code");
        s.verifiedPhones.insert(phone);
        return answer(c);
    };
    h["/TorvexStock/user/registeruser"] = [](State& s, const Call& c) {
        const std::string phone = str(c.data, "mobile_phone_number");
        auto it = s.smsCodes.find(phone);
        if (it == s.smsCodes.end() || it->second != str(c.data, "phone_verify_code"))
            return refuse(s, c, WS::WrongVerifyCode, "wrong verification code");
        if (s.findUser(phone))
            return refuse(s, c, WS::UserExists, "user exists");
        WS::User u;
        u.phone = phone;
        u.areaCode = str(c.data, "area_country_code");
        u.userId = 20000 + static_cast<int>(s.users.size());
        u.nickname = phone;
        u.userCode = "U00000" + std::to_string(u.userId);
        // The dialog sends the password's MD5; the fake keeps the hash in place of the text.
        u.password.clear();
        s.users.push_back(u);
        s.users.back().password = "\x01" + str(c.data, "user_password");
        s.smsCodes.erase(phone);
        return answer(c);
    };
    h["/TorvexStock/user/updateuserpassword"] = [](State& s, const Call& c) {
        const std::string phone = str(c.data, "mobile_phone_number");
        WS::User* u = s.findUser(phone);
        if (!u)
            return refuse(s, c, WS::UnknownNumber, "no user has this number");
        if (!s.verifiedPhones.count(phone))
            return refuse(s, c, WS::NotVerified, "verification code not checked");
        s.verifiedPhones.erase(phone);
        u->password = "\x01" + str(c.data, "user_password");
        return answer(c);
    };
    h["/TorvexStock/user/getclientlastversioninfo"] = [](State& s, const Call& c) {
        QJsonObject v;
        v["verion_name"] = q(s.offer.versionName);
        v["internal_version"] = s.offer.internalVersion;
        v["is_update"] = s.offer.downloadUrl.empty() ? 0 : 1;
        v["force_update_symbol"] = 0;
        v["force_updateversion"] = s.offer.forced ? 2 : 1;
        v["upgrade_cycle"] = 0;
        v["download_url"] = q(s.offer.downloadUrl);
        v["apk_md5"] = q(s.offer.md5);
        v["platform"] = "pc";
        v["upgrade_documents"] = q(s.offer.notes);
        return answer(c, v);
    };
    h["/TorvexStock/stock/getLevel2PC"] = needSession([](State& s, const Call& c) {
        const WS::User* u = s.findUser(str(c.header, "user_name"));
        QJsonObject r;
        r["a_dalu"] = true;
        r["a_all"] = true;
        r["a_kcik"] = true;
        r["hk_dalu"] = u->hkLevel2;
        r["hk_all"] = u->hkLevel2;
        r["hk_kcik"] = u->hkLevel2;
        r["us_dalu"] = u->usLevel2;
        r["us_all"] = u->usLevel2;
        r["us_kcik"] = u->usLevel2;
        r["da_lu"] = true;
        r["in_whitelist"] = u->hkLevel2 || u->usLevel2;
        r["us_option"] = u->usOption;
        return answer(c, r);
    });
    h["/TorvexStock/layout/getUserRights"] = needSession([](State& s, const Call& c) {
        const WS::User* u = s.findUser(str(c.header, "user_name"));
        QJsonObject r;
        r["is_buylv2"] = u->optionCn ? 1 : 0;
        r["is_buylv2_hk"] = u->optionHk ? 1 : 0;
        r["is_buylv2_us"] = u->optionUs ? 1 : 0;
        return answer(c, r);
    });
    h["/torvexaccount/account/getIDInfo"] = needSession([](State& s, const Call& c) {
        const WS::User* u = s.findUser(str(c.data, "phone_number"));
        if (!u || u->phone != str(c.header, "user_name"))
            return refuse(s, c, WS::WrongLogin, "not this user's identity");
        QJsonObject id;
        id["id"] = q(u->userCode);
        QJsonObject r;
        r["id_info"] = id;
        return answer(c, r);
    });

    // --- account API ----------------------------------------------------------------------
    h["/exchange/getSmsVerifyCode"] = [](State& s, const Call& c) {
        if (!signedSession(s, c.header))
            return refuse(s, c, WS::NotLoggedIn, "signature does not match");
        s.text(str(c.data, "phone_number"));
        return answer(c);
    };
    h["/auth/loginauthorization"] = [](State& s, const Call& c) {
        const QJsonObject login = c.data.value("login").toObject();
        WS::User* u = s.findByAccount(str(login, "account"));
        // The header is signed with the trade password, so the user's session is found by name;
        // one kept over a restart counts as the others' calls take it up again.
        bool session = false;
        for (const auto& kv : s.sessions)
            session = session || kv.second == str(c.header, "user_name");
        for (const auto& kv : s.keptSessions)
            session = session || kv.second == str(c.header, "user_name");
        if (!session)
            return refuse(s, c, WS::NotLoggedIn, "not logged in");
        if (!u || u->tradePassword.empty())
            return refuse(s, c, WS::WrongTradePassword, "Wrong account or trade password.");
        std::string plain;
        if (!unprotect(str(login, "password"), u->fundsAccount + u->fundsAccount, plain))
            return refuse(s, c, WS::BadProtectedField, "password field does not decrypt");
        if (plain != u->tradePassword || !passwordSigned(c.header, md5Upper(u->tradePassword)))
            return refuse(s, c, WS::WrongTradePassword, "Wrong account or trade password.");
        auto pic = s.pictureCodes.find(u->fundsAccount);
        if (pic != s.pictureCodes.end() && pic->second != str(c.data, "verify_code"))
            return refuse(s, c, WS::WrongVerifyCode, "wrong picture code");
        s.tradeSessions[str(c.header, "auth_code")] = u->fundsAccount;
        QJsonObject funds;
        funds["phone_number"] = q(u->phone);
        funds["type"] = q(u->fundsType);
        QJsonObject r;
        r["funds_info"] = funds;
        return answer(c, r);
    };
    h["/exchangeweb/login"] = [](State& s, const Call& c) {
        if (!signedSession(s, c.header))
            return refuse(s, c, WS::NotLoggedIn, "signature does not match");
        const QJsonObject login = c.data.value("login").toObject();
        WS::User* u = s.findByAccount(str(login, "account"));
        const std::string material = (str(login, "account") + str(login, "trade_adapter") + "0000000000000000").substr(0, 16);
        std::string plain;
        if (!u || !unprotect(str(login, "password"), material, plain) || plain != u->tradePassword)
            return refuse(s, c, WS::WrongTradePassword, "Wrong account or trade password.");
        QJsonObject r;
        r["account"] = q(u->fundsAccount);
        r["type"] = q(u->fundsType);
        return answer(c, r);
    };
    h["/exchange/getTradeType"] = needSession([](State&, const Call& c) {
        QJsonArray types;
        struct T {
            const char* key;
            const char* value;
            const char* description;
            const char* ratio;
        };
        static const T list[] = {{"1", "限价单", "Limit order", "0"},
                                 {"2", "止损限价单", "Stop-limit order", "0.1"},
                                 {"3", "触价限价单", "Limit-if-touched order", "0.1"},
                                 {"4", "跟踪止损单", "Trailing stop order", "0.05"}};
        for (const T& t : list) {
            QJsonObject o;
            o["key"] = t.key;
            o["value"] = QString::fromUtf8(t.value);
            o["description"] = t.description;
            o["condition_key"] = QStringLiteral("C%1").arg(t.key);
            o["condition_trigger_ratio"] = t.ratio;
            o["depute_trigger_ratio"] = t.ratio;
            types.append(o);
        }
        QJsonObject r;
        r["trade_types"] = types;
        return answer(c, r);
    });
    h["/exchange/bindTradeUserDevice"] = needSession([](State& s, const Call& c) {
        const QJsonObject login = c.data.value("login").toObject();
        const std::string phone = str(c.data, "phone_number");
        auto it = s.smsCodes.find(phone);
        if (it == s.smsCodes.end() || it->second != str(c.data, "verify_code"))
            return refuse(s, c, WS::WrongVerifyCode, "wrong verification code");
        if (!s.findByAccount(str(login, "account")))
            return refuse(s, c, WS::WrongTradePassword, "unknown account");
        s.boundAccounts.insert(str(login, "account"));
        return answer(c);
    });
    h["/exchange/checkDevice"] = needSession([](State& s, const Call& c) {
        const std::string account = str(c.data.value("login").toObject(), "account");
        if (!s.boundAccounts.count(account))
            return refuse(s, c, WS::DeviceNotBound, "device not bound");
        return answer(c);
    });
    h["/exchange/getTradeVerifyCode"] = needSession([](State& s, const Call& c) {
        const std::string account = str(c.data.value("login").toObject(), "account");
        const std::string code = s.nextCode().substr(2);
        s.pictureCodes[account] = code;
        QJsonObject r;
        // A picture in the answer's form: an image as Base64 text (here the code as an SVG of the
        // size the real service's pictures have, dark digits on white).
        const QByteArray svg = QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='80' height='32'"
                                          " viewBox='0 0 80 32'><rect width='80' height='32' fill='#ffffff'/>"
                                          "<text x='6' y='24' font-family='monospace' font-size='22'"
                                          " fill='#1a1a1a'>")
            + QByteArray::fromStdString(code) + "</text></svg>";
        r["verify_code"] = QString::fromLatin1(svg.toBase64());
        return answer(c, r);
    });
    auto trade = [](std::function<WebResponse(State&, const Call&, WS::User&)> inner) -> Handler {
        return [inner](State& s, const Call& c) {
            std::string why;
            WS::User* u = tradeSession(s, c, why);
            if (!u)
                return refuse(s, c, WS::NotTradeLoggedIn, why);
            return inner(s, c, *u);
        };
    };
    h["/exchange/getDepute"] = trade([](State&, const Call& c, WS::User& u) {
        QJsonObject r;
        r["details"] = ordersOf(u, c.nowMs);
        r["total_buy_amt"] = "0";
        r["total_sale_amt"] = "0";
        return answer(c, r);
    });
    h["/exchange/getExchangeDetail"] = trade([](State&, const Call& c, WS::User& u) {
        QJsonArray list;
        for (const QJsonValue& v : ordersOf(u, c.nowMs)) {
            const QJsonObject o = v.toObject();
            if (o["matchqty"].toString() == "0")
                continue;
            QJsonObject d;
            d["order_seq"] = o["order_seq"];
            d["code"] = o["code"];
            d["exchange"] = o["exchange"];
            d["name"] = o["name"];
            d["dir"] = o["dir"];
            d["match_price"] = o["orderprice"];
            d["match_qty"] = o["matchqty"];
            d["stock_info"] = o["stock_info"];
            list.append(d);
        }
        QJsonObject r;
        r["details"] = list;
        return answer(c, r);
    });
    h["/exchange/stockOrderCancel"] = trade([](State&, const Call& c, WS::User&) { return answer(c); });
    h["/condition/cancelConditionOrder"] = trade([](State&, const Call& c, WS::User&) { return answer(c); });
    h["/user/alterAccountPassword"] = [](State& s, const Call& c) {
        const QJsonObject login = c.data.value("login").toObject();
        WS::User* u = s.findByAccount(str(login, "account"));
        if (!u || !passwordSigned(c.header, md5Upper("")))
            return refuse(s, c, WS::NotTradeLoggedIn, "password change header not signed");
        if (str(c.header, "area_code") != u->areaCode)
            return refuse(s, c, WS::WrongLogin, "area code is not the user's");
        std::string oldPlain, loginPlain;
        const std::string material = u->fundsAccount + u->fundsAccount;
        if (!unprotect(str(c.data, "old_password"), material, oldPlain)
            || !unprotect(str(login, "password"), material, loginPlain))
            return refuse(s, c, WS::BadProtectedField, "password field does not decrypt");
        if (oldPlain != u->tradePassword || loginPlain != oldPlain)
            return refuse(s, c, WS::WrongTradePassword, "wrong trade password");
        auto sms = s.smsCodes.find(u->phone);
        if (sms == s.smsCodes.end() || sms->second != str(c.data, "verify_code"))
            return refuse(s, c, WS::WrongVerifyCode, "wrong verification code");
        const std::string fresh = str(c.data, "new_password");
        if (!fresh.empty()) {
            std::string newPlain;
            if (!unprotect(fresh, material, newPlain))
                return refuse(s, c, WS::BadProtectedField, "password field does not decrypt");
            u->tradePassword = newPlain;
            s.passwordsSet.emplace_back(u->fundsAccount, newPlain);
        }
        return answer(c);
    };
    h["/torvexaccount/account/getFundsAccountV3"] = needSession([](State& s, const Call& c) {
        const WS::User* u = s.findUser(str(c.data, "phone"));
        if (!u)
            return refuse(s, c, WS::WrongLogin, "unknown user");
        QJsonObject r;
        r["status"] = u->tradePassword.empty() ? "5" : "1";
        return answer(c, r);
    });
    h["/torvexaccount/account/setPassV3"] = needSession([](State& s, const Call& c) {
        WS::User* u = s.findUser(str(c.data, "phone_number"));
        if (!u)
            return refuse(s, c, WS::WrongLogin, "unknown user");
        std::string plain;
        if (!unprotect(str(c.data, "trans_pwd"), lastEight(u->phone) + lastEight(u->userCode), plain))
            return refuse(s, c, WS::BadProtectedField, "password field does not decrypt");
        u->tradePassword = plain;
        s.passwordsSet.emplace_back(u->fundsAccount, plain);
        return answer(c);
    });
    h["/TorvexStock/layout/getErrorMsgConfig"] = needSession([](State&, const Call& c) {
        static const char* items[][2] = {{"OMS_1001", "资金不足"},
                                         {"OMS_1002", "持仓不足"},
                                         {"OMS_1003", "价格超出范围"},
                                         {"OMS_2001", "非交易时间"}};
        // The order server's refusals by their numbers, which the terminal looks its texts up
        // by, in the caller's language.
        static const char* refusals[][3] = {
            {"3006", "可用资金不足", "Not enough buying power for this order"},
            {"3020", "可卖数量不足", "Not enough shares free to sell"},
            {"3021", "委托价格超出当日涨跌停价", "The price is outside the day's price limits"},
            {"3022", "委托价格不符合最小价位", "The price is not on the market's price steps"},
            {"3023", "委托数量须为整手", "The quantity must be whole lots"},
            {"1003", "委托不存在或已结束", "No such order, or it has ended"},
            {"1004", "委托数量无效", "The quantity is not valid"},
            {"1006", "证券代码无效", "The security code is not valid"},
            // The lending pages look 3006 up with a "4" behind it.
            {"30064", "可借额度不足", "Not enough borrowing power for this loan"}};
        const bool english = c.header.value("ua").toObject().value("language").toString() == "en_US";
        QJsonArray list;
        for (auto& i : items) {
            QJsonObject o;
            o["keyName"] = i[0];
            o["valueName"] = QString::fromUtf8(i[1]);
            list.append(o);
        }
        for (auto& i : refusals) {
            QJsonObject o;
            o["keyName"] = i[0];
            o["valueName"] = QString::fromUtf8(i[english ? 2 : 1]);
            list.append(o);
        }
        QJsonObject r;
        r["item"] = list;
        return answer(c, r);
    });

    // --- stock API ------------------------------------------------------------------------
    auto withStock = [](std::function<WebResponse(State&, const Call&, const WS::Instrument&, int)> inner) {
        return needSession([inner](State& s, const Call& c) {
            int id = 0;
            const WS::Instrument* st = findInstrument(str(c.data, "code"), str(c.data, "exchange"), &id);
            if (!st)
                return refuse(s, c, WS::NoSuchStock, "no such stock");
            return inner(s, c, *st, id);
        });
    };
    h["/TorvexStock/stock/getOptionalStockListForPC"] = needSession([](State& s, const Call& c) {
        const WS::User* u = s.findUser(str(c.header, "user_name"));
        // The prices the quote server shows, when the backend gives them.
        std::map<std::string, WS::QuoteFigures> figures;
        if (s.quoteFigures)
            figures = s.quoteFigures({});
        QJsonArray list;
        for (const auto& w : u->watchList) {
            int id = 0;
            const WS::Instrument* st = findInstrument(w.first, w.second, &id);
            if (!st)
                continue;
            auto q = figures.find(st->exchange + ":" + st->code);
            const double last = q == figures.end() ? lastPrice(*st) : q->second.last;
            QJsonObject o;
            o["stock_info"] = stockInfo(*st, id);
            o["last_px"] = last;
            o["pre_close_px"] = st->preClose;
            o["rise_and_fall_value"] = round3(last - st->preClose);
            o["rise_and_fall_rate"] = QString::number(webmarket::changeRatio(last, st->preClose) * 100.0, 'f', 2);
            list.append(o);
        }
        return answer(c, list);
    });
    h["/TorvexStock/stock/saveOptionalStock"] = needSession([](State& s, const Call& c) {
        WS::User* u = s.findUser(str(c.header, "user_name"));
        const std::string code = str(c.data, "code"), exchange = str(c.data, "exchange");
        if (!findInstrument(code, exchange))
            return refuse(s, c, WS::NoSuchStock, "no such stock");
        auto& list = u->watchList;
        auto it = std::find(list.begin(), list.end(), std::make_pair(code, exchange));
        // 1 adds, 0 deletes; anything else changes nothing.
        const int operation = c.data.value("option_type").toInt(-1);
        if (operation == 1) {
            // A new stock heads the list, where every view of the list puts it.
            if (it == list.end())
                list.emplace(list.begin(), code, exchange);
        } else if (operation == 0 && it != list.end()) {
            list.erase(it);
        }
        return answer(c);
    });
    h["/TorvexStock/stock/editOptionalStock"] = needSession([](State&, const Call& c) { return answer(c); });
    h["/TorvexStock/layout/getMarketIndexInfo"] = needSession([](State& s, const Call& c) {
        struct Index {
            const char* market;
            const char* code;
            const char* exchange;
            double last;
        };
        static const Index all[] = {{"HK", "HSI", "HKEX", 17850.3},  {"HK", "HSCEI", "HKEX", 6310.2},
                                    {"A", "000001", "SESH", 3050.8}, {"A", "399001", "SESZ", 9820.4},
                                    {"US", ".DJI", "NYSE", 38900.1}, {"US", ".IXIC", "NASDAQ", 16200.7}};
        const QString market = c.data.value("market").toString();
        // The indices' values as the quote server shows them, when the backend gives them.
        std::map<std::string, WS::QuoteFigures> figures;
        if (s.quoteFigures)
            figures = s.quoteFigures({});
        QJsonArray items;
        for (const Index& i : all) {
            // "ALL" (what the terminal's bottom bar asks for) and no market: every index.
            if (!market.isEmpty() && market != QLatin1String("ALL") && market != QLatin1String(i.market))
                continue;
            QJsonObject info;
            info["code"] = i.code;
            info["exchange"] = i.exchange;
            // The index's name as the instrument files write it, so every page names it alike.
            const WS::Instrument* st = findInstrument(i.code, i.exchange);
            info["name"] = st ? QString::fromStdString(st->name) : QString::fromLatin1(i.code);
            info["time_status"] = 2;
            QJsonObject o;
            o["stock_info"] = info;
            auto q = figures.find(std::string(i.exchange) + ":" + i.code);
            if (q != figures.end() && q->second.preClose > 0) {
                const double change = q->second.last - q->second.preClose;
                o["last_px"] = q->second.last;
                o["rise_and_fall_value"] = round3(change);
                // Signed for a rise, as the service writes it and the bar shows it.
                o["rise_and_fall_rate"] = (change > 0 ? "+" : "") + QString::number(change / q->second.preClose * 100.0, 'f', 2) + "%";
            } else {
                o["last_px"] = i.last;
                o["rise_and_fall_value"] = round3(i.last * 0.004);
                o["rise_and_fall_rate"] = "+0.40%";
            }
            o["is_delay"] = 0;
            items.append(o);
        }
        QJsonObject r;
        r["item"] = items;
        return answer(c, r);
    });
    h["/TorvexStock/stock/getStockProfile"] = withStock([](State& s, const Call& c, const WS::Instrument& st, int) {
        double last = lastPrice(st);
        double open = st.preClose;
        double high = round3(last * 1.01);
        double low = round3(st.preClose * 0.99);
        double volume = 1234567.0, bidQty = 1000.0, askQty = 800.0, bought = 617200.0;
        // The day's figures the quote server shows, when the backend gives them, so the
        // amplitude agrees with the high and low on the same page.
        if (s.quoteFigures) {
            const std::string key = st.exchange + ":" + st.code;
            const auto figures = s.quoteFigures({key});
            const auto f = figures.find(key);
            // An untraded day (an expired warrant) has no open, high or low: 0, as the quotes say.
            if (f != figures.end() && f->second.last > 0) {
                last = f->second.last;
                open = f->second.open;
                high = f->second.high;
                low = f->second.low;
                volume = f->second.volume;
                bidQty = f->second.bidQty;
                askQty = f->second.askQty;
                bought = f->second.buyVolume;
            }
        }
        QJsonObject p;
        p["open_px"] = open;
        p["high_px"] = high;
        p["low_px"] = low;
        p["last_px"] = last;
        p["close_px"] = last;
        p["pre_close_px"] = st.preClose;
        // The exchange's limits where it sets them, 0 (no limit) elsewhere.
        using QV::Testing::Universe;
        const Universe::Instrument* listed = Universe::instance().find(st.exchange, st.code);
        const Universe::Limits limits = listed ? Universe::priceLimits(*listed, st.preClose) : Universe::Limits{};
        p["limit_up_price"] = limits.up;
        p["limit_down_price"] = limits.down;
        p["total_volume_trade"] = 1234567.0;
        p["total_value_trade"] = round3(1234567.0 * last);
        // The day's volume by the side that took it (active buys, active sells), as the quotes give it.
        p["buy_vol"] = static_cast<qint64>(bought);
        p["sell_vol"] = static_cast<qint64>(volume - bought);
        // The stock's own capital and ratios; an index, warrant or option has none.
        const bool capital = listed && listed->floatShares > 0;
        if (capital) {
            p["tshares"] = listed->totalShares;
            p["mshares"] = listed->floatShares;
            p["tasset"] = round3(listed->totalShares * last);
            p["masset"] = round3(listed->floatShares * last);
            p["pe"] = listed->peRatio;
            p["pb_ratio"] = listed->pbRatio;
            p["eps"] = round3(last / listed->peRatio);
        }
        p["year_high_px"] = round3(st.preClose * 1.3);
        p["year_low_px"] = round3(st.preClose * 0.7);
        // Texts with their "%", as the service sends its rates: the day's shares over the float,
        // and the bid ratio (bid size less ask size over both) at the quote's first level.
        if (capital) p["turnover_rate"] = QString::number(volume / listed->floatShares * 100.0, 'f', 2) + "%";
        if (bidQty + askQty > 0)
            p["bs_ratio"] = QString::number((bidQty - askQty) / (bidQty + askQty) * 100.0, 'f', 2) + "%";
        // A text, as the service sends it: (high - low) / previous close; none without a range.
        if (st.preClose > 0 && high > 0 && low > 0)
            p["swing_rate"] = QString::number((high - low) / st.preClose * 100.0, 'f', 2) + "%";
        if (listed) derivativeTerms(p, *listed, last, s.quoteFigures);
        p["volume_ratio"] = 1.1;
        p["trading_unit"] = listed ? listed->lotSize : st.exchange == "HKEX" ? 500 : 100;
        return answer(c, p);
    });
    h["/exchange/getPreTradeInfo"] = needSession([](State&, const Call& c) {
        QJsonObject r;
        r["hint_text"] = QString::fromUtf8("港股通交易提示：请留意汇率变动风险。");
        return answer(c, r);
    });
    h["/exchange/getMarginTipsForPC"] = needSession([](State&, const Call& c) {
        // In the caller's language, as its header names it.
        const bool english = c.header.value("ua").toObject().value("language").toString() == "en_US";
        QJsonObject r;
        r["tips"] = english ? QStringLiteral("Borrowed shares carry a locate fee; the rate charged is the one in force.")
                            : QString::fromUtf8("融券卖出需支付借券费用，费率以实际为准。");
        return answer(c, r);
    });
    h["/TorvexStock/stock/getMarginStockInfo"] = needSession([](State&, const Call& c) {
        const std::string market = str(c.data, "market");
        const int n = std::max(1, std::min(c.data.value("query_num").toInt(30), 500));
        QJsonArray list;
        int id = 0;
        for (const auto& st : WS::instruments()) {
            ++id;
            const bool us = st.exchange == "NASDAQ" || st.exchange == "NYSE";
            if ((market == "US") != us || list.size() >= n)
                continue;
            QJsonObject margin;
            margin["locate_fee"] = "0.05";
            margin["min_locate_fee"] = "1.00";
            QJsonObject o;
            o["stock_info"] = stockInfo(st, id);
            o["last_px"] = lastPrice(st);
            o["pre_close_px"] = st.preClose;
            o["margin_info"] = margin;
            list.append(o);
        }
        return answer(c, list);
    });
    h["/TorvexStock/stock/getROE"] = needSession([](State&, const Call& c) {
        QJsonObject r;
        r["HKD.CNH"] = Universe::kHkdCny; // the rate the A+H pairs are priced at
        return answer(c, r);
    });

    // --- hot topics -----------------------------------------------------------------------
    h["/TorvexStock/hot/getStockInfo"] = needSession([](State&, const Call& c) {
        QJsonArray list;
        const int type = c.data.value("type").toInt();
        int id = 0;
        for (const auto& st : WS::instruments()) {
            ++id;
            if (id % 25 != (type % 25))
                continue;
            QJsonObject o;
            o["stock_id"] = id;
            o["code"] = q(st.code);
            o["exchange"] = q(st.exchange);
            o["name"] = q(st.name);
            o["type"] = type;
            list.append(o);
        }
        return answer(c, list);
    });
    // Market data, option chains and news, on the server clock.
    webmarket::Handlers market;
    webmarket::addMarketHandlers(market);
    webmarket::addNewsHandlers(market);
    for (const auto& kv : market) {
        const webmarket::Handler inner = kv.second;
        h[kv.first] = needSession([inner](State& s, const Call& c) {
            const bool english = c.header.value("ua").toObject().value("language").toString() == "en_US";
            const std::shared_ptr<DayDeals> dayDeals = s.dayDeals;
            const webmarket::Reply r = inner(webmarket::Request{c.data, *s.clock, english, s.openAllDay.load(),
                                                                s.quoteFigures ? &s.quoteFigures : nullptr,
                                                                dayDeals.get()});
            return r.code != 0 ? refuse(s, c, r.code, r.message) : answer(c, r.data);
        });
    }
    // The sorted lists rank by the quote server's figures when the backend gives them.
    for (const auto& list : {std::make_pair("/TorvexStock/stock/getBlockOrderPC", false),
                             std::make_pair("/TorvexStock/stock/getComponentOrderPC", true)}) {
        const bool oneBased = list.second;
        h[list.first] = needSession([oneBased](State& s, const Call& c) {
            const bool english = c.header.value("ua").toObject().value("language").toString() == "en_US";
            std::map<std::string, WS::QuoteFigures> figures;
            if (s.quoteFigures)
                figures = s.quoteFigures({});
            const webmarket::Reply r = webmarket::sortedList(webmarket::Request{c.data, *s.clock, english}, oneBased,
                                                             figures.empty() ? nullptr : &figures);
            return r.code != 0 ? refuse(s, c, r.code, r.message) : answer(c, r.data);
        });
    }
    // The account side's paths, each run with the services it borrows for the call.
    for (auto& kv : accountweb::handlers()) {
        const Handler before = h.count(kv.first) ? h[kv.first] : Handler();
        h[kv.first] = [inner = kv.second, before](State& s, const Call& c) {
            accountweb::Services sv{s.accounts,
                                    [&] { return sessionOf(s, c.header) != nullptr; },
                                    [&](const std::string& phone) { return s.findUser(phone); },
                                    [&](std::string& why) { return tradeSession(s, c, why); },
                                    [&](const QJsonValue& data) { return answer(c, data); },
                                    [&](int code, const std::string& why) { return refuse(s, c, code, why); },
                                    [&] { return before ? before(s, c) : answer(c); },
                                    &s.quoteFigures};
            return inner(sv, accountweb::Call{c.header, c.data});
        };
    }
    return h;
}

WebResponse faultAnswer(WebServices::Fault f, int code, const Call& c, const std::string& okText)
{
    switch (f) {
    case WebServices::Fault::ErrorCode:
        return answer(c, QJsonValue(), code, "server error " + std::to_string(code));
    case WebServices::Fault::HttpError: {
        WebResponse r = WebResponse::html404();
        r.status = 500;
        return r;
    }
    case WebServices::Fault::Stall:
        return WebResponse::stall();
    case WebServices::Fault::Drop:
        return WebResponse::drop();
    case WebServices::Fault::CutJson:
        return WebResponse::json(okText.substr(0, okText.size() / 2));
    case WebServices::Fault::Unparsable:
        return WebResponse::json("<html>maintenance</html>");
    case WebServices::Fault::None:
        break;
    }
    return WebResponse::json(okText);
}

} // namespace

bool WebServices::start()
{
    State& s = *m_state;
    static const std::map<std::string, Handler> handlers = makeHandlers();
    for (const auto& kv : handlers) {
        const std::string path = kv.first;
        const Handler handler = kv.second;
        s.tls.handle(path, [this, path, handler](const WebRequest& request) {
            State& st = *m_state;
            Call c;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
            c.header = doc.object().value("header").toObject();
            c.data = doc.object().value("request_data").toObject();
            std::unique_lock<std::mutex> lock(st.mutex);
            c.nowMs = st.clock->nowMs();
            auto fault = st.faults.find(path);
            // A watch-list edit that changed the stored list is announced once it is stored.
            const bool watchEdit = path == "/TorvexStock/stock/saveOptionalStock"
                || path == "/TorvexStock/stock/editOptionalStock";
            const std::string watchUser = watchEdit ? str(c.header, "user_name") : std::string();
            std::vector<std::pair<std::string, std::string>> watchBefore;
            if (const User* u = watchEdit ? st.findUser(watchUser) : nullptr)
                watchBefore = u->watchList;
            WebResponse r;
            if (fault != st.faults.end() && fault->second.first != Fault::CutJson
                && fault->second.first != Fault::Unparsable) {
                r = faultAnswer(fault->second.first, fault->second.second, c, std::string());
            } else {
                r = handler(st, c);
                if (fault != st.faults.end())
                    r = faultAnswer(fault->second.first, fault->second.second, c, r.body);
            }
            st.hold(path, r);
            const User* after = watchEdit ? st.findUser(watchUser) : nullptr;
            std::function<void(const std::string&)> sink;
            if (after && after->watchList != watchBefore)
                sink = st.watchListSink;
            std::vector<std::pair<std::string, std::string>> passwords;
            passwords.swap(st.passwordsSet);
            const auto passwordSink = st.tradePasswordSink;
            lock.unlock();
            if (sink)
                sink(watchUser);
            for (const auto& p : passwords)
                if (passwordSink && !p.first.empty())
                    passwordSink(p.first, p.second);
            return r;
        });
    }
    // The area list is a plain POST without a body, answered uncompressed.
    s.plain.handle("/TorvexStock/stock/findAreaInfo", [this](const WebRequest&) {
        State& st = *m_state;
        std::lock_guard<std::mutex> lock(st.mutex);
        Call none;
        none.nowMs = st.clock->nowMs();
        QJsonObject root;
        root["header"] = answerHeader(0, "", QJsonObject(), none.nowMs);
        root["response_data"] = areaInfo();
        std::string text = QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
        auto fault = st.faults.find("/TorvexStock/stock/findAreaInfo");
        WebResponse r = fault == st.faults.end() ? WebResponse::json(text)
                                                 : faultAnswer(fault->second.first, fault->second.second, none, text);
        r.compress = false;
        st.hold("/TorvexStock/stock/findAreaInfo", r);
        return r;
    });
    if (!s.tls.start() || !s.plain.start())
        return false;
    s.tls.handle("/pc_config/config.ini", [this](const WebRequest&) {
        std::string host;
        int port = 0;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            host = m_state->quoteHost;
            port = m_state->quotePort;
        }
        WebResponse r = WebResponse::raw(configIni(host, port));
        r.contentType = "text/plain";
        return r;
    });
    // The company-profile (F10) pages that "config.ini" points the terminal's browser at; the
    // page's language follows the browser's.
    for (const char* path : {"/f10/cn/keypoint", "/f10/hk/keypoint", "/f10/us/profiles"}) {
        s.tls.handle(path, [](const WebRequest& request) {
            const std::size_t at = request.target.find('?');
            const QUrlQuery query(QString::fromStdString(at == std::string::npos ? std::string() : request.target.substr(at + 1)));
            const bool english = QString::fromStdString(request.header("accept-language")).startsWith(QLatin1String("en"));
            std::string html;
            if (!webmarket::f10Page(query.queryItemValue(QStringLiteral("exchange"), QUrl::FullyDecoded).toStdString(),
                                    query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).toStdString(), english,
                                    html))
                return WebResponse::html404();
            WebResponse r = WebResponse::raw(std::move(html));
            r.contentType = "text/html; charset=utf-8";
            return r;
        });
    }
    return true;
}

void WebServices::stop()
{
    m_state->tls.stop();
    m_state->plain.stop();
}

std::string WebServices::httpsHost() const
{
    return m_state->tls.url();
}

std::string WebServices::plainHost() const
{
    return m_state->plain.hostPort();
}

std::string WebServices::caFile() const
{
    return m_state->tls.caFile();
}

void WebServices::setHistorySource(TradeHistorySource source)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->accounts.history = std::move(source);
}

void WebServices::setVersionOffer(const VersionOffer& offer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->offer = offer;
}

void WebServices::serve(const std::string& path, std::string bytes)
{
    m_state->tls.serve(path, std::move(bytes));
}

void WebServices::handle(const std::string& path, WebHandler handler)
{
    m_state->tls.handle(path, [this, path, handler](const WebRequest& request) {
        WebResponse r = handler(request);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->hold(path, r);
        return r;
    });
}

void WebServices::setQuoteServer(const std::string& host, int port)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->quoteHost = host;
    m_state->quotePort = port;
}

std::string WebServices::configIni(const std::string& quoteHost, int quotePort) const
{
    const std::string h = httpsHost();
    std::string t;
    t += "[Service]\n";
    t += "HttpHostNew=" + h + "\n";
    t += "HttpsHost=" + h + "\n";
    t += "HttpsAccount=" + h + "\n";
    t += "AccountInfoHost=" + h + "\n";
    t += "AreaHost=" + plainHost() + "\n";
    t += "UserBaseUrl=" + h + "/TorvexStock/user/\n";
    t += "TradeBaseUrl=" + h + "/exchange/\n";
    t += "ConditionUrl=" + h + "/condition/\n";
    t += "StockBaseUrl=" + h + "/TorvexStock/stock/\n";
    t += "LayoutBaseUrl=" + h + "/TorvexStock/layout/\n";
    t += "StockHotBaseUrl=" + h + "/TorvexStock/hot/\n";
    t += "UserImageBaseUrl=" + h + "/images/\n";
    t += "F10BaseUrl=" + h + "/f10/cn/\n";
    t += "F10HKBaseUrl=" + h + "/f10/hk/\n";
    t += "F10USBaseUrl=" + h + "/f10/us/\n";
    t += "ConfigFileDownBaseUrl=" + h + "/pc_config/\n";
    t += "OMSUrlDay=127.0.0.1:0\n";
    t += "BasicInfoFileUrl=" + h + "/basicinfo/\n";
    t += "BasicInfoFileUrlIdc=" + h + "/basicinfo_idc/\n";
    t += "ForgetPasswordUrl=" + h + "/web/forget.html\n";
    t += "RiskUrl=" + h + "/web/risk.html\n";
    t += "QQDeltaUrl=" + h + "/web/delta.html\n";
    t += "UserCenterUrl=" + h + "/web/user.html\n";
    t += "OpenAccountUrl=" + h + "/web/open.html\n";
    t += "\n[TcpQuote]\n";
    t += "MarketPort=" + std::to_string(quotePort) + "\n";
    t += "QuoteServer=tcp://" + quoteHost + ":" + std::to_string(quotePort) + "\n";
    t += "\n[Setting]\nTrader=pc_release_p\nTimerMaxDay=5\nTradingMsec=3000\nIsUSATime=false\nintTime=0\n"
         "timestampOut=100\n";
    t += "\n[Phone]\nCHPhone=400-000-0000\nHKPhone=+852 0000 0000\n";
    t += "\n[User]\nnewFiles=1/2/3/4/5\n";
    return t;
}

std::vector<WebServices::User> WebServices::users() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->users;
}

bool WebServices::user(const std::string& phone, User& out) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const User* u = m_state->findUser(phone);
    if (u)
        out = *u;
    return u != nullptr;
}

void WebServices::addUser(const User& user)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->users.push_back(user);
}

std::string WebServices::lastSmsCode(const std::string& phone) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->smsCodes.find(phone);
    return it == m_state->smsCodes.end() ? std::string() : it->second;
}

void WebServices::setTextSink(std::function<void(const std::string& phone, const std::string& code)> sink)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->textSink = std::move(sink);
}

void WebServices::setWatchListSink(std::function<void(const std::string& phone)> sink)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->watchListSink = std::move(sink);
}

void WebServices::setTradePasswordSink(std::function<void(const std::string&, const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->tradePasswordSink = std::move(sink);
}

void WebServices::setQuoteFigures(QuoteFiguresSource source)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->quoteFigures = std::move(source);
}

void WebServices::setDayDeals(std::shared_ptr<DayDeals> deals)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->dayDeals = std::move(deals);
}

std::string WebServices::lastPictureCode(const std::string& account) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->pictureCodes.find(account);
    return it == m_state->pictureCodes.end() ? std::string() : it->second;
}

void WebServices::setFault(const std::string& path, Fault fault, int code)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (fault == Fault::None)
        m_state->faults.erase(path);
    else
        m_state->faults[path] = {fault, code};
}

void WebServices::setErrorId(const std::string& path, int errorId)
{
    setFault(path, errorId == 0 ? Fault::None : Fault::ErrorCode, errorId);
}

void WebServices::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->faults.clear();
    for (auto& kv : m_state->holds)
        kv.second.second->store(true);
    m_state->holds.clear();
}

void WebServices::holdAnswers(const std::string& path, std::chrono::milliseconds hold)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto& entry = m_state->holds[path];
    if (entry.second)
        entry.second->store(true); // answers held so far keep their own time; release them
    entry.first = hold.count() > 0 ? hold : std::chrono::milliseconds(std::chrono::minutes(5));
    entry.second = std::make_shared<std::atomic<bool>>(false);
}

void WebServices::releaseAnswers(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto it = m_state->holds.find(path);
    if (it == m_state->holds.end())
        return;
    it->second.second->store(true);
    m_state->holds.erase(it);
}

void WebServices::keepSessionsIn(const std::string& file)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->sessionFile = file;
    std::ifstream in(file);
    std::string hash, phone;
    while (in >> hash >> phone)
        m_state->keptSessions[hash] = phone;
}

void WebServices::setOpenAllDay(bool open)
{
    m_state->openAllDay = open;
}

void WebServices::setClock(std::shared_ptr<const ServerClock> clock)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->clock = clock ? std::move(clock) : std::make_shared<ServerClock>();
}

std::vector<WebRequest> WebServices::received() const
{
    std::vector<WebRequest> all = m_state->tls.received();
    std::vector<WebRequest> plain = m_state->plain.received();
    all.insert(all.end(), plain.begin(), plain.end());
    return all;
}

std::vector<WebRequest> WebServices::received(const std::string& path) const
{
    std::vector<WebRequest> out;
    for (WebRequest& r : received())
        if (r.target == path || r.target.rfind(path + "?", 0) == 0)
            out.push_back(std::move(r));
    return out;
}

std::string WebServices::lastRejection() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->rejection;
}

} // namespace Testing
} // namespace QV
