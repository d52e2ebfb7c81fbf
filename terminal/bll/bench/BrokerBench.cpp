// The broker bridge's figures:
// - quote pushes through BrokerQuote to its slots (two tick records per push, four for US
//   quotes), against the baseline of a plain QuoteGate callback that copies the record, over
//   16 distinct quotes; the bridge's cost per push is the difference;
// - order and trade reports turned into display records and merged into the channel's caches
//   (items per second; the figure asked for is at least 50,000 per second);
// - with the loopback order-management server: the funds queries a burst of fills causes
//   (counter "funds_queries" against "fills").

#include <SarvikBLL/BrokerQuote.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <ordersystem/Comm/QuoteRecords.h>

#include <QV/Base/Common/Log.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#ifdef QV_BENCH_WITH_OMSSERVER
#include <QV/Testing/OmsServer.h>

#include <SarvikCommon/ReceiveLoginData.h>

#include <QSettings>
#include <QTemporaryDir>

#include <ordersystem/QuoteGate/QuoteGate.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#endif

struct OMSTradeChannelProbe {
    static void orderReport(const QV::OrderField& o) { OMSTradeChannel::getInstance()->respEntrustRtn(o); }
    static void tradeReport(const QV::TradeField& t) { OMSTradeChannel::getInstance()->respTradeOver(t); }
};

namespace {

// Logging as a terminal runs it: INFO and above, so the per-quote debug trace is not formatted.
const bool g_logAtInfo = [] {
    const std::string path = "/tmp/sarvikbll-bench-log-" + std::to_string(::getpid()) + ".xml";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                   "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                   "  <root><priority value=\"info\"/></root>\n"
                   "</log4j:configuration>\n",
            f);
        std::fclose(f);
    }
    QV::Base::Common::Log::init(path.c_str());
    std::remove(path.c_str());
    return true;
}();

std::vector<kelmos::QuoteData> quotes()
{
    std::vector<kelmos::QuoteData> v(16);
    for (size_t i = 0; i < v.size(); ++i) {
        kelmos::QuoteData& q = v[i];
        std::memset(&q, 0, sizeof q);
        q.Exch = i % 4 == 0 ? QV::EXCHANGE_US : QV::EXCHANGE_HKEX;
        std::snprintf(q.Code, sizeof q.Code, "%05zu", 700 + i);
        q.LastPrice = q.NominalPrice = 100 + static_cast<double>(i);
        q.Vol = static_cast<int64_t>(i) * 1000;
        q.Phase = static_cast<int32_t>(i % 7);
        for (int l = 0; l < 5; ++l) {
            q.Levels[l].BidPx = q.LastPrice - 0.01 * (l + 1);
            q.Levels[l].BidVol = 100 * (l + 1) + static_cast<int>(i);
            q.Levels[l].AskPx = q.LastPrice + 0.01 * (l + 1);
            q.Levels[l].AskVol = 200 * (l + 1) + static_cast<int>(i);
        }
    }
    return v;
}

