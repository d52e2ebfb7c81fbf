// The accounts of the local backend: a seeded day per account (orders and deals over every
// market and status, condition orders, borrow orders, positions held since the morning and a
// year of history), funds per account, pushes of new orders, fills and state changes at a set
// rate, errors per request kind and the forced logout. One book: the web's history pages read
// it through historySource().
#include "Handlers.h"
#include "OmsServerImpl.h"
#include "OmsSession.h"
#include "Records.h"

#include <QV/Testing/Universe.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace QV {
namespace Testing {

// A named namespace: a unity batch joins this file with the other handlers.
namespace accountday {

// One instrument an account trades: the order system's exchange, the web's word, a price.
struct Listed {
    int32_t exch;
    const char* web;
    std::string code;
    double price;
    int lot;
};

// The instruments of the seeded accounts, by code from the shared lists; every market.
const std::vector<Listed>& pool()
{
    static const std::vector<Listed> list = [] {
        std::vector<Listed> out;
        char code[16];
        for (int i = 1; i <= 18; ++i) {
            std::snprintf(code, sizeof code, "%05d", i);
            out.push_back({EXCHANGE_HKEX, "HKEX", code, 10.0 + i * 0.37, 100});
        }
        const char* nasdaq[] = {"AAPL", "MSFT", "NVDA", "AMZN", "GOOG", "META", "TSLA", "AVGO", "COST", "NFLX"};
        for (const char* c : nasdaq) out.push_back({EXCHANGE_US, "NASDAQ", c, 100.0 + c[0], 1});
        const char* nyse[] = {"IBM", "JPM", "KO", "DIS", "BA"};
        for (const char* c : nyse) out.push_back({EXCHANGE_US, "NYSE", c, 80.0 + c[0], 1});
        for (int i = 0; i < 13; ++i) {
            std::snprintf(code, sizeof code, "%06d", 600000 + i * 3);
            out.push_back({EXCHANGE_SSE, "SESH", code, 5.0 + i * 0.21, 100});
        }
        for (int i = 1; i <= 9; ++i) {
            std::snprintf(code, sizeof code, "%06d", i);
            out.push_back({EXCHANGE_SZSE, "SESZ", code, 3.0 + i * 0.17, 100});
        }
        for (const char* c : {"D05", "O39", "U11", "Z74", "C6L"}) out.push_back({EXCHANGE_SGX, "SGX", c, 2.0 + c[0] * 0.1, 100});
        // Quantities go in the lots the instrument list gives, which the terminal checks
        // orders against (a Hong Kong lot is not always 100); costs and orders lie around the
        // previous close it gives, which the quotes start from.
        for (Listed& l : out)
            if (const Universe::Instrument* i = Universe::instance().find(l.web, l.code)) {
                if (i->lotSize > 0) l.lot = i->lotSize;
                if (i->preClose > 0) l.price = i->preClose;
            }
        return out;
    }();
    return list;
}

// The option, the short and the two rows with cost 0 and quantity 0 of every seeded account.
const char* const kOption = "AAPL270115C00150000";
const char* const kShort = "TSLA";
const char* const kNoCost = "00005";
const char* const kNoQuantity = "600003";

bool special(const std::string& code)
{
    return code == kOption || code == kShort || code == kNoCost || code == kNoQuantity;
}

const char* webOf(int32_t exch, const std::string& code)
{
    for (const Listed& l : pool())
        if (l.exch == exch && l.code == code) return l.web;
    switch (exch) {
    case EXCHANGE_HKEX: return "HKEX";
    case EXCHANGE_US: return "NASDAQ";
    case EXCHANGE_SSE: return "SESH";
    case EXCHANGE_SZSE: return "SESZ";
    case EXCHANGE_SGX: return "SGX";
    default: return "";
    }
}

// An instrument's lot as the pool has it (the instrument list's); 1 in the US, else 100, for
// an instrument the pool lacks.
int lotOf(int32_t exch, const std::string& code)
{
    for (const Listed& l : pool())
        if (l.exch == exch && l.code == code) return l.lot;
    return exch == EXCHANGE_US ? 1 : 100;
}

unsigned hashOf(const std::string& s)
{
    unsigned h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Invented company names: simplified Chinese on the mainland, traditional in Hong Kong,
// English elsewhere. Always within a record's 40 bytes. Instruments the shared list knows
// keep its name, so the order system, the web's history and the quotes agree.
std::string inventedNameOf(int32_t exch, const std::string& code);

std::string nameOf(int32_t exch, const std::string& code)
{
    if (const Universe::Instrument* i = Universe::instance().find(webOf(exch, code), code)) {
        if (!i->name.empty() && i->name.size() < 40) return i->name;
    }
    return inventedNameOf(exch, code);
}

std::string inventedNameOf(int32_t exch, const std::string& code)
{
    static const char* const first[] = {"华", "中", "新", "东", "金", "安", "嘉", "瑞", "恒", "泰"};
    static const char* const firstHk[] = {"華", "中", "新", "東", "金", "安", "嘉", "瑞", "恆", "泰"};
    static const char* const second[] = {"信", "海", "达", "明", "丰", "远", "盛", "和", "光", "宇"};
    static const char* const secondHk[] = {"信", "海", "達", "明", "豐", "遠", "盛", "和", "光", "宇"};
    static const char* const kind[] = {"科技", "电子", "能源", "医药", "银行", "地产", "控股", "食品", "汽车", "材料"};
    static const char* const kindHk[] = {"科技", "電子", "能源", "醫藥", "銀行", "地產", "控股", "食品", "汽車", "材料"};
    static const char* const en1[] = {"North", "Blue", "Silver", "Bright", "Summit", "Harbor", "Crest", "Prime", "Vista", "Orion"};
    static const char* const en2[] = {"Systems", "Energy", "Health", "Capital", "Foods", "Motors", "Labs", "Networks", "Retail", "Materials"};
    const unsigned h = hashOf(code);
    if (code == kOption) return "Apple-Like Jan27 150 Call";
    if (exch == EXCHANGE_SSE || exch == EXCHANGE_SZSE)
        return std::string(first[h % 10]) + second[(h / 10) % 10] + kind[(h / 100) % 10];
    if (exch == EXCHANGE_HKEX) return std::string(firstHk[h % 10]) + secondHk[(h / 10) % 10] + kindHk[(h / 100) % 10];
    return std::string(en1[h % 10]) + " " + en2[(h / 10) % 10];
}

// Texts a spreadsheet would take for formulas, on some orders' status information.
const char* const kHostileTexts[] = {"=HYPERLINK(\"http://127.0.0.1/\",\"x\")", "+86 risk check", "@SUM(1+1)"};

const char* statusText(int status)
{
    switch (status) {
    case ORDER_STATUS_PENDING: return "待报";
    case ORDER_STATUS_NEW: return "已报";
    case ORDER_STATUS_PARTIALLY_FILLED: return "部分成交";
    case ORDER_STATUS_FILLED: return "已成交";
    case ORDER_STATUS_CANCELED: return "已撤单";
    case ORDER_STATUS_REJECTED: return "已拒绝";
    case ORDER_STATUS_EXPIRED: return "已失效";
    case ORDER_STATUS_PENDING_REPLACE: return "待改";
    case ORDER_STATUS_PENDING_CANCEL: return "待撤";
    default: return "";
    }
}

int civilDate(const std::tm& t)
{
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

std::tm tmOf(int date)
{
    std::tm t{};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    t.tm_hour = 12;
    return t;
}

// The date n days after date (n may be negative).
int addDays(int date, int n)
{
    std::tm t = tmOf(date);
    std::time_t s = timegm(&t) + static_cast<std::time_t>(n) * 86400;
    std::tm out{};
    gmtime_r(&s, &out);
    return civilDate(out);
}

bool weekday(int date)
{
    std::tm t = tmOf(date);
    std::time_t s = timegm(&t);
    std::tm out{};
    gmtime_r(&s, &out);
    return out.tm_wday != 0 && out.tm_wday != 6;
}

// hhmmss of the n-th of count moments spread over the seconds of the day from `from` up to
// (not including) `to`; by default 09:30 to 15:59.
int spreadTime(int n, int count, int from = 9 * 3600 + 30 * 60, int to = 15 * 3600 + 59 * 60)
{
    const int seconds = from + static_cast<int>(static_cast<long long>(n) * std::max(1, to - from) / std::max(1, count));
    return seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60;
}

// The seconds since midnight of an hhmmss time.
int secondsOf(int hhmmss)
{
    return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

// The seconds of the seeded day's orders: from the open up to the clock, or before the open
// from midnight up to the clock, so that every seeded order lies before the clock and a new
// order is the newest of the list. `now` is hhmmss.
std::pair<int, int> seededSeconds(int now)
{
    const int nowSeconds = now / 10000 * 3600 + now / 100 % 100 * 60 + now % 100;
    const int open = 9 * 3600 + 30 * 60, close = 15 * 3600 + 59 * 60;
    const int to = std::min(close, nowSeconds - 1); // a whole second before: the milliseconds stay below
    if (to > open + 60) return {open, to};
    return {0, std::max(1, nowSeconds - 1)};
}

double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// The price step of a market at a price: Hong Kong's spread table, a cent in the US from a
// dollar on (a hundredth of a cent below) and on the mainland.
double tickOf(int32_t exch, double price)
{
    if (exch == EXCHANGE_HKEX) {
        static const struct {
            double below;
            double tick;
        } hk[] = {{0.25, 0.001}, {0.5, 0.005}, {10, 0.01}, {20, 0.02}, {100, 0.05}, {200, 0.1}, {500, 0.2},
            {1000, 0.5}, {2000, 1}, {5000, 2}};
        for (const auto& band : hk)
            if (price < band.below) return band.tick;
        return 5;
    }
    if (exch == EXCHANGE_US && price < 1) return 0.0001;
    return 0.01;
}

// A price on the market's grid: the nearest step.
double onTick(int32_t exch, double price)
{
    const double tick = tickOf(exch, price);
    return std::round(std::round(price / tick) * tick * 10000.0) / 10000.0;
}

// A record's text field is s. Compared in place: a push tick reads thousands of records, and
// a string built for each made the order pushes fall behind their rate.
template <size_t N>
bool sameText(const char (&field)[N], const std::string& s)
{
    return strnlen(field, N) == s.size() && std::memcmp(field, s.data(), s.size()) == 0;
}

// An order the backend made itself (the seeded day's "S<account>-", the pushes' "P<account>-");
// the user's own orders have the order system's "O" ids.
template <size_t N>
bool generated(const char (&ordId)[N], const std::string& account)
{
    const size_t n = strnlen(ordId, N);
    return n > account.size() + 2 && (ordId[0] == 'S' || ordId[0] == 'P')
        && std::memcmp(ordId + 1, account.data(), account.size()) == 0 && ordId[account.size() + 1] == '-';
}

// A condition order of the seeded day ("K<account>-"); the user's own have the order system's
// "C" ids.
template <size_t N>
bool seededCondition(const char (&ordId)[N], const std::string& account)
{
    const size_t n = strnlen(ordId, N);
    return n > account.size() + 2 && ordId[0] == 'K' && std::memcmp(ordId + 1, account.data(), account.size()) == 0
        && ordId[account.size() + 1] == '-';
}

// hhmmssmmm, the order system's time of an order or a fill, of an hhmmss time.
int withMilliseconds(int hhmmss, int ms = 0)
{
    return hhmmss * 1000 + ms % 1000;
}

OmsServer::Funds defaultFunds(const OmsServer::AccountDay& day)
{
    OmsServer::Funds f;
    if (day.margin) {
        // A margin account that has borrowed part of its credit line and stays well inside
        // its limits: a fresh demo day does not open at a margin call.
        f.riskRatio = 0.35;
        f.credit = 1000000;
        f.dayTrades = 3;
    } else {
        // A cash account has no day-trade limit: its ticket and assets say so instead of
        // "none left" on an account that has not traded.
        f.dayTrades = 100000;
    }
    return f;
}

// The currency an exchange's instruments trade and settle in.
CurrencyType currencyOf(int32_t exch)
{
    return exch == EXCHANGE_HKEX ? CURRENCY_HKD : exch == EXCHANGE_SSE || exch == EXCHANGE_SZSE ? CURRENCY_CNY : CURRENCY_USD;
}

PositionField positionOf(const std::string& account, int32_t exch, const std::string& code, int quantity, double cost,
    double last, int multiplier)
{
    PositionField p;
    std::memset(&p, 0, sizeof p);
    setText(p.Acct, account);
    p.Exch = static_cast<ExchangeIDType>(exch);
    setText(p.Code, code);
    p.Currency = currencyOf(exch);
    p.VolMulti = multiplier;
    p.Position = quantity;
    p.PreVol = quantity;
    p.Vol = quantity;
    p.CanCloseVol = quantity > 0 ? quantity : 0;
    p.OpenPrice = cost;
    p.OpenPriceNet = cost;
    p.LastPrice = onTick(exch, last); // a price the market traded: on its grid (a cost need not be)
    p.ProfitAmount = round3((last - cost) * quantity * multiplier);
    setText(p.InstrumentName, nameOf(exch, code));
    return p;
}

// 50 positions (60 in the variant) over every market: the option, the short, a row with
// cost 0 and one with quantity 0 among them.
std::vector<PositionField> startPositions(const std::string& account, int count)
{
    std::vector<PositionField> out;
    out.push_back(positionOf(account, EXCHANGE_US, kOption, 5, 3.2, 4.15, 100));
    out.push_back(positionOf(account, EXCHANGE_US, kShort, -200, 180.0, 176.4, 1));
    out.push_back(positionOf(account, EXCHANGE_HKEX, kNoCost, 2000, 0.0, 11.85, 1));
    PositionField closed = positionOf(account, EXCHANGE_SSE, kNoQuantity, 0, 5.21, 5.3, 1);
    closed.PreVol = 1000;
    out.push_back(closed);
    // The markets in turn, so that a set of any size holds each of them.
    std::map<int32_t, std::vector<const Listed*>> byMarket;
    for (const Listed& l : pool())
        if (!special(l.code)) byMarket[l.exch].push_back(&l);
    std::vector<const Listed*> order;
    for (size_t i = 0; order.size() < pool().size(); ++i) {
        bool any = false;
        for (const auto& m : byMarket)
            if (i < m.second.size()) {
                order.push_back(m.second[i]);
                any = true;
            }
        if (!any) break;
    }
    for (const Listed* entry : order) {
        const Listed& l = *entry;
        if (static_cast<int>(out.size()) >= count) break;
        const unsigned h = hashOf(l.code);
        const int quantity = static_cast<int>((1 + h % 20) * l.lot * (l.exch == EXCHANGE_US ? 10 : 1));
        out.push_back(positionOf(account, l.exch, l.code, quantity, round3(l.price * (0.9 + (h % 21) / 100.0)),
            round3(l.price * 1.012), 1));
    }
    return out;
}

// The instruments the seeded deals use: every pool entry but the special rows, of the first
// `count` positions (so deals never add rows).
std::vector<const Listed*> tradedOf(const std::vector<PositionField>& positions)
{
    std::vector<const Listed*> out;
    for (const Listed& l : pool()) {
        if (special(l.code)) continue;
        for (const PositionField& p : positions)
            if (text(p.Code) == l.code && p.Exch == l.exch) out.push_back(&l);
    }
    return out;
}

OrderField orderOf(const std::string& account, const std::string& id, const Listed& l, int side, int volume,
    double price, int status, int date, int timeMs)
{
    OrderField o;
    std::memset(&o, 0, sizeof o);
    setText(o.Acct, account);
    setText(o.User, account);
    setText(o.OrdID, id);
    o.Exch = static_cast<ExchangeIDType>(l.exch);
    setText(o.Code, l.code);
    o.Side = static_cast<DirectionType>(side);
    // As the terminal's ticket enters a stock order: a buy opens, a sell closes what is held
    // (a short sale, which opens, is marked by the caller).
    o.OpenClose = side == DIRECTION_SELL ? OFFSET_CLOSE : OFFSET_OPEN;
    o.Volume = volume;
    o.Vol = volume;
    o.Price = price;
    o.OrdType = ORDER_TYPE_LIMIT;
    o.TIF = TIF_DAY;
    o.Status = static_cast<OrderStatusType>(status);
    o.ExecType = EXEC_NEW;
    o.TradingDay = date;
    o.InsertDate = date;
    o.InsertTime = timeMs;
    setText(o.ExchOrdID, "X" + id);
    return o;
}

TradeField tradeOf(const OrderField& o, const std::string& id, int volume, double price, int timeMs)
{
    return dealOf(o, id, volume, price, o.InsertDate, timeMs);
}

HistoryOrder historyOf(const OrderField& o)
{
    HistoryOrder h;
    h.orderId = text(o.OrdID);
    h.account = text(o.Acct);
    h.exchange = o.Exch;
    h.code = text(o.Code);
    h.webExchange = webOf(o.Exch, h.code);
    h.name = nameOf(o.Exch, h.code);
    h.side = o.Side;
    h.price = o.Price;
    h.quantity = o.Volume;
    h.filled = o.TradeVolume;
    h.filledAmount = o.TradeAmount;
    h.status = o.Status;
    h.statusText = text(o.OrdStatusInfo);
    h.date = o.InsertDate;
    h.time = o.InsertTime / 1000; // the web's history speaks hhmmss
    return h;
}

HistoryDeal historyOf(const TradeField& t)
{
    HistoryDeal d;
    d.dealId = text(t.TrdID);
    d.orderId = text(t.OrdID);
    d.account = text(t.Acct);
    d.exchange = t.Exch;
    d.code = text(t.Code);
    d.webExchange = webOf(t.Exch, d.code);
    d.name = nameOf(t.Exch, d.code);
    d.side = t.Side;
    d.price = t.Price;
    d.quantity = t.TradeVolume;
    d.date = t.TradeDate;
    d.time = t.TradeTime / 1000;
    return d;
}

// A seeded condition order placed at `placed` (hhmmss) and, unless it still waits, moved to its
// state at `later`; both lie before the clock. An order that waits is valid for a month, one
// that expired ended at `later`. Its prices lie on the instrument's grid.
ConditionOrderDetail condOf(const std::string& account, const std::string& id, const Listed& l, int kind, int state,
    int date, int placed, int later)
{
    ConditionOrderDetail d;
    std::memset(&d, 0, sizeof d);
    setText(d.User, account);
    setText(d.Acct, account);
    setText(d.OrdID, id);
    d.BeginDate = date;
    d.BeginTime = placed;
    d.EndDate = addDays(date, 30);
    d.EndTime = 160000;
    if (state == COND_STATUS_EXPIRED - '0') {
        d.EndDate = date;
        d.EndTime = later;
    }
    d.PriceType = COND_PRICE_LAST;
    d.CompareOp = kind == COND_ORDER_STOP ? COMPARE_LE : COMPARE_GE;
    d.TargetPrice = onTick(l.exch, l.price * (kind == COND_ORDER_STOP ? 0.95 : 1.05));
    d.StampDate1 = date;
    d.StampTime1 = placed;
    d.StampDate2 = date;
    d.StampTime2 = state == 0 ? placed : later;
    d.Status = static_cast<CondOrderStatusType>('0' + state);
    if (state == 2) {
        d.TriggerDate = date;
        d.TriggerTime = later;
        setText(d.RealOrdID, "R" + id);
    }
    if (state == 3) setText(d.CancelInfo, "price out of range");
    d.Exch = static_cast<ExchangeIDType>(l.exch);
    setText(d.Code, l.code);
    d.Dir = kind % 2 ? DIRECTION_SELL : DIRECTION_BUY;
    d.OpenClose = d.Dir == DIRECTION_SELL ? OFFSET_CLOSE : OFFSET_OPEN; // as the ticket enters them
    d.Vol = l.lot * (1 + state);
    d.Price = d.TargetPrice;
    d.OrdType = ORDER_TYPE_LIMIT;
    d.TIF = TIF_DAY;
    d.CondOrdType = static_cast<CondOrderTypeType>(kind);
    if (kind == COND_ORDER_TRAILING_STOP_ABS || kind == COND_ORDER_TRAILING_STOP_PCT) {
        d.Trailing = 1;
        d.OffsetType = kind == COND_ORDER_TRAILING_STOP_ABS ? 1 : 2;
        // A trail in whole steps of the instrument's grid, about half a unit of its currency.
        const double tick = tickOf(l.exch, d.TargetPrice);
        d.OffsetVal = kind == COND_ORDER_TRAILING_STOP_ABS
            ? std::round(std::max(1.0, std::round(0.5 / tick)) * tick * 10000.0) / 10000.0
            : 2.0;
    }
    return d;
}

StockLoanOrder loanOf(const std::string& account, const std::string& id, const Listed& l, int volume, int status, int date,
    int time)
{
    StockLoanOrder o;
    std::memset(&o, 0, sizeof o);
    setText(o.User, account);
    setText(o.Acct, account);
    o.Exch = static_cast<ExchangeIDType>(l.exch);
    setText(o.Code, l.code);
    setText(o.OrdID, id);
    setText(o.ClOrdID, "C" + id);
    o.Vol = volume;
    o.TrdVol = status == ORDER_STATUS_FILLED ? volume : 0;
    o.TIF = TIF_DAY;
    o.Status = static_cast<OrderStatusType>(status);
    o.ExecType = status == ORDER_STATUS_FILLED ? EXEC_TRADE : status == ORDER_STATUS_CANCELED ? EXEC_CANCELED : EXEC_NEW;
    o.CurrencyID = CURRENCY_USD;
    o.FeePerShare = 0.01;
    o.TradingDay = date;
    o.InsertDate = date;
    o.InsertTime = time;
    // The date and time the terminal shows with a borrow order.
    o.StampDate = date;
    o.StampTime = time;
    return o;
}

// The handlers these replace, as the other concerns registered them.
Handler g_login = nullptr;
Handler g_queryPositions = nullptr;
Handler g_queryAccount = nullptr;

OmsServer::Funds fundsOf(OmsServer::Impl& srv, const std::string& account, bool& own)
{
    auto it = srv.accountFunds.find(account);
    own = true;
    if (it != srv.accountFunds.end()) return it->second;
    auto s = srv.seeded.find(account);
    if (s != srv.seeded.end()) return defaultFunds(s->second.day);
    own = false;
    return srv.funds;
}

double rateOf(const OmsServer::Funds& f, int32_t exchange)
{
    if (exchange == EXCHANGE_US || exchange == EXCHANGE_SGX) return f.usdRate;
    if (exchange == EXCHANGE_SSE || exchange == EXCHANGE_SZSE) return f.cnyRate;
    return 1;
}

// A seeded account's positions now (under the server's mutex): those held since the morning
// moved by today's deals, each at its last deal's price.
std::vector<PositionField> positionsNow(OmsServer::Impl& srv, const std::string& user)
{
    std::vector<PositionField> pos;
    // An account without a seeded day holds only what its deals bought.
    auto s = srv.seeded.find(user);
    if (s != srv.seeded.end()) pos = s->second.start;
    for (const TradeField& t : srv.book.trades) {
        if (text(t.User) != user) continue;
        PositionField* p = nullptr;
        for (PositionField& x : pos)
            if (x.Exch == t.Exch && text(x.Code) == text(t.Code)) p = &x;
        if (!p) {
            pos.push_back(positionOf(user, t.Exch, text(t.Code), 0, t.Price, t.Price, 1));
            p = &pos.back();
        }
        const int v = t.Side == DIRECTION_SELL ? -t.TradeVolume : t.TradeVolume;
        if (v > 0 && p->Position >= 0) p->OpenPrice = round3((p->OpenPrice * p->Position + t.Price * v) / (p->Position + v));
        p->Position += v;
        p->Vol = p->Position;
        p->CanCloseVol = p->Position > 0 ? p->Position : 0;
        p->LastPrice = t.Price;
        if (p->PreVol == 0) p->OpenPriceNet = p->OpenPrice; // bought today: today's profit is all its profit
    }
    for (PositionField& p : pos) p.ProfitAmount = round3((p.LastPrice - p.OpenPrice) * p.Position * std::max(1, p.VolMulti));
    return pos;
}

// What the day's deals of a seeded account moved each currency's cash by (under the server's
// mutex): a buy pays its amount, a sell takes it in. The funds an account is given are its
// cash before any deal, as its positions are those before any deal. The server charges no
// fees; what a working order reserves is apart (reserveOf).
std::map<int, double> cashMoved(const OmsServer::Impl& srv, const std::string& user)
{
    std::map<int, double> moved;
    auto s = srv.seeded.find(user);
    // A contract of more than one share (the option) is paid for in whole contracts.
    std::vector<const PositionField*> multiples;
    if (s != srv.seeded.end())
        for (const PositionField& p : s->second.start)
            if (p.VolMulti > 1) multiples.push_back(&p);
    for (const TradeField& t : srv.book.trades) {
        if (!sameText(t.User, user)) continue;
        int m = 1;
        for (const PositionField* p : multiples)
            if (p->Exch == t.Exch && std::strncmp(p->Code, t.Code, sizeof p->Code) == 0) m = p->VolMulti;
        const double amount = t.Price * t.TradeVolume * m;
        moved[currencyOf(t.Exch)] += t.Side == DIRECTION_SELL ? amount : -amount;
    }
    for (auto& kv : moved) kv.second = round3(kv.second);
    return moved;
}

// An order that still holds what it reserves: entered and not done with.
bool working(const OrderField& o)
{
    switch (o.Status) {
    case ORDER_STATUS_PENDING:
    case ORDER_STATUS_NEW:
    case ORDER_STATUS_PARTIALLY_FILLED:
    case ORDER_STATUS_PENDING_REPLACE:
    case ORDER_STATUS_PENDING_CANCEL:
        return o.Volume > o.TradeVolume;
    default:
        return false;
    }
}

// What working orders reserve: a buy its unfilled quantity at its limit, of its currency's
// cash; a sell its unfilled quantity, of the holding.
struct Reserved {
    std::map<int, double> cash;                                  // by currency
    std::map<std::pair<int32_t, std::string>, long long> shares; // by exchange and code
};

void reserveOf(const OrderField& o, const std::vector<PositionField>& start, Reserved& r)
{
    if (!working(o)) return;
    const long long left = o.Volume - o.TradeVolume;
    if (o.Side == DIRECTION_SELL) {
        r.shares[std::make_pair(static_cast<int32_t>(o.Exch), text(o.Code))] += left;
        return;
    }
    int m = 1; // an option is paid for in whole contracts
    for (const PositionField& p : start)
        if (p.VolMulti > 1 && p.Exch == o.Exch && std::strncmp(p.Code, o.Code, sizeof p.Code) == 0) m = p.VolMulti;
    r.cash[currencyOf(o.Exch)] += o.Price * static_cast<double>(left) * m;
}

// What a seeded account's working orders reserve now (under the server's mutex).
Reserved reservedNow(const OmsServer::Impl& srv, const std::string& user)
{
    Reserved r;
    auto s = srv.seeded.find(user);
    static const std::vector<PositionField> none;
    const std::vector<PositionField>& start = s != srv.seeded.end() ? s->second.start : none;
    for (const auto& kv : srv.book.orders)
        if (sameText(kv.second.rec.User, user)) reserveOf(kv.second.rec, start, r);
    for (auto& kv : r.cash) kv.second = round3(kv.second);
    return r;
}

// A seeded account's funds now: those it was given, each currency's cash moved by the deals.
OmsServer::Funds fundsNow(const OmsServer::Funds& given, const std::map<int, double>& moved)
{
    OmsServer::Funds f = given;
    for (const auto& kv : moved) {
        double& cash = kv.first == CURRENCY_HKD ? f.hkd : kv.first == CURRENCY_CNY ? f.cny : f.usd;
        cash = round3(cash + kv.second);
    }
    return f;
}

// An instrument as the quote server keys it ("EXCHANGE:code"); empty when the instrument list
// lacks it (a US code may be listed on either US exchange).
std::string quoteKeyOf(int32_t exch, const std::string& code)
{
    std::vector<std::string> words{webOf(exch, code)};
    if (exch == EXCHANGE_US) words.push_back(words.front() == "NYSE" ? "NASDAQ" : "NYSE");
    for (const std::string& word : words)
        if (!word.empty() && Universe::instance().find(word, code)) return word + ":" + code;
    return std::string();
}

// What a currency's positions add to its funds records, in that currency.
struct Holdings {
    double cost = 0;    // at the cost prices (the margin the records carry)
    double profit = 0;  // floating profit at the last prices
    double opening = 0; // at the prices today's profit is measured from
    double today = 0;   // today's profit
};

// Four records: the whole account in HKD, then CNY, HKD and USD. Each carries its positions
// as the order system does: the margin and floating profit beside the funds, the assets at
// the day's opening (byte 120), the market value (byte 152, with the funds) and today's profit
// (byte 288). A margin account's whole
// record carries the risk base and a debt giving its risk ratio; every record its day-trade
// count.
void queryAccount(const Request& q)
{
    QryAccountField req{};
    itemOf(q.pkg, QryAccountField::StructId, req);
    OmsServer::Impl::AccountNow now;
    std::map<int, Holdings> held; // by currency
    std::vector<PositionField> positions;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        now = q.server.accountNow(q.session->user);
        if (now.known) positions = positionsNow(q.server, q.session->user);
    }
    if (!now.known) return g_queryAccount(q);
    const OmsServer::Funds& f = now.funds;
    q.server.priceNow(positions);
    for (const PositionField& p : positions) {
        const double m = std::max(1, p.VolMulti);
        Holdings& h = held[p.Currency];
        h.cost += p.OpenPrice * p.Position * m;
        h.profit += (p.LastPrice - p.OpenPrice) * p.Position * m;
        h.opening += p.OpenPriceNet * p.Position * m;
        h.today += (p.LastPrice - p.OpenPriceNet) * p.Position * m;
    }
    const bool rateless = f.ratesAfterFirstAnswer && !q.session->fundsAnswered;
    q.session->fundsAnswered = true;
    std::map<int, double>& available = now.available;
    std::map<int, double>& frozen = now.frozen;
    auto record = [&](CurrencyType currency, double rate, double free, double reserved, const Holdings& h) {
        AccountField a;
        std::memset(&a, 0, sizeof a);
        std::memcpy(a.Acct, req.Acct, sizeof req.Acct);
        a.CurrencyID = currency;
        a.CurrencyExchangeRate = rate;
        a.AvailableFund = free;
        a.WithdrawQuota = std::max(0.0, free);
        a.Fund = free + reserved;
        a.Frozen = reserved;
        a.Credit = f.credit;
        a.AmountD = 1; // the risk base: no debt, no risk
        a.T0Count = f.dayTrades;
        a.Margin = h.cost;
        a.PositionProfit = h.profit;
        a.AmountB = a.Fund + h.opening;
        a.AmountC = a.Fund + h.cost + h.profit;
        a.AmountG = h.today;
        // What the record owes (byte 304): its free cash when below zero (a margin account's
        // loan; what its working buys reserve beyond its cash is held on its credit).
        const double owed = std::min(0.0, free);
        static_assert(offsetof(AccountField, Reserved7) == 304, "the owed amount at 304");
        std::memcpy(a.Reserved7, &owed, sizeof owed);
        return a;
    };
    const double usdRate = rateless ? 0 : f.usdRate;
    const double total = available[CURRENCY_HKD] + available[CURRENCY_USD] * f.usdRate + available[CURRENCY_CNY] * f.cnyRate;
    const double totalFrozen = frozen[CURRENCY_HKD] + frozen[CURRENCY_USD] * f.usdRate + frozen[CURRENCY_CNY] * f.cnyRate;
    // The whole account in Hong Kong dollars: every currency's holdings at its rate.
    Holdings all;
    for (const auto& c : held) {
        const double rate = c.first == CURRENCY_USD ? f.usdRate : c.first == CURRENCY_CNY ? f.cnyRate : 1;
        all.cost += c.second.cost * rate;
        all.profit += c.second.profit * rate;
        all.opening += c.second.opening * rate;
        all.today += c.second.today * rate;
    }
    AccountField whole = record(CURRENCY_HKD, 1, round3(total), round3(totalFrozen), all);
    if (f.riskRatio > 0) whole.AmountD = f.riskRatio >= 99999 ? 0 : now.riskBase;
    // The margin power (byte 232): what the credit line leaves beside the debt and the working
    // buys it finances. Borrowing and buying on margin are sized by it; a cash account has none.
    if (f.credit > 0) whole.AmountE = now.marginPower;
    std::vector<std::vector<unsigned char>> rows;
    rows.push_back(bytesOf(whole));
    for (CurrencyType c : {CURRENCY_CNY, CURRENCY_HKD, CURRENCY_USD}) {
        const double rate = c == CURRENCY_CNY ? f.cnyRate : c == CURRENCY_USD ? usdRate : 1;
        rows.push_back(bytesOf(record(c, rate, available[c], frozen[c], held[c])));
    }
    sendRows(q, MSG_RSP_QRY_ACCOUNT, AccountField::StructId, rows);
}

// A seeded account's positions: those held since the morning moved by today's deals.
void queryPositions(const Request& q)
{
    OmsServer::Impl& srv = q.server;
    bool known;
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        known = srv.seeded.count(q.session->user) != 0 || srv.accountFunds.count(q.session->user) != 0;
    }
    if (!known) return g_queryPositions(q);
    std::vector<PositionField> positions;
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        bool own = false;
        const OmsServer::Funds f = fundsOf(srv, q.session->user, own);
        const bool rateless = f.ratesAfterFirstAnswer && !q.session->fundsAnswered;
        positions = positionsNow(srv, q.session->user);
        // A working sell holds its unfilled quantity of the holding.
        const Reserved reserved = reservedNow(srv, q.session->user);
        for (PositionField& p : positions) {
            p.AmountA = rateless ? 0 : rateOf(f, p.Exch);
            auto it = reserved.shares.find(std::make_pair(static_cast<int32_t>(p.Exch), text(p.Code)));
            if (it == reserved.shares.end() || p.Position <= 0) continue;
            const int held = static_cast<int>(std::min<long long>(it->second, p.Position));
            p.FrozenPosition = held;
            p.FrozenVol = held;
            p.CanCloseVol = p.Position - held;
        }
    }
    srv.priceNow(positions);
    std::vector<std::vector<unsigned char>> rows;
    for (const PositionField& p : positions) rows.push_back(bytesOf(p));
    sendRows(q, MSG_RSP_QRY_POSITION, PositionField::StructId, rows);
}

// Condition and borrow orders of the asking user only (rows without a user are everybody's).
void queryCondOrders(const Request& q)
{
    auto r = replyOf(MSG_RSP_QUERY_COND_ORDER_DETAIL, q.rid);
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        for (const auto& kv : q.server.book.condOrders) {
            const std::string user = text(kv.second.User);
            if (user.empty() || user == q.session->user) r->add(kv.second);
        }
    }
    r->add(status(0, ""));
    q.send(*r);
}

void queryLoanOrders(const Request& q)
{
    std::vector<std::vector<unsigned char>> rows;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        for (const auto& kv : q.server.book.loanOrders) {
            const std::string user = text(kv.second.User);
            if (user.empty() || user == q.session->user) rows.push_back(bytesOf(kv.second));
        }
    }
    sendRows(q, MSG_RSP_QUERY_STOCK_LOAN_ORDER, StockLoanOrder::StructId, rows);
}

