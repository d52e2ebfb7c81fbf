// The local backend's accounts as a terminal sees them: order and fill times in the order
// system's hhmmssmmm, names and prices that agree with the shared instrument list, and the
// timed pushes, which never touch the user's own orders nor sell what a cash account lacks.

#include "RawOmsClient.h"

#include <QV/Testing/OmsServer.h>
#include <QV/Testing/ServerClock.h>
#include <QV/Testing/Universe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

// A named namespace: a unity batch joins this file with the other tests.
namespace accountpushes {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;
using QV::Testing::RawOmsClient;
using Frame = RawOmsClient::Frame;

template <class T>
T itemOf(const Frame& f)
{
    T rec{};
    if (f.pkg) QV::Testing::itemOf(*f.pkg, T::StructId, rec);
    return rec;
}

std::shared_ptr<QV::Encoder> loginRequest(const char* user, const char* password, int32_t rid)
{
    QV::ReqUserLoginField req{};
    QV::Testing::setText(req.User, user);
    QV::Testing::setText(req.Password, password);
    auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, rid);
    enc->add(req);
    return enc;
}

// The next frame of a message, skipping pushes and heartbeats.
std::optional<Frame> nextOf(RawOmsClient& c, int32_t msg)
{
    for (int n = 0; n < 100000; ++n) {
        auto f = c.next();
        if (!f) return std::nullopt;
        if (f->pkg && f->pkg->header->msgId == msg) return f;
    }
    return std::nullopt;
}

// 2026-12-28 11:34:28.345 in Hong Kong (UTC+8).
constexpr std::int64_t kMorning = 1798428868345LL;


TEST(AccountDay, OrderAndFillTimesCarryMilliseconds)
{
    OmsServer server;
    auto clock = std::make_shared<QV::Testing::ServerClock>();
    clock->set(kMorning, false);
    server.setClock(clock);
    server.addUser("81000009", "pw");
    OmsServer::AccountDay day;
    day.orders = 40;
    day.deals = 20;
    day.historyOrders = 0;
    server.seedAccount("81000009", day);
    RawOmsClient c(server.port());
    c.send(*loginRequest("81000009", "pw", 1));
    ASSERT_TRUE(nextOf(c, QV::MSG_RSP_USER_LOGIN));

    QV::OrderInsertField ins{};
    ins.Exch = QV::EXCHANGE_HKEX;
    QV::Testing::setText(ins.Code, "00700");
    ins.Volume = 100;
    ins.Price = 300.2;
    auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, 2);
    enc->add(ins);
    c.send(*enc);
    auto pushed = nextOf(c, QV::MSG_RTN_ORDER);
    ASSERT_TRUE(pushed);
    const auto order = itemOf<QV::OrderField>(*pushed);
    EXPECT_EQ(order.InsertTime, 113428345);
    ASSERT_TRUE(server.fill(QV::Testing::text(order.OrdID), 100, 300.2));
    auto trade = nextOf(c, QV::MSG_RTN_TRADE);
    ASSERT_TRUE(trade);
    EXPECT_EQ(itemOf<QV::TradeField>(*trade).TradeTime, 113428345);

    // A borrow order carries the date and time the terminal shows with it.
    QV::ReqStockLoanOrderInsert loan{};
    QV::Testing::setText(loan.Code, "AAPL");
    loan.Exch = QV::EXCHANGE_US;
    loan.Vol = 100;
    auto borrow = QV::Encoder::create(QV::MSG_REQ_STOCK_LOAN_ORDER_INSERT, 4);
    borrow->add(loan);
    c.send(*borrow);
    auto loanPushed = nextOf(c, QV::MSG_RTN_STOCK_LOAN_ORDER);
    ASSERT_TRUE(loanPushed);
    const auto loanOrder = itemOf<QV::StockLoanOrder>(*loanPushed);
    EXPECT_EQ(loanOrder.StampDate, 20261228);
    EXPECT_EQ(loanOrder.StampTime, 113428);

    // The seeded day's orders and deals: times of the trading day with milliseconds, and the
    // web's history of the same orders in hhmmss.
    c.send(*QV::Encoder::create(QV::MSG_REQ_QRY_ORDER, 3));
    int rows = 0;
    for (auto f = nextOf(c, QV::MSG_RSP_QRY_ORDER); f; f = nextOf(c, QV::MSG_RSP_QRY_ORDER)) {
        const auto o = itemOf<QV::OrderField>(*f);
        if (QV::Testing::text(o.OrdID).rfind("S", 0) == 0) {
            ++rows;
            EXPECT_GE(o.InsertTime, 93000000) << QV::Testing::text(o.OrdID);
            EXPECT_LT(o.InsertTime, 113428345) << QV::Testing::text(o.OrdID) << " after the clock";
        }
        if (f->pkg->header->last == proto::LAST_PACKAGE) break;
    }
    EXPECT_EQ(rows, 40);
    const auto today = server.historySource().orders("81000009", 20261228, 20261228);
    ASSERT_FALSE(today.empty());
    for (const auto& h : today) {
        EXPECT_GE(h.time, 93000) << h.orderId;
        EXPECT_LE(h.time, 235959) << h.orderId;
    }
}

