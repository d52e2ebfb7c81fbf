// The accounts of the local backend as the trading pages read them: the order system through
// TradeGate (orders, deals, condition and borrow orders, positions, funds, pushes, refusals,
// the forced logout) and the account side of the web services through the business library
// (history, lending list, pre-trade hint, trade login answers, watch list order). Every row of
// a table names the page it serves.
#include <QV/Testing/Backend.h>
#include <QV/Testing/Universe.h>

#include "BackendClientSetup.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikCommon/AppEntrustRequestData.h>
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppHistoryOverRequestData.h>
#include <SarvikCommon/AppHistoryOverResponseData.h>
#include <SarvikCommon/ReceiveLoanStockInfo.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendCanLoanStockList.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCommon/SendOptionStockData.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SharedGlobals/LTranslater.h>

#include <ordersystem/Comm/MessageId.h>
#include <ordersystem/TradeGate/TradeGate.h>

#include <PlatformOs/DeviceIdentity.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using QV::Testing::Backend;
using QV::Testing::OmsServer;

// The demo accounts of the backend: a cash account with 50 positions and the margin account
// with the variant of 60.
const char* const kCashAccount = "80012345";
const char* const kCashPassword = "135790";
const char* const kMarginAccount = "80055555";
const char* const kMarginPassword = "246800";

template <size_t N>
std::string acctText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

template <size_t N>
void acctSet(char (&field)[N], const std::string& s)
{
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), std::min(s.size(), N - 1));
}

// Every callback of TradeGate as a record copy, so a test waits for and reads what arrived.
class AcctSpi : public QV::TradeSpi {
public:
    struct Event {
        std::string kind;
        int requestId = 0;
        bool last = false;
        int error = 0;
        std::string message;
        std::vector<unsigned char> record;
    };

    template <class R>
    static R as(const Event& e)
    {
        R r;
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        std::memcpy(static_cast<void*>(&r), e.record.data(), std::min(sizeof r, e.record.size()));
        return r;
    }

    bool waitFor(const std::function<bool(const std::vector<Event>&)>& pred, std::chrono::milliseconds timeout = 30s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return pred(m_events); });
    }
    bool waitLast(const std::string& kind, int requestId)
    {
        return waitFor([&](const std::vector<Event>& all) {
            for (const Event& e : all)
                if (e.kind == kind && e.requestId == requestId && e.last) return true;
            return false;
        });
    }
    std::vector<Event> events(const std::string& kind, int requestId = -1)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> out;
        for (const Event& e : m_events)
            if (e.kind == kind && (requestId < 0 || e.requestId == requestId)) out.push_back(e);
        return out;
    }
    size_t count(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const Event& e : m_events) n += e.kind == kind;
        return n;
    }
    // Rows of a multi-row answer (the record-less last answer of an empty one left out).
    template <class R>
    std::vector<R> rows(const std::string& kind, int requestId)
    {
        std::vector<R> out;
        for (const Event& e : events(kind, requestId))
            if (!e.record.empty()) out.push_back(as<R>(e));
        return out;
    }

    void onConnected() override { add("connected", 0, true, nullptr, nullptr, 0); }
    void onRspUserLogin(int id, bool last, QV::RspUserLoginField* r, QV::RspInfoField* s) override
    {
        add("login", id, last, s, r, sizeof *r);
    }
    void onRspError(int id, bool last, QV::RspInfoField* s) override { add("error", id, last, s, nullptr, 0); }
    void onRspQryOrder(int id, bool last, QV::OrderField* r, QV::RspInfoField* s) override
    {
        add("orders", id, last, s, r, sizeof *r);
    }
    void onRspQryTrade(int id, bool last, QV::TradeField* r, QV::RspInfoField* s) override
    {
        add("trades", id, last, s, r, sizeof *r);
    }
    void onRspQryPosition(int id, bool last, QV::PositionField* r, QV::RspInfoField* s) override
    {
        add("positions", id, last, s, r, sizeof *r);
    }
    void onRspQryAccount(int id, bool last, QV::AccountField* r, QV::RspInfoField* s) override
    {
        add("funds", id, last, s, r, sizeof *r);
    }
    void onRspOrderInsert(int id, bool last, QV::OrderInsertField* r, QV::RspInfoField* s) override
    {
        add("insert", id, last, s, r, sizeof *r);
    }
    void onRspOrderCancel(int id, bool last, QV::OrderCancelField* r, QV::RspInfoField* s) override
    {
        add("cancel", id, last, s, r, sizeof *r);
    }
    void onRspOrderUpdate(int id, bool last, QV::OrderUpdateField* r, QV::RspInfoField* s) override
    {
        add("update", id, last, s, r, sizeof *r);
    }
    void onRspCondOrderInsert(int id, const QV::RspInfoField* s, const QV::RespCondOrderInsert* r) override
    {
        add("condinsert", id, true, s, r, sizeof *r);
    }
    void onRspQueryCondOrderDetail(int id, const QV::RspInfoField* s, const std::vector<QV::ConditionOrderDetail*>& rows) override
    {
        for (const auto* r : rows) add("conds", id, false, s, r, sizeof *r);
        add("conds", id, true, s, nullptr, 0);
    }
    void onRspQueryStockLoanOrder(int id, bool last, const QV::StockLoanOrder* r, const QV::RspInfoField* s) override
    {
        add("loans", id, last, s, r, sizeof *r);
    }
    void onRspQueryStockLoanPosition(int id, bool last, const QV::StockLoanPosition* r, const QV::RspInfoField* s) override
    {
        add("loanpositions", id, last, s, r, sizeof *r);
    }
    void onRtnOrder(QV::OrderField* r) override { add("rtnorder", 0, true, nullptr, r, sizeof *r); }
    void onRtnTrade(QV::TradeField* r) override { add("rtntrade", 0, true, nullptr, r, sizeof *r); }
    void onRtnConditionOrderDetail(const QV::ConditionOrderDetail* r) override
    {
        add("rtncond", 0, true, nullptr, r, sizeof *r);
    }
    void onRtnForcedUserLogout(QV::ForcedUserLogout* r) override { add("logout", 0, true, nullptr, r, sizeof *r); }

private:
    void add(const char* kind, int id, bool last, const QV::RspInfoField* s, const void* rec, size_t size)
    {
        Event e;
        e.kind = kind;
        e.requestId = id;
        e.last = last;
        if (s) {
            e.error = s->ErrorID;
            e.message = acctText(s->ErrorMsg);
        }
        if (rec) e.record.assign(static_cast<const unsigned char*>(rec), static_cast<const unsigned char*>(rec) + size);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(e));
        m_cv.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
};

