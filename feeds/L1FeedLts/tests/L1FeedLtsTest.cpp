// The kit interfaces end to end against the loopback quote hub.
#include "CSecurityFtdcMdApi_Imp.h"
#include "CSecurityFtdcQueryApi_Imp.h"

#include <QV/Testing/L1Hub.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using QV::Testing::L1Hub;

namespace {

using Depth = CSecurityFtdcDepthMarketDataField;

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Records every callback the md API makes.
struct Receiver : CSecurityFtdcMdSpi {
    mutable std::mutex mutex;
    int connected = 0;
    std::vector<int> disconnects;
    std::vector<CSecurityFtdcRspUserLoginField> logins;
    std::vector<int> loginErrors;
    std::vector<CSecurityFtdcSpecificInstrumentField> subscribed;
    std::vector<bool> subscribedLast;
    std::vector<Depth> depth;

    void OnFrontConnected() override { std::lock_guard<std::mutex> l(mutex); ++connected; }
    void OnFrontDisconnected(int reason) override { std::lock_guard<std::mutex> l(mutex); disconnects.push_back(reason); }
    void OnRspUserLogin(CSecurityFtdcRspUserLoginField* rsp, CSecurityFtdcRspInfoField* info, int, bool) override
    {
        std::lock_guard<std::mutex> l(mutex);
        logins.push_back(*rsp);
        loginErrors.push_back(info->ErrorID);
    }
    void OnRspSubMarketData(CSecurityFtdcSpecificInstrumentField* f, CSecurityFtdcRspInfoField*, int id, bool last) override
    {
        std::lock_guard<std::mutex> l(mutex);
        EXPECT_EQ(id, 0);
        subscribed.push_back(*f);
        subscribedLast.push_back(last);
    }
    void OnRtnDepthMarketData(Depth* d) override { std::lock_guard<std::mutex> l(mutex); depth.push_back(*d); }

    int connects() const { std::lock_guard<std::mutex> l(mutex); return connected; }
    std::size_t depthCount() const { std::lock_guard<std::mutex> l(mutex); return depth.size(); }
    std::vector<Depth> depths() const { std::lock_guard<std::mutex> l(mutex); return depth; }
    Depth lastDepth() const { std::lock_guard<std::mutex> l(mutex); return depth.back(); }
};

class MdApi : public ::testing::Test {
protected:
    void SetUp() override { api = start(hub.address()); }
    void TearDown() override
    {
        if (api) api->Release();
    }

    CSecurityFtdcMdApi_Imp* start(std::string front)
    {
        auto* a = static_cast<CSecurityFtdcMdApi_Imp*>(CSecurityFtdcMdApi::CreateFtdcMdApi(""));
        a->session().setReconnectDelay(std::chrono::milliseconds(20));
        a->RegisterFront(&front[0]);
        a->RegisterSpi(&rx);
        a->Init();
        return a;
    }

    // Sends a package and waits for `more` depth records beyond those seen so far.
    std::vector<Depth> exchange(const std::string& package, std::size_t more)
    {
        const std::size_t before = rx.depthCount();
        EXPECT_TRUE(hub.sendPackage(package));
        EXPECT_TRUE(waitUntil([&] { return rx.depthCount() >= before + more; }));
        // A marker package behind it shows that nothing else came of it.
        L1Hub::Quote marker;
        marker.code = "600000";
        marker.volume = 1e9 + static_cast<double>(before);
        hub.sendPackage(L1Hub::package(L1Hub::Show2003, L1Hub::show2003("101500", "20261217", {marker})));
        EXPECT_TRUE(waitUntil([&] { return rx.depthCount() >= before + more + 1; }));
        auto all = rx.depths();
        EXPECT_EQ(all.size(), before + more + 1);
        return std::vector<Depth>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end() - 1);
    }

    L1Hub hub;
    Receiver rx;
    CSecurityFtdcMdApi_Imp* api = nullptr;
};