// Before the open the seeded day's orders and deals lie between midnight and the clock, so a
// new order is the newest of the list. Its stock orders and condition orders carry the side
// as the terminal's ticket enters one: a buy opens, a sell closes.
TEST(AccountDay, SeededOrdersAndDealsLieBeforeTheClockWithTheTicketsSides)
{
    OmsServer server;
    auto clock = std::make_shared<QV::Testing::ServerClock>();
    clock->set(kMorning - (5 * 3600 + 50 * 60) * 1000LL, false); // 05:44:28.345 in Hong Kong
    server.setClock(clock);
    server.addUser("81000009", "pw");
    OmsServer::AccountDay day;
    day.orders = 40;
    day.deals = 20;
    day.historyOrders = 0;
    server.seedAccount("81000009", day);
    RawOmsClient c(server.port());
    c.send(*loginRequest("81000009", "pw", 1));
    ASSERT_TRUE(nextOf(c, QV::MSG_RSP_USER_LOGIN));
    c.send(*QV::Encoder::create(QV::MSG_REQ_QRY_ORDER, 2));
    int orders = 0;
    for (auto f = nextOf(c, QV::MSG_RSP_QRY_ORDER); f; f = nextOf(c, QV::MSG_RSP_QRY_ORDER)) {
        const auto o = itemOf<QV::OrderField>(*f);
        ++orders;
        EXPECT_LT(o.InsertTime, 54428345) << QV::Testing::text(o.OrdID);
        EXPECT_EQ(o.OpenClose, o.Side == QV::DIRECTION_BUY ? QV::OFFSET_OPEN : QV::OFFSET_CLOSE) << QV::Testing::text(o.OrdID);
        if (f->pkg->header->last == proto::LAST_PACKAGE) break;
    }
    EXPECT_EQ(orders, 40);
    c.send(*QV::Encoder::create(QV::MSG_REQ_QRY_TRADE, 3));
    int deals = 0;
    for (auto f = nextOf(c, QV::MSG_RSP_QRY_TRADE); f; f = nextOf(c, QV::MSG_RSP_QRY_TRADE)) {
        const auto t = itemOf<QV::TradeField>(*f);
        ++deals;
        EXPECT_LT(t.TradeTime, 54428345) << QV::Testing::text(t.TrdID);
        // A deal reads as the order it fills (its open/close flag is the deal flag): a buy that
        // opens, a sale that closes.
        EXPECT_EQ(t.DealFlag, t.Side == QV::DIRECTION_BUY ? QV::OFFSET_OPEN : QV::OFFSET_CLOSE) << QV::Testing::text(t.TrdID);
        if (f->pkg->header->last == proto::LAST_PACKAGE) break;
    }
    EXPECT_EQ(deals, 20);
    c.send(*QV::Encoder::create(QV::MSG_REQ_QUERY_COND_ORDER_DETAIL, 4));
    auto conds = nextOf(c, QV::MSG_RSP_QUERY_COND_ORDER_DETAIL);
    ASSERT_TRUE(conds && conds->pkg);
    int condCount = 0;
    for (const auto& it : conds->pkg->items) {
        if (it.head->structId != QV::ConditionOrderDetail::StructId) continue;
        QV::ConditionOrderDetail d{};
        std::memcpy(&d, it.data, std::min<size_t>(it.head->length, sizeof d));
        ++condCount;
        EXPECT_EQ(d.OpenClose, d.Dir == QV::DIRECTION_BUY ? QV::OFFSET_OPEN : QV::OFFSET_CLOSE) << QV::Testing::text(d.OrdID);
    }
    EXPECT_EQ(condCount, 30);
}

