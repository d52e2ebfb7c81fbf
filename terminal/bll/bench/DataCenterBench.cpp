// The market data centre's loading and minute figures:
//  - loading 30,000 instrument records (inflate, parse, build models, swap in), against a
//    baseline of inflating the same body alone;
//  - an instrument's session minutes from the line's cached list, against computing them with
//    1,440 calculator calls.
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/datacenter/InstrumentFile.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/datacenter/TradingCalendar.h>

#include <benchmark/benchmark.h>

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
        QWriteLocker lock(&c.m_instrumentLock);
        c.m_instruments.swap(aside);
        return c.m_instruments.size();
    }
    static void loadCalendar(StockDataCenter& c) { c.loadCalendar(false); }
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

} // namespace