void queryLoanOrdersMaybeCut(const Request& q)
{
    // The cut-midway switch of the other handler applies to this one too.
    bool cut;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        cut = q.server.dropQueryMidway;
        q.server.dropQueryMidway = false;
    }
    if (cut) q.session->dropAfterPackages = 1;
    queryLoanOrders(q);
}

template <size_t N>
void line(std::ostringstream& out, const char* key, const char (&field)[N])
{
    out << ' ' << key << '=' << text(field);
}

void pushLogout(OmsServer::Impl& impl, const std::string& user, const std::string& reason,
    const std::shared_ptr<OmsSession>& only = nullptr);

// A login as before; when the test asked for it, the session is logged out by force after the
// set time.
void login(const Request& q)
{
    const bool before = q.session->loggedIn;
    g_login(q);
    std::chrono::milliseconds after;
    {
        std::lock_guard<std::mutex> lock(q.server.mutex);
        after = q.server.logoutAfterLogin;
    }
    if (after.count() < 0 || !q.session->loggedIn || before) return;
    q.server.pendingLogouts.emplace_back(std::chrono::steady_clock::now() + after, q.session);
    q.server.armLoginLogouts();
}

} // namespace accountday

void addAccountDayHandlers(HandlerTable& table)
{
    using namespace accountday;
    g_login = table[MSG_REQ_USER_LOGIN].run;
    table[MSG_REQ_USER_LOGIN] = {accountday::login, false};
    g_queryPositions = table[MSG_REQ_QRY_POSITION].run;
    g_queryAccount = table[MSG_REQ_QRY_ACCOUNT].run;
    table[MSG_REQ_QRY_POSITION] = {accountday::queryPositions, true};
    table[MSG_REQ_QRY_ACCOUNT] = {accountday::queryAccount, true};
    table[MSG_REQ_QUERY_COND_ORDER_DETAIL] = {accountday::queryCondOrders, true};
    table[MSG_REQ_QUERY_STOCK_LOAN_ORDER] = {accountday::queryLoanOrdersMaybeCut, true};
}

