// The seeded day at any moment of the clock: every record it holds (orders, deals, condition
// orders, borrow orders) and every state change the pushes make lie before the clock, and its
// prices on the instrument's grid.

#include "RawOmsClient.h"

#include <QV/Testing/OmsServer.h>
#include <QV/Testing/ServerClock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A named namespace: a unity batch joins this file with the other tests.
namespace seededrecords {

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

std::optional<Frame> nextOf(RawOmsClient& c, int32_t msg)
{
    for (int n = 0; n < 100000; ++n) {
        auto f = c.next();
        if (!f) return std::nullopt;
        if (f->pkg && f->pkg->header->msgId == msg) return f;
    }
    return std::nullopt;
}

// The rows of a multi-row answer.
template <class T>
std::vector<T> rowsOf(RawOmsClient& c, int32_t request, int32_t reply, int32_t rid)
{
    std::vector<T> out;
    c.send(*QV::Encoder::create(request, rid));
    for (auto f = nextOf(c, reply); f; f = nextOf(c, reply)) {
        for (const auto& it : f->pkg->items) {
            if (it.head->structId != T::StructId) continue;
            T rec{};
            std::memcpy(static_cast<void*>(&rec), it.data, std::min<size_t>(it.head->length, sizeof rec));
            out.push_back(rec);
        }
        if (f->pkg->header->last == proto::LAST_PACKAGE) break;
    }
    return out;
}

// Whether a price is a whole number of steps of its market: Hong Kong's spread table, a cent
// elsewhere (a hundredth of a cent below a US dollar).
bool onGrid(int exch, double price)
{
    double tick = 0.01;
    if (exch == QV::EXCHANGE_HKEX) {
        const double bands[][2] = {{0.25, 0.001}, {0.5, 0.005}, {10, 0.01}, {20, 0.02}, {100, 0.05}, {200, 0.1},
            {500, 0.2}, {1000, 0.5}, {2000, 1}, {5000, 2}};
        tick = 5;
        for (const auto& b : bands)
            if (price < b[0]) {
                tick = b[1];
                break;
            }
    } else if (exch == QV::EXCHANGE_US && price < 1) {
        tick = 0.0001;
    }
    const double steps = price / tick;
    return std::fabs(steps - std::round(steps)) < 1e-6;
}

struct Moment {
    const char* name;
    std::int64_t epochMs;
    int hhmmss; // Hong Kong time
};

// 2026-12-28 in Hong Kong (UTC+8): before dawn, mid-morning and late in the evening.
const Moment kMoments[] = {
    {"01:05", 1798391100000LL, 10500},
    {"10:20", 1798424400000LL, 102000},
    {"22:40", 1798468800000LL, 224000},
};
constexpr int kToday = 20261228;

// A stamp (date, hhmmss) lies at or before the clock.
bool notAfter(int date, int time, const Moment& m)
{
    return date < kToday || (date == kToday && time <= m.hhmmss);
}

class SeededRecords : public ::testing::TestWithParam<Moment> {};

TEST_P(SeededRecords, LieBeforeTheClockAndOnTheGrid)
{
    const Moment m = GetParam();
    OmsServer server;
    auto clock = std::make_shared<QV::Testing::ServerClock>();
    clock->set(m.epochMs, false);
    server.setClock(clock);
    server.addUser("81000009", "pw");
    OmsServer::AccountDay day;
    day.orders = 60;
    day.deals = 30;
    day.historyOrders = 0;
    server.seedAccount("81000009", day);
    RawOmsClient c(server.port());
    QV::ReqUserLoginField login{};
    QV::Testing::setText(login.User, "81000009");
    QV::Testing::setText(login.Password, "pw");
    auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, 1);
    enc->add(login);
    c.send(*enc);
    ASSERT_TRUE(nextOf(c, QV::MSG_RSP_USER_LOGIN));

