// The user's orders against a book: fills at once and later, what they leave working, the
// deal and order records and the account they settle; and the orders a broker and an
// exchange refuse. The book is the test's own, set level by level.

#include "RawOmsClient.h"

#include <QV/Testing/OmsServer.h>
#include <QV/Testing/Universe.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A named namespace: a unity batch joins this file with the other tests.
namespace exchangetest {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;
using QV::Testing::RawOmsClient;
using QV::Testing::text;
using Frame = RawOmsClient::Frame;
using Book = OmsServer::Book;

template <class T>
T itemOf(const Frame& f)
{
    T rec{};
    if (f.pkg) QV::Testing::itemOf(*f.pkg, T::StructId, rec);
    return rec;
}

int errorOf(const Frame& f)
{
    QV::RspInfoField e{};
    return f.pkg && QV::Testing::itemOf(*f.pkg, QV::RspInfoField::StructId, e) ? e.ErrorID : 0;
}

// The books the server matches against, changed by the test.
struct Market {
    std::mutex mutex;
    std::map<std::string, Book> books;
    void set(const std::string& key, const Book& b)
    {
        std::lock_guard<std::mutex> lock(mutex);
        books[key] = b;
    }
    OmsServer::BookSource source()
    {
        return [this](const std::set<std::string>& keys) {
            std::lock_guard<std::mutex> lock(mutex);
            std::map<std::string, Book> out;
            for (const std::string& k : keys)
                if (books.count(k)) out[k] = books[k];
            return out;
        };
    }
};

Book bookOf(std::vector<Book::Level> bids, std::vector<Book::Level> asks, bool trading = true)
{
    Book b;
    b.bids = std::move(bids);
    b.asks = std::move(asks);
    b.trading = trading;
    return b;
}

// One logged-in client of an account and what it reads.
struct Client {
    RawOmsClient raw;
    std::string account;
    int rid = 100;

    Client(OmsServer& server, const std::string& acct) : raw(server.port()), account(acct)
    {
        QV::ReqUserLoginField req{};
        QV::Testing::setText(req.User, account);
        QV::Testing::setText(req.Password, "pw");
        auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, 1);
        enc->add(req);
        raw.send(*enc);
        EXPECT_TRUE(next(QV::MSG_RSP_USER_LOGIN));
    }
    // The next frame of a message, skipping others.
    std::optional<Frame> next(int32_t msg, std::chrono::milliseconds timeout = 5000ms)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            auto f = raw.next(timeout);
            if (!f) return std::nullopt;
            if (f->pkg && f->pkg->header->msgId == msg) return f;
        }
        return std::nullopt;
    }
    // An order entered: its answer's error and the order report that follows it.
    struct Entered {
        int error = -1;
        QV::OrderField report{};
    };
    Entered order(int32_t exch, const char* code, int side, int volume, double price,
        int type = QV::ORDER_TYPE_LIMIT, int tif = QV::TIF_DAY, int openClose = 0)
    {
        QV::OrderInsertField ins{};
        QV::Testing::setText(ins.Acct, account);
        ins.Exch = static_cast<QV::ExchangeIDType>(exch);
        QV::Testing::setText(ins.Code, code);
        ins.Side = static_cast<QV::DirectionType>(side);
        ins.OpenClose = static_cast<QV::OffsetFlagType>(openClose ? openClose : side == QV::DIRECTION_SELL ? QV::OFFSET_CLOSE : QV::OFFSET_OPEN);
        ins.Volume = volume;
        ins.Price = price;
        ins.OrdType = static_cast<QV::OrderTypeType>(type);
        ins.TIF = static_cast<QV::TimeInForceType>(tif);
        auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_INSERT, ++rid);
        enc->add(ins);
        raw.send(*enc);
        Entered e;
        if (auto r = next(QV::MSG_RSP_ORDER_INSERT)) e.error = errorOf(*r);
        if (auto p = next(QV::MSG_RTN_ORDER)) e.report = itemOf<QV::OrderField>(*p);
        return e;
    }
    template <class Req, class Row>
    std::vector<Row> rows(int32_t msg, int32_t reply, Req req)
    {
        auto enc = QV::Encoder::create(msg, ++rid);
        enc->add(req);
        raw.send(*enc);
        std::vector<Row> out;
        for (auto f = next(reply); f; f = next(reply)) {
            Row row{};
            if (QV::Testing::itemOf(*f->pkg, Row::StructId, row)) out.push_back(row);
            if (f->pkg->header->last == proto::LAST_PACKAGE) break;
        }
        return out;
    }
    // Funds: whole account, CNY, HKD, USD.
    std::vector<QV::AccountField> funds()
    {
        QV::QryAccountField req{};
        QV::Testing::setText(req.Acct, account);
        return rows<QV::QryAccountField, QV::AccountField>(QV::MSG_REQ_QRY_ACCOUNT, QV::MSG_RSP_QRY_ACCOUNT, req);
    }
    std::optional<QV::PositionField> position(int32_t exch, const std::string& code)
    {
        QV::QryPositionField req{};
        QV::Testing::setText(req.Acct, account);
        for (const auto& p : rows<QV::QryPositionField, QV::PositionField>(QV::MSG_REQ_QRY_POSITION, QV::MSG_RSP_QRY_POSITION, req))
            if (p.Exch == exch && text(p.Code) == code) return p;
        return std::nullopt;
    }
    std::vector<QV::TradeField> trades()
    {
        QV::QryTradeField req{};
        QV::Testing::setText(req.Acct, account);
        return rows<QV::QryTradeField, QV::TradeField>(QV::MSG_REQ_QRY_TRADE, QV::MSG_RSP_QRY_TRADE, req);
    }
    // The trade and order reports of the next fill.
    bool fill(QV::TradeField& trade, QV::OrderField& report)
    {
        auto t = next(QV::MSG_RTN_TRADE);
        if (!t) return false;
        trade = itemOf<QV::TradeField>(*t);
        auto o = next(QV::MSG_RTN_ORDER);
        if (!o) return false;
        report = itemOf<QV::OrderField>(*o);
        return true;
    }
};