OmsServer::Impl::AccountNow OmsServer::Impl::accountNow(const std::string& user)
{
    using namespace accountday;
    AccountNow a;
    bool own = false;
    const OmsServer::Funds given = fundsOf(*this, user, own);
    if (!own) return a;
    a.known = true;
    OmsServer::Funds f = fundsNow(given, cashMoved(*this, user));
    a.margin = f.credit > 0;
    const Reserved reserved = reservedNow(*this, user);
    std::map<int, double> frozen = reserved.cash;
    std::map<int, double> atSeeding;
    auto s = seeded.find(user);
    if (s != seeded.end()) atSeeding = s->second.reservedAtSeeding;
    // A margin account opens the day owing: debt / base = the ratio the day opened with (99999
    // is what the terminal shows for a debt without base). The loan is of Hong Kong dollars, so
    // that its cash over all currencies is the debt below zero: every record, the whole
    // account's and each currency's, tells one account. A buy since adds its amount to the
    // debt, a sell pays it off.
    if (f.riskRatio > 0) {
        a.riskBase = given.hkd + given.usd * given.usdRate + given.cny * given.cnyRate;
        const double debt = f.riskRatio >= 99999 ? a.riskBase : f.riskRatio * a.riskBase;
        f.hkd = round3(f.hkd - a.riskBase - debt);
    }
    a.funds = f;
    a.rate = {{CURRENCY_HKD, 1.0}, {CURRENCY_CNY, f.cnyRate}, {CURRENCY_USD, f.usdRate}};
    // Working orders reserve cash: the given funds are what was free once the seeded day's
    // orders had reserved theirs, so the balance is that and their reserve; what is free now
    // is the balance less what the orders working now reserve. A fill pays from the reserve.
    // A margin account's working buy holds the cash there is (the seeded day's held theirs) and
    // beyond it buying power: it owes only once it fills.
    double financed = 0, total = 0;
    const std::map<int, double*> cashOf = {{CURRENCY_HKD, &f.hkd}, {CURRENCY_CNY, &f.cny}, {CURRENCY_USD, &f.usd}};
    for (const auto& c : cashOf) {
        const double balance = round3(*c.second + atSeeding[c.first]);
        double held = frozen[c.first];
        if (a.margin) {
            held = std::min(held, std::max({0.0, balance, atSeeding[c.first]}));
            financed += (frozen[c.first] - held) * a.rate[c.first];
        }
        a.frozen[c.first] = round3(held);
        a.available[c.first] = round3(balance - held);
        total += a.available[c.first] * a.rate[c.first];
    }
    if (f.credit > 0) a.marginPower = std::max(0.0, round3(round3(total) + f.credit - financed));
    for (const PositionField& p : positionsNow(*this, user)) {
        const auto key = std::make_pair(static_cast<int32_t>(p.Exch), text(p.Code));
        a.held[key] += p.Position;
        if (p.VolMulti > 1) a.multiplier[key] = p.VolMulti;
    }
    for (const auto& kv : reserved.shares) a.reserved[kv.first] = kv.second;
    return a;
}