// One TradeGate client logged in to the backend's order system.
class AcctTrader {
public:
    AcctTrader(Backend& backend, const std::string& account, const std::string& password) : m_account(account)
    {
        m_api = QV::TradeGate::createApi();
        QV::TradeGateParam param;
        param.spi = &spi;
        m_api->init(param);
        m_api->initAddress("127.0.0.1", backend.oms().port());
        m_api->start();
        connected = spi.waitFor([](const auto& all) { return !all.empty() && all.front().kind == "connected"; });
        if (!connected) return;
        QV::ReqUserLoginField login{};
        acctSet(login.User, account);
        acctSet(login.Password, password);
        // A session of the same account a test ended just before may not be gone yet.
        login.LoginFlag = QV::BOOL_TRUE;
        const int id = next();
        m_api->reqUserLogin(id, &login);
        loggedIn = spi.waitLast("login", id) && spi.events("login", id).back().error == 0;
    }
    ~AcctTrader() { m_api->stop(); }

    int next() { return ++m_id; }
    // The error of a request's last answer, or of the server's error reply to it.
    int lastError(const std::string& kind, int id)
    {
        auto answers = spi.events(kind, id);
        if (answers.empty()) answers = spi.events("error", id);
        return answers.empty() ? -1 : answers.back().error;
    }
    std::vector<QV::OrderField> orders()
    {
        QV::QryOrderField r{};
        acctSet(r.Acct, m_account);
        const int id = next();
        m_api->reqQryOrder(id, &r);
        EXPECT_TRUE(spi.waitLast("orders", id));
        return spi.rows<QV::OrderField>("orders", id);
    }
    std::vector<QV::TradeField> trades()
    {
        QV::QryTradeField r{};
        acctSet(r.Acct, m_account);
        const int id = next();
        m_api->reqQryTrade(id, &r);
        EXPECT_TRUE(spi.waitLast("trades", id));
        return spi.rows<QV::TradeField>("trades", id);
    }
    std::vector<QV::PositionField> positions(int* error = nullptr)
    {
        QV::QryPositionField r{};
        acctSet(r.Acct, m_account);
        const int id = next();
        m_api->reqQryPosition(id, &r);
        EXPECT_TRUE(spi.waitFor([&](const auto& all) {
            for (const auto& e : all)
                if ((e.kind == "positions" || e.kind == "error") && e.requestId == id && e.last) return true;
            return false;
        }));
        if (error) *error = lastError("positions", id);
        return spi.rows<QV::PositionField>("positions", id);
    }
    std::vector<QV::AccountField> funds(int* error = nullptr)
    {
        QV::QryAccountField r{};
        acctSet(r.Acct, m_account);
        const int id = next();
        m_api->reqQryAccount(id, &r);
        EXPECT_TRUE(spi.waitFor([&](const auto& all) {
            for (const auto& e : all)
                if ((e.kind == "funds" || e.kind == "error") && e.requestId == id && e.last) return true;
            return false;
        }));
        if (error) *error = lastError("funds", id);
        return spi.rows<QV::AccountField>("funds", id);
    }
    std::vector<QV::ConditionOrderDetail> conditionOrders()
    {
        QV::ReqQueryCondOrderDetail r{};
        acctSet(r.User, m_account);
        acctSet(r.Acct, m_account);
        const int id = next();
        m_api->reqQueryCondOrderDetail(id, &r);
        EXPECT_TRUE(spi.waitLast("conds", id));
        return spi.rows<QV::ConditionOrderDetail>("conds", id);
    }
    std::vector<QV::StockLoanOrder> loanOrders()
    {
        QV::ReqQueryStockLoanOrder r{};
        acctSet(r.User, m_account);
        acctSet(r.Acct, m_account);
        const int id = next();
        m_api->reqQueryStockLoanOrder(id, &r);
        EXPECT_TRUE(spi.waitLast("loans", id));
        return spi.rows<QV::StockLoanOrder>("loans", id);
    }
    std::vector<QV::StockLoanPosition> loanPositions()
    {
        QV::ReqQueryStockLoanPosition r{};
        acctSet(r.User, m_account);
        acctSet(r.Acct, m_account);
        const int id = next();
        m_api->reqQueryStockLoanPosition(id, &r);
        EXPECT_TRUE(spi.waitLast("loanpositions", id));
        return spi.rows<QV::StockLoanPosition>("loanpositions", id);
    }
    // A limit order; the request id.
    int buy(const std::string& code, QV::ExchangeIDType exch, int volume, double price)
    {
        QV::OrderInsertField o{};
        acctSet(o.Acct, m_account);
        acctSet(o.Code, code);
        o.Exch = exch;
        o.Side = QV::DIRECTION_BUY;
        o.Volume = volume;
        o.Price = price;
        o.OrdType = QV::ORDER_TYPE_LIMIT;
        o.TIF = QV::TIF_DAY;
        const int id = next();
        m_api->reqOrderInsert(id, &o);
        return id;
    }
    int cancel(const std::string& orderId)
    {
        QV::OrderCancelField c{};
        acctSet(c.Acct, m_account);
        acctSet(c.OrdID, orderId);
        const int id = next();
        m_api->reqOrderCancel(id, &c);
        return id;
    }
    int change(const std::string& orderId, double price, int volume)
    {
        QV::OrderUpdateField u{};
        acctSet(u.Acct, m_account);
        acctSet(u.OrdID, orderId);
        u.Price = price;
        u.Volume = volume;
        const int id = next();
        m_api->reqOrderUpdate(id, &u);
        return id;
    }
    int conditionOrder(const std::string& code)
    {
        QV::ReqCondOrderInsert c{};
        acctSet(c.User, m_account);
        acctSet(c.Acct, m_account);
        acctSet(c.Code, code);
        c.Exch = QV::EXCHANGE_HKEX;
        c.CondOrdType = QV::COND_ORDER_STOP;
        c.PriceType = QV::COND_PRICE_LAST;
        c.CompareOp = QV::COMPARE_LE;
        c.TargetPrice = 9.5;
        c.Dir = QV::DIRECTION_SELL;
        c.Vol = 100;
        c.Price = 9.5;
        const int id = next();
        m_api->reqCondOrderInsert(id, &c);
        return id;
    }

    AcctSpi spi;
    bool connected = false;
    bool loggedIn = false;

private:
    QV::TradeGate* m_api = nullptr;
    std::string m_account;
    int m_id = 0;
};