double owedOf(const QV::AccountField& a)
{
    double owed = 0;
    std::memcpy(&owed, reinterpret_cast<const char*>(&a) + 304, sizeof owed);
    return owed;
}

int lotOf(const char* web, const char* code)
{
    const QV::Testing::Universe::Instrument* i = QV::Testing::Universe::instance().find(web, code);
    return i ? i->lotSize : 0;
}

// An account the server keeps with funds of its own (600,000 HKD, 40,000 USD, 50,000 CNY) and
// no seeded day, so every figure follows from the test's orders alone.
struct Exchange : ::testing::Test {
    OmsServer server;
    Market market;
    const char* account = "81000031";
    const int lot = lotOf("HKEX", "00011");
    void SetUp() override
    {
        ASSERT_GT(lot, 1) << "00011 trades in lots";
        server.addUser(account, "pw");
        server.setAccountFunds(account, OmsServer::Funds());
        market.set("HKEX:00011", bookOf({{14.08, 5L * lot}}, {{14.10, 2L * lot}, {14.12, 3L * lot}, {14.14, 9L * lot}}));
        server.setBookSource(market.source());
    }
};

// A buy through two levels fills at once, one deal per level at the level's price, and the
// rest works at its limit; the same book gives the next marketable order nothing more. The
// deals, the position and its cost, the cash and the reserve follow by hand.
TEST_F(Exchange, AMarketableOrderFillsAtOnceLevelByLevelAndTheRestWorks)
{
    Client c(server, account);
    const Client::Entered buy = c.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, 10 * lot, 14.12);
    ASSERT_EQ(buy.error, 0);
    EXPECT_EQ(buy.report.Status, QV::ORDER_STATUS_NEW);
    const std::string id = text(buy.report.OrdID);
    struct Expected {
        double price;
        long long volume;
        int filled;
        int status;
    };
    const Expected fills[] = {{14.10, 2L * lot, 2 * lot, QV::ORDER_STATUS_PARTIALLY_FILLED},
        {14.12, 3L * lot, 5 * lot, QV::ORDER_STATUS_PARTIALLY_FILLED}};
    std::set<std::string> tradeIds;
    for (const Expected& e : fills) {
        QV::TradeField t{};
        QV::OrderField o{};
        ASSERT_TRUE(c.fill(t, o)) << "a fill at " << e.price;
        EXPECT_EQ(text(t.OrdID), id);
        EXPECT_EQ(text(t.Acct), account);
        EXPECT_EQ(t.Side, QV::DIRECTION_BUY);
        EXPECT_DOUBLE_EQ(t.Price, e.price);
        EXPECT_EQ(t.TradeVolume, e.volume);
        EXPECT_DOUBLE_EQ(t.Vol, static_cast<double>(e.volume));
        EXPECT_EQ(t.TradeDate, buy.report.InsertDate);
        tradeIds.insert(text(t.TrdID));
        EXPECT_EQ(text(o.OrdID), id);
        EXPECT_EQ(o.TradeVolume, e.filled);
        EXPECT_EQ(o.Status, e.status);
        EXPECT_EQ(o.ExecType, QV::EXEC_TRADE);
    }
    EXPECT_EQ(tradeIds.size(), 2u) << "each deal its own id";
    const double paid = 2.0 * lot * 14.10 + 3.0 * lot * 14.12;
    const double reserved = 5.0 * lot * 14.12;

    // The book has not changed: a second marketable buy finds nothing left at its limit.
    const Client::Entered second = c.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, lot, 14.12);
    ASSERT_EQ(second.error, 0);
    const auto trades = c.trades();
    ASSERT_EQ(trades.size(), 2u) << "nothing more filled on a still book";

    const auto funds = c.funds();
    ASSERT_EQ(funds.size(), 4u);
    const QV::AccountField& hkd = funds[2];
    EXPECT_NEAR(hkd.Fund, 600000 - paid, 1e-6) << "the balance pays the deals";
    EXPECT_NEAR(hkd.Frozen, reserved + lot * 14.12, 1e-6) << "the working rests hold their cash";
    EXPECT_NEAR(hkd.AvailableFund, 600000 - paid - reserved - lot * 14.12, 1e-6);
    const auto p = c.position(QV::EXCHANGE_HKEX, "00011");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Position, 5 * lot);
    EXPECT_NEAR(p->OpenPrice, std::round(paid / (5.0 * lot) * 1000) / 1000, 1e-9);

    // A new book is new liquidity: the resting order fills at its limit, oldest first.
    market.set("HKEX:00011", bookOf({{14.10, 5L * lot}}, {{14.12, 4L * lot}}));
    QV::TradeField t{};
    QV::OrderField o{};
    ASSERT_TRUE(c.fill(t, o));
    EXPECT_EQ(text(t.OrdID), id);
    EXPECT_DOUBLE_EQ(t.Price, 14.12);
    EXPECT_EQ(t.TradeVolume, 4 * lot);
    EXPECT_EQ(o.TradeVolume, 9 * lot);
    EXPECT_NEAR(o.TradeAmount, paid + 4.0 * lot * 14.12, 1e-6);
}