std::string OmsServer::Impl::summarize(const proto::Package& pkg)
{
    using accountday::line;
    std::ostringstream out;
    const int32_t msg = pkg.header->msgId;
    if (msg == MSG_REQ_ORDER_INSERT) {
        OrderInsertField o;
        if (!itemOf(pkg, OrderInsertField::StructId, o)) return "order (no record)";
        out << "order";
        line(out, "acct", o.Acct);
        out << " exch=" << o.Exch;
        line(out, "code", o.Code);
        out << " side=" << o.Side << " openclose=" << o.OpenClose << " vol=" << o.Volume << " price=" << o.Price
            << " type=" << o.OrdType << " tif=" << o.TIF << " flag=" << o.OrderFlag;
    } else if (msg == MSG_REQ_ORDER_UPDATE) {
        OrderUpdateField u;
        if (!itemOf(pkg, OrderUpdateField::StructId, u)) return "change (no record)";
        out << "change";
        line(out, "acct", u.Acct);
        out << " exch=" << u.Exch;
        line(out, "code", u.Code);
        line(out, "id", u.OrdID);
        out << " vol=" << u.Volume << " price=" << u.Price;
    } else if (msg == MSG_REQ_ORDER_CANCEL) {
        OrderCancelField c;
        if (!itemOf(pkg, OrderCancelField::StructId, c)) return "cancel (no record)";
        out << "cancel";
        line(out, "acct", c.Acct);
        out << " exch=" << c.Exch;
        line(out, "code", c.Code);
        line(out, "id", c.OrdID);
    } else if (msg == MSG_REQ_COND_ORDER_INSERT || msg == MSG_REQ_COND_ORDER_UPDATE) {
        const bool insert = msg == MSG_REQ_COND_ORDER_INSERT;
        ReqCondOrderInsert c;
        if (!itemOf(pkg, insert ? ReqCondOrderInsert::StructId : ReqCondOrderInsert::UpdateStructId, c))
            return insert ? "condition order (no record)" : "condition change (no record)";
        out << (insert ? "condition order" : "condition change");
        line(out, "acct", c.Acct);
        if (!insert) line(out, "id", c.OrdID);
        out << " exch=" << c.Exch;
        line(out, "code", c.Code);
        out << " kind=" << c.CondOrdType << " source=" << static_cast<char>(c.PriceType)
            << " compare=" << static_cast<char>(c.CompareOp) << " trigger=" << c.TargetPrice << " dir=" << c.Dir
            << " vol=" << c.Vol << " price=" << c.Price << " begin=" << c.BeginDate << " end=" << c.EndDate;
        if (c.Trailing) out << " offset=" << c.OffsetVal << " offsettype=" << c.OffsetType;
    } else if (msg == MSG_REQ_COND_ORDER_CANCEL) {
        RespCondOrderInsert c;
        if (!itemOf(pkg, RespCondOrderInsert::StructId, c)) return "condition cancel (no record)";
        out << "condition cancel";
        line(out, "acct", c.Acct);
        line(out, "id", c.OrdID);
    } else {
        return std::string();
    }
    return out.str();
}

