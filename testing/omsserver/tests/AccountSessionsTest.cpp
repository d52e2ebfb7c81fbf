// Two sessions of one account, and the server's numbers across a restart: every session of an
// account hears every report of its orders and deals, and a server started again on the same
// numbers file never names two orders or fills alike.

#include "RawOmsClient.h"

#include <QV/Testing/OmsServer.h>
#include <QV/Testing/ServerClock.h>
#include <QV/Testing/Universe.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

// A named namespace: a unity batch joins this file with the other tests.
namespace accountsessions {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;
using QV::Testing::RawOmsClient;
using QV::Testing::text;
using Frame = RawOmsClient::Frame;

template <class T>
T itemOf(const Frame& f)
{
    T rec{};
    if (f.pkg) QV::Testing::itemOf(*f.pkg, T::StructId, rec);
    return rec;
}

std::shared_ptr<QV::Encoder> loginRequest(const char* user, const char* password, int32_t rid, bool force)
{
    QV::ReqUserLoginField req{};
    QV::Testing::setText(req.User, user);
    QV::Testing::setText(req.Password, password);
    req.LoginFlag = force ? QV::BOOL_TRUE : QV::BOOL_FALSE;
    auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, rid);
    enc->add(req);
    return enc;
}

// The next frame of a message (answers and pushes alike), skipping the others.
std::optional<Frame> nextOf(RawOmsClient& c, int32_t msg, std::chrono::milliseconds timeout = 3000ms)
{
    for (int n = 0; n < 100000; ++n) {
        auto f = c.next(timeout);
        if (!f) return std::nullopt;
        if (f->pkg && f->pkg->header->msgId == msg) return f;
    }
    return std::nullopt;
}

// The next unasked report (an order, trade or condition-order push), skipping heartbeats.
std::optional<Frame> nextReport(RawOmsClient& c)
{
    for (int n = 0; n < 1000; ++n) {
        auto f = c.next();
        if (!f) return std::nullopt;
        if (f->pkg && f->pkg->header->chain == proto::CHAIN_NONE) return f;
    }
    return std::nullopt;
}

void login(RawOmsClient& c, const char* user, bool force = false)
{
    c.send(*loginRequest(user, "pw", 1, force));
    auto f = nextOf(c, QV::MSG_RSP_USER_LOGIN);
    ASSERT_TRUE(f);
    ASSERT_EQ(itemOf<QV::RspInfoField>(*f).ErrorID, 0) << user;
}

// A buy of 00005 that waits: whole lots, on the Hong Kong grid, a tenth below the previous
// close, `ticks` steps further down.
struct Resting {
    double price = 0;
    int lot = 0;
};

Resting restingBuy(int ticks)
{
    const auto* i = QV::Testing::Universe::instance().find("HKEX", "00005");
    EXPECT_TRUE(i);
    if (!i) return {};
    const double below = i->preClose * 0.9;
    const double tick = below < 10 ? 0.01 : below < 20 ? 0.02 : below < 100 ? 0.05 : below < 200 ? 0.1 : 0.2;
    return {std::round((std::floor(below / tick) - ticks) * tick * 1000.0) / 1000.0, i->lotSize > 0 ? i->lotSize : 100};
}

std::shared_ptr<QV::Encoder> orderRequest(const char* account, int ticks, int32_t rid)
{
    const Resting r = restingBuy(ticks);
    const double price = r.price;
    QV::OrderInsertField ins{};
    QV::Testing::setText(ins.Acct, account);
    ins.Exch = QV::EXCHANGE_HKEX;
    QV::Testing::setText(ins.Code, "00005");
    ins.Side = QV::DIRECTION_BUY;
    ins.Volume = r.lot;
    ins.Price = price;
    ins.OrdType = QV::ORDER_TYPE_LIMIT;
    auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, rid);
    enc->add(ins);
    return enc;
}

// One report as the terminal tells it apart: message, order or condition-order id, state.
using Seen = std::tuple<int32_t, std::string, int>;

