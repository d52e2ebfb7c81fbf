// The local backend's accounts as a terminal sees them: order and fill times in the order
// system's hhmmssmmm, names and prices that agree with the shared instrument list, and the
// timed pushes, which never touch the user's own orders nor sell what a cash account lacks.

#include "RawOmsClient.h"

#include <QV/Testing/OmsServer.h>
#include <QV/Testing/ServerClock.h>
#include <QV/Testing/Universe.h>

#include <gtest/gtest.h>

#include <cmath>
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
            EXPECT_LE(o.InsertTime, 155959999) << QV::Testing::text(o.OrdID);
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
        double moved = 0; // the whole account's, in Hong Kong dollars
        for (size_t n = 1; n < 4; ++n) {
            const QV::AccountField& a = after[n];
            SCOPED_TRACE(a.CurrencyID);
            EXPECT_NEAR(a.AvailableFund, cash[a.CurrencyID], 0.01);
            EXPECT_NEAR(a.Fund, a.AvailableFund, 1e-9);
            moved += (a.AvailableFund - before[n].AvailableFund) * a.CurrencyExchangeRate;
        }
        const QV::AccountField& whole = after[0];
        EXPECT_NEAR(whole.AvailableFund - before[0].AvailableFund, moved, 0.05) << "the whole account";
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

} // namespace accountpushes
