// Figures of the Vozud adapter: orders through the loopback server and back, pushed
// reports through inflate, XML and the strand (beside zlib and pugixml alone on the same
// messages), and a 1,000-row order answer read into records.
#include "AdapterVozud_Trade.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Testing/VozudServer.h>

#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace QV::Base::Adapter;
using QV::Testing::VozudServer;

namespace {

// The host's level: information and above.
void infoLevel()
{
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
}

AdapterParams params(const std::string& addrs)
{
    infoLevel();
    AdapterParams p;
    p.m_tradeAddrs = addrs;
    p.m_userID = "vozud01";
    p.m_passwordT = "vz-Secret-77";
    p.m_investorID = "C1001";
    p.m_sessionCount = 1;
    return p;
}

struct Counter {
    std::mutex m;
    std::condition_variable cv;
    long n = 0;
    void add()
    {
        std::lock_guard<std::mutex> l(m);
        ++n;
        cv.notify_all();
    }
    bool waitFor(long target)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(60), [&] { return n >= target; });
    }
};

// 16 different notifications, so no one message is learnt.
std::vector<std::string> notifications()
{
    std::vector<std::string> out;
    for (int i = 0; i < 16; ++i) {
        const bool trade = i % 2 == 1;
        std::string t = std::string("<message type=\"") + (trade ? "trade_notification" : "order_notification") +
                        "\" msgnum=\"0\">\n    <reference>R" + std::to_string(i) + "</reference>\n    <order_no>V" +
                        std::to_string(100000 + i) + "</order_no>\n    <client_acc_code>C1001</client_acc_code>\n"
                        "    <exchange_code>" + (i % 3 ? "HKEX" : "US") + "</exchange_code>\n    <product_code>" +
                        std::to_string(700 + i) + "</product_code>\n    <bs_flag>B</bs_flag>\n    <order_type>L</order_type>\n"
                        "    <ccy>HKD</ccy>\n    <qty>" + std::to_string(100 * (i + 1)) + "</qty>\n    <price>" +
                        std::to_string(300 + i) + ".2</price>\n    <exec_qty>100</exec_qty>\n    <exec_price>300.1</exec_price>\n"
                        "    <order_status>PEX</order_status>\n    <create_time>2026-12-17 09:30:15</create_time>\n"
                        "    <updated_time>2026-12-17 09:31:15</updated_time>\n";
        if (trade)
            t += "    <trades>\n        <trade>\n            <trade_id>T%</trade_id>\n            <price>300.1</price>\n"
                 "            <qty>100</qty>\n            <create_time>2026-12-17 09:31:15</create_time>\n"
                 "        </trade>\n    </trades>\n";
        out.push_back(t + "</message>\n");
    }
    return out;
}

