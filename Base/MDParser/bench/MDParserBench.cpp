// Messages per second per core for each input format, and the time of one full Shanghai
// MKTDT00 snapshot file of 15,000 lines. Each format runs over many distinct messages so
// the branch predictor cannot learn one input; each has a baseline in the same run (a
// plain pass over the same bytes, the framing alone, or the FAST decoder alone).
#include "../tests/Fixtures.h"

#include <QV/Base/MDParser/SZBinaryBuffer.h>

#include <fast/Decoder.h>
#include <fast/Encoder.h>
#include <fast/ProgramDecoder.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace mdtest;
using QV::Base::MDParser::MDParser;

namespace {

// ---- Shanghai text --------------------------------------------------------------------

// 16 variants of a 15,000-line file: 500 indices, 11,000 MD002, 1,000 MD003, 2,500 MD004.
const std::vector<std::vector<char>>& shanghaiFiles()
{
    static std::vector<std::vector<char>> files = [] {
        std::vector<std::vector<char>> out;
        for (int v = 0; v < 16; ++v) {
            std::string lines;
            lines.reserve(15000 * 410);
            auto num = [&](int code) { return std::to_string(100000 + code * 7 + v); };
            for (int i = 0; i < 500; ++i) {
                IndexLine l;
                l.code = std::to_string(1000 + i).insert(0, "00");
                l.volume = num(i) + "00";
                l.turnover = num(i) + ".55";
                l.last = std::to_string(3000 + i % 97 + v) + ".1234";
                lines += l.text();
            }
            auto stockLines = [&](const char* kind, int first, int count) {
                for (int i = first; i < first + count; ++i) {
                    StockLine l;
                    l.kind = kind;
                    l.code = std::to_string(600000 + i);
                    l.volume = num(i);
                    l.turnover = num(i) + "0.00";
                    l.last = std::to_string(10 + i % 50) + "." + std::to_string(10 + v);
                    for (int k = 0; k < 5; ++k) {
                        l.bidPrice[k] = std::to_string(10 + i % 50) + "." + std::to_string(50 - k);
                        l.askPrice[k] = std::to_string(10 + i % 50) + "." + std::to_string(60 + k);
                        l.bidVolume[k] = std::to_string(100 * (k + 1) + v);
                        l.askVolume[k] = std::to_string(200 * (k + 1) + i % 7);
                    }
                    l.iopv = "1.234";
                    lines += l.text();
                }
            };
            stockLines("MD002", 0, 11000);
            stockLines("MD003", 11000, 1000);
            stockLines("MD004", 12000, 2500);
            out.push_back(rawBlock(MsgType::RawMKTDT00, mktdt00("20240105", "10:00:00.000", lines)));
        }
        return out;
    }();
    return files;
}

void BM_ShanghaiText15000Lines(benchmark::State& state)
{
    const auto& files = shanghaiFiles();
    MDParser parser;
    std::int64_t raised = 0;
    parser.sigL1Tick.connect([&](L1Tick* t) { raised += t->m_volume; });
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& f = files[i++ % files.size()];
        parser.parsePackage(f.data(), static_cast<unsigned>(f.size()));
    }
    benchmark::DoNotOptimize(raised);
    state.counters["lines/s"] = benchmark::Counter(15000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShanghaiText15000Lines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: one pass over the same bytes finding the line ends.
void BM_ShanghaiTextBaselineScan(benchmark::State& state)
{
    const auto& files = shanghaiFiles();
    std::size_t i = 0, lines = 0;
    for (auto _ : state) {
        const auto& f = files[i++ % files.size()];
        for (const char* p = f.data(); (p = static_cast<const char*>(std::memchr(p, '\n', f.data() + f.size() - p))); ++p) ++lines;
    }
    benchmark::DoNotOptimize(lines);
}
BENCHMARK(BM_ShanghaiTextBaselineScan)->Unit(benchmark::kMillisecond);

// Baseline: a plain scan that splits the same file into its '|'-separated fields, line by
// line, and sums each field's length and first byte.
void BM_ShanghaiTextBaselineSplit(benchmark::State& state)
{
    const auto& files = shanghaiFiles();
    std::size_t i = 0;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        const auto& f = files[i++ % files.size()];
        const char* p = f.data() + 16;
        const char* end = f.data() + f.size();
        const char* field = p;
        for (; p < end; ++p) {
            if (*p == '|' || *p == '\n') {
                sum += static_cast<std::uint64_t>(p - field) + static_cast<unsigned char>(*field);
                field = p + 1;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["lines/s"] = benchmark::Counter(15000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShanghaiTextBaselineSplit)->Unit(benchmark::kMillisecond);

// ---- Shenzhen binary ------------------------------------------------------------------

// 64 distinct messages: orders, trades and 10-level snapshots with queues, in one chunk.
const std::string& szStream()
{
    static std::string stream = [] {
        std::string s;
        for (int i = 0; i < 16; ++i) {
            std::string code = std::to_string(1 + i);
            code.insert(0, 6 - code.size(), '0');
            s += szOrder(code, 100000 + 100 * i, 10000 + i, i % 2 ? '1' : '2', '2', 20240105093015250LL + i);
            s += szTrade(code, 100000 + 100 * i, 10000 + i, 'F', 20240105093015250LL + i);
            std::vector<SzEntry> entries;
            for (std::uint16_t l = 1; l <= 10; ++l) {
                entries.push_back({"0", 10000000 - 10000 * l - i, 100 * l, l, l, {}});
                entries.push_back({"1", 10000000 + 10000 * l + i, 100 * l, l, l, {}});
            }
            entries[0].queue = {100, 200, 300, 400};
            entries.push_back({"2", 10005000 + i, 0, 0, 0, {}});
            s += szStock(code, "T0", entries);
            s += szIndex("3990" + code.substr(4), {{"3", 10123456789LL + i}, {"xa", 10000000000LL}, {"xc", 10200000000LL}});
        }
        return s;
    }();
    return stream;
}

void BM_SZBinaryMessages(benchmark::State& state)
{
    const std::vector<char> block = rawBlock(MsgType::RawSZBinary, szStream());
    MDParser parser;
    parser.setSzBinaryTickLevel(static_cast<int>(state.range(0)));
    std::int64_t raised = 0;
    parser.sigL1Tick.connect([&](L1Tick*) { ++raised; });
    parser.sigL2Tick.connect([&](L2Tick*) { ++raised; });
    parser.sigL2Index.connect([&](L2Index*) { ++raised; });
    parser.sigL2Order.connect([&](L2Order*) { ++raised; });
    parser.sigL2Trade.connect([&](L2Trade*) { ++raised; });
    for (auto _ : state) parser.parsePackage(block.data(), static_cast<unsigned>(block.size()));
    if (raised != 64 * static_cast<std::int64_t>(state.iterations())) state.SkipWithError("records lost");
    state.SetItemsProcessed(64 * state.iterations());
}
BENCHMARK(BM_SZBinaryMessages)->Arg(1)->Arg(2);

// Baseline: the framing and checksums alone.
void BM_SZBinaryFramingOnly(benchmark::State& state)
{
    const std::string& s = szStream();
    QV::Base::MDParser::SZBinaryBuffer buffer;
    for (auto _ : state) {
        buffer.appendData(s.data(), static_cast<int>(s.size()));
        char* m;
        int n;
        while (buffer.getNextBinaryMsg(m, n) >= 0) benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(64 * state.iterations());
}
BENCHMARK(BM_SZBinaryFramingOnly);

// ---- OMD ------------------------------------------------------------------------------

struct ScratchDirectory {
    std::filesystem::path previous = std::filesystem::current_path(), dir;
    ScratchDirectory()
    {
        char pattern[] = "/tmp/omdbenchXXXXXX";
        dir = mkdtemp(pattern);
        std::filesystem::current_path(dir);
    }
    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
};

// The message mixes of the OMD streams: book changes, trades and statistics per ten messages.
struct OmdMix {
    int books, trades, stats;
};
const OmdMix kOmdMixes[] = {{4, 3, 3}, {5, 3, 2}, {10, 0, 0}};

// A parser with 16 securities, their books filled ten levels deep on both sides.
std::unique_ptr<MDParser> omdParser()
{
    std::unique_ptr<MDParser> parser(new MDParser);
    parser->initOMD("0.01-0.25,0.001;0.25-0.5,0.005;0.5-10,0.01;10-20,0.02;20-100,0.05", "./indexTable.dat");
    const std::uint64_t t = hkTime(10, 0, 0);
    for (std::uint32_t code = 1; code <= 16; ++code) {
        std::string def = omdMessage(11, 464);
        putLE<std::uint32_t>(def, 4, code);
        def.replace(30, 2, "01");
        putLE<std::int32_t>(def, 203, 10000);
        feed(*parser, omdBlock(def, t));
        for (int side = 0; side < 2; ++side)
            for (int l = 0; l < 10; ++l) {
                std::string book = omdMessage(53, 36);
                putLE<std::uint32_t>(book, 4, code);
                book[11] = 1;
                putLE<std::uint64_t>(book, 12, 1000 + l);
                putLE<std::int32_t>(book, 20, side == 0 ? 10000 - 10 * l : 10010 + 10 * l);
                putLE<std::uint16_t>(book, 28, static_cast<std::uint16_t>(side));
                feed(*parser, omdBlock(book, t));
            }
    }
    return parser;
}

// 16 securities x 10 messages of the mix, every one different: book changes move a level's
// quantity on either side at any of the ten levels, trades and statistics carry their own
// prices and quantities.
std::vector<std::vector<char>> omdStream(const OmdMix& mix, std::int16_t tradeType)
{
    const std::uint64_t t = hkTime(10, 0, 0);
    std::vector<std::vector<char>> blocks;
    for (std::uint32_t code = 1; code <= 16; ++code) {
        for (int k = 0; k < mix.books; ++k) {
            const int side = (k + static_cast<int>(code)) % 2, level = (k * 3 + static_cast<int>(code)) % 10;
            std::string book = omdMessage(53, 36);
            putLE<std::uint32_t>(book, 4, code);
            book[11] = 1;
            putLE<std::uint64_t>(book, 12, 2000 + 37 * code + static_cast<std::uint64_t>(k));
            putLE<std::int32_t>(book, 20, side == 0 ? 10000 - 10 * level : 10010 + 10 * level);
            putLE<std::uint32_t>(book, 24, 1 + static_cast<std::uint32_t>(k));
            putLE<std::uint16_t>(book, 28, static_cast<std::uint16_t>(side));
            book[31] = 1; // change a level
            blocks.push_back(omdBlock(book, t));
        }
        for (int k = 0; k < mix.trades; ++k) {
            std::string trade = omdMessage(52, 36);
            putLE<std::uint32_t>(trade, 4, code);
            putLE<std::uint32_t>(trade, 8, code * 100 + static_cast<std::uint32_t>(k));
            putLE<std::int32_t>(trade, 12, 10000 + 10 * k);
            putLE<std::uint64_t>(trade, 16, 500 + code + static_cast<std::uint64_t>(k));
            putLE<std::int16_t>(trade, 32, tradeType);
            blocks.push_back(omdBlock(trade, t));
        }
        for (int k = 0; k < mix.stats; ++k) {
            std::string stats = omdMessage(60, 44);
            putLE<std::uint32_t>(stats, 4, code);
            putLE<std::uint64_t>(stats, 8, 100000 + code * 10 + static_cast<std::uint64_t>(k));
            putLE<std::int32_t>(stats, 32, 10000 + 10 * k);
            blocks.push_back(omdBlock(stats, t));
        }
    }
    return blocks;
}

// Arguments: trade type (0 automatch, 4 late trades: no open price is ever known), and the
// mix (0: 4 book changes, 3 trades, 3 statistics per ten; 1: 5, 3, 2; 2: book changes only).
void BM_OMDMessages(benchmark::State& state)
{
    ScratchDirectory scratch;
    std::unique_ptr<MDParser> parser = omdParser();
    std::int64_t raised = 0;
    parser->sigL2Tick.connect([&](L2Tick*) { ++raised; });
    parser->sigL2Order.connect([&](L2Order*) { ++raised; });
    parser->sigL2Trade.connect([&](L2Trade*) { ++raised; });
    const auto blocks = omdStream(kOmdMixes[state.range(1)], static_cast<std::int16_t>(state.range(0)));
    raised = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& b = blocks[i++ % blocks.size()];
        parser->parsePackage(b.data(), static_cast<unsigned>(b.size()));
    }
    benchmark::DoNotOptimize(raised);
    state.SetItemsProcessed(state.iterations());
}
// Trade type 0 (automatch) sets each security's open price as on a real day; with type 4
// (late trades) no open price is ever known.
BENCHMARK(BM_OMDMessages)->Args({0, 0})->Args({4, 0})->Args({0, 1})->Args({4, 1})->Args({0, 2});

// Baseline: a plain reader of the same blocks that finds each message and sums the fields
// its handler reads.
void BM_OMDPlainReader(benchmark::State& state)
{
    const auto blocks = omdStream(kOmdMixes[state.range(1)], static_cast<std::int16_t>(state.range(0)));
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& b = blocks[i++ % blocks.size()];
        const char* m = b.data() + 16 + 17;
        std::uint16_t size, type;
        std::memcpy(&size, m, 2);
        std::memcpy(&type, m + 2, 2);
        std::uint32_t code;
        std::memcpy(&code, m + 4, 4);
        std::uint64_t q;
        std::memcpy(&q, m + (type == 53 ? 12 : 8), 8);
        std::int32_t price;
        std::memcpy(&price, m + (type == 53 ? 20 : type == 52 ? 12 : 32), 4);
        sum += size + code + q + static_cast<std::uint32_t>(price);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OMDPlainReader)->Args({0, 1})->Args({0, 2});

// ---- VDE (FAST) -----------------------------------------------------------------------

std::string templateText()
{
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/vde_template.xml");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A category-6 stream of packets: 20 messages each, all trades or snapshot images and
// their updates, every value different.
std::vector<std::vector<char>> vdePackets(bool snapshots, int packets, std::vector<std::vector<std::uint8_t>>* bodies)
{
    fast::Templates templates;
    templates.load(templateText());
    fast::Encoder enc(templates);
    std::vector<std::vector<char>> out;
    std::uint64_t n = 0;
    for (int p = 0; p < packets; ++p) {
        std::vector<std::uint8_t> body;
        for (int m = 0; m < 20; ++m, ++n) {
            std::string code = std::to_string(600000 + n % 64);
            if (!snapshots) {
                fast::Message t;
                t.setUInt("TradeIndex", n + 1).setUInt("TradeChannel", 1 + n % 3).setText("SecurityID", code)
                    .setUInt("TradeTime", 9301500 + n % 1000).setUInt("TradePrice", 10000 + n % 97)
                    .setUInt("TradeQty", 100000 * (1 + n % 9)).setUInt("TradeMoney", 1000000000 + n)
                    .setUInt("TradeBuyNo", 1000 + n).setUInt("TradeSellNo", 2000 + n).setText("TradeBSFlag", n % 2 ? "B" : "S");
                enc.encode(3201, t, body);
                continue;
            }
            fast::Message s;
            const bool full = n < 64 || n % 16 == 0;
            s.setUInt("DataTimeStamp", 93000 + n % 1000).setUInt("ImageStatus", full ? 1 : 2).setText("SecurityID", code)
                .setUInt("LastPx", 10000 + n % 50).setUInt("TotalVolumeTraded", 100000 * n).setUInt("NumTrades", n)
                .setText("TradingPhaseCode", "T111");
            std::vector<fast::Message> bids, offers;
            for (std::uint32_t l = 0; l < (full ? 10u : 2u); ++l) {
                fast::Message level;
                level.setUInt("PriceLevelOperator", full ? 1 : 2).setUInt("Price", 10000 - 10 * l)
                    .setUInt("OrderQty", 1000 * (l + 1) + n % 100).setUInt("NumOrders", 3);
                if (l == 0 && full) {
                    std::vector<fast::Message> q;
                    for (int k = 0; k < 5; ++k)
                        q.push_back(fast::Message().setUInt("OrderQueueOperator", 1).setUInt("OrderQueueOperatorEntryID", k)
                                        .setUInt("OrderQty", 100 * (k + 1)));
                    level.setSequence("Orders", q);
                }
                bids.push_back(level);
                fast::Message ask = level;
                ask.setUInt("Price", 10010 + 10 * l);
                offers.push_back(ask);
            }
            s.setSequence("BidLevels", bids).setSequence("OfferLevels", offers);
            enc.encode(3202, s, body);
        }
        if (bodies) bodies->push_back(body);
        std::string head(20, '\0');
        putLE<std::int32_t>(head, 4, static_cast<std::int32_t>(20 + body.size()));
        putLE<std::int32_t>(head, 8, p + 1);
        putLE<std::int32_t>(head, 12, 6);
        putLE<std::int32_t>(head, 16, static_cast<std::int32_t>(body.size()));
        out.push_back(rawBlock(MsgType::RawVDESH, head + std::string(body.begin(), body.end())));
    }
    return out;
}

// End to end: the feed thread copies and posts, one worker decodes the category and raises
// the records. The run of one stream is timed until the worker has raised its last record,
// so the figure is messages per second of the decoding core.
void vdeStream(benchmark::State& state, bool snapshots)
{
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/vde_template.xml";
    const auto packets = vdePackets(snapshots, 500, nullptr);
    std::int64_t records = 0;
    double cpuSeconds = 0;  // every thread of the process: the feed thread and the worker
    double feedSeconds = 0; // the feed thread alone: copying, posting and the shut-down
    double teardownSeconds = 0; // of which the shut-down (the wait for the worker, the join, freeing)
    auto cpuClock = [](clockid_t clock) {
        timespec ts;
        clock_gettime(clock, &ts);
        return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
    };
    auto processCpu = [&] { return cpuClock(CLOCK_PROCESS_CPUTIME_ID); };
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MDParser> parser(new MDParser);
        std::atomic<std::int64_t> raised{0};
        parser->sigL2Trade.connect([&](L2Trade*) { raised.fetch_add(1, std::memory_order_relaxed); });
        parser->sigL2Tick.connect([&](L2Tick*) { raised.fetch_add(1, std::memory_order_relaxed); });
        parser->initVDE(path.c_str());
        state.ResumeTiming();
        const double cpuBefore = processCpu(), feedBefore = cpuClock(CLOCK_THREAD_CPUTIME_ID);
        for (const auto& p : packets) parser->parsePackage(p.data(), static_cast<unsigned>(p.size()));
        const double postedAt = cpuClock(CLOCK_THREAD_CPUTIME_ID);
        parser.reset(); // waits for the worker to finish the stream
        cpuSeconds += processCpu() - cpuBefore;
        const double feedAfter = cpuClock(CLOCK_THREAD_CPUTIME_ID);
        feedSeconds += feedAfter - feedBefore;
        teardownSeconds += feedAfter - postedAt;
        records += raised.load();
    }
    // On a busy machine the wall clock counts the time the worker waited for a core; the
    // process's CPU time does not.
    state.counters["msgs_per_cpu_s"] = 10000.0 * static_cast<double>(state.iterations()) / cpuSeconds;
    // The decoding threads alone: the process's time less the feed thread's.
    state.counters["worker_msgs_per_cpu_s"] = 10000.0 * static_cast<double>(state.iterations()) / (cpuSeconds - feedSeconds);
    // The feed thread's share per message, and the part of it the shut-down takes.
    state.counters["feed_ns_per_msg"] = 1e9 * feedSeconds / (10000.0 * static_cast<double>(state.iterations()));
    state.counters["teardown_ns_per_msg"] = 1e9 * teardownSeconds / (10000.0 * static_cast<double>(state.iterations()));
    if (records < 10000 * static_cast<std::int64_t>(state.iterations()) * 9 / 10) state.SkipWithError("records lost");
    state.SetItemsProcessed(10000 * state.iterations());
}

void BM_VDETrades(benchmark::State& state) { vdeStream(state, false); }
void BM_VDESnapshots(benchmark::State& state) { vdeStream(state, true); }
BENCHMARK(BM_VDETrades)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VDESnapshots)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the FAST decoder alone over the same streams, no records built.
void fastDecodeOnly(benchmark::State& state, bool snapshots)
{
    std::vector<std::vector<std::uint8_t>> bodies;
    vdePackets(snapshots, 500, &bodies);
    fast::Templates templates;
    templates.load(templateText());
    struct Sink : fast::Visitor {
        std::uint64_t sum = 0;
        void onField(const fast::Instruction&, const fast::Value& v) override { sum += v.integer; }
    } sink;
    for (auto _ : state) {
        fast::Decoder decoder(templates);
        for (const auto& b : bodies) {
            std::size_t pos = 0;
            while (pos < b.size()) {
                std::size_t used;
                std::uint32_t id;
                if (decoder.decode(b.data() + pos, b.size() - pos, used, id, sink) != fast::Status::Ok) break;
                pos += used;
            }
        }
    }
    benchmark::DoNotOptimize(sink.sum);
    state.SetItemsProcessed(10000 * state.iterations());
}
// The FAST decoder alone through a compiled program, every field bound and summed.
void programDecodeOnly(benchmark::State& state, bool snapshots)
{
    std::vector<std::vector<std::uint8_t>> bodies;
    vdePackets(snapshots, 500, &bodies);
    fast::Templates templates;
    templates.load(templateText());
    fast::Program program;
    program.compile(templates, [](const fast::FieldPlace&) { return 0; });
    struct Sink {
        std::uint64_t sum = 0;
        void onMessageBegin(std::uint32_t) {}
        void onField(int, fast::FieldType, const fast::Value& v) { sum += v.integer; }
        void onGroupBegin(int) {}
        void onGroupEnd(int) {}
        void onSequenceBegin(int, std::uint32_t) {}
        void onElementBegin(int, std::uint32_t) {}
        void onElementEnd(int, std::uint32_t) {}
        void onSequenceEnd(int) {}
    } sink;
    for (auto _ : state) {
        fast::ProgramDecoder decoder(program);
        for (const auto& b : bodies) {
            std::size_t pos = 0;
            while (pos < b.size()) {
                std::size_t used;
                std::uint32_t id;
                if (decoder.decode(b.data() + pos, b.size() - pos, used, id, sink) != fast::Status::Ok) break;
                pos += used;
            }
        }
    }
    benchmark::DoNotOptimize(sink.sum);
    state.SetItemsProcessed(10000 * state.iterations());
}
void BM_FastProgramDecodeTradesOnly(benchmark::State& state) { programDecodeOnly(state, false); }
void BM_FastProgramDecodeSnapshotsOnly(benchmark::State& state) { programDecodeOnly(state, true); }
BENCHMARK(BM_FastProgramDecodeTradesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastProgramDecodeSnapshotsOnly)->Unit(benchmark::kMillisecond);

// The two decoders in turn over the same stream, each pass timed on the thread's CPU clock,
// so that both see the same load: medians of messages per CPU second and of their ratio.
void BM_FastDecodePaired(benchmark::State& state)
{
    const bool snapshots = state.range(0) != 0;
    std::vector<std::vector<std::uint8_t>> bodies;
    vdePackets(snapshots, 500, &bodies);
    fast::Templates templates;
    templates.load(templateText());
    fast::Program program;
    program.compile(templates, [](const fast::FieldPlace&) { return 0; });
    struct WalkSink : fast::Visitor {
        std::uint64_t sum = 0;
        void onField(const fast::Instruction&, const fast::Value& v) override { sum += v.integer; }
    } walkSink;
    struct PlanSink {
        std::uint64_t sum = 0;
        void onMessageBegin(std::uint32_t) {}
        void onField(int, fast::FieldType, const fast::Value& v) { sum += v.integer; }
        void onGroupBegin(int) {}
        void onGroupEnd(int) {}
        void onSequenceBegin(int, std::uint32_t) {}
        void onElementBegin(int, std::uint32_t) {}
        void onElementEnd(int, std::uint32_t) {}
        void onSequenceEnd(int) {}
    } planSink;
    auto threadCpu = [] {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
    };
    std::vector<double> walkRates, planRates, ratios;
    for (auto _ : state) {
        double t0 = threadCpu();
        {
            fast::Decoder decoder(templates);
            for (const auto& b : bodies)
                for (std::size_t pos = 0, used; pos < b.size(); pos += used) {
                    std::uint32_t id;
                    if (decoder.decode(b.data() + pos, b.size() - pos, used, id, walkSink) != fast::Status::Ok) break;
                }
        }
        double t1 = threadCpu();
        {
            fast::ProgramDecoder decoder(program);
            for (const auto& b : bodies)
                for (std::size_t pos = 0, used; pos < b.size(); pos += used) {
                    std::uint32_t id;
                    if (decoder.decode(b.data() + pos, b.size() - pos, used, id, planSink) != fast::Status::Ok) break;
                }
        }
        double t2 = threadCpu();
        walkRates.push_back(10000.0 / (t1 - t0));
        planRates.push_back(10000.0 / (t2 - t1));
        ratios.push_back((t1 - t0) / (t2 - t1));
    }
    benchmark::DoNotOptimize(walkSink.sum + planSink.sum);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["walk_msgs_per_cpu_s"] = median(walkRates);
    state.counters["plan_msgs_per_cpu_s"] = median(planRates);
    state.counters["plan_speedup"] = median(ratios);
}
BENCHMARK(BM_FastDecodePaired)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FastDecodeTradesOnly(benchmark::State& state) { fastDecodeOnly(state, false); }
void BM_FastDecodeSnapshotsOnly(benchmark::State& state) { fastDecodeOnly(state, true); }
BENCHMARK(BM_FastDecodeTradesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastDecodeSnapshotsOnly)->Unit(benchmark::kMillisecond);

} // namespace