    for (const auto& o : rowsOf<QV::OrderField>(c, QV::MSG_REQ_QRY_ORDER, QV::MSG_RSP_QRY_ORDER, 2)) {
        EXPECT_TRUE(notAfter(o.InsertDate, o.InsertTime / 1000, m)) << text(o.OrdID) << " at " << o.InsertTime;
        EXPECT_TRUE(onGrid(o.Exch, o.Price)) << text(o.OrdID) << " at " << o.Price;
    }
    for (const auto& t : rowsOf<QV::TradeField>(c, QV::MSG_REQ_QRY_TRADE, QV::MSG_RSP_QRY_TRADE, 3)) {
        EXPECT_TRUE(notAfter(t.TradeDate, t.TradeTime / 1000, m)) << text(t.TrdID) << " at " << t.TradeTime;
        EXPECT_TRUE(onGrid(t.Exch, t.Price)) << text(t.TrdID) << " at " << t.Price;
    }
    const auto conds = rowsOf<QV::ConditionOrderDetail>(c, QV::MSG_REQ_QUERY_COND_ORDER_DETAIL,
        QV::MSG_RSP_QUERY_COND_ORDER_DETAIL, 4);
    EXPECT_EQ(conds.size(), 30u);
    auto checkCondition = [&](const QV::ConditionOrderDetail& d) {
        const std::string id = text(d.OrdID);
        EXPECT_TRUE(notAfter(d.StampDate1, d.StampTime1, m)) << id << " placed at " << d.StampTime1;
        EXPECT_TRUE(notAfter(d.StampDate2, d.StampTime2, m)) << id << " changed at " << d.StampTime2;
        EXPECT_TRUE(d.StampDate2 > d.StampDate1 || d.StampTime2 >= d.StampTime1) << id << " changed before it was placed";
        EXPECT_TRUE(notAfter(d.BeginDate, d.BeginTime, m)) << id << " valid from " << d.BeginTime;
        if (d.TriggerDate) EXPECT_TRUE(notAfter(d.TriggerDate, d.TriggerTime, m)) << id << " triggered at " << d.TriggerTime;
        if (d.Status == QV::COND_STATUS_EXPIRED)
            EXPECT_TRUE(notAfter(d.EndDate, d.EndTime, m)) << id << " expired, ending at " << d.EndTime;
        else if (d.Status == QV::COND_STATUS_WAITING)
            EXPECT_FALSE(notAfter(d.EndDate, d.EndTime, m)) << id << " waits past its end";
        EXPECT_TRUE(onGrid(d.Exch, d.TargetPrice)) << id << " triggers at " << d.TargetPrice;
        EXPECT_TRUE(onGrid(d.Exch, d.Price)) << id << " at " << d.Price;
        if (d.Trailing && d.OffsetType == 1) EXPECT_TRUE(onGrid(d.Exch, d.OffsetVal)) << id << " trails by " << d.OffsetVal;
    };
    for (const auto& d : conds) checkCondition(d);
    const auto loans = rowsOf<QV::StockLoanOrder>(c, QV::MSG_REQ_QUERY_STOCK_LOAN_ORDER,
        QV::MSG_RSP_QUERY_STOCK_LOAN_ORDER, 5);
    EXPECT_FALSE(loans.empty());
    for (const auto& o : loans)
        EXPECT_TRUE(notAfter(o.StampDate, o.StampTime, m)) << text(o.OrdID) << " at " << o.StampTime;
    for (const auto& p : rowsOf<QV::PositionField>(c, QV::MSG_REQ_QRY_POSITION, QV::MSG_RSP_QRY_POSITION, 6))
        EXPECT_TRUE(onGrid(p.Exch, p.LastPrice)) << text(p.Code) << " last " << p.LastPrice;

    // The pushes' state changes happen now, on the clock that stands still.
    server.setAccountPushRate(500);
    int changes = 0;
    for (int n = 0; n < 20000 && changes < 30; ++n) {
        auto f = c.next();
        ASSERT_TRUE(f) << "after " << changes << " condition-order changes";
        if (!f->pkg || f->pkg->header->msgId != QV::MSG_RTN_COND_ORDER_DETAIL) continue;
        ++changes;
        checkCondition(itemOf<QV::ConditionOrderDetail>(*f));
    }
    server.setAccountPushRate(0);
    EXPECT_EQ(changes, 30);
}

INSTANTIATE_TEST_SUITE_P(AtEveryHour, SeededRecords, ::testing::ValuesIn(kMoments),
    [](const ::testing::TestParamInfo<Moment>& i) { return std::string("At") + std::to_string(i.param.hhmmss); });

} // namespace seededrecords