void BM_OrdersThroughTheServerAndBack(benchmark::State& state)
{
    VozudServer server;
    server.start();
    AdapterVozud_Trade adapter(params(server.tradeAddrs()));
    Counter login, answers;
    adapter.sigUserLogin.connect([&](const UserLoginRsp*, const RspInfo*) { login.add(); });
    adapter.sigOrderInsert.connect([&](const OrderInsert*, const RspInfo* i) {
        if (i->m_errorID == 0) answers.add();
    });
    adapter.start();
    login.waitFor(1);
    server.waitFor("os_order", 2);
    long sent = 0;
    OrderInsert o;
    std::memset(&o, 0, sizeof o);
    setText(o.m_accountID, "C1001");
    o.m_instrumentKey.m_exchangeID = Exchange::HKEX;
    setText(o.m_instrumentKey.m_instrumentID, "00700");
    o.m_direction = Direction::Buy;
    o.m_orderType = OrderType::Limit;
    o.m_volume = 100;
    o.m_price = 368.2;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 2000; ++i) {
            setText(o.m_orderLocalRef, "B" + std::to_string(++sent));
            adapter.reqOrderInsert(&o, static_cast<int>(sent));
        }
        if (!answers.waitFor(sent)) state.SkipWithError("not every order was answered");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["orders/s"] = benchmark::Counter(double(sent), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(sent);
    adapter.stop();
}
BENCHMARK(BM_OrdersThroughTheServerAndBack)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PushedReports(benchmark::State& state)
{
    AdapterVozud_Trade adapter(params("tcp://127.0.0.1:1;tcp://127.0.0.1:1;site=A;station=B;x"));
    Counter raised;
    adapter.sigOrderRtn.connect([&](const OrderRtn*) { raised.add(); });
    const auto texts = notifications();
    long n = 0;
    for (auto _ : state) {
        // 10,000 bodies made beforehand, each trade with an id of its own.
        state.PauseTiming();
        std::vector<std::string> bodies;
        for (int round = 0; round < 625; ++round)
            for (const std::string& text : texts) {
                std::string t = text;
                const auto at = t.find("T%");
                if (at != std::string::npos) t.replace(at, 2, "T" + std::to_string(n + long(bodies.size())));
                bodies.push_back(VozudServer::deflate(t));
            }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& b : bodies) adapter.onPackage(b.data(), static_cast<unsigned>(b.size()));
        n += long(bodies.size());
        if (!raised.waitFor(n)) state.SkipWithError("reports were lost");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["notifications/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PushedReports)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Baseline of the same run: zlib's inflate and a pugixml parse of the same messages alone.
void BM_PushedReportsBaseline(benchmark::State& state)
{
    const auto texts = notifications();
    std::vector<std::string> bodies;
    for (const auto& t : texts) bodies.push_back(VozudServer::deflate(t));
    std::string out(1 << 16, '\0');
    long n = 0;
    for (auto _ : state) {
        for (int round = 0; round < 625; ++round)
            for (const auto& b : bodies) {
                z_stream z{};
                inflateInit2(&z, -15);
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data()));
                z.avail_in = static_cast<uInt>(b.size());
                z.next_out = reinterpret_cast<Bytef*>(&out[0]);
                z.avail_out = static_cast<uInt>(out.size());
                inflate(&z, Z_FINISH);
                const std::size_t len = out.size() - z.avail_out;
                inflateEnd(&z);
                pugi::xml_document doc;
                doc.load_buffer(out.data(), len);
                benchmark::DoNotOptimize(doc.document_element());
                ++n;
            }
    }
    state.counters["notifications/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PushedReportsBaseline)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_MultiOrderResponseOf1000Rows(benchmark::State& state)
{
    std::string text = "<message type=\"multi_order_response\" msgnum=\"7\">\n";
    for (int i = 0; i < 1000; ++i)
        text += "    <order>\n        <reference>R" + std::to_string(i) + "</reference>\n        <order_no>V" +
                std::to_string(i) + "</order_no>\n        <client_acc_code>C1001</client_acc_code>\n"
                "        <exchange_code>HKEX</exchange_code>\n        <product_code>00700</product_code>\n"
                "        <bs_flag>B</bs_flag>\n        <order_type>L</order_type>\n        <ccy>HKD</ccy>\n"
                "        <qty>400</qty>\n        <price>368.2</price>\n        <exec_qty>100</exec_qty>\n"
                "        <outstand_qty>300</outstand_qty>\n        <exec_price>368.1</exec_price>\n"
                "        <order_status>PEX</order_status>\n        <reject_reason></reject_reason>\n"
                "        <create_time>2026-12-17 09:30:15</create_time>\n"
                "        <updated_time>2026-12-17 09:31:15</updated_time>\n    </order>\n";
    text += "</message>\n";
    for (auto _ : state) {
        // Parsed once, as the dispatcher does, then read.
        pugi::xml_document doc;
        VozudClient::parse(text.data(), text.size(), doc);
        std::vector<OrderQryRsp> rows;
        VozudClient::getMulti_order_response(doc.document_element(), rows);
        if (rows.size() != 1000) state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetLabel("limit 5 ms per answer");
}
BENCHMARK(BM_MultiOrderResponseOf1000Rows)->Unit(benchmark::kMillisecond);

} // namespace