// A working order waits while the book stays away from its limit or its market does not
// trade, and fills at its limit once the book reaches it; a sale of the whole holding leaves
// nothing held. A market order takes the book and the rest of it, as of an immediate order, is
// cancelled; a fill-or-kill order the book cannot fill is cancelled whole.
TEST_F(Exchange, AWorkingOrderFillsAtItsLimitOnceTheBookReachesIt)
{
    Client c(server, account);
    // Not marketable, and a marketable one on a market that does not trade: both wait.
    const Client::Entered buy = c.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, 3 * lot, 14.00);
    ASSERT_EQ(buy.error, 0);
    market.set("SESH:600000", bookOf({{4.99, 100000}}, {{5.00, 100000}}, false));
    const Client::Entered closed = c.order(QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 200, 5.02);
    ASSERT_EQ(closed.error, 0);
    EXPECT_TRUE(c.trades().empty());

    // The book comes down through 14.00: the buy fills there, whatever the better levels.
    market.set("HKEX:00011", bookOf({{13.96, 5L * lot}}, {{13.98, lot}, {14.00, 9L * lot}}));
    QV::TradeField t{};
    QV::OrderField o{};
    ASSERT_TRUE(c.fill(t, o));
    EXPECT_EQ(text(t.OrdID), text(buy.report.OrdID));
    EXPECT_DOUBLE_EQ(t.Price, 14.00);
    EXPECT_EQ(t.TradeVolume, 3 * lot);
    EXPECT_EQ(o.Status, QV::ORDER_STATUS_FILLED);

    // The market opens: the mainland buy, which never met a trading book, takes the offer.
    market.set("SESH:600000", bookOf({{4.99, 100000}}, {{5.00, 100000}}, true));
    ASSERT_TRUE(c.fill(t, o));
    EXPECT_EQ(text(t.OrdID), text(closed.report.OrdID));
    EXPECT_DOUBLE_EQ(t.Price, 5.00);
    EXPECT_EQ(o.Status, QV::ORDER_STATUS_FILLED);

    // The whole holding sold into the bid: the row is closed (nothing held, nothing to sell).
    const Client::Entered sell = c.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_SELL, 3 * lot, 13.96);
    ASSERT_EQ(sell.error, 0);
    ASSERT_TRUE(c.fill(t, o));
    EXPECT_DOUBLE_EQ(t.Price, 13.96);
    EXPECT_EQ(o.Status, QV::ORDER_STATUS_FILLED);
    const auto closedRow = c.position(QV::EXCHANGE_HKEX, "00011");
    ASSERT_TRUE(closedRow);
    EXPECT_EQ(closedRow->Position, 0);
    EXPECT_EQ(closedRow->CanCloseVol, 0);
    const auto hkd = c.funds()[2];
    EXPECT_NEAR(hkd.Fund, 600000 - 3.0 * lot * (14.00 - 13.96), 1e-6);
    EXPECT_NEAR(hkd.Frozen, 0, 1e-9);

    // A market buy larger than the book takes every level at its price; the rest is cancelled.
    market.set("SESH:600000", bookOf({{4.99, 100}}, {{5.00, 200}, {5.01, 300}}));
    const Client::Entered atMarket = c.order(QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 1000, 0, QV::ORDER_TYPE_MARKET);
    ASSERT_EQ(atMarket.error, 0);
    for (double price : {5.00, 5.01}) {
        ASSERT_TRUE(c.fill(t, o));
        EXPECT_DOUBLE_EQ(t.Price, price);
    }
    auto cancelled = c.next(QV::MSG_RTN_ORDER);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(itemOf<QV::OrderField>(*cancelled).Status, QV::ORDER_STATUS_CANCELED);
    EXPECT_EQ(itemOf<QV::OrderField>(*cancelled).TradeVolume, 500);

    // Fill-or-kill beyond the book: nothing fills, the order is cancelled whole.
    market.set("SESH:600000", bookOf({{4.99, 100}}, {{5.00, 200}}));
    const Client::Entered fok = c.order(QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 300, 5.00, QV::ORDER_TYPE_LIMIT, QV::TIF_FOK);
    ASSERT_EQ(fok.error, 0);
    cancelled = c.next(QV::MSG_RTN_ORDER);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(itemOf<QV::OrderField>(*cancelled).Status, QV::ORDER_STATUS_CANCELED);
    EXPECT_EQ(itemOf<QV::OrderField>(*cancelled).TradeVolume, 0);
}

