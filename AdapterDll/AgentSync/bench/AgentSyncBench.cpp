// Figures of the synchronous agent adapter, each beside a baseline measured in the same run:
//   Orders/Adapter vs Orders/BareRpc: reqOrderInsert from four threads against the loopback
//   agent (calls/s), against bare RpcClient::call of the same order documents;
//   Read/OrderQuery1000: a 1,000-row order query answer read into the caller's list;
//   Query1000/Adapter vs Query1000/NoTextForms: a 1,000-row order query through the adapter
//   with debug lines off, against the same call and hand-over without any text-form code.
// Orders cycle through 16 distinct records.
#include "AdapterExAgent_Trade.h"

#include <QV/Agent/SyncDocuments.h>
#include <QV/Agent/TradeAdapterExAgentApi.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Rpc/RpcClient.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Testing/SyncTradeAgent.h>

#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
namespace Rpc = QV::Base::Rpc;

namespace {

std::vector<OrderInsertEx> distinctOrders()
{
    std::vector<OrderInsertEx> out(16);
    for (int i = 0; i < 16; ++i) {
        OrderInsertEx& o = out[i];
        setText(o.m_userID, "U" + std::to_string(i));
        setText(o.m_accountID, "A0001");
        o.m_instrumentKey.m_exchangeID = Exchange::SSE;
        // Queued orders: the book keeps no fills or positions for them.
        setText(o.m_instrumentKey.m_instrumentID, "Q" + std::to_string(600000 + i * 7));
        setText(o.m_orderLocalRef, "L" + std::to_string(i * 31));
        o.m_price = 10.0 + i * 0.37;
        o.m_volume = 100 * (i + 1);
        o.m_direction = i % 2 ? Direction::Buy : Direction::Sell;
        setText(o.m_user.m_userID, "U" + std::to_string(i));
        setText(o.m_user.m_password, "secret");
    }
    return out;
}

// One agent and one adapter for the whole run (benchmarks with threads share them).
struct World {
    QV::Testing::SyncTradeAgent agent;
    std::unique_ptr<AdapterExAgent_Trade> adapter;
    boost::shared_ptr<Rpc::RpcEngine> engine;
    boost::shared_ptr<Rpc::RpcClient> bare;
    std::vector<OrderInsertEx> orders = distinctOrders();