// The backend in-process and the business library configured from it, per test.
class BackendAccounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = backend_client::makeUserFolder("qv-accounts");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(backend.start());
    }
    void TearDown() override
    {
        backend.stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The start-up sequence: "config.ini" over HTTPS, then the user's login.
    void webLogin(const char* phone, const char* password)
    {
        ASSERT_TRUE(backend_client::configureFrom(dir, backend.configIniUrl(), backend.caFile()));
        ASSERT_EQ(UserService::Login(phone, password, "+86", 1), 0);
    }
    // The trade login of the web's trading pages; element 1 of the answer (the code).
    int tradeLogin(const char* account, const char* password, const char* code = "")
    {
        QString a = account, p = password, c = code;
        QVector<QString> result(4);
        AccountService::login(a, p, c, result);
        return result[1].toInt();
    }

    static Backend::Options accountOptions()
    {
        Backend::Options o;
        o.seedOrders = 600;
        o.seedDeals = 1000;
        o.omsHeartbeatMs = 50;
        return o;
    }

    Backend backend{accountOptions()};
    std::string dir;
};

bool hasMarket(const std::vector<QV::PositionField>& rows, int exch)
{
    for (const auto& p : rows)
        if (p.Exch == exch) return true;
    return false;
}

} // namespace

// Orders, trading page, positions, assets and lending: the seeded day of each demo account.
TEST_F(BackendAccounts, SeededDayOfEachAccountAsThePagesQueryIt)
{
    struct Row {
        const char* page;
        const char* account;
        const char* password;
        size_t orders, deals, conditions, positions;
    };
    const Row rows[] = {
        {"orders and trading page (cash account)", kCashAccount, kCashPassword, 600, 1000, 30, 50},
        {"entries and positions (margin account, the variant of 60)", kMarginAccount, kMarginPassword, 600, 1000, 30, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        AcctTrader t(backend, row.account, row.password);
        ASSERT_TRUE(t.loggedIn);
        const auto orders = t.orders();
        EXPECT_EQ(orders.size(), row.orders);
        std::set<int> statuses, markets;
        for (const auto& o : orders) {
            statuses.insert(o.Status);
            markets.insert(o.Exch);
            EXPECT_EQ(acctText(o.Acct), row.account);
        }
        EXPECT_EQ(statuses, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(markets, (std::set<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(t.trades().size(), row.deals);

        const auto conds = t.conditionOrders();
        EXPECT_EQ(conds.size(), row.conditions);
        std::set<std::pair<int, char>> kinds;
        for (const auto& c : conds) kinds.insert({c.CondOrdType, static_cast<char>(c.Status)});
        EXPECT_EQ(kinds.size(), 30u); // kinds 1-5 in states '0'-'5'

        const auto positions = t.positions();
        EXPECT_EQ(positions.size(), row.positions);
        bool shortRow = false, option = false, noCost = false, noQuantity = false;
        for (const auto& p : positions) {
            shortRow |= p.Position < 0;
            option |= p.VolMulti == 100;
            noCost |= p.Position > 0 && p.OpenPrice == 0;
            noQuantity |= p.Position == 0;
            EXPECT_LT(strnlen(p.InstrumentName, sizeof p.InstrumentName), sizeof p.InstrumentName);
        }
        EXPECT_TRUE(shortRow && option && noCost && noQuantity);
        for (int exch : {1, 2, 3, 4, 5}) EXPECT_TRUE(hasMarket(positions, exch)) << exch;

        // Lending: a borrow order pending, one filled and one cancelled; lendable quantities.
        std::set<int> loanStatuses;
        for (const auto& l : t.loanOrders()) loanStatuses.insert(l.Status);
        EXPECT_EQ(loanStatuses, (std::set<int>{QV::ORDER_STATUS_NEW, QV::ORDER_STATUS_FILLED, QV::ORDER_STATUS_CANCELED}));
        const auto lendable = t.loanPositions();
        ASSERT_FALSE(lendable.empty());
        for (const auto& p : lendable) EXPECT_GT(p.AvailVol, 0);
    }
}

// The instrument list's entry of an order-system exchange and code, or null.
static const QV::Testing::Universe::Instrument* listedOf(int exch, const std::string& code)
{
    static const std::map<int, std::vector<std::string>> words{
        {QV::EXCHANGE_HKEX, {"HKEX"}}, {QV::EXCHANGE_US, {"NASDAQ", "NYSE"}}, {QV::EXCHANGE_SSE, {"SESH"}},
        {QV::EXCHANGE_SZSE, {"SESZ"}}, {QV::EXCHANGE_SGX, {"SGX"}}};
    const auto w = words.find(exch);
    if (w == words.end()) return nullptr;
    for (const std::string& word : w->second)
        if (const auto* i = QV::Testing::Universe::instance().find(word, code)) return i;
    return nullptr;
}

// The change window and the ticket check quantities against the instrument list's lot: the
// seeded orders, deals and positions come in whole lots of it, and every instrument they name
// (Singapore's too) is one the list holds, under the name the list gives it.
TEST_F(BackendAccounts, SeededQuantitiesAreWholeLotsOfTheInstrumentList)
{
    const QV::Testing::Universe& universe = QV::Testing::Universe::instance();
    const auto listed = listedOf;
    AcctTrader t(backend, kCashAccount, kCashPassword);
    ASSERT_TRUE(t.loggedIn);
    std::set<std::string> seen;
    auto check = [&](const char* what, int exch, const std::string& code, double quantity) {
        const auto* i = listed(exch, code);
        if (!i) {
            ADD_FAILURE() << what << " " << code << ": not in the instrument list";
            return;
        }
        seen.insert(i->exchange + ":" + code);
        const double lots = quantity / i->lotSize;
        EXPECT_EQ(lots, std::floor(lots)) << what << " " << code << ": " << quantity << " in lots of " << i->lotSize;
    };
    for (const auto& o : t.orders()) check("order", o.Exch, acctText(o.Code), o.Vol);
    for (const auto& d : t.trades()) check("deal", d.Exch, acctText(d.Code), d.Vol);
    for (const auto& p : t.positions()) {
        check("position", p.Exch, acctText(p.Code), p.Vol);
        if (const auto* i = listed(p.Exch, acctText(p.Code)); i && i->kind == QV::Testing::Universe::Kind::Stock)
            EXPECT_EQ(acctText(p.InstrumentName), i->name);
    }
    // Hong Kong's 00001 trades in lots of 200, Singapore's stocks are listed ones.
    EXPECT_EQ(universe.find("HKEX", "00001")->lotSize, 200);
    EXPECT_TRUE(seen.count("HKEX:00001"));
    EXPECT_TRUE(seen.count("SGX:D05"));
}

// The order book page: the day's size follows the program's option, up to 5,000 orders and
// 8,000 deals.
TEST_F(BackendAccounts, DaySizeFollowsTheSetter)
{
    struct Row {
        const char* page;
        int orders, deals;
        size_t expectOrders, expectDeals;
    };
    const Row rows[] = {{"orders (largest day)", 5000, 8000, 5000, 8000},
                        {"trading page (small day)", 40, 30, 40, 30},
                        {"orders (beyond the largest)", 9000, 9000, 5000, 8000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        backend.oms().setDaySize(row.orders, row.deals);
        AcctTrader t(backend, kCashAccount, kCashPassword);
        ASSERT_TRUE(t.loggedIn);
        EXPECT_EQ(t.orders().size(), row.expectOrders);
        EXPECT_EQ(t.trades().size(), row.expectDeals);
        // The day's deals leave the morning's positions: still 50 rows.
        EXPECT_EQ(t.positions().size(), 50u);
    }
}

// Positions and history: the web's history is the order system's book, today and the year
// before, with Chinese names and texts a spreadsheet would take for formulas.
TEST_F(BackendAccounts, WebHistoryIsTheOrderSystemsBook)
{
    AcctTrader t(backend, kCashAccount, kCashPassword);
    ASSERT_TRUE(t.loggedIn);
    // An order of this session belongs to the same book.
    const int placed = t.buy("00001", QV::EXCHANGE_HKEX, 100, 10.4);
    ASSERT_TRUE(t.spi.waitLast("insert", placed));
    const auto orders = t.orders();
    const auto trades = t.trades();
    ASSERT_FALSE(orders.empty());
    const int today = orders.front().InsertDate;
    ASSERT_GT(today, 20000101);

    webLogin("13800138000", "Demo1234");
    ASSERT_EQ(tradeLogin(kCashAccount, kCashPassword), 0);

    auto webOrders = [](int from, int to, int count = 999999) {
        AppEntrustRequestData request;
        request.query_num = count;
        request.order_type = 1;
        request.strdate = from;
        request.enddate = to;
        request.type = "1";
        ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData> answer;
        AccountService::GetEntrustData(request, answer);
        EXPECT_EQ(answer.header.response_code, 0);
        return answer.data.details;
    };
    auto webDeals = [](int from, int to) {
        AppHistoryOverRequestData request;
        request.strdate = from;
        request.enddate = to;
        request.type = "1";
        ResponseJsonTemplate<ReceiveNomalHeader, AppHistoryOverResponseData> answer;
        AccountService::GetHistoryOverData(request, answer);
        EXPECT_EQ(answer.header.response_code, 0);
        return answer.data.details;
    };

    // Today: order for order, deal for deal.
    const auto dayOrders = webOrders(today, today);
    ASSERT_EQ(static_cast<size_t>(dayOrders.size()), orders.size());
    std::map<std::string, QV::OrderField> byId;
    for (const auto& o : orders) byId[acctText(o.OrdID)] = o;
    for (const auto& w : dayOrders) {
        auto it = byId.find(w.order_seq.toStdString());
        ASSERT_NE(it, byId.end()) << w.order_seq.toStdString();
        const QV::OrderField& o = it->second;
        EXPECT_EQ(w.code.toStdString(), acctText(o.Code));
        EXPECT_EQ(w.orderqty, o.Volume);
        EXPECT_EQ(w.matchqty, o.TradeVolume);
        EXPECT_EQ(w.orderstatusval.toInt(), static_cast<int>(o.Status));
        EXPECT_EQ(w.dir, o.Side == QV::DIRECTION_SELL ? -1 : 1);
        EXPECT_DOUBLE_EQ(w.orderprice, o.Price);
    }
    // Statuses in the language the terminal names in its user agent, so the English history
    // does not show Chinese statuses.
    {
        const struct {
            int status;
            const char* chinese;
            const char* english;
        } names[] = {{4, "已成交", "Filled"}, {5, "已撤单", "Cancelled"}, {7, "已失效", "Expired"}};
        auto statusesIn = [&](LTranslater::Language lg) {
            LTranslater::lg = lg;
            // The user agent takes the language at start-up; the logins' headers carry it.
            SystemSingleton::getInstance()->Initialize();
            webLogin("13800138000", "Demo1234");
            EXPECT_EQ(tradeLogin(kCashAccount, kCashPassword), 0);
            std::map<int, std::set<std::string>> out;
            for (const auto& w : webOrders(today, today))
                out[w.orderstatusval.toInt()].insert(w.orderstatus.toStdString());
            return out;
        };
        const auto english = statusesIn(LTranslater::English);
        const auto chinese = statusesIn(LTranslater::Chinese);
        for (const auto& n : names) {
            SCOPED_TRACE(n.status);
            ASSERT_TRUE(chinese.count(n.status)) << "the seeded day has no order of this status";
            EXPECT_EQ(chinese.at(n.status), std::set<std::string>{n.chinese});
            EXPECT_EQ(english.at(n.status), std::set<std::string>{n.english});
        }
    }
    const auto dayDeals = webDeals(today, today);
    ASSERT_EQ(static_cast<size_t>(dayDeals.size()), trades.size());
    std::map<std::string, QV::TradeField> dealById;
    for (const auto& d : trades) dealById[acctText(d.TrdID)] = d;
    for (const auto& w : dayDeals) {
        // The deal's own number, and the number of the order it fills.
        auto it = dealById.find(w.order_seq.toStdString());
        ASSERT_NE(it, dealById.end()) << w.order_seq.toStdString();
        EXPECT_EQ(w.match_qty, it->second.TradeVolume);
        EXPECT_DOUBLE_EQ(w.match_price, it->second.Price);
        EXPECT_EQ(w.depute_seq.toStdString(), acctText(it->second.OrdID));
    }

    // The year before: 20,000 orders, Chinese names, formula-like texts; a reversed range is
    // empty.
    struct Range {
        const char* page;
        int from, to;
        int count;
        int orders;
    };
    const int yearAgo = today - 10000;
    const Range ranges[] = {{"history: the year before today", yearAgo, today - 1, 999999, 20000},
                            {"history: reversed range", today, yearAgo, 999999, 0},
                            {"history: page size 0", yearAgo, today - 1, 0, 0},
                            {"history: page of 100", yearAgo, today - 1, 100, 100}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.page);
        const auto past = webOrders(r.from, r.to, r.count);
        EXPECT_EQ(past.size(), r.orders);
        bool chinese = false;
        std::set<QChar> leading;
        for (const auto& o : past) {
            chinese |= std::any_of(o.stock_info.name.begin(), o.stock_info.name.end(),
                                   [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
            if (!o.errormsg.isEmpty()) leading.insert(o.errormsg.front());
        }
        if (r.orders == 20000) {
            EXPECT_TRUE(chinese);
            for (QChar c : {QChar('='), QChar('+'), QChar('@')}) EXPECT_TRUE(leading.count(c)) << c.toLatin1();
            EXPECT_FALSE(webDeals(r.from, r.to).empty());
        }
    }
}

// Orders and trading page: pushes of new orders, fills and state changes at the set rate, and
// the positions query in step with the fills.
TEST_F(BackendAccounts, PushesAtTheSetRateAndPositionsFollowTheFills)
{
    AcctTrader t(backend, kCashAccount, kCashPassword);
    ASSERT_TRUE(t.loggedIn);
    auto net = [](const std::vector<QV::TradeField>& trades) {
        std::map<std::string, long long> out;
        for (const auto& d : trades) out[acctText(d.Code)] += d.Side == QV::DIRECTION_SELL ? -d.TradeVolume : d.TradeVolume;
        return out;
    };
    const auto before = t.positions();
    const auto tradesBefore = net(t.trades());

    struct Row {
        const char* page;
        int rate;
    };
    for (const Row& row : {Row{"trading page", 10}, Row{"orders", 100}, Row{"orders (fast)", 1000}}) {
        SCOPED_TRACE(row.page);
        auto pushes = [&] { return t.spi.count("rtnorder") + t.spi.count("rtncond"); };
        const size_t start = pushes();
        // The server runs for a measured time at the rate; what it sent then reaches the
        // client however late (a loaded machine delays delivery, not the count).
        const auto t0 = std::chrono::steady_clock::now();
        backend.oms().setAccountPushRate(row.rate);
        std::this_thread::sleep_for(3s);
        backend.oms().setAccountPushRate(0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double expected = row.rate * seconds;
        const double slack = expected * 0.1 + 2;
        t.spi.waitFor(
            [&](const auto& all) {
                size_t n = 0;
                for (const auto& e : all) n += e.kind == "rtnorder" || e.kind == "rtncond";
                return static_cast<double>(n - start) >= expected - slack;
            },
            30s);
        std::this_thread::sleep_for(200ms);
        EXPECT_NEAR(static_cast<double>(pushes() - start), expected, slack);
    }
    EXPECT_GT(t.spi.count("rtntrade"), 0u);
    EXPECT_GT(t.spi.count("rtncond"), 0u);
    // State changes: cancels and fills among the order reports.
    std::set<int> states;
    for (const auto& e : t.spi.events("rtnorder")) states.insert(AcctSpi::as<QV::OrderField>(e).Status);
    EXPECT_TRUE(states.count(QV::ORDER_STATUS_NEW) && states.count(QV::ORDER_STATUS_CANCELED)
                && (states.count(QV::ORDER_STATUS_FILLED) || states.count(QV::ORDER_STATUS_PARTIALLY_FILLED)));
    // Pushed fills come in whole lots of the instrument list, as the seeded day's do.
    for (const auto& e : t.spi.events("rtntrade")) {
        const auto& d = AcctSpi::as<QV::TradeField>(e);
        const auto* i = listedOf(d.Exch, acctText(d.Code));
        ASSERT_TRUE(i) << acctText(d.Code);
        EXPECT_EQ(d.TradeVolume % i->lotSize, 0) << acctText(d.Code) << ": " << d.TradeVolume << " in lots of " << i->lotSize;
    }

    // Every position moved by exactly the fills pushed since.
    std::this_thread::sleep_for(100ms);
    const auto after = t.positions();
    const auto tradesAfter = net(t.trades());
    std::map<std::string, long long> held;
    for (const auto& p : before) held[acctText(p.Code)] = p.Position;
    bool moved = false;
    for (const auto& p : after) {
        const std::string code = acctText(p.Code);
        auto netOf = [&](const std::map<std::string, long long>& m) { return m.count(code) ? m.at(code) : 0; };
        const long long expected = held[code] + netOf(tradesAfter) - netOf(tradesBefore);
        EXPECT_EQ(p.Position, expected) << code;
        moved |= p.Position != held[code];
    }
    EXPECT_TRUE(moved);
}

// Milliseconds since the epoch of a December 2026 day at this Hong Kong time (UTC+8).
static std::int64_t hongKongMs(int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = day;
    t.tm_hour = hour - 8;
    t.tm_min = minute;
    return static_cast<std::int64_t>(timegm(&t)) * 1000;
}

// Trading page with more positions than it subscribes (polled): the order system's position
// answers and the funds figures built on them are priced at the quote server's price of the
// moment, so they move as the market does, not only where a fill came since.
TEST_F(BackendAccounts, PositionsAndFundsFollowTheQuotesOfTheMoment)
{
    struct Row {
        const char* market;
        int exch;
        std::int64_t from, to;
    };
    // Wednesday 16 December 2026: Hong Kong's morning, then New York's.
    const Row rows[] = {
        {"Hong Kong", QV::EXCHANGE_HKEX, hongKongMs(16, 10, 0), hongKongMs(16, 10, 40)},
        {"US", QV::EXCHANGE_US, hongKongMs(16, 23, 0), hongKongMs(16, 23, 40)},
    };
    const auto clock = backend.clock();
    AcctTrader t(backend, kMarginAccount, kMarginPassword);
    ASSERT_TRUE(t.loggedIn);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.market);
        std::map<std::string, double> first; // the market's prices at the first moment
        size_t moved = 0;
        for (std::int64_t at : {row.from, row.to}) {
            // The clock stands still while the answers are compared with the quotes.
            clock->set(at, false);
            const auto positions = t.positions();
            ASSERT_EQ(positions.size(), 60u);
            const auto funds = t.funds();
            ASSERT_EQ(funds.size(), 4u);
            std::set<std::string> keys;
            for (const auto& p : positions)
                if (const auto* i = listedOf(p.Exch, acctText(p.Code))) keys.insert(i->exchange + ":" + acctText(p.Code));
            const auto quotes = backend.quotes().figures(keys);
            std::map<int, double> profit; // by currency, from the quotes
            int priced = 0;
            for (const auto& p : positions) {
                const std::string code = acctText(p.Code);
                const auto* i = listedOf(p.Exch, code);
                const auto q = i ? quotes.find(i->exchange + ":" + code) : quotes.end();
                const double m = std::max(1, p.VolMulti);
                profit[p.Currency] += (p.LastPrice - p.OpenPrice) * p.Position * m;
                if (q == quotes.end()) continue;
                ++priced;
                EXPECT_DOUBLE_EQ(p.LastPrice, q->second.last) << code;
                EXPECT_NEAR(p.ProfitAmount, (q->second.last - p.OpenPrice) * p.Position * m, 0.0011) << code;
                if (p.Exch != row.exch) continue;
                if (at == row.from)
                    first[code] = p.LastPrice;
                else
                    moved += p.LastPrice != first[code];
            }
            EXPECT_GE(priced, 55);
            // The funds record of each currency carries the same profit, and its market value
            // (with the funds) moves with it.
            for (size_t n = 1; n < funds.size(); ++n) { // CNY, HKD, USD after the whole account
                const QV::AccountField& f = funds[n];
                EXPECT_NEAR(f.PositionProfit, profit[f.CurrencyID], 0.01) << f.CurrencyID;
                EXPECT_NEAR(f.AmountC, f.Fund + f.Margin + f.PositionProfit, 0.01) << f.CurrencyID;
            }
        }
        // A price on its tick grid may be back where it was after 40 minutes; most are not.
        EXPECT_GE(first.size(), 10u);
        EXPECT_GE(moved * 3, first.size() * 2) << moved << " of " << first.size() << " moved";
    }
}

// Order ticket, orders and lending: an error set for one request kind answers only that kind;
// refused orders, cancels and changes are reported with execution types 3, 4 and 5.
TEST_F(BackendAccounts, ErrorIdHitsOnlyItsRequestKind)
{
    AcctTrader t(backend, kCashAccount, kCashPassword);
    ASSERT_TRUE(t.loggedIn);
    // An open order of this session to cancel and change.
    const int placed = t.buy("00002", QV::EXCHANGE_HKEX, 200, 10.7);
    ASSERT_TRUE(t.spi.waitLast("insert", placed));
    ASSERT_TRUE(t.spi.waitFor([](const auto& all) {
        for (const auto& e : all)
            if (e.kind == "rtnorder") return true;
        return false;
    }));
    const std::string open = acctText(AcctSpi::as<QV::OrderField>(t.spi.events("rtnorder").back()).OrdID);

    struct Row {
        const char* page;
        int32_t msg;
        int error;
        const char* answer; // the kind of answer that carries it
        int execType;       // of the order report; 0: none
    };
    const Row rows[] = {
        {"order ticket: insert", QV::MSG_REQ_ORDER_INSERT, 3006, "insert", QV::EXEC_INSERT_REJECT},
        {"orders: cancel", QV::MSG_REQ_ORDER_CANCEL, 3007, "cancel", QV::EXEC_CANCEL_REJECT},
        {"orders: change", QV::MSG_REQ_ORDER_UPDATE, 3008, "update", QV::EXEC_UPDATE_REJECT},
        {"positions", QV::MSG_REQ_QRY_POSITION, 3006, "positions", 0},
        {"assets", QV::MSG_REQ_QRY_ACCOUNT, 4001, "funds", 0},
        {"orders: condition order", QV::MSG_REQ_COND_ORDER_INSERT, 4002, "condinsert", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        backend.oms().setRequestError(row.msg, row.error, "refused for the test");
        const size_t reports = t.spi.count("rtnorder");
        // One request of every kind; only the row's kind is refused.
        const std::map<std::string, int> sent = {{"insert", t.buy("00003", QV::EXCHANGE_HKEX, 100, 11.1)},
                                                 {"cancel", t.cancel("no-such-order")},
                                                 {"update", t.change(open, 10.8, 200)},
                                                 {"condinsert", t.conditionOrder("00004")}};
        int positionsError = -1, fundsError = -1;
        t.positions(&positionsError);
        t.funds(&fundsError);
        std::map<std::string, int> errors = {{"positions", positionsError}, {"funds", fundsError}};
        for (const auto& s : sent) {
            ASSERT_TRUE(t.spi.waitLast(s.first, s.second)) << s.first;
            errors[s.first] = t.lastError(s.first, s.second);
        }
        for (const auto& e : errors) {
            if (e.first == row.answer) {
                EXPECT_EQ(e.second, row.error) << e.first;
            } else if (e.first != "cancel") { // the cancel names no order: refused anyway
                EXPECT_EQ(e.second, 0) << e.first;
            }
        }
        if (row.msg == QV::MSG_REQ_ORDER_CANCEL) {
            // The cancel of a known order is refused as well, with its report.
            const int id = t.cancel(open);
            ASSERT_TRUE(t.spi.waitLast("cancel", id));
            EXPECT_EQ(t.lastError("cancel", id), row.error);
        }
        if (row.execType) {
            ASSERT_TRUE(t.spi.waitFor([&](const auto& all) {
                for (size_t i = 0; i < all.size(); ++i)
                    if (all[i].kind == "rtnorder" && AcctSpi::as<QV::OrderField>(all[i]).ExecType == row.execType) return true;
                return false;
            }));
            for (const auto& e : t.spi.events("rtnorder")) {
                const auto o = AcctSpi::as<QV::OrderField>(e);
                if (o.ExecType == row.execType) {
                    EXPECT_EQ(o.ErrorID, row.error);
                }
            }
        }
        EXPECT_GE(t.spi.count("rtnorder"), reports);
        backend.oms().clearRequestErrors();
    }
}

// Order ticket: a forced logout reaches the client, at once or after the set time.
TEST_F(BackendAccounts, ForcedLogoutReachesTheClient)
{
    enum class When { Now, After, AfterLogin };
    struct Row {
        const char* page;
        When when;
        std::chrono::milliseconds after;
        const char* reason;
    };
    const Row rows[] = {{"order ticket: now", When::Now, 0ms, "logged in elsewhere"},
                        {"order ticket: after a time", When::After, 300ms, "session expired"},
                        {"order ticket: after each login", When::AfterLogin, 300ms, "logged in elsewhere"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        AcctTrader other(backend, kMarginAccount, kMarginPassword);
        ASSERT_TRUE(other.loggedIn);
        if (row.when == When::AfterLogin) backend.oms().setForcedLogoutAfterLogin(row.after);
        const auto start = std::chrono::steady_clock::now();
        AcctTrader t(backend, kCashAccount, kCashPassword);
        ASSERT_TRUE(t.loggedIn);
        if (row.when == When::Now) backend.oms().forceLogout(kCashAccount, row.reason);
        if (row.when == When::After) backend.oms().forceLogoutAfter(row.after, kCashAccount, row.reason);
        ASSERT_TRUE(t.spi.waitFor([](const auto& all) {
            for (const auto& e : all)
                if (e.kind == "logout") return true;
            return false;
        }));
        EXPECT_GE(std::chrono::steady_clock::now() - start, row.after);
        const auto push = AcctSpi::as<QV::ForcedUserLogout>(t.spi.events("logout").front());
        EXPECT_EQ(acctText(push.User), kCashAccount);
        EXPECT_EQ(acctText(push.Reason), row.reason);
        // Only that account's client; its later queries need a new login.
        EXPECT_EQ(other.spi.count("logout"), 0u);
        int error = 0;
        t.positions(&error);
        EXPECT_EQ(error, OmsServer::kNotLoggedIn);
    }
}

// Order ticket: the terminal's order manager, connected where "config.ini" says, hears the
// forced logout the server sends after the set time.
TEST_F(BackendAccounts, ForcedLogoutReachesTheOrderManager)
{
    webLogin("13800138000", "Demo1234");
    OMSManager* mgr = OMSManager::getInstance();
    std::mutex m;
    std::condition_variable cv;
    int loginError = -1, logouts = 0;
    boost::signals2::scoped_connection onLogin = mgr->m_sigRspUserLogin.connect([&](const QV::RspInfoField& info) {
        std::lock_guard<std::mutex> lock(m);
        loginError = info.ErrorID;
        cv.notify_all();
    });
    boost::signals2::scoped_connection onLogout = mgr->m_sigRtnForcedUserLogout.connect([&] {
        std::lock_guard<std::mutex> lock(m);
        ++logouts;
        cv.notify_all();
    });
    ASSERT_TRUE(mgr->startOMS());
    std::unique_lock<std::mutex> lock(m);
    lock.unlock();
    for (int i = 0; i < 300 && !mgr->isConnected(); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(mgr->isConnected());
    ASSERT_EQ(mgr->login(kCashAccount, kCashPassword, QV::BOOL_TRUE), 0);
    lock.lock();
    ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return loginError != -1; }));
    EXPECT_EQ(loginError, 0);
    lock.unlock();
    backend.oms().forceLogoutAfter(200ms, kCashAccount, "logged in elsewhere");
    lock.lock();
    EXPECT_TRUE(cv.wait_for(lock, 30s, [&] { return logouts == 1; }));
    lock.unlock();
    mgr->stopOMS();
}

// Assets: funds per account with the risk ratio the assets panel derives (debt / risk base /
// rate, 99999 for a debt without base) and the day-trade count the order ticket shows; rates
// held back until the first funds answer.
TEST_F(BackendAccounts, FundsPerAccountWithRiskRatiosDayTradesAndLateRates)
{
    struct Row {
        const char* page;
        double ratio;
        int dayTrades;
    };
    const Row rows[] = {{"assets: margin safe", 0.8, 0}, {"assets: margin call", 1.0, 3}, {"assets: above call", 1.1, 25},
                        {"assets: liquidation", 1.3, 100000}, {"assets: no base", 99999, -1}};
    {
        // A fresh day: the cash account trades without a day-trade limit, the margin account
        // within its own.
        AcctTrader cash(backend, kCashAccount, kCashPassword);
        ASSERT_TRUE(cash.loggedIn);
        EXPECT_EQ(cash.funds()[0].T0Count, 100000);
        AcctTrader margin(backend, kMarginAccount, kMarginPassword);
        ASSERT_TRUE(margin.loggedIn);
        EXPECT_EQ(margin.funds()[0].T0Count, 3);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        OmsServer::Funds f;
        f.riskRatio = row.ratio;
        f.dayTrades = row.dayTrades;
        f.credit = 100000;
        backend.oms().setAccountFunds(kMarginAccount, f);
        AcctTrader t(backend, kMarginAccount, kMarginPassword);
        ASSERT_TRUE(t.loggedIn);
        const auto funds = t.funds();
        ASSERT_EQ(funds.size(), 4u);
        const QV::AccountField& whole = funds[0];
        const double debt = whole.AvailableFund > 0 ? 0 : -whole.AvailableFund;
        const double ratio = whole.AmountD == 0 ? (debt == 0 ? 0 : 99999) : debt / whole.AmountD / funds[2].CurrencyExchangeRate;
        EXPECT_NEAR(ratio, row.ratio, 1e-9);
        EXPECT_EQ(whole.T0Count, row.dayTrades);
        // The cash account keeps its own funds.
        AcctTrader cash(backend, kCashAccount, kCashPassword);
        ASSERT_TRUE(cash.loggedIn);
        EXPECT_GT(cash.funds()[0].AvailableFund, 0);
    }

    // Order ticket and positions: a currency without a rate at first.
    OmsServer::Funds late;
    late.ratesAfterFirstAnswer = true;
    backend.oms().setAccountFunds(kCashAccount, late);
    AcctTrader t(backend, kCashAccount, kCashPassword);
    ASSERT_TRUE(t.loggedIn);
    bool anyRate = false;
    for (const auto& p : t.positions()) anyRate |= p.AmountA != 0;
    EXPECT_FALSE(anyRate);
    EXPECT_EQ(t.funds()[3].CurrencyExchangeRate, 0);
    EXPECT_EQ(t.funds()[3].CurrencyExchangeRate, late.usdRate);
    for (const auto& p : t.positions()) {
        if (p.Exch == QV::EXCHANGE_US) {
            EXPECT_EQ(p.AmountA, late.usdRate);
        }
    }
}

// Assets and lending, order ticket, watch list: the web's account side.
TEST_F(BackendAccounts, LendingListPreTradeHintAndWatchListOrder)
{
    webLogin("13800138000", "Demo1234");

    // Lending: pages after the last code (30 by default), an empty page at the end, three
    // fee forms.
    std::vector<std::string> all;
    for (int size : {30, 7}) {
        SCOPED_TRACE(size);
        std::vector<std::string> codes;
        std::set<std::pair<std::string, std::string>> fees;
        QString cursor;
        int pages = 0;
        for (;; ++pages) {
            ASSERT_LT(pages, 1000);
            SendCanLoanStockList request;
            request.min_order_seq = cursor;
            request.query_num = size;
            ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveLoanStockInfo>> answer;
            StockService::getCanLoanStockList(request, answer);
            ASSERT_EQ(answer.header.response_code, 0);
            if (answer.data.isEmpty()) break;
            // Only the last page with entries may be short.
            if (!codes.empty()) {
                EXPECT_EQ(codes.size() % static_cast<size_t>(size), 0u);
            }
            EXPECT_LE(answer.data.size(), size);
            for (const auto& s : answer.data) {
                codes.push_back(s.stock_info.code.toStdString());
                fees.insert({s.margin_info.locate_fee.toStdString(), s.margin_info.min_locate_fee.toStdString()});
            }
            cursor = answer.data.back().stock_info.code;
        }
        EXPECT_EQ(static_cast<size_t>(pages), (codes.size() + static_cast<size_t>(size) - 1) / static_cast<size_t>(size));
        EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
        EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size());
        const std::set<std::pair<std::string, std::string>> forms = {{"0", "0"}, {"--", "--"}, {"0.01", "5"}};
        EXPECT_EQ(fees, forms);
        if (all.empty()) all = codes;
        EXPECT_EQ(codes, all); // the same list whatever the page size
    }
    EXPECT_GT(all.size(), 7u);

    // Bad input: page sizes 0 and 100,000, a cursor past the end, an unknown market.
    struct Bad {
        const char* page;
        const char* market;
        const char* cursor;
        int size;
        int most;
    };
    const Bad bad[] = {{"lending: page size 0", "US", "", 0, 0},
                       {"lending: page size 100,000", "US", "", 100000, 500},
                       {"lending: past the end", "US", "ZZZZZZ", 30, 0},
                       {"lending: unknown market", "XX", "", 30, 0}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.page);
        SendCanLoanStockList request;
        request.market = b.market;
        request.min_order_seq = b.cursor;
        request.query_num = b.size;
        ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveLoanStockInfo>> answer;
        StockService::getCanLoanStockList(request, answer);
        EXPECT_EQ(answer.header.response_code, 0);
        EXPECT_LE(answer.data.size(), b.most);
        if (b.most > 0) {
            EXPECT_EQ(static_cast<size_t>(answer.data.size()), std::min<size_t>(all.size(), 500));
        }
    }

    // Order ticket: the US pre-market times around a "~".
    QString hint;
    StockService::getPretradeData(hint);
    const QStringList parts = hint.split('~');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].right(5), "04:00");
    EXPECT_EQ(parts[1].left(5), "09:30");

    // Watch list: the user with 500 stocks over three markets; a new order is kept.
    webLogin("13600136000", "Watch500");
    auto list = [] {
        SendOptionStockData request;
        ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveOptionStockData>> answer;
        StockService::getCurrentUserOptionStockList(request, answer);
        EXPECT_EQ(answer.header.response_code, 0);
        std::vector<std::pair<QString, QString>> out;
        for (const auto& s : answer.data) out.emplace_back(s.stock_info.code, s.stock_info.exchange);
        return out;
    };
    const auto first = list();
    // 500 once the shared instrument list holds that many stocks of these markets.
    size_t listed = 0;
    for (const auto& i : QV::Testing::WebServices::instruments())
        listed += i.exchange == "HKEX" || i.exchange == "SESH" || i.exchange == "SESZ" || i.exchange == "NASDAQ"
            || i.exchange == "NYSE";
    EXPECT_EQ(first.size(), std::min<size_t>(500, listed));
    std::set<QString> markets;
    for (const auto& s : first) markets.insert(s.second == "SESZ" ? "SESH" : s.second == "NYSE" ? "NASDAQ" : s.second);
    EXPECT_EQ(markets.size(), 3u);
    RequestEditOptionStockOrderList order;
    for (auto it = first.rbegin(); it != first.rend(); ++it) {
        RequestEditOptionStockOrderNode n;
        n.code = it->first;
        n.exchange = it->second;
        order.stock_info.append(n);
    }
    StockService::editOptionStockOrder(order);
    const auto second = list();
    const std::vector<std::pair<QString, QString>> reversed(first.rbegin(), first.rend());
    EXPECT_EQ(second, reversed);
}

// Order ticket: the trade login's answers 10061 (a picture code wanted after wrong passwords)
// and 10104 (locked).
TEST_F(BackendAccounts, TradeLoginAsksForAPictureCodeThenLocks)
{
    webLogin("13800138000", "Demo1234");
    struct Row {
        const char* page;
        const char* password;
        const char* code;
        int answer;
    };
    const Row rows[] = {
        {"order ticket: wrong password", "000000", "", 2001},
        {"order ticket: wrong again", "000001", "", 2001},
        {"order ticket: picture code wanted", kCashPassword, "", 10061},
        {"order ticket: wrong with a code", "000002", "1234", 2001},
        {"order ticket: fourth wrong", "000003", "1234", 2001},
        {"order ticket: fifth wrong", "000004", "1234", 2001},
        {"order ticket: locked", kCashPassword, "1234", 10104},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        EXPECT_EQ(tradeLogin(kCashAccount, row.password, row.code), row.answer);
    }
}

// A link with no order traffic stays up: the order system sends its heartbeats unasked, so a
// client whose receive time-out is the trade client's 300 s hears from it well within that.
TEST_F(BackendAccounts, AQuietOrderLinkHearsTheServersHeartbeats)
{
    const Backend::Options defaults;
    EXPECT_GT(defaults.omsHeartbeatMs, 0);
    EXPECT_LT(defaults.omsHeartbeatMs, 300000 / 2) << "two heartbeats within the client's time-out";

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(backend.oms().port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // Nothing is sent: the only packages that can come are the server's own.
    unsigned char header[10];
    std::size_t have = 0;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (have < sizeof header && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd, header + have, sizeof header - have, 0);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    ASSERT_EQ(have, sizeof header) << "no heartbeat from the order system";
    const std::uint32_t length = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16)
                                 | (std::uint32_t(header[2]) << 8) | header[3];
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(header[8], 1) << "a heartbeat package";
    EXPECT_EQ(header[9], 0);
}

// Started again on the same state folder, the order system numbers on: the user's orders and
// the pushed orders of the first run keep ids no order of the second run takes.
TEST(BackendOrderNumbers, ARestartOnTheSameStateGivesNoOrderIdTwice)
{
    const std::string state = backend_client::makeUserFolder("qv-numbers");
    ASSERT_FALSE(state.empty());
    // A buy that waits: 00005 in whole lots, on its grid, a fifth below the previous close.
    const auto* hk = QV::Testing::Universe::instance().find("HKEX", "00005");
    ASSERT_TRUE(hk);
    const double tick = hk->preClose * 0.8 < 20 ? 0.02 : hk->preClose * 0.8 < 100 ? 0.05 : 0.1;
    const double price = std::round(std::floor(hk->preClose * 0.8 / tick) * tick * 1000.0) / 1000.0;
    const int lot = hk->lotSize > 0 ? hk->lotSize : 100;
    auto idsOfARun = [&] {
        std::set<std::string> ids;
        Backend::Options o;
        o.seedOrders = 40;
        o.seedDeals = 20;
        o.stateFolder = state;
        Backend backend(o);
        EXPECT_TRUE(backend.start());
        {
            AcctTrader t(backend, kCashAccount, kCashPassword);
            EXPECT_TRUE(t.loggedIn);
            for (int n = 0; n < 3; ++n) t.buy("00005", QV::EXCHANGE_HKEX, lot, price);
            backend.oms().setAccountPushRate(200);
            EXPECT_TRUE(t.spi.waitFor([](const auto& all) {
                int users = 0, pushed = 0;
                for (const auto& e : all) {
                    if (e.kind != "rtnorder") continue;
                    const std::string id = acctText(AcctSpi::as<QV::OrderField>(e).OrdID);
                    users += id.rfind("O", 0) == 0;
                    pushed += id.rfind("P", 0) == 0;
                }
                return users >= 3 && pushed >= 3;
            }));
            backend.oms().setAccountPushRate(0);
            for (const auto& e : t.spi.events("rtnorder")) {
                const std::string id = acctText(AcctSpi::as<QV::OrderField>(e).OrdID);
                if (id.rfind("O", 0) == 0 || id.rfind("P", 0) == 0) ids.insert(id);
            }
        }
        backend.stop();
        return ids;
    };
    const std::set<std::string> first = idsOfARun();
    const std::set<std::string> second = idsOfARun();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    for (const std::string& id : second) EXPECT_EQ(first.count(id), 0u) << id << " named an order of the first run";
    std::error_code ec;
    std::filesystem::remove_all(state, ec);
}