L1Hub::Quote quote(const std::string& code, double last, double volume)
{
    L1Hub::Quote q;
    q.code = code;
    q.preClose = last - 0.1;
    q.open = last - 0.05;
    q.high = last + 0.2;
    q.low = last - 0.2;
    q.last = last;
    q.close = last;
    q.volume = volume;
    q.turnover = volume * last;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = last - 0.01 * (k + 1);
        q.ask[k] = last + 0.01 * (k + 1);
        q.bidVolume[k] = 100 * (k + 1);
        q.askVolume[k] = 300 * (k + 1);
    }
    return q;
}

TEST_F(MdApi, LogsInSubscribesAndReceivesTicksInOrder)
{
    ASSERT_TRUE(waitUntil([&] { return rx.connects() == 1; }));
    EXPECT_EQ(hub.logins(), 1);

    CSecurityFtdcReqUserLoginField login;
    std::memset(&login, 0, sizeof login);
    std::strcpy(login.BrokerID, "2011");
    std::strcpy(login.UserID, "020000000352");
    std::strcpy(login.Password, "secret");
    ASSERT_EQ(api->ReqUserLogin(&login, 7), 0);
    ASSERT_TRUE(waitUntil([&] { std::lock_guard<std::mutex> l(rx.mutex); return rx.logins.size() == 1; }));
    EXPECT_STREQ(rx.logins[0].BrokerID, "2011");
    EXPECT_STREQ(rx.logins[0].UserID, "020000000352");
    EXPECT_STREQ(rx.logins[0].TradingDay, "");
    EXPECT_EQ(rx.loginErrors[0], 0);

    char c1[] = "000001", c2[] = "000002", sze[] = "SZE";
    char* codes[] = {c1, c2};
    ASSERT_EQ(api->SubscribeMarketData(codes, 2, sze), 0);
    ASSERT_TRUE(waitUntil([&] { std::lock_guard<std::mutex> l(rx.mutex); return rx.subscribed.size() == 2; }));
    const auto subs = hub.subscriptions();
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].code, "000001");
    EXPECT_EQ(subs[1].exchange, "SZ");
    EXPECT_STREQ(rx.subscribed[1].ExchangeID, "SZE");
    EXPECT_FALSE(rx.subscribedLast[0]);
    EXPECT_TRUE(rx.subscribedLast[1]);

    // Every tick arrives once and in order, a skipped or repeated number included.
    hub.pushTicks(L1Hub::Show2003, 300, 50);
    hub.skipSequence(5);
    hub.pushTicks(L1Hub::Show2003, 10, 10);
    hub.repeatSequence(1);
    hub.pushTicks(L1Hub::Show2003, 10, 10);
    ASSERT_TRUE(waitUntil([&] { return rx.depthCount() == 320; }));
    const auto ticks = rx.depths();
    std::vector<double> expected;
    for (int i = 1; i <= 300; ++i) expected.push_back(i);
    for (int i = 306; i <= 315; ++i) expected.push_back(i);
    expected.push_back(315);
    for (int i = 316; i <= 324; ++i) expected.push_back(i);
    for (std::size_t i = 0; i < ticks.size(); ++i) ASSERT_EQ(+ticks[i].Volume, expected[i]) << i;
    // The previous close and limits come from the instrument list.
    const Depth& d = ticks[0];
    EXPECT_STREQ(d.ExchangeID, "SSE");
    EXPECT_STREQ(d.ExchangeInstID, d.InstrumentID);
    EXPECT_GT(+d.UpperLimitPrice, d.PreClosePrice);
    EXPECT_STREQ(d.TradingDay, "20261217");
    EXPECT_STREQ(d.UpdateTime, "10:15:30");
}

