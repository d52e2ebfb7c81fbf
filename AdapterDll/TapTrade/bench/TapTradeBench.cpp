// The adapter's order and fill paths against the loopback front, each beside the stand-in's
// own round trip with an empty receiver as the baseline, and the record text of an order.
#include "TapRawText.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/TapFront.h>
#include <QV/sdk/tap/StandInJournal.h>
#include <QV/sdk/tap/iTapTradeAPI.h>

#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
using namespace ITapTrade;

namespace {

constexpr int kBatch = 64;
constexpr int kInstruments = 16;

bool waitCount(const std::atomic<long>& counter, long target)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counter.load(std::memory_order_acquire) < target) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

void setInfoLogging(bool on)
{
    log4cxx::Logger::getRootLogger()->setLevel(on ? log4cxx::Level::getInfo() : log4cxx::Level::getWarn());
}

struct Front {
    QV::Testing::TapFront front;
    Front()
    {
        QV::sdk::tap::setStandInJournal(false);
        front.setKeepHistory(false);
        front.start();
    }
};

// The stand-in alone: a receiver that only counts.
struct CountingNotify final : ITapTradeAPINotify {
    std::atomic<long> ready{0}, orders{0}, fills{0};
    void OnAPIReady() override { ++ready; }
    void OnRtnOrder(const TapAPIOrderInfoNotice*) override { orders.fetch_add(1, std::memory_order_release); }
    void OnRtnFill(const TapAPIFillInfo*) override { fills.fetch_add(1, std::memory_order_release); }
};

struct RawApi {
    CountingNotify notify;
    ITapTradeAPI* api = nullptr;
    explicit RawApi(uint16_t port)
    {
        TapAPIApplicationInfo info{};
        TAPIINT32 result = 0;
        api = CreateITapTradeAPI(&info, result);
        api->SetAPINotify(&notify);
        api->SetHostAddress("127.0.0.1", port);
        TapAPITradeLoginAuth auth{};
        std::strcpy(auth.UserNo, "demo");
        std::strcpy(auth.Password, "secret");
        api->Login(&auth);
        waitCount(notify.ready, 1);
    }
    ~RawApi() { FreeITapTradeAPI(api); }
};

struct Adapter {
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    boost::shared_ptr<TradeAdapter> adapter;
    std::atomic<long> orders{0}, fills{0};
    explicit Adapter(uint16_t port)
    {
        config.loadText("<configure><adapters><item key=\"trade\" value=\"tap\"/><item key=\"pluginDir\" value=\"" +
                        std::string(QV_TAP_PLUGIN_DIR) +
                        "\"/><tap><item key=\"dll\" value=\"QV_Adapter_TapTrade.dll\"/><item key=\"tradeAddrs\" "
                        "value=\"tcp://127.0.0.1:" + std::to_string(port) +
                        "\"/><item key=\"userID\" value=\"demo\"/><item key=\"passwordT\" value=\"secret\"/>"
                        "<item key=\"investorID\" value=\"A0001\"/></tap></adapters></configure>");
        factory.loadConfig(config);
        adapter = factory.createTradeAdapter("tap");
        std::atomic<long> logins{0};
        adapter->sigUserLogin.connect([&logins](const UserLoginRsp*, const RspInfo*) { ++logins; });
        adapter->sigOrderRtn.connect([this](const OrderRtn*) { orders.fetch_add(1, std::memory_order_release); });
        adapter->sigTradeRtn.connect([this](const TradeRtn*) { fills.fetch_add(1, std::memory_order_release); });
        adapter->start();
        waitCount(logins, 1);
        adapter->sigUserLogin.disconnect_all_slots();
    }
    ~Adapter() { adapter->stop(); }
};

std::vector<TapAPINewOrder> rawOrders()
{
    std::vector<TapAPINewOrder> out(kInstruments);
    for (int i = 0; i < kInstruments; ++i) {
        TapAPINewOrder& o = out[i];
        std::strcpy(o.AccountNo, "A0001");
        std::strcpy(o.ExchangeNo, "SHFE");
        o.CommodityType = 'F';
        std::snprintf(o.CommodityNo, sizeof o.CommodityNo, "c%c", 'a' + i);
        std::snprintf(o.ContractNo, sizeof o.ContractNo, "18%02d", i);
        o.OrderType = '2';
        o.OrderSide = i % 2 ? 'S' : 'B';
        o.OrderPrice = 1000 + i;
        o.OrderQty = 1 + i;
        std::snprintf(o.RefString, sizeof o.RefString, "raw%d", i);
    }
    return out;
}

std::vector<OrderInsert> frameworkOrders()
{
    std::vector<OrderInsert> out(kInstruments);
    for (int i = 0; i < kInstruments; ++i) {
        OrderInsert& o = out[i];
        o.m_instrumentKey.m_exchangeID = Exchange::SHFE;
        char code[16];
        std::snprintf(code, sizeof code, "c%c18%02d", 'a' + i, i);
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_direction = i % 2 ? Direction::Sell : Direction::Buy;
        o.m_orderType = OrderType::Limit;
        o.m_price = 1000 + i;
        o.m_volume = 1 + i;
    }
    return out;
}

