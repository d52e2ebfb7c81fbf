// Quote and trade messages per second decoded into records: framing and conversion of a
// stream of distinct messages.
#include "MHUSAConverter.h"
#include "UsFeedFramer.h"

#include <QV/Testing/UsFeedServer.h>

#include <benchmark/benchmark.h>

using namespace QV::Base::Adapter;
using QV::Testing::UsFeedServer;

static void QuotesAndTradesDecoded(benchmark::State& state)
{
    MHUSAConverter conv("BENCH", [](int32_t& d, int32_t& t) {
        d = 20240102;
        t = 170000000;
    });
    InstrumentStatus status;
    bool line;
    std::string stream;
    for (int c = 0; c < 100; ++c) {
        const std::string code = "C" + std::to_string(c);
        stream += UsFeedServer::codeList(code, "", "XNAS");
    }
    for (int n = 0; n < 10000; ++n) {
        const std::string code = "C" + std::to_string(n % 100);
        stream += UsFeedServer::quote(code, "XNAS", 20240102, 93000000 + n, 100 + n % 7, n);
        stream += UsFeedServer::trade(code, 20240102, 93000000 + n, n, 100 + n % 7, 100);
    }
    int64_t records = 0;
    for (auto _ : state) {
        UsFeedFramer framer;
        framer.append(stream.data(), stream.size());
        uint8_t type;
        std::string body;
        L1Tick tick;
        L2Trade trade;
        while (framer.pop(type, body) == UsFeedFramer::Result::Frame) {
            if (type == 10) conv.handleCodeList(body, status, line);
            else if (type == 7) records += conv.parseToL1Tick(body, tick) ? 1 : 0;
            else if (type == 8) records += conv.parseToL2Trade(body, trade) ? 1 : 0;
        }
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(QuotesAndTradesDecoded)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