int OmsServer::Impl::today() const
{
    std::shared_ptr<const ServerClock> c;
    {
        std::lock_guard<std::mutex> lock(mutex);
        c = clock;
    }
    if (c) return c->localDate(ServerClock::Market::HongKong);
    const std::time_t now = static_cast<std::time_t>(QV::Base::Common::WallClock::nowMs() / 1000) + 8 * 3600;
    std::tm t{};
    gmtime_r(&now, &t);
    return accountday::civilDate(t);
}

int OmsServer::Impl::timeOfDay() const
{
    return timeOfDayMs() / 1000;
}

int OmsServer::Impl::timeOfDayMs() const
{
    std::shared_ptr<const ServerClock> c;
    {
        std::lock_guard<std::mutex> lock(mutex);
        c = clock;
    }
    const std::int64_t ms = c ? c->nowMs() : QV::Base::Common::WallClock::nowMs();
    const std::int64_t localMs = ServerClock::localMs(ServerClock::Market::HongKong, ms) % 86400000;
    const std::int64_t local = localMs / 1000;
    return static_cast<int>((local / 3600 * 10000 + local / 60 % 60 * 100 + local % 60) * 1000 + localMs % 1000);
}

// Builds the account's book under the server's mutex (the caller holds none).
void OmsServer::Impl::seed(const std::string& account, const OmsServer::AccountDay& dayIn)
{
    using namespace accountday;
    OmsServer::AccountDay day = dayIn;
    day.orders = std::max(0, std::min(day.orders, OmsServer::kMaxDayOrders));
    day.deals = std::max(0, std::min(day.deals, OmsServer::kMaxDayDeals));
    day.historyOrders = std::max(0, std::min(day.historyOrders, 100000));
    day.positions = std::max(10, std::min(day.positions, 60));
    const int date = today();
    const std::pair<int, int> seconds = seededSeconds(timeOfDay());

    SeededAccount acc;
    acc.day = day;
    acc.date = date;
    acc.start = startPositions(account, day.positions);
    // A margin account's holdings carry their lending value ratio: the loan is measured
    // against it (risk) and it adds to the buying power. Options lend nothing.
    if (day.margin)
        for (PositionField& p : acc.start) p.LoanRate = p.VolMulti > 1 ? 0 : 0.6;
    const std::vector<const Listed*> traded = tradedOf(acc.start);
    for (const Listed* l : traded) acc.traded.push_back(static_cast<size_t>(l - pool().data()));

    // Today's orders come in pairs, a buy and a sell of one instrument with the same status
    // and fills, so that the day's deals leave the morning's positions as they were. Every
    // status occurs.
    static const int statuses[] = {ORDER_STATUS_FILLED, ORDER_STATUS_NEW, ORDER_STATUS_PARTIALLY_FILLED,
        ORDER_STATUS_CANCELED, ORDER_STATUS_REJECTED, ORDER_STATUS_EXPIRED, ORDER_STATUS_PENDING,
        ORDER_STATUS_PENDING_REPLACE, ORDER_STATUS_PENDING_CANCEL, ORDER_STATUS_FILLED};
    const int pairs = (day.orders + 1) / 2;
    std::vector<int> pairStatus(static_cast<size_t>(pairs));
    std::vector<int> fillPairs;
    for (int p = 0; p < pairs; ++p) {
        pairStatus[static_cast<size_t>(p)] = statuses[p % 10];
        if (statuses[p % 10] == ORDER_STATUS_FILLED || statuses[p % 10] == ORDER_STATUS_PARTIALLY_FILLED) fillPairs.push_back(p);
    }
    std::vector<int> dealsPerOrder(static_cast<size_t>(day.orders), 0);
    if (!fillPairs.empty()) {
        int left = day.deals;
        for (size_t k = 0; left > 0; ++k) {
            const int p = fillPairs[k % fillPairs.size()];
            for (int side = 0; side < 2 && left > 0; ++side) {
                const int i = p * 2 + side;
                if (i < day.orders) {
                    ++dealsPerOrder[static_cast<size_t>(i)];
                    --left;
                } else {
                    left = 0; // an odd last order has no partner
                }
            }
        }
    }
    std::vector<OrderField> orders;
    std::vector<TradeField> trades;
    char id[32];
    int tradeNo = 0;
    for (int i = 0; i < day.orders; ++i) {
        const int p = i / 2;
        const int statusOf = pairStatus[static_cast<size_t>(p)];
        const Listed& l = *traded[static_cast<size_t>(p) % traded.size()];
        const int myDeals = dealsPerOrder[static_cast<size_t>(i)];
        // A filling status without deals left for it stays open.
        const int statusNow = myDeals == 0 && (statusOf == ORDER_STATUS_FILLED || statusOf == ORDER_STATUS_PARTIALLY_FILLED)
            ? ORDER_STATUS_NEW
            : statusOf;
        const int volume = l.lot * (myDeals + (statusNow == ORDER_STATUS_FILLED ? 0 : 1 + p % 3));
        const double price = onTick(l.exch, l.price * (1.0 + 0.001 * (p % 9 - 4)));
        std::snprintf(id, sizeof id, "S%s-%05d", account.c_str(), i + 1);
        const int time = spreadTime(i, day.orders, seconds.first, seconds.second);
        OrderField o = orderOf(account, id, l, i % 2 ? DIRECTION_SELL : DIRECTION_BUY, volume, price, statusNow, date,
            withMilliseconds(time, i * 37));
        for (int d = 0; d < myDeals; ++d) {
            std::snprintf(id, sizeof id, "T%s-%05d", account.c_str(), ++tradeNo);
            // At the limit, never worse; a pair's buy and sell trade at one price, so the
            // day's deals leave the morning's positions and cash as they were.
            const double px = price;
            trades.push_back(tradeOf(o, id, l.lot, px, withMilliseconds(time, i * 37 + 1 + d)));
            setFillStamp(o, trades.back().TradeDate, trades.back().TradeTime);
            o.TradeVolume += l.lot;
            o.TradeAmount += l.lot * px;
        }
        o.TrdVol = o.TradeVolume;
        o.ExecType = statusNow == ORDER_STATUS_CANCELED ? EXEC_CANCELED
            : statusNow == ORDER_STATUS_REJECTED        ? EXEC_INSERT_REJECT
            : statusNow == ORDER_STATUS_EXPIRED         ? EXEC_EXPIRED
            : o.TradeVolume > 0                        ? EXEC_TRADE
                                                       : EXEC_NEW;
        if (statusNow == ORDER_STATUS_REJECTED) {
            o.ErrorID = 3006;
            setText(o.OrdStatusInfo, (p / 10) % 4 == 3 ? std::string(kHostileTexts[p % 3]) : "3006:insufficient buying power");
        } else if (statusNow == ORDER_STATUS_EXPIRED) {
            setText(o.OrdStatusInfo, kHostileTexts[p % 3]);
        }
        orders.push_back(o);
    }

    // A year of history before today: orders on weekdays, a deal for each filled one and half
    // a fill for each partly filled one.
    std::vector<int> days;
    for (int d = addDays(date, -365); d < date; d = addDays(d, 1))
        if (weekday(d)) days.push_back(d);
    const int perDay = days.empty() ? 0 : (day.historyOrders + static_cast<int>(days.size()) - 1) / static_cast<int>(days.size());
    static const int pastStatuses[] = {ORDER_STATUS_FILLED, ORDER_STATUS_FILLED, ORDER_STATUS_CANCELED,
        ORDER_STATUS_PARTIALLY_FILLED, ORDER_STATUS_REJECTED, ORDER_STATUS_EXPIRED, ORDER_STATUS_FILLED};
    for (int i = 0; i < day.historyOrders && perDay > 0; ++i) {
        const int d = days[static_cast<size_t>(i / perDay)];
        const Listed& l = pool()[static_cast<size_t>(hashOf(std::to_string(i)) % pool().size())];
        HistoryOrder h;
        std::snprintf(id, sizeof id, "H%d-%05d", d, i % perDay + 1);
        h.orderId = id;
        h.account = account;
        h.exchange = l.exch;
        h.webExchange = l.web;
        h.code = l.code;
        h.name = nameOf(l.exch, l.code);
        h.side = i % 2 ? DIRECTION_SELL : DIRECTION_BUY;
        h.price = onTick(l.exch, l.price * (1.0 + 0.02 * std::sin(i * 0.01)));
        h.quantity = l.lot * (1 + i % 7);
        h.status = pastStatuses[i % 7];
        h.filled = h.status == ORDER_STATUS_FILLED ? h.quantity : h.status == ORDER_STATUS_PARTIALLY_FILLED ? h.quantity / 2 : 0;
        h.filledAmount = round3(h.filled * h.price);
        h.statusText = h.status == ORDER_STATUS_REJECTED || h.status == ORDER_STATUS_EXPIRED ? kHostileTexts[i % 3] : "";
        h.date = d;
        h.time = spreadTime(i % perDay, perDay);
        if (h.filled > 0) {
            HistoryDeal deal;
            deal.dealId = "D" + h.orderId.substr(1);
            deal.orderId = h.orderId;
            deal.account = account;
            deal.exchange = h.exchange;
            deal.webExchange = h.webExchange;
            deal.code = h.code;
            deal.name = h.name;
            deal.side = h.side;
            deal.price = h.price;
            deal.quantity = h.filled;
            deal.date = h.date;
            deal.time = h.time;
            acc.pastDeals.push_back(std::move(deal));
        }
        acc.pastOrders.push_back(std::move(h));
    }

    // Condition orders of kinds 1 to 5 in states '0' to '5', and borrow orders pending, filled
    // and cancelled.
    // Placed through the seeded day's hours before the clock, each moved to its state midway
    // between its placing and the clock.
    std::vector<ConditionOrderDetail> conds;
    for (int kind = 1; kind <= 5; ++kind)
        for (int state = 0; state <= 5; ++state) {
            std::snprintf(id, sizeof id, "K%s-%d%d", account.c_str(), kind, state);
            const int placed = spreadTime((kind - 1) * 6 + state, 30, seconds.first, seconds.second);
            const int later = spreadTime(1, 2, secondsOf(placed), seconds.second);
            conds.push_back(condOf(account, id, *traded[static_cast<size_t>(kind * 6 + state) % traded.size()], kind,
                state, date, placed, later));
        }
    std::vector<StockLoanOrder> loans;
    int loanNo = 0;
    for (const Listed& l : pool()) {
        if (l.exch != EXCHANGE_US || special(l.code)) continue;
        for (int status : {ORDER_STATUS_NEW, ORDER_STATUS_FILLED, ORDER_STATUS_CANCELED}) {
            std::snprintf(id, sizeof id, "B%s-%03d", account.c_str(), ++loanNo);
            loans.push_back(loanOf(account, id, l, 100 * (1 + loanNo % 5), status, date,
                spreadTime(loanNo, 13, seconds.first, seconds.second)));
        }
        if (loanNo >= 12) break;
    }

    std::lock_guard<std::mutex> lock(mutex);
    auto mine = [&](const char (&user)[32]) { return text(user) == account; };
    for (auto it = book.orders.begin(); it != book.orders.end();)
        it = mine(it->second.rec.User) ? book.orders.erase(it) : std::next(it);
    book.trades.erase(std::remove_if(book.trades.begin(), book.trades.end(), [&](const TradeField& t) { return mine(t.User); }),
        book.trades.end());
    for (auto it = book.condOrders.begin(); it != book.condOrders.end();)
        it = mine(it->second.User) ? book.condOrders.erase(it) : std::next(it);
    for (auto it = book.loanOrders.begin(); it != book.loanOrders.end();)
        it = text(it->second.User) == account ? book.loanOrders.erase(it) : std::next(it);
    for (const OrderField& o : orders) book.orders[text(o.OrdID)] = OrderBook::Order{o, {}};
    Reserved atSeeding;
    for (const OrderField& o : orders) reserveOf(o, acc.start, atSeeding);
    for (const auto& kv : atSeeding.cash) acc.reservedAtSeeding[kv.first] = round3(kv.second);
    book.trades.insert(book.trades.end(), trades.begin(), trades.end());
    for (const ConditionOrderDetail& c : conds) book.condOrders[text(c.OrdID)] = c;
    for (const StockLoanOrder& o : loans) book.loanOrders[text(o.OrdID)] = o;
    seeded[account] = std::move(acc);
}