// Each refusal with its own number, in the answer and in the rejected order's report; what
// passes is taken. A cash account sells only its free quantity; a margin account may sell
// short and buy beyond its cash on its credit.
TEST_F(Exchange, RefusesWhatABrokerAndAnExchangeRefuse)
{
    const char* margin = "81000032";
    server.addUser(margin, "pw");
    OmsServer::Funds credit;
    credit.credit = 1000000;
    server.setAccountFunds(margin, credit);
    Book mainland = bookOf({{5.03, 100}}, {{5.04, 100}});
    mainland.limitUp = 5.50;
    mainland.limitDown = 4.50;
    market.set("SESH:600000", mainland);
    Client cash(server, account);
    Client onCredit(server, margin);
    // Two lots of 00011 bought at once, then held whole by a working sell.
    ASSERT_EQ(cash.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, 2 * lot, 14.10).error, 0);
    QV::TradeField t{};
    QV::OrderField o{};
    ASSERT_TRUE(cash.fill(t, o));
    ASSERT_EQ(cash.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_SELL, 2 * lot, 14.50).error, 0);

    struct Row {
        const char* what;
        bool onMargin;
        int32_t exch;
        const char* code;
        int side;
        int volume;
        double price;
        int openClose;
        int error;
    };
    const Row rows[] = {
        {"off the Hong Kong grid", false, QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, lot, 14.11, 0, OmsServer::kOffPriceGrid},
        {"on the Hong Kong grid", false, QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, lot, 13.02, 0, 0},
        {"off the mainland cent", false, QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 100, 5.005, 0, OmsServer::kOffPriceGrid},
        {"above the day's limit", false, QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 100, 5.51, 0, OmsServer::kOutsidePriceLimits},
        {"below the day's limit", false, QV::EXCHANGE_SSE, "600000", QV::DIRECTION_SELL, 100, 4.49, QV::OFFSET_OPEN, OmsServer::kOutsidePriceLimits},
        {"at the limit", false, QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 100, 5.50, 0, 0},
        {"an odd lot in Hong Kong", false, QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, lot + 1, 13.00, 0, OmsServer::kNotWholeLots},
        {"an odd lot on the mainland", false, QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 150, 5.00, 0, OmsServer::kNotWholeLots},
        {"beyond the free cash", false, QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 10100, 5.00, 0, OmsServer::kInsufficientFunds},
        {"a sale of what the working sell holds", false, QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_SELL, lot, 14.50, 0, OmsServer::kInsufficientShares},
        {"a cash account's sale to open", false, QV::EXCHANGE_HKEX, "00005", QV::DIRECTION_SELL, lotOf("HKEX", "00005"), 50.00, QV::OFFSET_OPEN, OmsServer::kInsufficientShares},
        {"a margin account's short sale", true, QV::EXCHANGE_HKEX, "00005", QV::DIRECTION_SELL, lotOf("HKEX", "00005"), 50.00, QV::OFFSET_OPEN, 0},
        {"a margin account's sale to close beyond its holding", true, QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_SELL, lot, 14.50, QV::OFFSET_CLOSE, OmsServer::kInsufficientShares},
        {"a margin buy beyond the cash, within the credit", true, QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 20000, 5.00, 0, 0},
        {"a margin buy beyond the credit", true, QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 500000, 5.00, 0, OmsServer::kInsufficientFunds},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Client& c = r.onMargin ? onCredit : cash;
        const Client::Entered e = c.order(r.exch, r.code, r.side, r.volume, r.price, QV::ORDER_TYPE_LIMIT, QV::TIF_DAY, r.openClose);
        EXPECT_EQ(e.error, r.error);
        if (r.error) {
            EXPECT_EQ(e.report.Status, QV::ORDER_STATUS_REJECTED);
            EXPECT_EQ(e.report.ExecType, QV::EXEC_INSERT_REJECT);
            EXPECT_EQ(e.report.ErrorID, r.error);
            EXPECT_EQ(text(e.report.OrdStatusInfo).rfind(std::to_string(r.error) + ":", 0), 0u) << text(e.report.OrdStatusInfo);
        } else {
            EXPECT_NE(e.report.Status, QV::ORDER_STATUS_REJECTED);
        }
    }
    // A change is checked as the order it makes: off the grid it is refused, the order stays.
    const Client::Entered resting = cash.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, lot, 13.00);
    ASSERT_EQ(resting.error, 0);
    QV::OrderUpdateField u{};
    QV::Testing::setText(u.OrdID, text(resting.report.OrdID));
    u.Price = 13.01;
    u.Volume = lot;
    auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_UPDATE, 999);
    enc->add(u);
    cash.raw.send(*enc);
    auto answer = cash.next(QV::MSG_RSP_ORDER_UPDATE);
    ASSERT_TRUE(answer);
    EXPECT_EQ(errorOf(*answer), OmsServer::kOffPriceGrid);
    auto report = cash.next(QV::MSG_RTN_ORDER);
    ASSERT_TRUE(report);
    EXPECT_EQ(itemOf<QV::OrderField>(*report).ExecType, QV::EXEC_UPDATE_REJECT);
    EXPECT_DOUBLE_EQ(itemOf<QV::OrderField>(*report).Price, 13.00);
}