Seen seenOf(const Frame& f)
{
    const int32_t msg = f.pkg->header->msgId;
    if (msg == QV::MSG_RTN_ORDER) {
        const auto o = itemOf<QV::OrderField>(f);
        return {msg, text(o.OrdID), o.Status * 100 + o.ExecType};
    }
    if (msg == QV::MSG_RTN_TRADE) {
        const auto t = itemOf<QV::TradeField>(f);
        return {msg, text(t.TrdID) + "/" + text(t.OrdID), t.TradeVolume};
    }
    if (msg == QV::MSG_RTN_COND_ORDER_DETAIL) {
        const auto c = itemOf<QV::ConditionOrderDetail>(f);
        return {msg, text(c.OrdID), c.Status};
    }
    return {msg, std::string(), 0};
}

// 2026-12-28 10:15:00 in Hong Kong.
constexpr std::int64_t kMorning = 1798424100000LL;

std::shared_ptr<QV::Testing::ServerClock> clockAt(std::int64_t ms)
{
    auto clock = std::make_shared<QV::Testing::ServerClock>();
    clock->set(ms, true);
    return clock;
}

OmsServer::AccountDay smallDay()
{
    OmsServer::AccountDay day;
    day.orders = 40;
    day.deals = 20;
    day.historyOrders = 0;
    return day;
}

// What one session of the account does, the other hears: its orders, its cancels, the fills,
// its condition orders, a refused order and the server's own pushes. Another account hears
// none of it, and the answers go to the asking session only.
TEST(AccountSessions, EverySessionOfTheAccountHearsEveryReportOfIt)
{
    OmsServer server;
    server.setClock(clockAt(kMorning));
    server.addUser("81000009", "pw");
    server.addUser("81000010", "pw");
    server.seedAccount("81000009", smallDay());
    RawOmsClient a(server.port()), b(server.port()), other(server.port());
    login(a, "81000009");
    login(b, "81000009", true);
    login(other, "81000010");

    // An order from A: A's answer and report, B's report of the same order.
    a.send(*orderRequest("81000009", 0, 2));
    auto answer = nextOf(a, QV::MSG_RSP_ORDER_INSERT);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->pkg->requestId, 2);
    auto atA = nextReport(a);
    auto atB = nextReport(b);
    ASSERT_TRUE(atA && atB);
    EXPECT_EQ(seenOf(*atA), seenOf(*atB));
    const std::string first = text(itemOf<QV::OrderField>(*atB).OrdID);
    EXPECT_EQ(itemOf<QV::OrderField>(*atB).Status, QV::ORDER_STATUS_NEW);

    // B cancels it: A hears the cancel, so its row leaves the working orders.
    QV::OrderCancelField cancel{};
    QV::Testing::setText(cancel.Acct, "81000009");
    QV::Testing::setText(cancel.OrdID, first);
    auto cancelling = QV::Encoder::create(QV::MSG_REQ_ORDER_CANCEL, 3);
    cancelling->add(cancel);
    b.send(*cancelling);
    ASSERT_TRUE(nextOf(b, QV::MSG_RSP_ORDER_CANCEL));
    atA = nextReport(a);
    atB = nextReport(b);
    ASSERT_TRUE(atA && atB);
    EXPECT_EQ(seenOf(*atA), seenOf(*atB));
    EXPECT_EQ(text(itemOf<QV::OrderField>(*atA).OrdID), first);
    EXPECT_EQ(itemOf<QV::OrderField>(*atA).Status, QV::ORDER_STATUS_CANCELED);

    // A fill of B's order: both hear the deal and the order's new state.
    b.send(*orderRequest("81000009", 1, 4));
    ASSERT_TRUE(nextOf(b, QV::MSG_RSP_ORDER_INSERT));
    atB = nextReport(b);
    atA = nextReport(a);
    ASSERT_TRUE(atA && atB);
    EXPECT_EQ(seenOf(*atA), seenOf(*atB));
    const Resting r = restingBuy(1);
    ASSERT_TRUE(server.fill(text(itemOf<QV::OrderField>(*atB).OrdID), r.lot, r.price));
    for (int32_t msg : {QV::MSG_RTN_TRADE, QV::MSG_RTN_ORDER}) {
        atA = nextReport(a);
        atB = nextReport(b);
        ASSERT_TRUE(atA && atB);
        EXPECT_EQ(atA->pkg->header->msgId, msg);
        EXPECT_EQ(seenOf(*atA), seenOf(*atB));
    }

    // A condition order from A.
    QV::ReqCondOrderInsert cond{};
    QV::Testing::setText(cond.Acct, "81000009");
    cond.Exch = QV::EXCHANGE_HKEX;
    QV::Testing::setText(cond.Code, "00005");
    cond.Dir = QV::DIRECTION_SELL;
    cond.Vol = restingBuy(0).lot;
    cond.Price = restingBuy(3).price;
    cond.TargetPrice = restingBuy(2).price;
    cond.CondOrdType = QV::COND_ORDER_STOP;
    auto placing = QV::Encoder::create(QV::MSG_REQ_COND_ORDER_INSERT, 5);
    placing->add(QV::ReqCondOrderInsert::StructId, cond);
    a.send(*placing);
    ASSERT_TRUE(nextOf(a, QV::MSG_RSP_COND_ORDER_INSERT));
    atA = nextReport(a);
    atB = nextReport(b);
    ASSERT_TRUE(atA && atB);
    EXPECT_EQ(atB->pkg->header->msgId, QV::MSG_RTN_COND_ORDER_DETAIL);
    EXPECT_EQ(seenOf(*atA), seenOf(*atB));

    // An order the server refuses is one of the account's orders too.
    server.setRequestError(QV::MSG_REQ_ORDER_INSERT, 3006, "insufficient buying power", 1);
    a.send(*orderRequest("81000009", 2, 6));
    ASSERT_TRUE(nextOf(a, QV::MSG_RSP_ORDER_INSERT));
    atA = nextReport(a);
    atB = nextReport(b);
    ASSERT_TRUE(atA && atB);
    EXPECT_EQ(itemOf<QV::OrderField>(*atB).Status, QV::ORDER_STATUS_REJECTED);
    EXPECT_EQ(seenOf(*atA), seenOf(*atB));

    // The server's own pushes reach both sessions, in the same order, each once.
    server.setAccountPushRate(200);
    std::vector<Seen> pushedA, pushedB;
    while (pushedB.size() < 30) {
        auto f = nextReport(b);
        ASSERT_TRUE(f) << "after " << pushedB.size() << " pushes";
        pushedB.push_back(seenOf(*f));
    }
    while (pushedA.size() < pushedB.size()) {
        auto f = nextReport(a);
        ASSERT_TRUE(f);
        pushedA.push_back(seenOf(*f));
    }
    server.setAccountPushRate(0);
    EXPECT_EQ(pushedA, pushedB);

    // The other account heard nothing: its first frame is the answer to its own query.
    other.send(*QV::Encoder::create(QV::MSG_REQ_QRY_ORDER, 7));
    auto otherFirst = other.next();
    ASSERT_TRUE(otherFirst && otherFirst->pkg);
    EXPECT_EQ(otherFirst->pkg->header->msgId, QV::MSG_RSP_QRY_ORDER);
    EXPECT_EQ(otherFirst->pkg->requestId, 7);
}