bool OmsServer::Impl::refuse(const Request& q)
{
    RequestError e;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = requestErrors.find(q.msg);
        if (it == requestErrors.end()) return false;
        e = it->second;
        if (it->second.times > 0 && --it->second.times == 0) requestErrors.erase(it);
    }
    const std::string why = e.text.empty() ? "refused" : e.text;
    auto r = replyOf(q.msg + 1, q.rid);
    // Order requests are answered with their own record, as the accepted ones are.
    if ((q.msg == MSG_REQ_ORDER_INSERT || q.msg == MSG_REQ_ORDER_CANCEL || q.msg == MSG_REQ_ORDER_UPDATE)
        && !q.pkg.items.empty()) {
        const auto& it = q.pkg.items.front();
        r->addItem(it.head->structId, it.data, it.head->length);
    }
    r->add(status(e.id, why.c_str()));
    q.send(*r);

    OrderField o{};
    bool push = false;
    if (q.msg == MSG_REQ_ORDER_INSERT) {
        OrderInsertField req{};
        itemOf(q.pkg, OrderInsertField::StructId, req);
        std::memset(&o, 0, sizeof o);
        std::memcpy(o.Acct, req.Acct, sizeof o.Acct);
        o.Exch = req.Exch;
        std::memcpy(o.Code, req.Code, sizeof o.Code);
        setText(o.User, q.session->user);
        setText(o.OrdID, nextId("O"));
        o.Side = req.Side;
        o.Volume = req.Volume;
        o.Vol = req.Volume;
        o.Price = req.Price;
        o.OrdType = req.OrdType;
        o.TIF = req.TIF;
        // The report of a refused order carries the order as it was sent, dated now.
        o.PriceLevel = req.PriceLevel;
        o.OpenClose = req.OpenClose;
        o.TradingDay = o.InsertDate = today();
        o.InsertTime = timeOfDayMs();
        o.Status = ORDER_STATUS_REJECTED;
        o.ExecType = EXEC_INSERT_REJECT;
        push = true;
    } else if (q.msg == MSG_REQ_ORDER_CANCEL || q.msg == MSG_REQ_ORDER_UPDATE) {
        std::string id;
        if (q.msg == MSG_REQ_ORDER_CANCEL) {
            OrderCancelField c{};
            itemOf(q.pkg, OrderCancelField::StructId, c);
            id = text(c.OrdID);
        } else {
            OrderUpdateField u{};
            itemOf(q.pkg, OrderUpdateField::StructId, u);
            id = text(u.OrdID);
        }
        std::lock_guard<std::mutex> lock(mutex);
        auto it = book.orders.find(id);
        if (it != book.orders.end()) {
            o = it->second.rec; // the order itself stays as it was
            o.ExecType = q.msg == MSG_REQ_ORDER_CANCEL ? EXEC_CANCEL_REJECT : EXEC_UPDATE_REJECT;
            push = true;
        }
    }
    if (push) {
        o.ErrorID = e.id;
        setText(o.OrdStatusInfo, std::to_string(e.id) + ":" + why);
        auto p = pushOf(MSG_RTN_ORDER);
        p->add(o);
        // A refused order is one of the account's orders; a refused cancel or change leaves the
        // order as it was and concerns the session that asked.
        if (q.msg == MSG_REQ_ORDER_INSERT)
            q.report(*p);
        else
            q.send(*p);
    }
    return true;
}