// A change is refused only for what it adds to its order's hold: a day whose working sells
// already hold more than the account has (entered before the server kept to the rules) still
// takes a new price for one of them.
TEST(ExchangeChange, AChangeNeedsOnlyWhatItAddsToItsOrdersHold)
{
    OmsServer server;
    Market market;
    const char* account = "81000034";
    const int lot = lotOf("HKEX", "00011");
    server.addUser(account, "pw");
    server.setAccountFunds(account, OmsServer::Funds());
    Client c(server, account);
    const Client::Entered buy = c.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, lot, 14.10);
    ASSERT_EQ(buy.error, 0);
    ASSERT_TRUE(server.fill(text(buy.report.OrdID), lot, 14.10));
    const Client::Entered first = c.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_SELL, lot, 14.50);
    const Client::Entered second = c.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_SELL, lot, 14.60);
    ASSERT_EQ(first.error, 0);
    ASSERT_EQ(second.error, 0);
    market.set("HKEX:00011", bookOf({{14.08, 5L * lot}}, {{14.10, 2L * lot}}));
    server.setBookSource(market.source());
    struct Row {
        const char* what;
        int volume;
        int error;
    };
    const Row rows[] = {{"a new price, the same quantity", lot, 0},
        {"more than the holding leaves free", 2 * lot, OmsServer::kInsufficientShares}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QV::OrderUpdateField u{};
        QV::Testing::setText(u.OrdID, text(second.report.OrdID));
        u.Price = 14.70;
        u.Volume = r.volume;
        auto enc = QV::Encoder::create(QV::MSG_REQ_ORDER_UPDATE, ++c.rid);
        enc->add(u);
        c.raw.send(*enc);
        auto answer = c.next(QV::MSG_RSP_ORDER_UPDATE);
        ASSERT_TRUE(answer);
        EXPECT_EQ(errorOf(*answer), r.error);
    }
}