// The ids a session meets during a morning: its orders, a fill, a condition and a borrow
// order, and the server's pushed orders and fills.
std::set<std::string> idsOfAMorning(OmsServer& server)
{
    std::set<std::string> ids;
    RawOmsClient c(server.port());
    login(c, "81000009");
    for (int32_t rid = 10; rid < 13; ++rid) {
        c.send(*orderRequest("81000009", 0, rid));
        auto f = nextOf(c, QV::MSG_RTN_ORDER);
        EXPECT_TRUE(f);
        if (!f) return ids;
        ids.insert(text(itemOf<QV::OrderField>(*f).OrdID));
    }
    EXPECT_TRUE(server.fill(*ids.begin(), restingBuy(0).lot, restingBuy(0).price));
    auto trade = nextOf(c, QV::MSG_RTN_TRADE);
    EXPECT_TRUE(trade);
    if (trade) ids.insert(text(itemOf<QV::TradeField>(*trade).TrdID));
    QV::ReqCondOrderInsert cond{};
    cond.Exch = QV::EXCHANGE_HKEX;
    QV::Testing::setText(cond.Code, "00005");
    cond.Vol = restingBuy(0).lot;
    cond.Price = cond.TargetPrice = restingBuy(0).price;
    cond.CondOrdType = QV::COND_ORDER_STOP;
    auto placing = QV::Encoder::create(QV::MSG_REQ_COND_ORDER_INSERT, 20);
    placing->add(QV::ReqCondOrderInsert::StructId, cond);
    c.send(*placing);
    auto placed = nextOf(c, QV::MSG_RTN_COND_ORDER_DETAIL);
    EXPECT_TRUE(placed);
    if (placed) ids.insert(text(itemOf<QV::ConditionOrderDetail>(*placed).OrdID));
    QV::ReqStockLoanOrderInsert loan{};
    loan.Exch = QV::EXCHANGE_US;
    QV::Testing::setText(loan.Code, "AAPL");
    loan.Vol = 100;
    auto borrowing = QV::Encoder::create(QV::MSG_REQ_STOCK_LOAN_ORDER_INSERT, 21);
    borrowing->add(loan);
    c.send(*borrowing);
    auto borrowed = nextOf(c, QV::MSG_RTN_STOCK_LOAN_ORDER);
    EXPECT_TRUE(borrowed);
    if (borrowed) ids.insert(text(itemOf<QV::StockLoanOrder>(*borrowed).OrdID));

    // Pushed orders ("P<account>-") and fills ("F") until both kinds were seen a few times.
    server.setAccountPushRate(500);
    int pushedOrders = 0, pushedFills = 0;
    for (int n = 0; n < 5000 && (pushedOrders < 5 || pushedFills < 3); ++n) {
        auto f = nextReport(c);
        EXPECT_TRUE(f);
        if (!f) break;
        if (f->pkg->header->msgId == QV::MSG_RTN_TRADE) {
            const std::string id = text(itemOf<QV::TradeField>(*f).TrdID);
            if (id.rfind("F", 0) == 0 && ids.insert(id).second) ++pushedFills;
        } else if (f->pkg->header->msgId == QV::MSG_RTN_ORDER) {
            const std::string id = text(itemOf<QV::OrderField>(*f).OrdID);
            if (id.rfind("P81000009-", 0) == 0 && ids.insert(id).second) ++pushedOrders;
        }
    }
    server.setAccountPushRate(0);
    EXPECT_GE(pushedOrders, 5);
    EXPECT_GE(pushedFills, 3);
    return ids;
}