// Names from the shared list, prices on the market's grid, fills never worse than the limit.
TEST(AccountDay, HistoryNamesAndPricesAgreeWithTheInstrumentList)
{
    OmsServer server;
    auto clock = std::make_shared<QV::Testing::ServerClock>();
    clock->set(kMorning, false);
    server.setClock(clock);
    OmsServer::AccountDay day;
    day.orders = 200;
    day.deals = 200;
    day.historyOrders = 2000;
    server.seedAccount("81000009", day);
    const auto source = server.historySource();
    const auto orders = source.orders("81000009", 20251201, 20261228);
    ASSERT_GT(orders.size(), 1000u);
    const QV::Testing::Universe& u = QV::Testing::Universe::instance();
    std::map<std::string, double> limits;
    int named = 0;
    for (const auto& h : orders) {
        SCOPED_TRACE(h.orderId + " " + h.code);
        if (const auto* i = u.find(h.webExchange, h.code)) {
            EXPECT_EQ(h.name, i->name);
            ++named;
        }
        // Hong Kong's steps are 0.01 to 0.05 at these prices; a cent elsewhere.
        const double tick = h.webExchange == "HKEX" ? (h.price < 10 ? 0.01 : h.price < 20 ? 0.02 : 0.05) : 0.01;
        EXPECT_NEAR(h.price / tick, std::round(h.price / tick), 1e-6) << h.price;
        limits[h.orderId] = h.side == 2 ? -h.price : h.price;
    }
    EXPECT_GT(named, 1000);
    const auto* shanghai = u.find("SESH", "600000");
    ASSERT_TRUE(shanghai);
    bool sawShanghai = false;
    for (const auto& h : orders)
        if (h.code == "600000") sawShanghai = h.name == shanghai->name;
    EXPECT_TRUE(sawShanghai);
    int deals = 0;
    for (const auto& d : source.deals("81000009", 20251201, 20261228)) {
        auto it = limits.find(d.orderId);
        if (it == limits.end()) continue;
        ++deals;
        if (it->second > 0) EXPECT_LE(d.price, it->second + 1e-9) << d.dealId << " buy above its limit";
        else EXPECT_GE(d.price, -it->second - 1e-9) << d.dealId << " sell below its limit";
    }
    EXPECT_GT(deals, 500);
}

// A condition order is reported as it was placed and changed: a sell that closes a holding
// stays a close (not a short sale), a trailing stop keeps its trail, in the push and in the list.
TEST(AccountDay, AConditionOrderKeepsItsSideTimeInForceAndTrail)
{
    OmsServer server;
    server.addUser("81000009", "pw");
    RawOmsClient c(server.port());
    c.send(*loginRequest("81000009", "pw", 1));
    ASSERT_TRUE(nextOf(c, QV::MSG_RSP_USER_LOGIN));
    const struct {
        QV::CondOrderTypeType kind;
        QV::DirectionType dir;
        QV::OffsetFlagType openClose;
        int32_t trailing, offsetType;
        double offsetVal;
    } cases[] = {
        {QV::COND_ORDER_STOP, QV::DIRECTION_SELL, QV::OFFSET_CLOSE, 0, 0, 0},
        {QV::COND_ORDER_STOP_LIMIT, QV::DIRECTION_BUY, QV::OFFSET_OPEN, 0, 0, 0},
        {QV::COND_ORDER_TRAILING_STOP_ABS, QV::DIRECTION_SELL, QV::OFFSET_CLOSE, 1, 1, 0.5},
    };
    int32_t rid = 10;
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.kind));
        QV::ReqCondOrderInsert cond{};
        QV::Testing::setText(cond.User, "81000009");
        QV::Testing::setText(cond.Acct, "81000009");
        cond.Exch = QV::EXCHANGE_US;
        QV::Testing::setText(cond.Code, "AAPL");
        cond.Dir = k.dir;
        cond.OpenClose = k.openClose;
        cond.Vol = 1;
        cond.OrdType = QV::ORDER_TYPE_MARKET;
        cond.TIF = QV::TIF_DAY;
        cond.CondOrdType = k.kind;
        cond.CompareOp = k.dir == QV::DIRECTION_SELL ? QV::COMPARE_LE : QV::COMPARE_GE;
        cond.TargetPrice = 160;
        cond.Trailing = k.trailing;
        cond.OffsetType = k.offsetType;
        cond.OffsetVal = k.offsetVal;
        auto check = [&](const QV::ConditionOrderDetail& d, const char* where) {
            SCOPED_TRACE(where);
            EXPECT_EQ(d.Dir, k.dir);
            EXPECT_EQ(d.OpenClose, k.openClose);
            EXPECT_EQ(d.TIF, QV::TIF_DAY);
            EXPECT_EQ(d.Trailing, k.trailing);
            EXPECT_EQ(d.OffsetType, k.offsetType);
            EXPECT_DOUBLE_EQ(d.OffsetVal, k.offsetVal);
        };
        auto enc = QV::Encoder::create(QV::MSG_REQ_COND_ORDER_INSERT, ++rid);
        enc->add(QV::ReqCondOrderInsert::StructId, cond);
        c.send(*enc);
        auto placed = nextOf(c, QV::MSG_RTN_COND_ORDER_DETAIL);
        ASSERT_TRUE(placed);
        const auto d = itemOf<QV::ConditionOrderDetail>(*placed);
        check(d, "placed");
        // Moving the trigger changes the trigger only.
        std::memcpy(cond.OrdID, d.OrdID, sizeof cond.OrdID);
        cond.TargetPrice = 155;
        auto change = QV::Encoder::create(QV::MSG_REQ_COND_ORDER_UPDATE, ++rid);
        change->add(QV::ReqCondOrderInsert::UpdateStructId, cond);
        c.send(*change);
        auto changed = nextOf(c, QV::MSG_RTN_COND_ORDER_DETAIL);
        ASSERT_TRUE(changed);
        const auto m = itemOf<QV::ConditionOrderDetail>(*changed);
        EXPECT_DOUBLE_EQ(m.TargetPrice, 155);
        check(m, "changed");
        c.send(*QV::Encoder::create(QV::MSG_REQ_QUERY_COND_ORDER_DETAIL, ++rid));
        auto listed = nextOf(c, QV::MSG_RSP_QUERY_COND_ORDER_DETAIL);
        ASSERT_TRUE(listed && listed->pkg);
        int found = 0;
        for (const auto& it : listed->pkg->items) {
            if (it.head->structId != QV::ConditionOrderDetail::StructId) continue;
            QV::ConditionOrderDetail l{};
            std::memcpy(&l, it.data, std::min<size_t>(it.head->length, sizeof l));
            if (QV::Testing::text(l.OrdID) != QV::Testing::text(d.OrdID)) continue;
            ++found;
            check(l, "listed");
        }
        EXPECT_EQ(found, 1);
    }
}