// One event per call: a new order, a fill, a cancel, a price change or a condition order's
// next state, for one logged-in seeded account in turn. Each sends one order or condition
// report (a fill a trade report before it). The book stays bounded: past a limit new orders
// give way to changes.
void OmsServer::Impl::accountPushTick()
{
    using namespace accountday;
    // The logged-in seeded accounts, each once however many sessions it has: an event goes to
    // every session of its account.
    std::vector<std::string> targets;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::set<std::string> accounts;
        for (const auto& s : sessions)
            if (s->loggedIn && seeded.count(s->user)) accounts.insert(s->user);
        targets.assign(accounts.begin(), accounts.end());
    }
    const auto now = std::chrono::steady_clock::now();
    uint64_t due;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (pushRate <= 0) return;
        const double elapsed = std::chrono::duration<double>(now - pushStart).count();
        const uint64_t owed = static_cast<uint64_t>(elapsed * pushRate);
        due = owed > pushesDue ? owed - pushesDue : 0;
        // After a long stall the backlog is forgotten rather than sent in one burst.
        if (due > 2 * static_cast<uint64_t>(pushRate)) due = static_cast<uint64_t>(pushRate) / 10 + 1;
        pushesDue += due;
        if (owed > pushesDue) pushesDue = owed;
    }
    const int nowMs = due > 0 ? timeOfDayMs() : 0;
    for (uint64_t n = 0; n < due && !targets.empty(); ++n) {
        const uint64_t k = pushSerial++;
        const std::string& account = targets[k % targets.size()];
        std::shared_ptr<Encoder> trade, event;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto sit = seeded.find(account);
            if (sit == seeded.end()) continue;
            SeededAccount& acc = sit->second;
            if (acc.traded.empty()) continue;
            // The account's holding of an instrument now: the morning's plus today's deals.
            auto holding = [&](int32_t exch, const std::string& code) {
                long long held = 0;
                for (const PositionField& p : acc.start)
                    if (p.Exch == exch && sameText(p.Code, code)) held += p.Position;
                for (const TradeField& t : book.trades)
                    if (t.Exch == exch && sameText(t.Code, code) && sameText(t.User, account))
                        held += t.Side == DIRECTION_SELL ? -t.TradeVolume : t.TradeVolume;
                return held;
            };
            // A cash account sells only what it holds; a margin account may go short.
            auto sellable = [&](int32_t exch, const std::string& code) {
                return acc.day.margin ? std::numeric_limits<long long>::max() : std::max(0LL, holding(exch, code));
            };
            // The quantity of an instrument the cash of its currency pays for at a price, in
            // whole lots.
            auto payable = [&](int32_t exch, double price, int lot) {
                bool own = false;
                const OmsServer::Funds f = fundsNow(fundsOf(*this, account, own), cashMoved(*this, account));
                const int currency = currencyOf(exch);
                const double cash = currency == CURRENCY_HKD ? f.hkd : currency == CURRENCY_CNY ? f.cny : f.usd;
                if (!(price > 0) || !(cash > 0)) return 0LL;
                return static_cast<long long>(std::floor(cash / price + 1e-9)) / std::max(1, lot) * std::max(1, lot);
            };
            // The next open order after the cursor, if any. Only the backend's own orders (the
            // seeded day's and the pushes'): the user's orders are the exchange's to fill.
            auto open = [&]() -> OrderBook::Order* {
                auto it = book.orders.upper_bound(acc.cursor);
                for (size_t scanned = 0; scanned < book.orders.size(); ++scanned, ++it) {
                    if (it == book.orders.end()) it = book.orders.begin();
                    if (it == book.orders.end()) return nullptr;
                    const OrderField& r = it->second.rec;
                    if ((r.Status == ORDER_STATUS_NEW || r.Status == ORDER_STATUS_PARTIALLY_FILLED)
                        && generated(r.OrdID, account) && sameText(r.User, account)) {
                        acc.cursor = it->first;
                        return &it->second;
                    }
                }
                return nullptr;
            };
            const int kind = static_cast<int>(k % 5);
            OrderBook::Order* o = kind == 1 || kind == 2 || kind == 3 ? open() : nullptr;
            const bool roomForOrders = acc.pushed < 20000;
            const bool roomForTrades = book.trades.size() < 200000;
            const bool newOrder = (kind == 0 || (kind != 4 && !o)) && roomForOrders;
            if (newOrder) {
                const Listed& l = pool()[acc.traded[pushRandom() % acc.traded.size()]];
                int side = pushRandom() % 2 ? DIRECTION_SELL : DIRECTION_BUY;
                int volume = l.lot * static_cast<int>(1 + pushRandom() % 5);
                if (side == DIRECTION_SELL) {
                    // No more than the account holds, in whole lots; a buy when that is none.
                    const long long lots = std::min<long long>(volume, sellable(l.exch, l.code)) / l.lot;
                    if (lots <= 0)
                        side = DIRECTION_BUY;
                    else
                        volume = static_cast<int>(lots) * l.lot;
                }
                char id[32];
                ++acc.pushed;
                std::snprintf(id, sizeof id, "P%s-%06d", account.c_str(), nextPushNumber(account));
                OrderField rec = orderOf(account, id, l, side, volume,
                    onTick(l.exch, l.price * (1.0 + 0.001 * static_cast<int>(pushRandom() % 9) - 0.004)), ORDER_STATUS_NEW,
                    acc.date, nowMs);
                // A margin account's sale beyond its holding sells short: it opens.
                if (side == DIRECTION_SELL && holding(l.exch, l.code) < volume) rec.OpenClose = OFFSET_OPEN;
                book.orders[id] = OrderBook::Order{rec, {}};
                event = pushOf(MSG_RTN_ORDER);
                event->add(rec);
            } else if (kind == 4 || !o) {
                // A seeded condition order moves to its next state; the user's own change only
                // by his requests.
                std::vector<ConditionOrderDetail*> mine;
                for (auto& kv : book.condOrders)
                    if (text(kv.second.User) == account && seededCondition(kv.second.OrdID, account))
                        mine.push_back(&kv.second);
                if (mine.empty()) continue;
                ConditionOrderDetail& c = *mine[(k / 5) % mine.size()];
                c.Status = static_cast<CondOrderStatusType>('0' + (c.Status - '0' + 1) % 6);
                // The state changed now: its stamp is the clock's, and so is the trigger of a
                // triggered order and the end of an expired one.
                c.StampDate2 = acc.date;
                c.StampTime2 = nowMs / 1000;
                if (c.Status == COND_STATUS_FILLED) {
                    c.TriggerDate = acc.date;
                    c.TriggerTime = nowMs / 1000;
                }
                if (c.Status == COND_STATUS_EXPIRED) {
                    c.EndDate = acc.date;
                    c.EndTime = nowMs / 1000;
                } else if (c.Status == COND_STATUS_WAITING) {
                    c.EndDate = addDays(acc.date, 30);
                    c.EndTime = 160000;
                }
                event = pushOf(MSG_RTN_COND_ORDER_DETAIL);
                event->add(c);
            } else if (kind == 1 && roomForTrades) {
                OrderField& rec = o->rec;
                // A fill of a lot at a time, the instrument's own.
                const int lot = lotOf(o->rec.Exch, text(rec.Code));
                int volume = std::max(1, std::min(rec.Volume - rec.TradeVolume, lot));
                // A sell of a cash account fills only as far as the holding goes and a buy as
                // far as the currency's cash pays (whole lots), as the broker would allow; one
                // without any cover left is cancelled instead. A margin account borrows.
                if (rec.Side == DIRECTION_SELL)
                    volume = static_cast<int>(std::min<long long>(volume, sellable(rec.Exch, text(rec.Code))));
                else if (!acc.day.margin)
                    volume = static_cast<int>(std::min<long long>(volume, payable(rec.Exch, rec.Price, lot)));
                if (volume <= 0) {
                    rec.Status = ORDER_STATUS_CANCELED;
                    rec.ExecType = EXEC_CANCELED;
                    setText(rec.OrdStatusInfo, rec.Side == DIRECTION_SELL ? "no position to sell" : "insufficient funds");
                } else {
                    // At the limit: never worse than the order asked.
                    TradeField t = tradeOf(rec, "F" + std::to_string(book.nextId++), volume, rec.Price, nowMs);
                    book.trades.push_back(t);
                    rec.TradeVolume += volume;
                    rec.TrdVol = rec.TradeVolume;
                    rec.TradeAmount += volume * rec.Price;
                    rec.Status = rec.TradeVolume >= rec.Volume ? ORDER_STATUS_FILLED : ORDER_STATUS_PARTIALLY_FILLED;
                    rec.ExecType = EXEC_TRADE;
                    setFillStamp(rec, t.TradeDate, t.TradeTime);
                    trade = pushOf(MSG_RTN_TRADE);
                    trade->add(t);
                }
                event = pushOf(MSG_RTN_ORDER);
                event->add(rec);
            } else if (kind == 2) {
                o->rec.Status = ORDER_STATUS_CANCELED;
                o->rec.ExecType = EXEC_CANCELED;
                event = pushOf(MSG_RTN_ORDER);
                event->add(o->rec);
            } else {
                o->rec.Price = onTick(o->rec.Exch, o->rec.Price * (k % 2 ? 1.001 : 0.999));
                o->rec.ExecType = EXEC_REPLACED;
                event = pushOf(MSG_RTN_ORDER);
                event->add(o->rec);
            }
            ++pushesSent;
            cv.notify_all();
        }
        if (trade) report(account, *trade);
        if (event) report(account, *event);
    }
    pushTimer.expires_after(std::chrono::milliseconds(10));
    pushTimer.async_wait([this](boost::system::error_code ec) {
        if (!ec) accountPushTick();
    });
}