std::unique_ptr<OmsServer> serverOn(const std::string& numbers)
{
    auto server = std::make_unique<OmsServer>();
    server->setClock(clockAt(kMorning));
    server->addUser("81000009", "pw");
    server->seedAccount("81000009", smallDay());
    if (!numbers.empty()) EXPECT_TRUE(server->keepNumbersIn(numbers));
    return server;
}

// A server started again on the same file, the same day, gives out none of the numbers the
// first gave (orders, pushed orders, fills, condition and borrow orders); without the file it
// would, as the control shows.
TEST(DayNumbers, AServerStartedAgainOnTheSameFileGivesNoNumberTwice)
{
    const std::string file = (std::filesystem::temp_directory_path()
                              / ("oms-numbers-" + std::to_string(::getpid()))).string();
    std::remove(file.c_str());
    std::set<std::string> before, after, control;
    {
        auto first = serverOn(file);
        before = idsOfAMorning(*first);
    }
    {
        auto again = serverOn(file);
        after = idsOfAMorning(*again);
    }
    {
        auto fresh = serverOn(std::string());
        control = idsOfAMorning(*fresh);
    }
    std::remove(file.c_str());
    ASSERT_FALSE(before.empty());
    std::vector<std::string> twice;
    for (const std::string& id : after)
        if (before.count(id)) twice.push_back(id);
    EXPECT_TRUE(twice.empty()) << twice.size() << " ids given again, e.g. " << (twice.empty() ? "" : twice.front());
    // The control: a server without the file starts its numbers over.
    EXPECT_TRUE(control.count("O1")) << "the first order of a fresh server";
    EXPECT_TRUE(before.count("O1"));
}

// The file as a killed server leaves it: a cut last line is passed over, and a line that
// cannot be read does not start the numbers over.
TEST(DayNumbers, ACutLineInTheFileIsPassedOver)
{
    const std::string file = (std::filesystem::temp_directory_path()
                              / ("oms-numbers-cut-" + std::to_string(::getpid()))).string();
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("book 500\nP81000009 300\nbook 7x\nbook", f);
        std::fclose(f);
    }
    auto server = serverOn(file);
    RawOmsClient c(server->port());
    login(c, "81000009");
    c.send(*orderRequest("81000009", 0, 2));
    auto f = nextOf(c, QV::MSG_RTN_ORDER);
    ASSERT_TRUE(f);
    EXPECT_EQ(text(itemOf<QV::OrderField>(*f).OrdID), "O500");
    std::remove(file.c_str());
}

} // namespace accountsessions