TEST(AccountDay, PushesLeaveTheUsersOrdersAndConditionOrdersAloneAndNeverSellBeyondACashHolding)
{
    OmsServer server;
    server.addUser("81000009", "pw");
    OmsServer::AccountDay day;
    day.orders = 60;
    day.deals = 30;
    day.historyOrders = 0;
    server.seedAccount("81000009", day);
    RawOmsClient c(server.port());
    c.send(*loginRequest("81000009", "pw", 1));
    ASSERT_TRUE(nextOf(c, QV::MSG_RSP_USER_LOGIN));

    // The user's own orders: a buy and a sell of what the account holds.
    std::set<std::string> mine;
    for (int side : {QV::DIRECTION_BUY, QV::DIRECTION_SELL}) {
        QV::OrderInsertField ins{};
        ins.Exch = QV::EXCHANGE_HKEX;
        QV::Testing::setText(ins.Code, "00001");
        ins.Side = static_cast<QV::DirectionType>(side);
        ins.Volume = 100;
        ins.Price = 10.38;
        auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, 10 + side);
        enc->add(ins);
        c.send(*enc);
        auto pushed = nextOf(c, QV::MSG_RTN_ORDER);
        ASSERT_TRUE(pushed);
        mine.insert(QV::Testing::text(itemOf<QV::OrderField>(*pushed).OrdID));
    }

    // And a stop order of his own: placed now, in the order system's day, waiting.
    std::string myStop;
    {
        QV::ReqCondOrderInsert cond{};
        QV::Testing::setText(cond.User, "81000009");
        QV::Testing::setText(cond.Acct, "81000009");
        cond.Exch = QV::EXCHANGE_HKEX;
        QV::Testing::setText(cond.Code, "00001");
        cond.Dir = QV::DIRECTION_SELL;
        cond.Vol = 100;
        cond.CondOrdType = QV::COND_ORDER_STOP;
        cond.CompareOp = QV::COMPARE_LE;
        cond.TargetPrice = 9.5;
        auto enc = QV::Encoder::create(QV::MSG_REQ_COND_ORDER_INSERT, 20);
        enc->add(QV::ReqCondOrderInsert::StructId, cond);
        c.send(*enc);
        auto pushed = nextOf(c, QV::MSG_RTN_COND_ORDER_DETAIL);
        ASSERT_TRUE(pushed);
        const auto d = itemOf<QV::ConditionOrderDetail>(*pushed);
        myStop = QV::Testing::text(d.OrdID);
        EXPECT_EQ(d.Status, QV::COND_STATUS_WAITING);
        EXPECT_GT(d.StampDate1, 20200101) << "placed without a date";
        EXPECT_EQ(d.StampDate1, d.StampDate2);
        // A change of an order that is not there is refused, not made up.
        QV::ReqCondOrderInsert other = cond;
        QV::Testing::setText(other.OrdID, "C-none");
        auto change = QV::Encoder::create(QV::MSG_REQ_COND_ORDER_UPDATE, 21);
        change->add(QV::ReqCondOrderInsert::UpdateStructId, other);
        c.send(*change);
        auto refused = nextOf(c, QV::MSG_RSP_COND_ORDER_UPDATE);
        ASSERT_TRUE(refused);
        EXPECT_EQ(itemOf<QV::RspInfoField>(*refused).ErrorID, OmsServer::kOrderNotFound);
    }

    std::map<std::string, QV::OrderField> limits;
    std::vector<QV::TradeField> trades;
    int seededConditionReports = 0;
    server.setAccountPushRate(1000);
    const size_t start = server.accountPushes();
    for (int frames = 0; server.accountPushes() < start + 1500 && frames < 100000; ++frames) {
        auto f = c.next(3000ms);
        ASSERT_TRUE(f) << "pushes stopped";
        if (!f->pkg) continue;
        if (f->pkg->header->msgId == QV::MSG_RTN_ORDER) {
            const auto o = itemOf<QV::OrderField>(*f);
            const std::string id = QV::Testing::text(o.OrdID);
            EXPECT_EQ(mine.count(id), 0u) << id << " is the user's order";
            if (!limits.count(id) || o.ExecType == QV::EXEC_REPLACED) limits[id] = o;
        } else if (f->pkg->header->msgId == QV::MSG_RTN_COND_ORDER_DETAIL) {
            const std::string id = QV::Testing::text(itemOf<QV::ConditionOrderDetail>(*f).OrdID);
            EXPECT_NE(id, myStop) << "the user's stop order moved by itself";
            ++seededConditionReports;
        } else if (f->pkg->header->msgId == QV::MSG_RTN_TRADE) {
            const auto t = itemOf<QV::TradeField>(*f);
            trades.push_back(t);
            // At the limit the order had when it filled (a seeded order may first show here).
            const auto it = limits.find(QV::Testing::text(t.OrdID));
            if (it != limits.end()) EXPECT_DOUBLE_EQ(t.Price, it->second.Price) << QV::Testing::text(t.OrdID);
        }
    }
    server.setAccountPushRate(0);
    EXPECT_GT(trades.size(), 50u);
    EXPECT_GT(seededConditionReports, 10);

    // Drain what was already sent, then read the positions the day ends with.
    while (c.next(300ms)) {
    }
    c.send(*QV::Encoder::create(QV::MSG_REQ_QRY_POSITION, 99));
    int rows = 0;
    for (auto f = nextOf(c, QV::MSG_RSP_QRY_POSITION); f; f = nextOf(c, QV::MSG_RSP_QRY_POSITION)) {
        const auto p = itemOf<QV::PositionField>(*f);
        const std::string code = QV::Testing::text(p.Code);
        // The seeded short (a cash account's special row) stays as it was seeded.
        if (code != "TSLA") EXPECT_GE(p.Position, 0) << code;
        ++rows;
        if (f->pkg->header->last == proto::LAST_PACKAGE) break;
    }
    EXPECT_GT(rows, 10);
}

