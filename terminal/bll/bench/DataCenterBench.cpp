// The market data centre's loading and minute figures:
//  - loading 30,000 instrument records (inflate, parse, build models, swap in), against a
//    baseline of inflating the same body alone;
//  - an instrument's session minutes from the line's cached list, against computing them with
//    1,440 calculator calls;
//  - level-1 pushes through the centre's handler into the model and out as a signal (goal:
//    300,000 a second per core);
//  - sorting 5,000 block rows by a column, values read from the models as it goes, against a
//    plain std::sort of 5,000 precomputed 64-bit keys (goal: 2 ms, within 2x of the baseline);
//  - a push into the live one-minute series with 500 and with 5,000 bars held (goal: the same
//    cost, ratio at most 1.2).
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/datacenter/InstrumentFile.h>
#include <SarvikBLL/datacenter/MarketWeb.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/TradingCalendar.h>

#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include <boost/make_shared.hpp>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

struct StockDataCenterTestPeer {
    // The login's load of one file: models built aside, then swapped in.
    static std::size_t loadFresh(StockDataCenter& c, int kind)
    {
        std::map<Market::Quote::InstrumentKey, boost::shared_ptr<StockInformation>> aside;
        c.loadContractsEx(kind, false, &aside);
        std::unique_lock<std::shared_mutex> lock(c.m_instrumentLock);
        c.m_instruments.swap(aside);
        return c.m_instruments.size();
    }
    static void loadCalendar(StockDataCenter& c) { c.loadCalendar(false); }
    static void snapshotL1(StockDataCenter& c, Market::QuoteDef::L1TickEx* t) { c.tcpSubSnapshotL1(t); }
    static bool sortStocks(StockDataCenter& c, std::vector<boost::shared_ptr<StockInformation>>& rows, int by)
    {
        Market::QuoteDef::SnapshotCol col;
        return c.sortStocks(rows, by, 2, col);
    }
};