TEST_F(MdApi, ConvertsEveryRawKind)
{
    ASSERT_TRUE(waitUntil([&] { return rx.connects() == 1; }));
    struct Case {
        const char* name;
        std::string package;
        std::function<void(const Depth&)> check;
    };
    L1Hub::Quote stock = quote("600036", 32.5, 12345);
    L1Hub::Quote fund = quote("510050", 2.512, 900);
    fund.iopv = 2.5105;
    fund.preIopv = 2.5001;
    L1Hub::Quote option = quote("10006001", 0.0712, 88);
    option.settlement = 0.07;
    L1Hub::Quote index = quote("399001", 9650.3, 5000);
    const std::vector<Case> cases = {
        {"show2003", L1Hub::package(L1Hub::Show2003, L1Hub::show2003("101530", "20261217", {stock})),
         [](const Depth& d) {
             EXPECT_STREQ(d.InstrumentID, "600036");
             EXPECT_DOUBLE_EQ(+d.LastPrice, 32.5);
             EXPECT_DOUBLE_EQ(+d.AskPrice5, 32.55);
             EXPECT_DOUBLE_EQ(+d.BidVolume3, 300);
             EXPECT_DOUBLE_EQ(+d.Volume, 12345);
             EXPECT_STREQ(d.UpdateTime, "10:15:30");
         }},
        {"sjshq", L1Hub::package(L1Hub::Sjshq, L1Hub::sjshq("101530", "20261217", 1.0, {quote("000001", 10.52, 777)})),
         [](const Depth& d) {
             EXPECT_STREQ(d.ExchangeID, "SZE");
             EXPECT_DOUBLE_EQ(+d.AskPrice5, 10.57);
             EXPECT_DOUBLE_EQ(+d.AskVolume1, 300);
             EXPECT_DOUBLE_EQ(+d.BidPrice1, 10.51);
             EXPECT_DOUBLE_EQ(+d.PreClosePrice, 10.42);
         }},
        {"mktdt03", L1Hub::package(L1Hub::Mktdt03, L1Hub::mktdt03("09:30:15.120", {option})),
         [](const Depth& d) {
             EXPECT_STREQ(d.InstrumentID, "10006001");
             EXPECT_STREQ(d.UpdateTime, "09:30:15");
             EXPECT_EQ(+d.UpdateMillisec, 120);
             EXPECT_DOUBLE_EQ(+d.SettlementPrice, 0.07);
             EXPECT_DOUBLE_EQ(+d.Volume, 88);
         }},
        {"mktdt00 fund", L1Hub::package(L1Hub::Mktdt00, L1Hub::mktdt00("10:00:01.000", "20261217", {}, {}, {fund})),
         [](const Depth& d) {
             EXPECT_DOUBLE_EQ(+d.IOPV, 2.5105);
             EXPECT_DOUBLE_EQ(+d.PreIOPV, 2.5001);
             EXPECT_EQ(+d.TradingPhase, 'T');
             EXPECT_DOUBLE_EQ(+d.BidVolume5, 500);
         }},
        {"binary stock", L1Hub::package(L1Hub::SzBinary, L1Hub::szStream({L1Hub::sz300111(quote("000002", 7.9, 4200), 20240102093015120LL)})),
         [](const Depth& d) {
             EXPECT_STREQ(d.InstrumentID, "000002");
             // NULs to the field's end, though a longer code was converted before it.
             for (std::size_t i = std::strlen(d.InstrumentID); i < sizeof d.InstrumentID; ++i) EXPECT_EQ(d.InstrumentID[i], '\0') << i;
             EXPECT_STREQ(d.TradingDay, "20240102");
             EXPECT_STREQ(d.UpdateTime, "09:30:15");
             EXPECT_EQ(+d.UpdateMillisec, 120);
             EXPECT_DOUBLE_EQ(+d.Volume, 4200);
             EXPECT_DOUBLE_EQ(+d.AskPrice3, 7.93);
             EXPECT_DOUBLE_EQ(+d.UpperLimitPrice, 8.58);
         }},
        {"binary index", L1Hub::package(L1Hub::SzBinary, L1Hub::szStream({L1Hub::sz309011(index, 20261217101530000LL)})),
         [](const Depth& d) {
             EXPECT_DOUBLE_EQ(+d.PreClosePrice, 9650.2);
             EXPECT_DOUBLE_EQ(+d.LastPrice, 9650.3);
             EXPECT_DOUBLE_EQ(+d.BidPrice1, 0);
             EXPECT_DOUBLE_EQ(+d.UpperLimitPrice, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = exchange(c.package, 1);
        ASSERT_EQ(got.size(), 1u);
        c.check(got[0]);
    }
}

TEST_F(MdApi, AuctionGateIndexRuleAndScaling)
{
    ASSERT_TRUE(waitUntil([&] { return rx.connects() == 1; }));
    // Inside the window an unchanged positive volume is dropped; at 09:30:00 it goes on.
    L1Hub::Quote q = quote("600519", 1688.0, 500);
    EXPECT_EQ(exchange(L1Hub::package(4, L1Hub::show2003("092600", "20261217", {q})), 1).size(), 1u);
    q.last = 1690.0;
    EXPECT_EQ(exchange(L1Hub::package(4, L1Hub::show2003("092700", "20261217", {q})), 0).size(), 0u);
    const auto open = exchange(L1Hub::package(4, L1Hub::show2003("093000", "20261217", {q})), 1);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_DOUBLE_EQ(+open[0].LastPrice, 1690.0);

    // An index with no volume is stored but not handed on; a stock is.
    const auto zero = exchange(
        L1Hub::package(4, L1Hub::show2003("101500", "20261217", {quote("000001", 3050.0, 0), quote("601318", 42.8, 0)})), 1);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_STREQ(zero[0].InstrumentID, "601318");

    // A Shenzhen table's price factor scales index prices only.
    const auto scaled = exchange(
        L1Hub::package(5, L1Hub::sjshq("101500", "20261217", 0.01, {quote("399001", 96503.0, 10), quote("000001", 10.5, 10)})), 2);
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_NEAR(+scaled[0].LastPrice, 965.03, 1e-9);
    EXPECT_DOUBLE_EQ(+scaled[1].LastPrice, 10.5);
}

TEST_F(MdApi, BadBlocksAreCutToWhatArrived)
{
    ASSERT_TRUE(waitUntil([&] { return rx.connects() == 1; }));
    // Cut tables still give their whole records; a cut binary message waits, and an
    // overlong block is read only as far as it reaches. Malformed heads are dropped.
    hub.sendCut(L1Hub::Show2003);
    hub.sendCut(L1Hub::Sjshq);
    hub.sendCut(L1Hub::Mktdt00);
    std::string zeroHead = L1Hub::package(3, L1Hub::instrumentRecord(hub.instruments()[0]));
    std::memset(&zeroHead[4], 0, 4);
    hub.sendPackage(zeroHead);
    hub.sendPackage(std::string(15, '\x04'));
    hub.sendPackage(L1Hub::package(4, std::string()).substr(0, 20));
    std::string shortBinary = L1Hub::package(8, std::string(3, '\0'));
    hub.sendPackage(shortBinary);
    EXPECT_TRUE(waitUntil([&] { return rx.depthCount() >= 2 + 2 + 1 + 1; }));
    const int connects = rx.connects();
    EXPECT_EQ(connects, 1); // the zero-headed instrument list was not taken

    // A fresh connection starts a fresh binary stream after the broken blocks.
    hub.sendCut(L1Hub::SzBinary);
    hub.sendOverlong();
    hub.dropClients();
    ASSERT_TRUE(waitUntil([&] { return rx.connects() == 2; }));
    const auto fresh = exchange(L1Hub::package(8, L1Hub::szStream({L1Hub::sz300111(quote("000651", 39.4, 10), 20261217101500000LL)})), 1);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_STREQ(fresh[0].InstrumentID, "000651");
}

TEST_F(MdApi, ReconnectsAndSubscribesAgain)
{
    ASSERT_TRUE(waitUntil([&] { return rx.connects() == 1; }));
    char c1[] = "600000", c2[] = "510050", sse[] = "SSE";
    char* codes[] = {c1, c2};
    ASSERT_EQ(api->SubscribeMarketData(codes, 2, sse), 0);
    ASSERT_TRUE(hub.waitFor([&] { return hub.subscriptions().size() == 2; }));

    hub.dropClients();
    ASSERT_TRUE(waitUntil([&] { std::lock_guard<std::mutex> l(rx.mutex); return rx.disconnects.size() == 1; }));
    EXPECT_EQ(rx.disconnects[0], 4097);
    ASSERT_TRUE(waitUntil([&] { return rx.connects() == 2; }));
    EXPECT_EQ(hub.logins(), 2);
    ASSERT_TRUE(hub.waitFor([&] { return hub.subscriptions().size() == 4; }));
    const auto subs = hub.subscriptions();
    EXPECT_EQ(subs[2].code, "600000");
    EXPECT_EQ(subs[3].code, "510050");
    EXPECT_EQ(subs[3].exchange, "SH");

    // The tables were rebuilt: ticks flow again with the new list's prices.
    hub.pushTicks(L1Hub::Show2003, 5, 5);
    ASSERT_TRUE(waitUntil([&] { return rx.depthCount() == 5; }));
    EXPECT_GT(+rx.lastDepth().PreClosePrice, 0);
}

TEST_F(MdApi, FailuresAreReported)
{
    ASSERT_TRUE(waitUntil([&] { return rx.connects() == 1; }));
    char tooLong[] = "123456789012345678901234567890123", ok[] = "600000", sse[] = "SSE";
    char* longCodes[] = {tooLong};
    char* okCodes[] = {ok};
    EXPECT_EQ(api->SubscribeMarketData(longCodes, 1, sse), -1);
    EXPECT_EQ(api->SubscribeMarketData(okCodes, 0, sse), -1);
    EXPECT_EQ(api->UnSubscribeMarketData(okCodes, 1, sse), -1);
    EXPECT_EQ(api->ReqUserLogin(nullptr, 1), -1);
    EXPECT_EQ(api->ReqUserLogout(nullptr, 1), -1);
    EXPECT_EQ(api->GetTradingDay(), nullptr);

    // An address that is not scheme://host:port starts nothing.
    auto* idle = static_cast<CSecurityFtdcMdApi_Imp*>(CSecurityFtdcMdApi::CreateFtdcMdApi(""));
    std::string hostPort = "127.0.0.1:" + std::to_string(hub.port());
    idle->RegisterFront(&hostPort[0]);
    idle->Init();
    EXPECT_EQ(idle->SubscribeMarketData(okCodes, 1, sse), -1);
    CSecurityFtdcReqUserLoginField login{};
    EXPECT_EQ(idle->ReqUserLogin(&login, 1), -1);
    idle->Release();

    // Without a hub connection a subscription is not sent, and says so.
    auto* lonely = start("tcp://127.0.0.1:1");
    EXPECT_EQ(lonely->SubscribeMarketData(okCodes, 1, sse), -1);
    lonely->Release();
}

// Records the query API's callbacks.
struct QueryReceiver : CSecurityFtdcQuerySpi {
    std::mutex mutex;
    int connected = 0;
    std::vector<CSecurityFtdcInstrumentField> instruments;
    std::vector<int> errors;
    std::vector<bool> last;
    std::vector<std::string> randCodes;
    void OnFrontConnected() override { std::lock_guard<std::mutex> l(mutex); ++connected; }
    void OnRspFetchAuthRandCode(CSecurityFtdcAuthRandCodeField* f, CSecurityFtdcRspInfoField*, int, bool) override
    {
        std::lock_guard<std::mutex> l(mutex);
        randCodes.emplace_back(f->RandCode);
    }
    void OnRspQryInstrument(CSecurityFtdcInstrumentField* f, CSecurityFtdcRspInfoField* info, int, bool isLast) override
    {
        std::lock_guard<std::mutex> l(mutex);
        instruments.push_back(*f);
        errors.push_back(info->ErrorID);
        last.push_back(isLast);
    }
    std::size_t answers() { std::lock_guard<std::mutex> l(mutex); return instruments.size(); }
};

TEST(QueryApi, AnswersInstrumentsFromTheHubList)
{
    L1Hub hub;
    hub.setAnswerLogin(false);
    QueryReceiver rx;
    auto* api = static_cast<CSecurityFtdcQueryApi_Imp*>(CSecurityFtdcQueryApi::CreateFtdcQueryApi(""));
    std::string front = hub.address();
    api->RegisterFront(&front[0]);
    api->RegisterSpi(&rx);
    CSecurityFtdcQryInstrumentField query{};
    EXPECT_EQ(api->ReqQryInstrument(&query, 1), -1); // not started
    api->Init();
    ASSERT_TRUE(hub.waitFor([&] { return hub.logins() == 1; }));

    // Before the first list: one empty answer with an error.
    ASSERT_EQ(api->ReqQryInstrument(&query, 2), 0);
    ASSERT_TRUE(waitUntil([&] { return rx.answers() == 1; }));
    EXPECT_EQ(rx.errors[0], -1);
    EXPECT_TRUE(rx.last[0]);

    ASSERT_TRUE(hub.sendInstrumentList());
    ASSERT_TRUE(waitUntil([&] { std::lock_guard<std::mutex> l(rx.mutex); return rx.connected == 1; }));
    ASSERT_EQ(api->ReqQryInstrument(&query, 3), 0);
    const std::size_t n = hub.instruments().size();
    ASSERT_TRUE(waitUntil([&] { return rx.answers() == 1 + n; }));
    std::lock_guard<std::mutex> l(rx.mutex);
    for (std::size_t i = 1; i <= n; ++i) EXPECT_EQ(rx.last[i], i == n);
    bool sawCall = false;
    for (const auto& f : rx.instruments) {
        if (std::strcmp(f.InstrumentID, "10006001") != 0) continue;
        sawCall = true;
        EXPECT_STREQ(f.ExchangeID, "SSE");
        EXPECT_EQ(+f.InstrumentType, '1');
        EXPECT_EQ(+f.DeliveryYear, 2026);
        EXPECT_EQ(+f.DeliveryMonth, 12);
        EXPECT_EQ(+f.VolumeMultiple, 10000);
        EXPECT_DOUBLE_EQ(+f.ExecPrice, 2.5);
        EXPECT_STREQ(f.ExpireDate, "20261223");
        EXPECT_EQ(+f.IsTrading, 1);
    }
    EXPECT_TRUE(sawCall);
    api->Release();
}

TEST(QueryApi, RequestsThatCannotBeAnsweredFail)
{
    QueryReceiver rx;
    auto* api = CSecurityFtdcQueryApi::CreateFtdcQueryApi("");
    char front[] = "not-an-address";
    api->RegisterFront(front);
    api->RegisterSpi(&rx);
    api->Init();
    CSecurityFtdcQryInstrumentField query{};
    CSecurityFtdcAuthRandCodeField code{};
    CSecurityFtdcReqUserLoginField login{};
    EXPECT_EQ(api->ReqQryInstrument(&query, 1), -1);
    EXPECT_EQ(api->ReqFetchAuthRandCode(&code, 1), -1);
    EXPECT_EQ(api->ReqUserLogin(&login, 1), -1);
    EXPECT_EQ(api->ReqQuery35(nullptr, 1), -1);
    api->Release();
}

TEST(QueryApi, EchoesTheRandomCode)
{
    L1Hub hub;
    QueryReceiver rx;
    auto* api = CSecurityFtdcQueryApi::CreateFtdcQueryApi("");
    std::string front = hub.address();
    api->RegisterFront(&front[0]);
    api->RegisterSpi(&rx);
    api->Init();
    CSecurityFtdcAuthRandCodeField code{};
    std::strcpy(code.RandCode, "A1B2C3");
    ASSERT_EQ(api->ReqFetchAuthRandCode(&code, 9), 0);
    ASSERT_TRUE(waitUntil([&] { std::lock_guard<std::mutex> l(rx.mutex); return rx.randCodes.size() == 1; }));
    EXPECT_EQ(rx.randCodes[0], "A1B2C3");
    api->Release();
}

} // namespace