// The funds answer: the whole account, then CNY, HKD and USD.
std::vector<QV::AccountField> fundsOf(RawOmsClient& c, const char* account, int32_t rid)
{
    QV::QryAccountField req{};
    QV::Testing::setText(req.Acct, account);
    auto enc = QV::Encoder::create(QV::MSG_REQ_QRY_ACCOUNT, rid);
    enc->add(req);
    c.send(*enc);
    std::vector<QV::AccountField> rows;
    for (auto f = nextOf(c, QV::MSG_RSP_QRY_ACCOUNT); f; f = nextOf(c, QV::MSG_RSP_QRY_ACCOUNT)) {
        rows.push_back(itemOf<QV::AccountField>(*f));
        if (f->pkg->header->last == proto::LAST_PACKAGE) break;
    }
    return rows;
}

// Order ticket and assets: every fill moves its currency's cash, the pushed ones and the
// user's own (a buy pays its amount, a sell takes it in), the whole account's available funds
// at the rates, a margin account's debt with them; a cash account's pushed buys never spend
// more cash than it has.
TEST(AccountDay, FillsMoveTheirCurrencysCashAndACashAccountNeverBuysBeyondIt)
{
    struct Row {
        const char* kind;
        bool margin;
        double hkd, usd, cny;
    };
    // The cash account has little cash, so the pushes' buys soon meet its end.
    const Row rows[] = {{"cash", false, 3000, 400, 800}, {"margin", true, 600000, 40000, 50000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        OmsServer server;
        server.addUser("81000009", "pw");
        OmsServer::AccountDay day;
        day.orders = 60;
        day.deals = 30;
        day.historyOrders = 0;
        day.margin = row.margin;
        server.seedAccount("81000009", day);
        OmsServer::Funds given;
        given.hkd = row.hkd;
        given.usd = row.usd;
        given.cny = row.cny;
        if (row.margin) {
            given.riskRatio = 0.35;
            given.credit = 1000000;
        }
        server.setAccountFunds("81000009", given);
        RawOmsClient c(server.port());
        c.send(*loginRequest("81000009", "pw", 1));
        ASSERT_TRUE(nextOf(c, QV::MSG_RSP_USER_LOGIN));
        const auto before = fundsOf(c, "81000009", 2);
        ASSERT_EQ(before.size(), 4u);

        std::vector<QV::TradeField> trades;
        // The user's own buy and sell of a lot, filled.
        for (int side : {QV::DIRECTION_BUY, QV::DIRECTION_SELL}) {
            QV::OrderInsertField ins{};
            ins.Exch = QV::EXCHANGE_HKEX;
            QV::Testing::setText(ins.Code, "00001");
            ins.Side = static_cast<QV::DirectionType>(side);
            ins.Volume = 100;
            ins.Price = side == QV::DIRECTION_BUY ? 10.38 : 10.52;
            auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, 10 + side);
            enc->add(ins);
            c.send(*enc);
            auto pushed = nextOf(c, QV::MSG_RTN_ORDER);
            ASSERT_TRUE(pushed);
            ASSERT_TRUE(server.fill(QV::Testing::text(itemOf<QV::OrderField>(*pushed).OrdID), 100, ins.Price));
            auto trade = nextOf(c, QV::MSG_RTN_TRADE);
            ASSERT_TRUE(trade);
            trades.push_back(itemOf<QV::TradeField>(*trade));
            ASSERT_TRUE(nextOf(c, QV::MSG_RTN_ORDER)); // the filled order's report
        }
        const auto afterOwn = fundsOf(c, "81000009", 3);
        ASSERT_EQ(afterOwn.size(), 4u);
        EXPECT_NEAR(afterOwn[2].AvailableFund - before[2].AvailableFund, 100 * (10.52 - 10.38), 1e-6) << "HKD";

        int refused = 0;
        server.setAccountPushRate(1000);
        const size_t start = server.accountPushes();
        for (int frames = 0; server.accountPushes() < start + 1500 && frames < 100000; ++frames) {
            auto f = c.next(3000ms);
            ASSERT_TRUE(f) << "pushes stopped";
            if (!f->pkg) continue;
            if (f->pkg->header->msgId == QV::MSG_RTN_TRADE) trades.push_back(itemOf<QV::TradeField>(*f));
            if (f->pkg->header->msgId == QV::MSG_RTN_ORDER) {
                const auto o = itemOf<QV::OrderField>(*f);
                refused += o.Status == QV::ORDER_STATUS_CANCELED && QV::Testing::text(o.OrdStatusInfo) == "insufficient funds";
            }
        }
        server.setAccountPushRate(0);
        for (auto f = c.next(300ms); f; f = c.next(300ms))
            if (f->pkg && f->pkg->header->msgId == QV::MSG_RTN_TRADE) trades.push_back(itemOf<QV::TradeField>(*f));

        // Each currency's cash as the fills move it, in order.
        std::map<int, double> cash = {{QV::CURRENCY_CNY, row.cny}, {QV::CURRENCY_HKD, row.hkd}, {QV::CURRENCY_USD, row.usd}};
        std::map<int, int> buys;
        std::map<int, double> lowest = cash;
        for (const QV::TradeField& t : trades) {
            const int currency = t.Exch == QV::EXCHANGE_HKEX ? QV::CURRENCY_HKD
                : t.Exch == QV::EXCHANGE_SSE || t.Exch == QV::EXCHANGE_SZSE ? QV::CURRENCY_CNY
                                                                              : QV::CURRENCY_USD;
            const double amount = t.Price * t.TradeVolume;
            cash[currency] += t.Side == QV::DIRECTION_SELL ? amount : -amount;
            buys[currency] += t.Side != QV::DIRECTION_SELL;
            lowest[currency] = std::min(lowest[currency], cash[currency]);
        }
        if (!row.margin)
            for (const auto& kv : lowest) EXPECT_GE(kv.second, -0.005) << "the cash of currency " << kv.first << " went below zero";
        EXPECT_GT(trades.size(), 50u);
        for (int currency : {QV::CURRENCY_CNY, QV::CURRENCY_HKD, QV::CURRENCY_USD}) EXPECT_GT(buys[currency], 0) << currency;
        if (!row.margin) EXPECT_GT(refused, 0) << "no buy met the end of the cash";

        const auto after = fundsOf(c, "81000009", 4);
        ASSERT_EQ(after.size(), 4u);
        // A margin account's day opens owing 0.35 of its cash: a loan of Hong Kong dollars, so
        // that its cash over all currencies is the debt below zero.
        const double base = row.hkd + row.usd * 7.8 + row.cny * 1.08;
        const double loan = row.margin ? base + 0.35 * base : 0;
        double moved = 0; // the whole account's, in Hong Kong dollars
        double sum = 0;
        for (size_t n = 1; n < 4; ++n) {
            const QV::AccountField& a = after[n];
            SCOPED_TRACE(a.CurrencyID);
            // The balance moves by the fills; what is free is the balance less what the
            // orders working now reserve.
            const double given = a.CurrencyID == QV::CURRENCY_HKD ? row.hkd : a.CurrencyID == QV::CURRENCY_USD ? row.usd : row.cny;
            EXPECT_NEAR(a.Fund - before[n].Fund, cash[a.CurrencyID] - given, 0.01);
            EXPECT_NEAR(before[n].AvailableFund, given - (a.CurrencyID == QV::CURRENCY_HKD ? loan : 0), 0.01);
            EXPECT_NEAR(a.Fund - a.Frozen, a.AvailableFund, 1e-6);
            double owed = 0; // byte 304: the free cash when below zero
            std::memcpy(&owed, reinterpret_cast<const char*>(&a) + 304, sizeof owed);
            EXPECT_DOUBLE_EQ(owed, std::min(0.0, a.AvailableFund));
            EXPECT_DOUBLE_EQ(a.WithdrawQuota, std::max(0.0, a.AvailableFund));
            moved += (a.AvailableFund - before[n].AvailableFund) * a.CurrencyExchangeRate;
            sum += a.AvailableFund * a.CurrencyExchangeRate;
        }
        const QV::AccountField& whole = after[0];
        EXPECT_NEAR(whole.AvailableFund - before[0].AvailableFund, moved, 0.05) << "the whole account";
        EXPECT_NEAR(whole.AvailableFund, sum, 0.05) << "the currencies' cash makes the whole account's";
        EXPECT_NEAR(before[0].AvailableFund, row.margin ? -0.35 * base : base, 0.01);
        EXPECT_DOUBLE_EQ(whole.WithdrawQuota, std::max(0.0, whole.AvailableFund));
        EXPECT_NEAR(whole.Fund, after[1].Fund * after[1].CurrencyExchangeRate + after[2].Fund + after[3].Fund * after[3].CurrencyExchangeRate, 0.05);
        // The terminal's holdings value is what byte 152 holds beside the funds.
        EXPECT_NEAR(whole.AmountC - whole.Fund, whole.Margin + whole.PositionProfit, 0.05);
        if (row.margin) {
            // The debt grows by the buys and shrinks by the sells; the risk base stays the day's.
            EXPECT_DOUBLE_EQ(whole.AmountD, before[0].AmountD);
            EXPECT_NEAR(whole.AvailableFund, -0.35 * whole.AmountD + moved, 0.05);
        } else {
            EXPECT_GE(whole.AvailableFund, 0);
        }
    }
}

