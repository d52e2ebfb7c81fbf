// Speed of the CTP adapters against the loopback fronts, each with its baseline in the same run:
//   quotes: depth records converted and raised on sigL1Tick per second, against the stand-in's
//           push loop into an empty receiver;
//   orders: orders per second to their first order report, against the stand-in's round trip;
//   instruments: the time to load 10,000 instruments through the market-information adapter.
#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/CtpFront.h>
#include <QV/sdk/ctp/StandIn.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
using QV::Testing::CtpFront;

namespace {

constexpr int kDistinct = 16;
constexpr int kBurst = 20000; // depth records per iteration
constexpr int kOrders = 2000; // orders per iteration

// Counts up and lets a waiter see a target reached.
class Counter {
public:
    void add()
    {
        if (++m_count >= m_target.load()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.notify_all();
        }
    }
    void expect(long target) { m_target = target; }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_count.load() >= m_target.load(); });
    }
    long count() const { return m_count.load(); }

private:
    std::atomic<long> m_count{0};
    std::atomic<long> m_target{1L << 62};
    std::mutex m_mutex;
    std::condition_variable m_done;
};

std::vector<CThostFtdcDepthMarketDataField> distinctDepth()
{
    std::vector<CThostFtdcDepthMarketDataField> records(kDistinct);
    for (int i = 0; i < kDistinct; ++i) {
        auto& d = records[i];
        std::snprintf(d.InstrumentID, sizeof d.InstrumentID, "cu18%02d", i);
        std::strcpy(d.ExchangeID, i % 2 ? "SHFE" : "DCE");
        std::strcpy(d.TradingDay, "20240105");
        d.LastPrice = 50000 + i;
        d.ClosePrice = 1.7976931348623157e308;
        d.OpenInterest = 1000 + i;
        std::snprintf(d.UpdateTime, sizeof d.UpdateTime, "09:%02d:%02d", i, 59 - i);
        d.BidPrice1 = 49990 + i;
        d.AskPrice1 = 50010 + i;
    }
    return records;
}

std::string configText(const CtpFront& front)
{
    return "<configure><adapters><item key=\"trade\" value=\"ctp\"/><item key=\"pluginDir\" value=\"" QV_CTP_PLUGIN_DIR
           "\"/><ctp><item key=\"dll\" value=\"QV_Adapter_CTP.dll\"/><item key=\"tradeAddrs\" value=\"" +
           front.tradeAddress() + "\"/><item key=\"mktInfoAddrs\" value=\"" + front.tradeAddress() +
           "\"/><item key=\"quoteAddrs\" value=\"" + front.mdAddress() +
           "\"/><item key=\"brokerID\" value=\"9999\"/><item key=\"userID\" value=\"demo\"/>"
           "<item key=\"investorID\" value=\"demo\"/><item key=\"passwordQ\" value=\"secret\"/>"
           "<item key=\"passwordM\" value=\"secret\"/><item key=\"quoteExchanges\" value=\"SHFE,DCE\"/>"
           "</ctp></adapters></configure>";
}

// A stand-in API's callbacks that log in as soon as the front is there and count the answers.
template <class Spi, class Api>
class LoggingInSpi : public Spi {
public:
    Api* api = nullptr;
    Counter logins;
    void OnFrontConnected() override
    {
        CThostFtdcReqUserLoginField login{};
        std::strcpy(login.BrokerID, "9999");
        std::strcpy(login.UserID, "demo");
        std::strcpy(login.Password, "secret");
        api->ReqUserLogin(&login, 0);
    }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override { logins.add(); }
};

// Hands `api` to `spi`, points it at `address`, starts it and waits for the login.
template <class Api, class S>
void startLoggedIn(Api* api, S& spi, std::string address)
{
    spi.api = api;
    api->RegisterSpi(&spi);
    api->RegisterFront(&address[0]);
    spi.logins.expect(1);
    api->Init();
    spi.logins.wait();
}

// The stand-in market-data API alone: logs in and counts the depth records it hands over.
class CountingMdSpi : public LoggingInSpi<CThostFtdcMdSpi, CThostFtdcMdApi> {
public:
    Counter ticks;
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField*) override { ticks.add(); }
};