// What a consumer of QuoteGate's callback does at the least: take a copy of the record.
void BM_QuoteGateCallbackBaseline(benchmark::State& state)
{
    const auto v = quotes();
    kelmos::QuoteData kept;
    std::function<void(const kelmos::QuoteData*)> callback = [&kept](const kelmos::QuoteData* q) { kept = *q; };
    size_t i = 0;
    for (auto _ : state) {
        callback(&v[i++ & 15]);
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuoteGateCallbackBaseline);

// The bridge: two tick records per push raised to slots that keep a copy, as the centre's do.
void BM_BrokerQuoteToSlots(benchmark::State& state)
{
    const auto v = quotes();
    BrokerQuote bq;
    Market::QuoteDef::L1TickEx snapshot;
    Market::QuoteDef::L1TickEx book;
    bq.m_sigTick.connect([&snapshot](Market::QuoteDef::L1TickEx* t) { snapshot = *t; });
    bq.m_sigQuote10.connect([&book](Market::QuoteDef::L1TickEx* t) { book = *t; });
    size_t i = 0;
    for (auto _ : state) {
        bq.onQuote(&v[i++ & 15]);
        benchmark::DoNotOptimize(snapshot);
        benchmark::DoNotOptimize(book);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrokerQuoteToSlots);

// Order and trade reports of 256 working orders, each turned into a display record and merged.
void BM_ReportsToDisplayRecords(benchmark::State& state)
{
    std::vector<QV::OrderField> orders(256);
    std::vector<QV::TradeField> trades(256);
    for (size_t i = 0; i < orders.size(); ++i) {
        QV::OrderField& o = orders[i];
        std::memset(&o, 0, sizeof o);
        o.Exch = i % 3 == 0 ? QV::EXCHANGE_US : QV::EXCHANGE_HKEX;
        std::snprintf(o.Code, sizeof o.Code, "%05zu", 700 + i % 16);
        std::snprintf(o.OrdID, sizeof o.OrdID, "O%zu", i);
        o.Status = QV::ORDER_STATUS_PARTIALLY_FILLED;
        o.OrdType = QV::ORDER_TYPE_LIMIT;
        o.TIF = QV::TIF_DAY;
        o.InsertDate = 20260105;
        o.InsertTime = 93000000 + static_cast<int>(i);
        o.Vol = 1000;
        o.TrdVol = 100;
        o.TradeAmount = 1000;
        QV::TradeField& t = trades[i];
        std::memset(&t, 0, sizeof t);
        t.Exch = o.Exch;
        std::memcpy(t.Code, o.Code, sizeof t.Code);
        std::snprintf(t.TrdID, sizeof t.TrdID, "T%u", static_cast<unsigned>(i % 1000));
        t.Price = 10;
        t.Vol = 100;
        t.TradeDate = 20260105;
        t.TradeTime = 93000000;
    }
    OMSTradeChannel::getInstance()->clearCaches();
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 255;
        OMSTradeChannelProbe::orderReport(orders[k]);
        OMSTradeChannelProbe::tradeReport(trades[k]);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    OMSTradeChannel::getInstance()->clearCaches();
}
BENCHMARK(BM_ReportsToDisplayRecords);

#ifdef QV_BENCH_WITH_OMSSERVER
bool until(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A burst of fills of one order: each fill pushes a trade and an order report, and each report
// asks for the funds; at most one funds query is in flight and one more queued.
void BM_FillBurstFundsQueries(benchmark::State& state)
{
    QV::Testing::OmsServer server;
    server.addUser("A1001", "pw-a");
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/config.ini");
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Service/OMSUrlDay"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    }
    SystemSingleton::getInstance()->loadConfig(ini);
    OMSManager* m = OMSManager::getInstance();
    OMSTradeChannel* ch = OMSTradeChannel::getInstance();
    if (!m->startOMS() || !until([&] { return m->isConnected(); })) {
        state.SkipWithError("no connection");
        return;
    }
    ch->reqLogin(QStringLiteral("A1001"), QStringLiteral("pw-a"));
    until([&] { return server.loginsAccepted() == 1 && !ch->getAssets().isEmpty(); });
    auto fundsQueries = [&] {
        size_t n = 0;
        for (const auto& p : server.received()) n += p.decoded && p.msgId == 0x100104;
        return n;
    };
    constexpr int kFills = 50;
    double queries = 0;
    for (auto _ : state) {
        reqOrderdata o;
        std::strncpy(o.code, "00700", sizeof o.code - 1);
        o.exchange = QV::EXCHANGE_HKEX;
        o.volume = kFills * 100;
        o.price = 300;
        o.orderType = QV::ORDER_TYPE_LIMIT;
        o.timeInForce = QV::TIF_DAY;
        o.side = QV::DIRECTION_BUY;
        const int before = ch->getEntrustList().size();
        ch->reqOrderBuySell(o);
        until([&] { return ch->getEntrustList().size() > before; });
        const std::string id = ch->getEntrustList().back().orderId.toStdString();
        const size_t asked = fundsQueries();
        const int trades = ch->getTradeList().size();
        for (int f = 0; f < kFills; ++f) server.fill(id, 100, 300);
        until([&] { return ch->getTradeList().size() == trades + kFills; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the last refresh's answer
        queries += static_cast<double>(fundsQueries() - asked);
    }
    state.counters["fills"] = kFills;
    state.counters["funds_queries"] = queries / static_cast<double>(state.iterations());
    m->stopOMS();
    ch->clearCaches();
}
BENCHMARK(BM_FillBurstFundsQueries)->Iterations(3)->Unit(benchmark::kMillisecond);

// Quotes of the loopback quote service received through QuoteGate alone (arg 0) and through
// QuoteGate and the bridge to the centre's slots (arg 1): 2000 Hong Kong quotes per iteration,
// fed as fast as the client reads them. The bridge's share is the difference of the two.
void BM_QuoteDelivery(benchmark::State& state)
{
    const bool bridged = state.range(0) != 0;
    QV::Testing::OmsServer server;
    server.addUser("feed", "feed-pw");
    std::atomic<size_t> received{0};
    std::unique_ptr<kelmos::QuoteGate> plain;
    std::unique_ptr<BrokerQuote> bridge;
    Market::QuoteDef::L1TickEx kept;
    if (bridged) {
        bridge = std::make_unique<BrokerQuote>();
        bridge->m_sigTick.connect([&](Market::QuoteDef::L1TickEx* t) { kept = *t; ++received; });
        bridge->m_sigQuote10.connect([&](Market::QuoteDef::L1TickEx* t) { kept = *t; });
        bridge->init("127.0.0.1", server.port(), "feed", "feed-pw");
        bridge->start();
        if (!until([&] { return bridge->isLogined(); })) return state.SkipWithError("no login");
        bridge->reqSubscribeQuote(QV::EXCHANGE_HKEX, "00700");
    } else {
        plain.reset(kelmos::QuoteGate::createApi());
        kelmos::QuoteData copy;
        plain->init("127.0.0.1", server.port());
        plain->setQuoteCallback([&, copy](const kelmos::QuoteData* q) mutable { copy = *q; ++received; });
        std::atomic<bool> up{false};
        plain->setConnectCallback([&](int code, const char*) { up = code == 0; });
        plain->start();
        if (!until([&] { return up.load(); })) return state.SkipWithError("no link");
        QV::ReqUserLoginField login{};
        std::strncpy(login.User, "feed", sizeof login.User - 1);
        std::strncpy(login.Password, "feed-pw", sizeof login.Password - 1);
        std::atomic<bool> in{false};
        plain->reqUserLogin(1, &login, [&](int64_t, const QV::RspInfoField* e, const QV::RspUserLoginField*) {
            in = !e || e->ErrorID == 0;
        });
        if (!until([&] { return in.load(); })) return state.SkipWithError("no login");
        kelmos::ReqSubscribeQuote sub{};
        std::strncpy(sub.User, "feed", sizeof sub.User - 1);
        sub.Exch = QV::EXCHANGE_HKEX;
        std::strncpy(sub.Code, "00700", sizeof sub.Code - 1);
        plain->reqSubscribeQuote(2, &sub, [](int64_t, const QV::RspInfoField*, const kelmos::RespSubscribeQuote*) {});
    }
    if (!server.waitForSubscriptions(1)) return state.SkipWithError("no subscription");
    constexpr size_t kQuotes = 2000;
    for (auto _ : state) {
        const size_t start = received.load();
        QV::Testing::OmsServer::QuoteFeed feed;
        feed.recordsPerSecond = 0;
        feed.count = kQuotes;
        feed.tradeEvery = 0;
        server.startQuoteFeed(feed);
        until([&] { return received.load() >= start + kQuotes; });
        server.stopQuoteFeed();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kQuotes));
    if (plain) plain->stop();
}
BENCHMARK(BM_QuoteDelivery)->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif


} // namespace