    World()
    {
        agent.start();
        AdapterParams p;
        p.m_tradeAddrs = "tcp://127.0.0.1:" + std::to_string(agent.port());
        adapter = std::make_unique<AdapterExAgent_Trade>(p);
        adapter->start();
        engine = boost::make_shared<Rpc::RpcEngine>();
        engine->init(2, 2);
        bare = boost::make_shared<Rpc::RpcClient>(engine, "127.0.0.1", agent.port());
        bare->start();
        // Both links up before anything is measured.
        UserInfo u{};
        setText(u.m_password, "secret");
        for (int tries = 0; tries < 1000 && adapter->login(&u).m_errorID != 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        UserLoginReqEx login{};
        login.m_user = u;
        bson::BSONObjBuilder params;
        toBson(params, "req", login);
        const bson::BSONObj loginDoc = params.obj();
        for (int tries = 0; tries < 1000; ++tries) {
            try {
                bare->call("login", loginDoc, static_cast<QV::Base::Common::COMPRESS_TYPE>(0));
                break;
            } catch (const bson::BSONObj&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~World()
    {
        bare->stop();
        engine->uninit();
        adapter->stop();
        agent.stop();
    }
};

World& world()
{
    static World w;
    return w;
}

// Its own agent, whose book holds exactly 1,000 working orders.
World& queryWorld()
{
    static World w;
    static const bool filled = [] {
        for (int i = 0; i < 1000; ++i) {
            OrderInsertEx o = w.orders[static_cast<std::size_t>(i) % w.orders.size()];
            w.adapter->reqOrderInsert(&o);
        }
        return true;
    }();
    (void)filled;
    return w;
}

void Orders_BareRpc(benchmark::State& state)
{
    World& w = world();
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 4;
    for (auto _ : state) {
        const OrderInsertEx& o = w.orders[i++ % w.orders.size()];
        bson::BSONObjBuilder params;
        toBson(params, "req", o);
        const bson::BSONObj answer = w.bare->call("reqOrderInsert", params.obj(), static_cast<QV::Base::Common::COMPRESS_TYPE>(0));
        benchmark::DoNotOptimize(answer.objsize());
    }
    state.SetItemsProcessed(state.iterations());
}

void Orders_Adapter(benchmark::State& state)
{
    World& w = world();
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 4;
    for (auto _ : state) {
        OrderInsertEx o = w.orders[i++ % w.orders.size()];
        const RspInfo info = w.adapter->reqOrderInsert(&o);
        if (info.m_errorID != 0) state.SkipWithError(info.m_errorMsg);
        benchmark::DoNotOptimize(o.m_orderSysRef[0]);
    }
    state.SetItemsProcessed(state.iterations());
}

bson::BSONObj thousandRows()
{
    std::vector<OrderQryRspEx> rows(1000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        OrderQryRspEx& r = rows[i];
        setText(r.m_posiStr, std::to_string(i + 1));
        r.m_orderRtn.m_orderInsert.m_instrumentKey.m_exchangeID = Exchange::SSE;
        setText(r.m_orderRtn.m_orderInsert.m_instrumentKey.m_instrumentID, std::to_string(600000 + i));
        setText(r.m_orderRtn.m_orderInsert.m_orderSysRef, "A" + std::to_string(i));
        r.m_orderRtn.m_orderInsert.m_price = 10.0 + static_cast<double>(i % 100) * 0.01;
        r.m_orderRtn.m_orderInsert.m_volume = 100;
        setText(r.m_orderRtn.m_statusInfo, "queued");
        r.m_fee = 1.5;
    }
    const bool last = true;
    bson::BSONObjBuilder b;
    toBsonListWrapper(b, "ret", RspInfo{}, rows, &last);
    return b.obj();
}

void Read_OrderQuery1000(benchmark::State& state)
{
    const bson::BSONObj answer = thousandRows();
    for (auto _ : state) {
        OrderQryRspExWithHeader w;
        fromBsonWrapper(answer.getField("ret"), w, true);
        std::list<OrderQryRspEx> callers;
        callers.swap(w.m_rspBody);
        benchmark::DoNotOptimize(callers.size());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void Query1000_NoTextForms(benchmark::State& state)
{
    World& w = queryWorld();
    // The agent API alone: the call, the reading and the hand-over into the caller's list.
    auto api = boost::make_shared<TradeAdapterExAgentApi>(w.engine, "127.0.0.1", static_cast<uint16_t>(w.agent.port()));
    api->start();
    OrderQryReqEx req{};
    req.m_qryRange.m_rowCount = 100000;
    std::list<OrderQryRspEx> rows;
    bson::BSONObj err;
    while (api->reqQryOrder(&req, &err).m_rspBody.empty()) {
        err = bson::BSONObj();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto _ : state) {
        bson::BSONObj e;
        auto answer = api->reqQryOrder(&req, &e);
        rows.swap(answer.m_rspBody);
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    api->stop();
}

void Query1000_Adapter(benchmark::State& state)
{
    World& w = queryWorld();
    OrderQryReqEx req{};
    req.m_qryRange.m_rowCount = 100000;
    std::list<OrderQryRspEx> rows;
    bool last = false;
    for (auto _ : state) {
        w.adapter->reqQryOrder(&req, rows, last);
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}

} // namespace

BENCHMARK(Orders_BareRpc)->Threads(4)->UseRealTime()->MinTime(2.0);
BENCHMARK(Orders_Adapter)->Threads(4)->UseRealTime()->MinTime(2.0);
BENCHMARK(Read_OrderQuery1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Query1000_NoTextForms)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Query1000_Adapter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Debug lines off, as a deployment at these rates runs: the text forms must then cost nothing.
int main(int argc, char** argv)
{
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getWarn());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
