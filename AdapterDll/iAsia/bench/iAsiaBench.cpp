// "Load Order" push lines turned into order and fill reports, against the line splitter
// alone over the same bytes. Prints the lines per second of both.
#include "AdapteriAsia_Trade.h"
#include "iAsiaLineSplitter.h"

#include <QV/Base/Adapter/TextField.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;

namespace {

constexpr int kLines = 64;

std::vector<std::string> pushLines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        std::vector<std::string> f(28, "");
        f[0] = "P";
        f[1] = "0";
        f[2] = "Load Order";
        f[3] = std::to_string(100000 + i);
        f[4] = "T" + std::to_string(500000 + i);
        f[5] = "C1001";
        f[6] = "20240102093" + std::to_string(100 + i % 60).substr(1) + "0";
        f[7] = "HK;H;" + std::to_string(700 + i);
        f[8] = i % 2 ? "Buy" : "Sell";
        f[9] = std::to_string(300 + i) + ".25";
        f[10] = std::to_string(100 * (i + 1));
        f[11] = f[10];
        f[12] = "0";
        f[13] = "Filled";
        f[21] = "R" + std::to_string(i);
        std::string line;
        for (std::size_t n = 0; n < f.size(); ++n) line += (n ? "\t" : "") + f[n];
        lines.push_back(line + "\r\n");
    }
    return lines;
}

void SplitterOnly(benchmark::State& state)
{
    const auto lines = pushLines();
    iAsiaLineSplitter splitter;
    std::string line;
    std::vector<std::string> fields;
    std::size_t n = 0;
    for (auto _ : state) {
        const std::string& l = lines[n++ % kLines];
        splitter.append(l.data(), l.size());
        splitter.next(line);
        iAsiaLineSplitter::splitFields(line, fields);
        benchmark::DoNotOptimize(fields.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void PushToReports(benchmark::State& state)
{
    const auto lines = pushLines();
    AdapterParams p;
    p.m_userID = "C1001";
    p.m_operWay = "7";
    AdapteriAsia_Trade adapter(p);
    long reports = 0;
    adapter.sigOrderRtn.connect([&](const OrderRtn*) { ++reports; });
    adapter.sigTradeRtn.connect([&](const TradeRtn*) { ++reports; });
    std::vector<OrderInsert> orders(kLines);
    for (int i = 0; i < kLines; ++i) {
        std::memset(&orders[i], 0, sizeof orders[i]);
        setText(orders[i].m_orderLocalRef, "R" + std::to_string(i));
        orders[i].m_volume = 100 * (i + 1);
    }
    iAsiaLineSplitter splitter;
    std::string line;
    std::vector<std::string> fields;
    std::size_t n = 0;
    for (auto _ : state) {
        const std::size_t i = n++ % kLines;
        // The filled order leaves the book; it comes back as a sent order for the next round
        // (a map insert, counted with the push).
        adapter.enterOrder(orders[i], "S");
        const std::string& l = lines[i];
        splitter.append(l.data(), l.size());
        splitter.next(line);
        iAsiaLineSplitter::splitFields(line, fields);
        adapter.handlePush(fields);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["reports"] = static_cast<double>(reports);
}

BENCHMARK(SplitterOnly);
BENCHMARK(PushToReports);

} // namespace

BENCHMARK_MAIN();