void OmsServer::Impl::priceNow(std::vector<PositionField>& positions) const
{
    PriceSource source;
    {
        std::lock_guard<std::mutex> lock(mutex);
        source = priceSource;
    }
    if (!source || positions.empty()) return;
    std::vector<std::string> keys;
    keys.reserve(positions.size());
    std::set<std::string> wanted;
    for (const PositionField& p : positions) {
        keys.push_back(accountday::quoteKeyOf(p.Exch, text(p.Code)));
        if (!keys.back().empty()) wanted.insert(keys.back());
    }
    if (wanted.empty()) return;
    const std::map<std::string, double> prices = source(wanted);
    for (size_t i = 0; i < positions.size(); ++i) {
        const auto it = prices.find(keys[i]);
        if (it == prices.end() || !std::isfinite(it->second) || !(it->second > 0)) continue;
        PositionField& p = positions[i];
        p.LastPrice = it->second;
        p.ProfitAmount = accountday::round3((p.LastPrice - p.OpenPrice) * p.Position * std::max(1, p.VolMulti));
    }
}

void OmsServer::setPriceSource(PriceSource source)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->priceSource = std::move(source);
}

void OmsServer::setClock(std::shared_ptr<const ServerClock> clock)
{
    std::map<std::string, AccountDay> days;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->clock = std::move(clock);
        for (const auto& kv : m_impl->seeded) days[kv.first] = kv.second.day;
    }
    // Seeded days follow the clock's date, so the order system's day and the web's "today"
    // stay one.
    const int date = m_impl->today();
    for (const auto& kv : days) {
        bool stale;
        {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            auto it = m_impl->seeded.find(kv.first);
            stale = it != m_impl->seeded.end() && it->second.date != date;
        }
        if (stale) m_impl->seed(kv.first, kv.second);
    }
}

void OmsServer::setAccountFunds(const std::string& account, const Funds& funds)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->accountFunds[account] = funds;
}

void OmsServer::seedAccount(const std::string& account, const AccountDay& day)
{
    m_impl->seed(account, day);
}

void OmsServer::seedAccount(const std::string& account)
{
    seedAccount(account, AccountDay());
}

void OmsServer::setDaySize(int orders, int deals)
{
    std::map<std::string, AccountDay> days;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        for (const auto& kv : m_impl->seeded) {
            days[kv.first] = kv.second.day;
            days[kv.first].orders = orders;
            days[kv.first].deals = deals;
        }
    }
    for (const auto& kv : days) m_impl->seed(kv.first, kv.second);
}

TradeHistorySource OmsServer::historySource() const
{
    // Holds the server's state, not the server: a source outliving the server answers from
    // the book as it was left.
    std::weak_ptr<Impl> weak = m_impl;
    TradeHistorySource source;
    source.orders = [weak](const std::string& account, int from, int to) {
        std::vector<HistoryOrder> out;
        auto impl = weak.lock();
        if (!impl || from > to) return out;
        std::lock_guard<std::mutex> lock(impl->mutex);
        auto s = impl->seeded.find(account);
        if (s != impl->seeded.end()) {
            for (const HistoryOrder& h : s->second.pastOrders)
                if (h.date >= from && h.date <= to) out.push_back(h);
        }
        std::vector<HistoryOrder> today;
        for (const auto& kv : impl->book.orders) {
            const OrderField& o = kv.second.rec;
            if ((text(o.Acct) == account || text(o.User) == account) && o.InsertDate >= from && o.InsertDate <= to)
                today.push_back(accountday::historyOf(o));
        }
        std::stable_sort(today.begin(), today.end(), [](const HistoryOrder& a, const HistoryOrder& b) {
            return a.date != b.date ? a.date < b.date : a.time < b.time;
        });
        out.insert(out.end(), today.begin(), today.end());
        return out;
    };
    source.deals = [weak](const std::string& account, int from, int to) {
        std::vector<HistoryDeal> out;
        auto impl = weak.lock();
        if (!impl || from > to) return out;
        std::lock_guard<std::mutex> lock(impl->mutex);
        auto s = impl->seeded.find(account);
        if (s != impl->seeded.end()) {
            for (const HistoryDeal& d : s->second.pastDeals)
                if (d.date >= from && d.date <= to) out.push_back(d);
        }
        for (const TradeField& t : impl->book.trades)
            if ((text(t.Acct) == account || text(t.User) == account) && t.TradeDate >= from && t.TradeDate <= to)
                out.push_back(accountday::historyOf(t));
        return out;
    };
    source.today = [weak] {
        auto impl = weak.lock();
        return impl ? impl->today() : 0;
    };
    return source;
}

void OmsServer::setAccountPushRate(int perSecond)
{
    perSecond = std::max(0, std::min(perSecond, 1000));
    m_impl->onIoThread([impl = m_impl.get(), perSecond] {
        // What the old rate owes up to now goes out first, so a run of the set length sends
        // the rate times its length however busy the thread was.
        bool running;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            running = impl->pushRate > 0;
        }
        if (running) impl->accountPushTick();
        impl->pushTimer.cancel();
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->pushRate = perSecond;
            impl->pushStart = std::chrono::steady_clock::now();
            impl->pushesDue = 0;
        }
        if (perSecond > 0) impl->accountPushTick();
    });
}

size_t OmsServer::accountPushes() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->pushesSent;
}

bool OmsServer::waitForAccountPushes(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return m_impl->pushesSent >= count; });
}

void OmsServer::setRequestError(int32_t requestMsgId, int errorId, const std::string& text, int times)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (times == 0) {
        m_impl->requestErrors.erase(requestMsgId);
        return;
    }
    m_impl->requestErrors[requestMsgId] = Impl::RequestError{errorId, text, times};
}

void OmsServer::clearRequestErrors()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->requestErrors.clear();
}

namespace accountday {

void pushLogout(OmsServer::Impl& impl, const std::string& user, const std::string& reason,
    const std::shared_ptr<OmsSession>& only)
{
    ForcedUserLogout rec;
    std::memset(&rec, 0, sizeof rec);
    setText(rec.Reason, reason);
    for (const auto& s : impl.sessionList()) {
        if (!s->loggedIn || (!user.empty() && s->user != user) || (only && s != only)) continue;
        setText(rec.User, s->user);
        auto p = pushOf(MSG_RTN_FORCED_USER_LOGOUT);
        p->addItem(50, &rec, sizeof rec);
        impl.sendTo(s, *p);
        s->loggedIn = false; // the session ends; the link stays for a new login
    }
}

} // namespace accountday

void OmsServer::Impl::armLoginLogouts()
{
    if (pendingLogouts.empty()) return;
    auto next = pendingLogouts.front().first;
    for (const auto& p : pendingLogouts) next = std::min(next, p.first);
    loginLogoutTimer.expires_at(next);
    loginLogoutTimer.async_wait([this](boost::system::error_code ec) {
        if (ec) return; // re-armed or stopping
        std::string reason;
        {
            std::lock_guard<std::mutex> lock(mutex);
            reason = logoutAfterLoginReason;
        }
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::shared_ptr<OmsSession>> due;
        for (auto it = pendingLogouts.begin(); it != pendingLogouts.end();) {
            if (it->first <= now) {
                if (auto s = it->second.lock()) due.push_back(s);
                it = pendingLogouts.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& s : due) accountday::pushLogout(*this, s->user, reason, s);
        armLoginLogouts();
    });
}

void OmsServer::setForcedLogoutAfterLogin(std::chrono::milliseconds delay, const std::string& reason)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->logoutAfterLogin = delay;
    m_impl->logoutAfterLoginReason = reason;
}

void OmsServer::forceLogout(const std::string& user, const std::string& reason)
{
    m_impl->onIoThread([impl = m_impl.get(), &user, &reason] {
        impl->logoutTimer.cancel();
        accountday::pushLogout(*impl, user, reason);
    });
}

void OmsServer::forceLogoutAfter(std::chrono::milliseconds delay, const std::string& user, const std::string& reason)
{
    m_impl->onIoThread([impl = m_impl.get(), delay, user, reason] {
        impl->logoutTimer.cancel();
        impl->logoutTimer.expires_after(delay);
        impl->logoutTimer.async_wait([impl, user, reason](boost::system::error_code ec) {
            if (!ec) accountday::pushLogout(*impl, user, reason);
        });
    });
}

void OmsServer::setMaxUnsentBytes(size_t bytes)
{
    m_impl->maxUnsent = bytes;
}

size_t OmsServer::slowClientsDropped() const
{
    return m_impl->slowDropped.load();
}

} // namespace Testing
} // namespace QV