namespace {

constexpr int kRecords = 30000;

void put32(std::string& s, std::size_t at, std::int32_t v)
{
    std::memcpy(&s[at], &v, 4);
}

std::string instrumentFile(std::string& plainOut)
{
    std::string plain;
    plain.reserve(static_cast<std::size_t>(kRecords) * 893);
    for (int i = 0; i < kRecords; ++i) {
        std::string r(893, '\0');
        const int exchange = 5;
        put32(r, 0, exchange);
        const std::string code = std::to_string(600000 + i);
        std::memcpy(&r[4], code.data(), code.size());
        const std::string name = "Name " + code;
        std::memcpy(&r[72], name.data(), name.size());
        const double tick = 0.01, pre = 10.0 + i * 0.001;
        std::memcpy(&r[208], &tick, 8);
        std::memcpy(&r[330], &pre, 8);
        put32(r, 412, 2);
        plain += r;
    }
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string body(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&body[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
              static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
    body.resize(size);
    std::string out(16, '\0');
    put32(out, 0, static_cast<std::int32_t>(body.size()));
    put32(out, 4, static_cast<std::int32_t>(plain.size()));
    put32(out, 8, kRecords);
    put32(out, 12, 893);
    plainOut = plain;
    return out + body;
}

struct Setup {
    std::string file;
    std::string plain;
    StockDataCenter* centre = nullptr;
    Setup()
    {
        char pattern[] = "/tmp/qv-dc-bench-XXXXXX";
        const std::string dir = ::mkdtemp(pattern);
        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        ::setenv("TZ", "Asia/Shanghai", 1);
        SettingSingleton::getInstance()->Initialize();
        const std::string data = SettingSingleton::getInstance()->getDataDir().toStdString();
        file = instrumentFile(plain);
        std::ofstream(data + "instf32.dat", std::ios::binary) << file;
        std::ofstream(data + "instf6.dat") << "SSE,,,,20240528,20240528 09:30,20240528 11:30,1,"
                                              "20240528 13:00,20240528 15:00,1\n";
        centre = StockDataCenter::getInstance();
        StockDataCenterTestPeer::loadCalendar(*centre);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_LoadInstrumentFile(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) benchmark::DoNotOptimize(StockDataCenterTestPeer::loadFresh(*s.centre, 32));
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_LoadInstrumentFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadBaselineInflateOnly(benchmark::State& state)
{
    Setup& s = setup();
    std::string body;
    for (auto _ : state) {
        InstrumentFile::inflateExactly(s.file.data() + 16, s.file.size() - 16, s.plain.size(), body);
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_LoadBaselineInflateOnly)->Unit(benchmark::kMillisecond);

// 16 different whole-day lines, starting at different times.
std::vector<boost::shared_ptr<TradingSessionEx>> dayLines()
{
    std::vector<boost::shared_ptr<TradingSessionEx>> out;
    for (int i = 0; i < 16; ++i) {
        const int hour = 6 + i;
        char line[160];
        // A day from hh:00 to hh-1:59 the next day: 1,439 minutes.
        std::snprintf(line, sizeof line, "FX,R%d,,,20240528,20240528 %02d:00,20240529 %02d:59,1\n", i, hour, hour - 1);
        std::vector<TradingSession> parsed;
        parseTradingCalendar(line, parsed);
        out.push_back(boost::make_shared<TradingSessionEx>(parsed.at(0)));
    }
    return out;
}

void BM_SessionMinutesComputed(benchmark::State& state)
{
    const auto lines = dayLines();
    std::vector<TradingTimePoint> points;
    std::size_t n = 0;
    for (auto _ : state) {
        const TradingSessionEx& day = *lines[n++ % lines.size()];
        points.clear();
        TradingTimePoint p;
        for (int i = 0; i < 1440; ++i) {
            if (TsCalc::calcDateTimeByIndex(day, i, true, p) != 0) break;
            points.push_back(p);
        }
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_SessionMinutesComputed)->Unit(benchmark::kMicrosecond);

void BM_SessionMinutesCached(benchmark::State& state)
{
    const auto lines = dayLines();
    TradingCalendarList calendar(lines.begin(), lines.end());
    std::vector<TradingTimePoint> points;
    std::size_t n = 0;
    for (auto _ : state) {
        const std::string rule = "R" + std::to_string(n++ % lines.size());
        getTradeTimeList(calendar, 12, rule, "EURUSD", points);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_SessionMinutesCached)->Unit(benchmark::kMicrosecond);

// --- Pushes, sorting, live K-lines ------------------------------------------------------------------

Setup& loadedSetup()
{
    static bool loaded = false;
    Setup& s = setup();
    if (!loaded) {
        StockDataCenterTestPeer::loadFresh(*s.centre, 32);
        loaded = true;
    }
    return s;
}

std::vector<Market::Quote::InstrumentKey> someKeys(std::size_t n)
{
    std::vector<Market::Quote::InstrumentKey> out;
    for (std::size_t i = 0; i < n; ++i) {
        Market::Quote::InstrumentKey k;
        k.exchange = 5;
        const std::string code = std::to_string(600000 + (i * 7) % kRecords);
        k.setCode(code.data(), code.size());
        out.push_back(k);
    }
    return out;
}

void BM_Level1PushThroughCentre(benchmark::State& state)
{
    Setup& s = loadedSetup();
    const auto keys = someKeys(64);
    std::vector<Market::QuoteDef::L1TickEx> ticks(keys.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ticks[i].key = keys[i];
        ticks[i].preClose = 10.0;
        ticks[i].bidPrice[0] = 10.0 + static_cast<double>(i) * 0.01;
    }
    double seen = 0;
    boost::signals2::scoped_connection c = s.centre->sigSnapshot.connect([&](const ExtQuote& q) { seen += q.tick.last; });
    std::size_t n = 0;
    for (auto _ : state) {
        Market::QuoteDef::L1TickEx& t = ticks[n++ % ticks.size()];
        t.last = 10.0 + static_cast<double>(n % 100) * 0.01;
        t.volume = static_cast<std::int64_t>(n);
        StockDataCenterTestPeer::snapshotL1(*s.centre, &t);
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Level1PushThroughCentre);

std::vector<boost::shared_ptr<StockInformation>> sortRows()
{
    Setup& s = loadedSetup();
    std::mt19937 random(7);
    std::vector<boost::shared_ptr<StockInformation>> rows;
    for (const auto& k : someKeys(5000)) {
        auto m = s.centre->getStock(k);
        Market::QuoteDef::SnapshotSimple snap;
        snap.key = k;
        snap.last = 5.0 + static_cast<double>(random() % 100000) / 1000.0;
        snap.open = snap.last * 0.99;
        snap.high = snap.last * 1.01;
        snap.low = snap.last * 0.98;
        snap.volume = static_cast<std::int64_t>(random() % 1000000000);
        snap.amount = snap.volume * 10;
        snap.bidPrice = snap.last - 0.01;
        snap.bidVolume = static_cast<double>(random() % 10000);
        m->updateSnapSimple(snap);
        rows.push_back(m);
    }
    return rows;
}

void BM_Sort5000Rows(benchmark::State& state)
{
    Setup& s = loadedSetup();
    const auto rows = sortRows();
    const int by = static_cast<int>(state.range(0));
    auto copy = rows;
    for (auto _ : state) {
        // Putting the rows back in their first order is not timed: it changes 5,000 reference
        // counts, which sorting never does.
        state.PauseTiming();
        copy = rows;
        state.ResumeTiming();
        StockDataCenterTestPeer::sortStocks(*s.centre, copy, by);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Sort5000Rows)->Arg(1)->Arg(2)->Arg(3)->Arg(5)->Arg(8)->Arg(10)->Arg(11)->Arg(21)->Unit(benchmark::kMicrosecond);

void BM_Sort5000KeysBaseline(benchmark::State& state)
{
    std::mt19937_64 random(7);
    std::vector<std::int64_t> keys(5000);
    for (auto& k : keys) k = static_cast<std::int64_t>(random() % 100000000);
    auto copy = keys;
    for (auto _ : state) {
        state.PauseTiming();
        copy = keys;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), std::greater<std::int64_t>());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Sort5000KeysBaseline)->Unit(benchmark::kMicrosecond);

// A model whose one-minute, day, week and month series hold `bars` history bars.
std::unique_ptr<StockInformation> klineModel(int bars)
{
    auto m = std::make_unique<StockInformation>();
    Market::QuoteDef::QuoteInstrumentInfo rec;
    rec.setInt(0, 5);
    rec.setDouble(330, 10.0);
    m->setQuoteInstrumentInfo(rec);
    m->tradingDate = 20240528;
    m->tradeStartTime = 93000000;
    m->tradeEndTime = 150000000;
    const QDateTime end(QDate(2024, 5, 28), QTime(9, 30));
    MarketWeb web;
    web.kline = [bars, end](const SendKLineData& q, ResponseListDataTemplate<ReceiveKLineData>& out) {
        const bool minutes = q.ktype == "1k";
        for (int i = bars; i > 0; --i) {
            ReceiveKLineData r;
            r.dateTime = minutes ? end.addSecs(-60 * i) : end.addDays(-i);
            r.open_px = r.high_px = r.low_px = r.close_px = 10.0 + (i % 17) * 0.01;
            r.total_volume_trade = 100;
            out.append(r);
        }
    };
    MarketWeb::install(web);
    Market::Quote::InstrumentKey key;
    key.exchange = 5;
    int n = 0;
    m->getTodayKLine1(key, n);
    for (int period : {KLineDay, KLineWeek, KLineMonth, KLineMinute5}) {
        KLineSendData q;
        q.type = period;
        q.count = -1;
        q.startTime = end;
        QList<QDateTime> times;
        m->getKLineListTime(q, times);
    }
    MarketWeb::reset();
    return m;
}

void BM_LiveMinutePush(benchmark::State& state)
{
    auto m = klineModel(static_cast<int>(state.range(0)));
    std::vector<Market::QuoteDef::KLine> bars(16);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        bars[i].date = 20240528;
        bars[i].time = 93100000 + static_cast<int>(i) * 100000;
        bars[i].open = bars[i].high = bars[i].low = bars[i].close = 10.0 + static_cast<double>(i) * 0.01;
        bars[i].volume = 100;
    }
    std::size_t n = 0;
    for (auto _ : state) {
        Market::QuoteDef::KLine& b = bars[n++ % bars.size()];
        b.close += 0.001;
        m->updateTodyKLine1(1, &b);
    }
}
BENCHMARK(BM_LiveMinutePush)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
