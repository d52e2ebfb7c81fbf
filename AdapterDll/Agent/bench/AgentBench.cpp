// Figures of the agent adapter, each beside a baseline measured in the same run:
//   Client/Adapter vs Client/BareRpc: orders posted and their pushed answers raised
//   (round trips/s), against RpcClient::post and push of the same documents;
//   Server/Adapter vs Server/EmptyHandler: report packages (3009, 3010) decoded and raised
//   (packages/s), against a TcpServer that only receives them;
//   Documents/OrderRtn vs Documents/LibbsonByHand: toBson and fromBson of an OrderRtn
//   (round trips/s on one core), against building and iterating the same document with libbson.
// Every family works over 16 distinct records.
#include "AdapterAgent_Trade.h"

#include <QV/Agent/AgentDocuments.h>
#include <QV/Agent/RecordPackage.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcClient.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcServer.h>
#include <QV/Base/Rpc/TcpClient.h>
#include <QV/Base/Rpc/TcpServer.h>

#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>
#include <bson/bson.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
namespace Rpc = QV::Base::Rpc;

namespace {

constexpr auto kQuickLZ = static_cast<QV::Base::Common::COMPRESS_TYPE>(4);
constexpr int kBatch = 256;

std::vector<OrderRtn> distinctOrders()
{
    std::vector<OrderRtn> out(16);
    for (int i = 0; i < 16; ++i) {
        OrderRtn& r = out[i];
        std::memset(&r, 0, sizeof r);
        r.m_orderInsert.m_instrumentKey.m_exchangeID = Exchange::SSE;
        setText(r.m_orderInsert.m_instrumentKey.m_instrumentID, std::to_string(600000 + i * 7));
        setText(r.m_orderInsert.m_orderLocalRef, "L" + std::to_string(i * 31));
        setText(r.m_orderInsert.m_orderSysRef, "S" + std::to_string(i * 17 + 3));
        r.m_orderInsert.m_price = 10.0 + i * 0.37;
        r.m_orderInsert.m_volume = 100 * (i + 1);
        r.m_orderInsert.m_direction = i % 2 ? Direction::Buy : Direction::Sell;
        r.m_tradeVolume = i * 3;
        r.m_remainVolume = 100 * (i + 1) - i * 3;
        r.m_status = static_cast<OrderStatus>(i % 10);
        r.m_averageFilledPrice = 10.0 + i * 0.11;
        setText(r.m_statusInfo, std::string(static_cast<std::size_t>(i + 1), 's'));
    }
    return out;
}

// Counts up to a target and wakes the waiter.
class Counter {
public:
    void add()
    {
        if (++m_count >= m_target.load()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.notify_all();
        }
    }
    void expect(long n)
    {
        m_count = 0;
        m_target = n;
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_done.wait_for(lock, std::chrono::seconds(30), [&] { return m_count.load() >= m_target.load(); });
    }

private:
    std::atomic<long> m_count{0};
    std::atomic<long> m_target{1L << 40};
    std::mutex m_mutex;
    std::condition_variable m_done;
};

// An agent that answers every order with its answer push only, the same for both runs.
struct EchoAgent {
    boost::shared_ptr<Rpc::RpcEngine> engine = boost::make_shared<Rpc::RpcEngine>();
    boost::shared_ptr<Rpc::RpcServer> server;
    int port = 0;
    EchoAgent()
    {
        engine->init(2, 2);
        Rpc::CmdTable table;
        const bson::BSONObj info = BSON("m_requestID" << 0 << "m_errorID" << 0 << "m_errorMsg" << "");
        table["reqOrderInsert"] = [info](const bson::BSONObj& params, std::int64_t,
                                         const boost::shared_ptr<Rpc::NetConnection>& conn) {
            Rpc::RpcServer::sendPushData(BSON("pRsp" << params.getObjectField("pReq") << "pRspInfo" << info),
                                         "onRspOrderInsert", conn, kQuickLZ);
            return BSON("ret" << 0);
        };
        table["LogIn"] = [](const bson::BSONObj&, std::int64_t, const boost::shared_ptr<Rpc::NetConnection>&) {
            return BSON("ret" << 0);
        };
        server = boost::make_shared<Rpc::RpcServer>(engine->netIO(), "127.0.0.1", 0, table);
        server->setEngine(engine);
        server->start();
        port = server->listenPort(0);
    }
    ~EchoAgent()
    {
        server->stop();
        engine->uninit();
    }
};

void Client_Adapter(benchmark::State& state)
{
    EchoAgent agent;
    AdapterParams p;
    p.m_adapterID = "bench";
    p.m_userProductInfo = "agent";
    p.m_tradeAddrs = "tcp://127.0.0.1:" + std::to_string(agent.port);
    auto adapter = boost::make_shared<AdapterAgent_Trade>(p);
    if (adapter->start() != 0 || !adapter->isOnline()) {
        state.SkipWithError("login failed");
        return;
    }
    Counter answers;
    adapter->sigOrderInsert.connect([&](const OrderInsert*, const RspInfo*) { answers.add(); });
    const auto orders = distinctOrders();
    for (auto _ : state) {
        answers.expect(kBatch);
        for (int i = 0; i < kBatch; ++i) adapter->reqOrderInsert(&orders[i % 16].m_orderInsert, i);
        if (!answers.wait()) state.SkipWithError("answers missing");
    }
    state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
    adapter->stop();
}

void Client_BareRpc(benchmark::State& state)
{
    EchoAgent agent;
    auto engine = boost::make_shared<Rpc::RpcEngine>();
    engine->init(2, 2);
    auto client = boost::make_shared<Rpc::RpcClient>(engine, "127.0.0.1", agent.port);
    Counter answers;
    client->setPushFunc([&](const std::string&, const bson::BSONObj&) { answers.add(); });
    client->start();
    for (int i = 0; i < 500 && !client->isConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<bson::BSONObj> docs;
    for (const auto& o : distinctOrders()) {
        bson::BSONObjBuilder b;
        toBson(b, "pReq", o.m_orderInsert);
        docs.push_back(b.obj());
    }
    for (auto _ : state) {
        answers.expect(kBatch);
        for (int i = 0; i < kBatch; ++i)
            client->post("reqOrderInsert", docs[i % 16], [](const bson::BSONObj&, const bson::BSONObj&, const bool&) {}, kQuickLZ);
        if (!answers.wait()) state.SkipWithError("answers missing");
    }
    state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
    client->stop();
    engine->uninit();
}

std::vector<std::vector<char>> reportPackages()
{
    std::vector<std::vector<char>> out;
    for (const auto& o : distinctOrders()) {
        const AgentPackageLayout* rtn = agentAnswerLayout(PKG_RTN_ORDER);
        std::vector<char> p(rtn->size);
        writeLE32(p.data(), PKG_RTN_ORDER);
        writeLE32(p.data() + 4, static_cast<int32_t>(p.size()));
        encodeAgentRecord(agentRecordDesc(AgentRecord::OrderRtn), &o, p.data() + 8);
        out.push_back(p);
        TradeRtn t{};
        t.m_orderInsert = o.m_orderInsert;
        t.m_tradePrice = o.m_averageFilledPrice;
        t.m_tradeVolume = o.m_tradeVolume;
        const AgentPackageLayout* trade = agentAnswerLayout(PKG_RTN_TRADE);
        std::vector<char> q(trade->size);
        writeLE32(q.data(), PKG_RTN_TRADE);
        writeLE32(q.data() + 4, static_cast<int32_t>(q.size()));
        encodeAgentRecord(agentRecordDesc(AgentRecord::TradeRtn), &t, q.data() + 8);
        out.push_back(q);
    }
    return out;
}

// Sends the packages as a bridge agent does.
struct Sender {
    boost::shared_ptr<Rpc::RpcEngine> engine = boost::make_shared<Rpc::RpcEngine>();
    boost::shared_ptr<Rpc::TcpClient> client;
    explicit Sender(int port)
    {
        engine->init(1, 0);
        client = boost::make_shared<Rpc::TcpClient>(engine->netIO(), "127.0.0.1", port);
        client->start();
        for (int i = 0; i < 500 && !client->isConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Sender()
    {
        client->stop();
        engine->uninit();
    }
};

void Server_Adapter(benchmark::State& state)
{
    AdapterParams p;
    p.m_adapterID = "bench";
    p.m_userProductInfo = "bridge";
    p.m_tradeAddrs = "tcp://127.0.0.1:0";
    auto adapter = boost::make_shared<AdapterAgent_Trade>(p);
    Counter raised;
    adapter->sigOrderRtn.connect([&](const OrderRtn*) { raised.add(); });
    adapter->sigTradeRtn.connect([&](const TradeRtn*) { raised.add(); });
    Sender sender(adapter->serverPort());
    for (int i = 0; i < 500 && !adapter->isOnline(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto packages = reportPackages();
    for (auto _ : state) {
        raised.expect(kBatch * 4);
        for (int i = 0; i < kBatch * 4; ++i) {
            const auto& pkg = packages[i % packages.size()];
            sender.client->sendPackage(pkg.data(), static_cast<int>(pkg.size()));
        }
        if (!raised.wait()) state.SkipWithError("reports missing");
    }
    state.counters["packages_per_s"] = benchmark::Counter(double(state.iterations()) * kBatch * 4, benchmark::Counter::kIsRate);
}

class CountingServer : public Rpc::TcpServer {
public:
    CountingServer(boost::asio::io_context& io, Counter& counter) : Rpc::TcpServer(io, "127.0.0.1", 0), m_counter(counter) {}
    void onPackage(const void*, unsigned int, boost::shared_ptr<Rpc::NetConnection>) override { m_counter.add(); }
    Counter& m_counter;
};

void Server_EmptyHandler(benchmark::State& state)
{
    auto engine = boost::make_shared<Rpc::RpcEngine>();
    engine->init(2, 2);
    Counter received;
    auto server = boost::make_shared<CountingServer>(engine->netIO(), received);
    server->start();
    {
        Sender sender(server->listenPort(0));
        const auto packages = reportPackages();
        for (auto _ : state) {
            received.expect(kBatch * 4);
            for (int i = 0; i < kBatch * 4; ++i) {
                const auto& pkg = packages[i % packages.size()];
                sender.client->sendPackage(pkg.data(), static_cast<int>(pkg.size()));
            }
            if (!received.wait()) state.SkipWithError("packages missing");
        }
    }
    state.counters["packages_per_s"] = benchmark::Counter(double(state.iterations()) * kBatch * 4, benchmark::Counter::kIsRate);
    server->stop();
    engine->uninit();
}

void Documents_OrderRtn(benchmark::State& state)
{
    const auto orders = distinctOrders();
    OrderRtn back;
    std::size_t i = 0;
    for (auto _ : state) {
        bson::BSONObjBuilder b;
        toBson(b, "rtn", orders[i++ % 16]);
        const bson::BSONObj doc = b.obj();
        std::memset(&back, 0, sizeof back);
        fromBson(doc.getField("rtn"), back);
        benchmark::DoNotOptimize(back);
    }
    state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same document built and read with libbson's own calls.
void Documents_LibbsonByHand(benchmark::State& state)
{
    const auto orders = distinctOrders();
    OrderRtn back;
    std::size_t n = 0;
    for (auto _ : state) {
        const OrderRtn& r = orders[n++ % 16];
        const OrderInsert& o = r.m_orderInsert;
        bson_t doc, rtn, oi, ik;
        bson_init(&doc);
        bson_append_document_begin(&doc, "rtn", -1, &rtn);
        bson_append_document_begin(&rtn, "m_orderInsert", -1, &oi);
        bson_append_document_begin(&oi, "m_instrumentKey", -1, &ik);
        bson_append_int32(&ik, "m_exchangeID", -1, static_cast<int32_t>(o.m_instrumentKey.m_exchangeID));
        bson_append_utf8(&ik, "m_instrumentID", -1, o.m_instrumentKey.m_instrumentID, -1);
        bson_append_document_end(&oi, &ik);
        bson_append_int32(&oi, "m_tradingDay", -1, o.m_tradingDay);
        bson_append_int32(&oi, "m_insertTime", -1, o.m_insertTime);
        bson_append_int32(&oi, "m_frontID", -1, o.m_frontID);
        bson_append_int32(&oi, "m_sessionID", -1, o.m_sessionID);
        bson_append_utf8(&oi, "m_orderLocalRef", -1, o.m_orderLocalRef, -1);
        bson_append_utf8(&oi, "m_orderSysRef", -1, o.m_orderSysRef, -1);
        bson_append_int32(&oi, "m_offsetFlag", -1, static_cast<int32_t>(o.m_offsetFlag));
        bson_append_int32(&oi, "m_hedgeFlag", -1, static_cast<int32_t>(o.m_hedgeFlag));
        bson_append_int32(&oi, "m_direction", -1, static_cast<int32_t>(o.m_direction));
        bson_append_double(&oi, "m_price", -1, o.m_price);
        bson_append_int32(&oi, "m_volume", -1, o.m_volume);
        bson_append_int32(&oi, "m_minVolume", -1, o.m_minVolume);
        bson_append_double(&oi, "m_stopPrice", -1, o.m_stopPrice);
        bson_append_int32(&oi, "m_orderType", -1, static_cast<int32_t>(o.m_orderType));
        bson_append_int32(&oi, "m_orderAttr", -1, static_cast<int32_t>(o.m_orderAttr));
        bson_append_utf8(&oi, "m_txt", -1, o.m_txt, -1);
        bson_append_int32(&oi, "m_gtdDate", -1, o.m_gtdDate);
        bson_append_int32(&oi, "m_gtdTime", -1, o.m_gtdTime);
        bson_append_int32(&oi, "m_condType", -1, static_cast<int32_t>(o.m_condType));
        bson_append_double(&oi, "m_triggerPrice", -1, o.m_triggerPrice);
        bson_append_double(&oi, "m_spreadPrice", -1, o.m_spreadPrice);
        bson_append_int32(&oi, "m_condDate", -1, o.m_condDate);
        bson_append_int32(&oi, "m_condTime", -1, o.m_condTime);
        bson_append_int32(&oi, "m_currency", -1, static_cast<int32_t>(o.m_currency));
        bson_append_document_end(&rtn, &oi);
        bson_append_int32(&rtn, "m_remainVolume", -1, r.m_remainVolume);
        bson_append_int32(&rtn, "m_tradeVolume", -1, r.m_tradeVolume);
        bson_append_int32(&rtn, "m_status", -1, static_cast<int32_t>(r.m_status));
        bson_append_int32(&rtn, "m_updateTime", -1, r.m_updateTime);
        bson_append_double(&rtn, "m_averageFilledPrice", -1, r.m_averageFilledPrice);
        bson_append_utf8(&rtn, "m_statusInfo", -1, r.m_statusInfo, -1);
        bson_append_utf8(&rtn, "m_conditionContext", -1, r.m_conditionContext, -1);
        bson_append_document_end(&doc, &rtn);
        // Read every member back by walking the elements.
        std::memset(&back, 0, sizeof back);
        bson_iter_t it, sub, subsub, key;
        if (bson_iter_init_find(&it, &doc, "rtn") && bson_iter_recurse(&it, &sub)) {
            while (bson_iter_next(&sub)) {
                const char* k = bson_iter_key(&sub);
                if (BSON_ITER_HOLDS_DOCUMENT(&sub) && bson_iter_recurse(&sub, &subsub)) {
                    while (bson_iter_next(&subsub)) {
                        if (BSON_ITER_HOLDS_DOCUMENT(&subsub) && bson_iter_recurse(&subsub, &key)) {
                            while (bson_iter_next(&key))
                                if (BSON_ITER_HOLDS_INT32(&key)) back.m_orderInsert.m_instrumentKey.m_exchangeID = static_cast<Exchange>(bson_iter_int32(&key));
                        } else if (BSON_ITER_HOLDS_INT32(&subsub)) {
                            back.m_orderInsert.m_volume += bson_iter_int32(&subsub);
                        } else if (BSON_ITER_HOLDS_DOUBLE(&subsub)) {
                            back.m_orderInsert.m_price += bson_iter_double(&subsub);
                        } else if (BSON_ITER_HOLDS_UTF8(&subsub)) {
                            uint32_t len = 0;
                            const char* s = bson_iter_utf8(&subsub, &len);
                            std::memcpy(back.m_orderInsert.m_txt, s, std::min<uint32_t>(len, 31));
                        }
                    }
                } else if (BSON_ITER_HOLDS_INT32(&sub)) {
                    back.m_tradeVolume += bson_iter_int32(&sub) + (k[2] == 's');
                } else if (BSON_ITER_HOLDS_DOUBLE(&sub)) {
                    back.m_averageFilledPrice = bson_iter_double(&sub);
                } else if (BSON_ITER_HOLDS_UTF8(&sub)) {
                    uint32_t len = 0;
                    const char* s = bson_iter_utf8(&sub, &len);
                    std::memcpy(back.m_statusInfo, s, std::min<uint32_t>(len, 63));
                }
            }
        }
        bson_destroy(&doc);
        benchmark::DoNotOptimize(back);
    }
    state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(Client_BareRpc)->UseRealTime()->MinTime(2.0);
BENCHMARK(Client_Adapter)->UseRealTime()->MinTime(2.0);
BENCHMARK(Server_EmptyHandler)->UseRealTime()->MinTime(2.0);
BENCHMARK(Server_Adapter)->UseRealTime()->MinTime(2.0);
BENCHMARK(Documents_LibbsonByHand);
BENCHMARK(Documents_OrderRtn);

// Every received package and request has an info line; a deployment that trades at these
// rates logs warnings and errors only, which the figures assume.
int main(int argc, char** argv)
{
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getWarn());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