std::vector<TapAPIFillInfo> fillBatch(long& next, int count)
{
    std::vector<TapAPIFillInfo> out(count);
    for (int i = 0; i < count; ++i) {
        TapAPIFillInfo& f = out[i];
        std::strcpy(f.AccountNo, "A0001");
        std::strcpy(f.ExchangeNo, "SHFE");
        std::snprintf(f.CommodityNo, sizeof f.CommodityNo, "c%c", 'a' + i % kInstruments);
        std::strcpy(f.ContractNo, "1805");
        f.MatchSide = i % 2 ? 'S' : 'B';
        std::snprintf(f.OrderNo, sizeof f.OrderNo, "TO%06d", i % kInstruments);
        std::snprintf(f.MatchNo, sizeof f.MatchNo, "M%ld", next++);
        std::strcpy(f.MatchDateTime, "2024-01-05 09:30:15");
        f.MatchPrice = 1000 + i;
        f.MatchQty = 1 + i % 7;
    }
    return out;
}

void BM_StandInOrderRoundTrip(benchmark::State& state)
{
    setInfoLogging(false);
    Front f;
    RawApi raw(f.front.port());
    const auto orders = rawOrders();
    long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            TAPIUINT32 session = 0;
            char clientNo[51];
            raw.api->InsertOrder(&session, clientNo, &orders[(sent + i) % kInstruments]);
        }
        sent += kBatch;
        if (!waitCount(raw.notify.orders, sent)) state.SkipWithError("notices missing");
    }
    state.SetItemsProcessed(sent);
}

void BM_AdapterOrderToFirstNotice(benchmark::State& state)
{
    setInfoLogging(false);
    Front f;
    Adapter a(f.front.port());
    auto orders = frameworkOrders();
    long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            OrderInsert& o = orders[(sent + i) % kInstruments];
            std::snprintf(o.m_orderLocalRef, sizeof o.m_orderLocalRef, "r%ld", sent + i);
            a.adapter->reqOrderInsert(&o, static_cast<int>(sent + i));
        }
        sent += kBatch;
        if (!waitCount(a.orders, sent)) state.SkipWithError("notices missing");
    }
    state.SetItemsProcessed(sent);
}

void BM_StandInFillPushes(benchmark::State& state)
{
    setInfoLogging(false);
    Front f;
    RawApi raw(f.front.port());
    long next = 0, pushed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto fills = fillBatch(next, 256);
        state.ResumeTiming();
        f.front.pushFills(fills);
        pushed += 256;
        if (!waitCount(raw.notify.fills, pushed)) state.SkipWithError("fills missing");
    }
    state.SetItemsProcessed(pushed);
}

void BM_AdapterFillPushes(benchmark::State& state)
{
    setInfoLogging(state.range(0) != 0);
    Front f;
    Adapter a(f.front.port());
    long next = 0, pushed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto fills = fillBatch(next, 256);
        state.ResumeTiming();
        f.front.pushFills(fills);
        pushed += 256;
        if (!waitCount(a.fills, pushed)) state.SkipWithError("fills missing");
    }
    state.SetItemsProcessed(pushed);
    setInfoLogging(false);
}

void BM_RawTextOrderInfo(benchmark::State& state)
{
    std::vector<TapAPIOrderInfo> infos(16);
    for (int i = 0; i < 16; ++i) {
        TapAPIOrderInfo& o = infos[i];
        std::snprintf(o.AccountNo, sizeof o.AccountNo, "A%04d", i);
        std::strcpy(o.ExchangeNo, "SHFE");
        o.CommodityType = 'F';
        std::snprintf(o.CommodityNo, sizeof o.CommodityNo, "c%c", 'a' + i);
        std::snprintf(o.ContractNo, sizeof o.ContractNo, "18%02d", i);
        o.OrderType = '2';
        o.OrderSide = i % 2 ? 'S' : 'B';
        o.OrderPrice = 1000.1 + i * 3.7;
        o.OrderQty = 10 + i;
        std::snprintf(o.OrderNo, sizeof o.OrderNo, "TO%06d", i);
        std::snprintf(o.RefString, sizeof o.RefString, "ref%d", i);
        std::strcpy(o.OrderInsertTime, "2024-01-05 09:30:15");
        o.OrderState = static_cast<char>('0' + i % 10);
        o.OrderMatchPrice = 999.5 + i;
    }
    std::size_t bytes = 0;
    long n = 0;
    for (auto _ : state) {
        bytes += raw_text(infos[n++ & 15]).size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(n);
}

} // namespace

BENCHMARK(BM_StandInOrderRoundTrip)->UseRealTime();
BENCHMARK(BM_AdapterOrderToFirstNotice)->UseRealTime();
BENCHMARK(BM_StandInFillPushes)->UseRealTime();
// 0: info logging off (no record text built), 1: on (texts built, written nowhere).
BENCHMARK(BM_AdapterFillPushes)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_RawTextOrderInfo);