// A working buy of a cash account holds its cash at once; a margin account's working buy
// beyond its cash holds buying power and owes nothing until it fills.
TEST_F(Exchange, WorkingBuysHoldCashAndAMarginAccountOwesOnlyOnAFill)
{
    Client c(server, account);
    ASSERT_EQ(c.order(QV::EXCHANGE_HKEX, "00011", QV::DIRECTION_BUY, 2000 / lot * lot, 13.00).error, 0);
    const double held = 2000 / lot * lot * 13.00;
    auto f = c.funds();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_NEAR(f[2].AvailableFund, 600000 - held, 1e-6);
    EXPECT_NEAR(f[2].WithdrawQuota, 600000 - held, 1e-6);
    EXPECT_NEAR(f[2].Frozen, held, 1e-6);
    EXPECT_NEAR(f[0].Frozen, held, 1e-6);

    const char* margin = "81000033";
    server.addUser(margin, "pw");
    OmsServer::Funds credit;
    credit.credit = 1000000;
    server.setAccountFunds(margin, credit);
    market.set("SESH:600000", bookOf({{4.99, 100}}, {{5.10, 100000}}));
    Client m(server, margin);
    const auto before = m.funds();
    ASSERT_EQ(before.size(), 4u);
    // 100,000 CNY of a buy: the 50,000 there are held, 50,000 on the credit.
    const Client::Entered buy = m.order(QV::EXCHANGE_SSE, "600000", QV::DIRECTION_BUY, 20000, 5.00);
    ASSERT_EQ(buy.error, 0);
    auto working = m.funds();
    ASSERT_EQ(working.size(), 4u);
    EXPECT_NEAR(working[1].AvailableFund, 0, 1e-6);
    EXPECT_NEAR(working[1].Frozen, 50000, 1e-6);
    EXPECT_DOUBLE_EQ(owedOf(working[1]), 0) << "no debt before a fill";
    EXPECT_GE(working[0].AvailableFund, 0) << "no debt before a fill";
    EXPECT_NEAR(before[0].AmountE - working[0].AmountE, 100000 * 1.08, 1e-3) << "the buy holds buying power";

    market.set("SESH:600000", bookOf({{4.99, 100}}, {{5.00, 100000}}));
    QV::TradeField t{};
    QV::OrderField o{};
    ASSERT_TRUE(m.fill(t, o));
    EXPECT_EQ(o.Status, QV::ORDER_STATUS_FILLED);
    const auto filled = m.funds();
    ASSERT_EQ(filled.size(), 4u);
    EXPECT_NEAR(owedOf(filled[1]), -50000, 1e-6) << "the fill owes what the cash did not pay";
    EXPECT_NEAR(filled[1].Frozen, 0, 1e-9);
}

} // namespace exchangetest
