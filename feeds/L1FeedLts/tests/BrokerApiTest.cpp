// The broker's own interface end to end against the loopback quote hub, and the library as
// programs load it.
#include "CSecurityRWMdApi_Imp.h"

#include <QV/Testing/L1Hub.h>
#include <QV/sdk/lts/SecurityFtdcMdApi.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using QV::Base::Adapter::Exchange;
using QV::Base::Adapter::L1Tick;
using QV::Testing::L1Hub;

namespace {

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct BrokerReceiver : CQVMdSpi {
    std::mutex mutex;
    std::vector<std::string> events; // in callback order
    std::vector<L1Tick> ticks;
    std::vector<InstrumentKey> subscribed;
    std::vector<UserLoginRsp> logins;

    void OnFrontConnected() override { note("connected"); }
    void OnFrontDisconnected(int reason) override { note("disconnected " + std::to_string(reason)); }
    void OnRspUserLogin(UserLoginRsp* rsp, RspInfo*, int, bool last) override
    {
        std::lock_guard<std::mutex> l(mutex);
        EXPECT_TRUE(last);
        logins.push_back(*rsp);
    }
    void OnRspSubMarketData(InstrumentKey* key, RspInfo*, int, bool) override
    {
        std::lock_guard<std::mutex> l(mutex);
        subscribed.push_back(*key);
        events.push_back("subscribed");
    }
    void OnRtnL1Tick(L1Tick* tick) override
    {
        std::lock_guard<std::mutex> l(mutex);
        ticks.push_back(*tick);
        events.push_back("tick");
    }
    void OnRtnRawPackage(const char* package) override
    {
        std::int32_t kind;
        std::memcpy(&kind, package, 4);
        note("raw " + std::to_string(kind));
    }
    void note(const std::string& e)
    {
        std::lock_guard<std::mutex> l(mutex);
        events.push_back(e);
    }
    std::size_t count(const std::string& e)
    {
        std::lock_guard<std::mutex> l(mutex);
        return static_cast<std::size_t>(std::count(events.begin(), events.end(), e));
    }
    std::size_t tickCount()
    {
        std::lock_guard<std::mutex> l(mutex);
        return ticks.size();
    }
};

L1Hub::Quote quote(const std::string& code, double last, double volume)
{
    L1Hub::Quote q;
    q.code = code;
    q.preClose = 12.345;
    q.last = q.open = q.high = q.low = last;
    q.volume = volume;
    q.openInterest = 4321;
    q.prePrice = 0.0701;
    for (int k = 0; k < 5; ++k) {
        q.bid[k] = last - 0.01 * (k + 1);
        q.bidVolume[k] = 100 * (k + 1);
    }
    return q;
}

TEST(BrokerApi, DeliversL1TicksAndRawPackages)
{
    L1Hub hub;
    BrokerReceiver rx;
    auto* api = static_cast<CSecurityRWMdApi_Imp*>(CQVMdApi::CreateQVMdApi(""));
    std::string front = hub.address();
    api->RegisterFront(&front[0]);
    api->RegisterSpi(&rx);
    api->Init();
    ASSERT_TRUE(waitUntil([&] { return rx.count("connected") == 1; }));
    {
        std::lock_guard<std::mutex> l(rx.mutex);
        ASSERT_GE(rx.events.size(), 2u);
        EXPECT_EQ(rx.events[0], "raw 3"); // the raw package comes before what it causes
        EXPECT_EQ(rx.events[1], "connected");
    }

    QV::Base::Adapter::UserLoginReq login{};
    std::strcpy(login.m_brokerID, "2011");
    std::strcpy(login.m_password, "secret");
    ASSERT_EQ(api->ReqUserLogin(&login, 3), 0);
    ASSERT_TRUE(waitUntil([&] { std::lock_guard<std::mutex> l(rx.mutex); return rx.logins.size() == 1; }));
    EXPECT_STREQ(rx.logins[0].m_brokerID, "2011");

    char code[] = "000001", sze[] = "SZE";
    char* codes[] = {code};
    ASSERT_EQ(api->SubscribeMarketData(codes, 1, sze), 0);
    ASSERT_TRUE(waitUntil([&] { return rx.count("subscribed") == 1; }));
    EXPECT_EQ(Exchange(rx.subscribed[0].m_exchangeID), Exchange::SZSE);
    EXPECT_STREQ(rx.subscribed[0].m_instrumentID, "000001");

    hub.sendPackage(L1Hub::package(4, L1Hub::show2003("093015", "20261217", {quote("600000", 7.25, 1500)})));
    hub.sendPackage(L1Hub::package(8, L1Hub::szStream({L1Hub::sz300111(quote("000002", 7.9, 4200), 20240102093015120LL)})));
    hub.sendPackage(L1Hub::package(6, L1Hub::mktdt03("09:30:15.120", {quote("10006001", 0.0712, 88)})));
    hub.sendPackage(L1Hub::package(99, std::string(4, 'x')));
    ASSERT_TRUE(waitUntil([&] { return rx.tickCount() == 3 && rx.count("raw 99") == 1; }));
    std::lock_guard<std::mutex> l(rx.mutex);
    const L1Tick& sh = rx.ticks[0];
    EXPECT_EQ(Exchange(sh.m_instrumentKey.m_exchangeID), Exchange::SSE);
    EXPECT_DOUBLE_EQ(+sh.m_preClosePrice, 12.345); // read from the table
    EXPECT_EQ(+sh.m_updateTime, 93015000);
    EXPECT_EQ(+sh.m_tradingDay, 20261217);
    EXPECT_EQ(+sh.m_volume, 1500);
    EXPECT_EQ(+sh.m_bidVolume[4], 500);
    EXPECT_GT(+sh.m_upperLimitPrice, 0); // from the instrument list
    const L1Tick& sz = rx.ticks[1];
    EXPECT_EQ(+sz.m_updateTime, 93015000);
    EXPECT_EQ(+sz.m_tradingDay, 20240102);
    EXPECT_EQ(+sz.m_volume, 4200);
    const L1Tick& option = rx.ticks[2];
    EXPECT_EQ(+option.m_updateTime, 93015120);
    EXPECT_EQ(+option.m_openInterest, 4321);
    EXPECT_DOUBLE_EQ(+option.m_preSettlementPrice, 0.0701);

    CQVMdApi* base = api;
    EXPECT_EQ(base->SubscribeL2OrderAndTrade(), -1);
    EXPECT_EQ(base->SubscribeL2Index(codes, 1, sze), -1);
    EXPECT_EQ(base->ReqUserLogout(&login, 1), -1);
    api->Release();
}

TEST(BrokerApi, ReleaseWithoutStart)
{
    auto* api = CQVMdApi::CreateQVMdApi("");
    char code[] = "600000", sse[] = "SSE";
    char* codes[] = {code};
    EXPECT_EQ(api->SubscribeMarketData(codes, 1, sse), -1);
    QV::Base::Adapter::UserLoginReq login{};
    EXPECT_EQ(api->ReqUserLogin(&login, 1), -1);
    api->Release();
    EXPECT_EQ(CSecurityRWQueryApi::CreateFtdcQueryApi(""), nullptr);
}

// A program built against the kit finds the creators in the delivered library.
TEST(Library, LoadsUnderTheKitsNameAndServesTheCreators)
{
    void* handle = dlopen(QV_L1FEED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(std::string(QV_L1FEED_LIBRARY).find("libsecuritymduserapi.so"), std::string::npos);
    using Create = CSecurityFtdcMdApi* (*)(const char*);
    auto create = reinterpret_cast<Create>(dlsym(handle, "_ZN18CSecurityFtdcMdApi15CreateFtdcMdApiEPKc"));
    ASSERT_NE(create, nullptr);
    CSecurityFtdcMdApi* api = create("");
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->GetTradingDay(), nullptr);
    api->Release();
    EXPECT_NE(dlsym(handle, "_ZN21CSecurityFtdcQueryApi18CreateFtdcQueryApiEPKc"), nullptr);
    EXPECT_NE(dlsym(handle, "_ZN8CQVMdApi13CreateQVMdApiEPKc"), nullptr);
    EXPECT_NE(dlsym(handle, "_ZN19CSecurityRWQueryApi18CreateFtdcQueryApiEPKc"), nullptr);
    dlclose(handle);
}

} // namespace