std::vector<QV::PositionField> positionsOf(RawOmsClient& c, const char* account, int32_t rid)
{
    QV::QryPositionField req{};
    QV::Testing::setText(req.Acct, account);
    auto enc = QV::Encoder::create(QV::MSG_REQ_QRY_POSITION, rid);
    enc->add(req);
    c.send(*enc);
    std::vector<QV::PositionField> rows;
    for (auto f = nextOf(c, QV::MSG_RSP_QRY_POSITION); f; f = nextOf(c, QV::MSG_RSP_QRY_POSITION)) {
        rows.push_back(itemOf<QV::PositionField>(*f));
        if (f->pkg->header->last == proto::LAST_PACKAGE) break;
    }
    return rows;
}

// A working buy reserves its unfilled amount of its currency's cash and a working sell its
// unfilled quantity of the holding, at once in the funds and positions answers; a cancel
// frees them and a fill pays from the reserve. Worked out by hand from an account whose day
// holds no orders of its own.
TEST(AccountDay, WorkingOrdersReserveCashAndHoldingsUntilCancelledOrFilled)
{
    OmsServer server;
    server.addUser("81000009", "pw");
    OmsServer::AccountDay day;
    day.orders = 0;
    day.deals = 0;
    day.historyOrders = 0;
    server.seedAccount("81000009", day);
    RawOmsClient c(server.port());
    c.send(*loginRequest("81000009", "pw", 1));
    ASSERT_TRUE(nextOf(c, QV::MSG_RSP_USER_LOGIN));
    int rid = 10;
    const auto held = [&](const char* code) {
        for (const QV::PositionField& p : positionsOf(c, "81000009", ++rid))
            if (p.Exch == QV::EXCHANGE_HKEX && QV::Testing::text(p.Code) == code) return p;
        return QV::PositionField{};
    };
    const QV::PositionField start = held("00001");
    ASSERT_GE(start.Position, 400) << "the day holds 00001";
    ASSERT_EQ(start.CanCloseVol, start.Position);
    const auto order = [&](int side, int volume, double price) {
        QV::OrderInsertField ins{};
        ins.Exch = QV::EXCHANGE_HKEX;
        QV::Testing::setText(ins.Code, "00001");
        ins.Side = static_cast<QV::DirectionType>(side);
        ins.Volume = volume;
        ins.Price = price;
        auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, ++rid);
        enc->add(ins);
        c.send(*enc);
        auto pushed = nextOf(c, QV::MSG_RTN_ORDER);
        return pushed ? QV::Testing::text(itemOf<QV::OrderField>(*pushed).OrdID) : std::string();
    };
    struct Funds {
        double wholeFree, wholeFrozen, hkFree, hkFrozen, hkBalance;
    };
    const auto funds = [&] {
        const auto rows = fundsOf(c, "81000009", ++rid);
        EXPECT_EQ(rows.size(), 4u);
        if (rows.size() != 4u) return Funds{};
        return Funds{rows[0].AvailableFund, rows[0].Frozen, rows[2].AvailableFund, rows[2].Frozen, rows[2].Fund};
    };
    const auto expectFunds = [&](const Funds& f, double hkFrozen, double hkBalance) {
        // 600,000 HKD, 40,000 USD at 7.8 and 50,000 CNY at 1.08 make 966,000 HKD.
        EXPECT_NEAR(f.hkBalance, hkBalance, 1e-6);
        EXPECT_NEAR(f.hkFrozen, hkFrozen, 1e-6);
        EXPECT_NEAR(f.hkFree, hkBalance - hkFrozen, 1e-6);
        EXPECT_NEAR(f.wholeFrozen, hkFrozen, 1e-6);
        EXPECT_NEAR(f.wholeFree, hkBalance - hkFrozen + 366000, 1e-6);
    };
    expectFunds(funds(), 0, 600000);

    // A buy of 400 at 10.38: 4,152.00 reserved.
    const std::string buy = order(QV::DIRECTION_BUY, 400, 10.38);
    ASSERT_FALSE(buy.empty());
    {
        SCOPED_TRACE("working buy");
        expectFunds(funds(), 4152, 600000);
    }
    // A sell of 200: the holding's sellable quantity falls by 200, the funds stay.
    const std::string sell = order(QV::DIRECTION_SELL, 200, 10.52);
    ASSERT_FALSE(sell.empty());
    {
        SCOPED_TRACE("working sell");
        const QV::PositionField p = held("00001");
        EXPECT_EQ(p.Position, start.Position);
        EXPECT_EQ(p.CanCloseVol, start.Position - 200);
        EXPECT_EQ(p.FrozenPosition, 200);
        expectFunds(funds(), 4152, 600000);
    }
    // Half of the buy filled at 10.30: 2,060.00 paid, from the reserve; 2,076.00 stay reserved.
    ASSERT_TRUE(server.fill(buy, 200, 10.30));
    {
        SCOPED_TRACE("buy half filled");
        expectFunds(funds(), 2076, 600000 - 2060);
        EXPECT_EQ(held("00001").CanCloseVol, start.Position + 200 - 200);
    }
    // The buy cancelled frees its reserve; the sell filled in part takes in 100 x 10.52.
    QV::OrderCancelField cancel{};
    cancel.Exch = QV::EXCHANGE_HKEX;
    QV::Testing::setText(cancel.Code, "00001");
    QV::Testing::setText(cancel.OrdID, buy);
    auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_CANCEL, ++rid);
    enc->add(cancel);
    c.send(*enc);
    ASSERT_TRUE(nextOf(c, QV::MSG_RSP_ORDER_CANCEL));
    ASSERT_TRUE(server.fill(sell, 100, 10.52));
    {
        SCOPED_TRACE("buy cancelled, sell half filled");
        expectFunds(funds(), 0, 600000 - 2060 + 1052);
        const QV::PositionField p = held("00001");
        EXPECT_EQ(p.Position, start.Position + 200 - 100);
        EXPECT_EQ(p.FrozenPosition, 100);
        EXPECT_EQ(p.CanCloseVol, start.Position + 200 - 200);
    }
}

} // namespace accountpushes