void BM_DepthStandInBaseline(benchmark::State& state)
{
    ctpMdStandInJournal(false);
    CtpFront front;
    front.start();
    CountingMdSpi spi;
    startLoggedIn(CThostFtdcMdApi::CreateFtdcMdApi(""), spi, front.mdAddress());
    const auto records = distinctDepth();
    long target = 0;
    for (auto _ : state) {
        target += kBurst;
        spi.ticks.expect(target);
        front.pushDepthBurst(records, kBurst / kDistinct);
        spi.ticks.wait();
    }
    state.SetItemsProcessed(spi.ticks.count());
    spi.api->RegisterSpi(nullptr);
    spi.api->Release();
}
BENCHMARK(BM_DepthStandInBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DepthThroughQuoteAdapter(benchmark::State& state)
{
    ctpMdStandInJournal(false);
    CtpFront front;
    front.start();
    QV::Base::Common::XmlConfig config;
    config.loadText(configText(front));
    AdapterFactory factory;
    factory.loadConfig(config);
    auto quote = factory.createQuoteAdapter("ctp");
    Counter ticks;
    quote->sigL1Tick.connect([&](const L1Tick*) { ticks.add(); });
    quote->start();
    while (!quote->isOnline()) std::this_thread::yield();
    const auto records = distinctDepth();
    long target = 0;
    for (auto _ : state) {
        target += kBurst;
        ticks.expect(target);
        front.pushDepthBurst(records, kBurst / kDistinct);
        ticks.wait();
    }
    state.SetItemsProcessed(ticks.count());
    quote->stop();
}
BENCHMARK(BM_DepthThroughQuoteAdapter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stand-in trader API alone: orders out, the first order report back.
class CountingTraderSpi : public LoggingInSpi<CThostFtdcTraderSpi, CThostFtdcTraderApi> {
public:
    Counter reports;
    void OnRtnOrder(CThostFtdcOrderField*) override { reports.add(); }
};

void BM_OrderStandInRoundTrip(benchmark::State& state)
{
    ctpTraderStandInJournal(false);
    CtpFront front;
    front.start();
    CountingTraderSpi spi;
    startLoggedIn(CThostFtdcTraderApi::CreateFtdcTraderApi(""), spi, front.tradeAddress());
    long sent = 0;
    for (auto _ : state) {
        spi.reports.expect(sent + kOrders);
        for (int i = 0; i < kOrders; ++i) {
            CThostFtdcInputOrderField o{};
            std::strcpy(o.BrokerID, "9999");
            std::strcpy(o.InvestorID, "demo");
            std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "cu18%02d", static_cast<int>(sent % kDistinct));
            const std::string ref = std::to_string(++sent);
            std::strncpy(o.OrderRef, ref.c_str(), sizeof o.OrderRef - 1);
            o.OrderPriceType = '2';
            o.Direction = sent % 2 ? '0' : '1';
            o.CombOffsetFlag[0] = '0';
            o.CombHedgeFlag[0] = '1';
            o.LimitPrice = 50000 + static_cast<double>(sent % kDistinct);
            o.VolumeTotalOriginal = 1;
            spi.api->ReqOrderInsert(&o, static_cast<int>(sent));
        }
        spi.reports.wait();
    }
    state.SetItemsProcessed(sent);
    spi.api->RegisterSpi(nullptr);
    spi.api->Release();
}
BENCHMARK(BM_OrderStandInRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrderThroughTradeAdapter(benchmark::State& state)
{
    ctpTraderStandInJournal(false);
    CtpFront front;
    front.start();
    QV::Base::Common::XmlConfig config;
    config.loadText(configText(front));
    AdapterFactory factory;
    factory.loadConfig(config);
    auto trade = factory.createTradeAdapter("ctp");
    Counter reports, logins;
    logins.expect(1);
    trade->sigUserLogin.connect([&](const UserLoginRsp*, const RspInfo*) { logins.add(); });
    trade->sigOrderRtn.connect([&](const OrderRtn*) { reports.add(); });
    trade->start();
    logins.wait();
    long sent = 0;
    for (auto _ : state) {
        reports.expect(sent + kOrders);
        for (int i = 0; i < kOrders; ++i) {
            OrderInsert o{};
            o.m_instrumentKey.m_exchangeID = Exchange::SHFE;
            setText(o.m_instrumentKey.m_instrumentID, "cu18" + std::to_string(10 + sent % kDistinct));
            setText(o.m_orderLocalRef, std::to_string(++sent));
            o.m_orderType = OrderType::Limit;
            o.m_direction = sent % 2 ? Direction::Buy : Direction::Sell;
            o.m_offsetFlag = OffsetFlag::Open;
            o.m_hedgeFlag = HedgeFlag::Speculation;
            o.m_price = 50000 + static_cast<double>(sent % kDistinct);
            o.m_volume = 1;
            trade->reqOrderInsert(&o, static_cast<int>(sent));
        }
        reports.wait();
    }
    state.SetItemsProcessed(sent);
    trade->stop();
}
BENCHMARK(BM_OrderThroughTradeAdapter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadTenThousandInstruments(benchmark::State& state)
{
    ctpTraderStandInJournal(false);
    CtpFront front;
    front.generateInstruments(10000);
    front.start();
    QV::Base::Common::XmlConfig config;
    config.loadText(configText(front));
    AdapterFactory factory;
    factory.loadConfig(config);
    for (auto _ : state) {
        auto info = factory.createMktInfoAdapter("ctp");
        if (info->start() != 0) state.SkipWithError("the instrument query failed");
        benchmark::DoNotOptimize(info->getInstrument().size());
        info->stop();
    }
}
BENCHMARK(BM_LoadTenThousandInstruments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
