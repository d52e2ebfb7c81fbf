// Cost of recording on the feed's thread (format + post), of decoding a stored record, and of
// the Beijing time text every record carries.
#include <QV/Base/Common/RawDataFormat.h>
#include <QV/Base/Common/RawDataSaver.h>
#include <QV/Base/Common/UTC.h>

#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include <string>
#include <unistd.h>

using QV::Base::Common::RawDataFormat;
using QV::Base::Common::RawDataRecord;
using QV::Base::Common::RawDataSaver;
using QV::Base::Common::UTC;

static void BM_RawDataSaverWrite400(benchmark::State& state)
{
    boost::asio::io_context io;
    auto strand = boost::make_shared<boost::asio::io_service::strand>(io);
    // Not started: the strand drops the records, so only the caller's share is measured.
    RawDataSaver saver(strand, "/tmp/qv-bench-" + std::to_string(::getpid()) + "/L1", 0);
    const std::string message(400, 'm');
    int64_t n = 0;
    for (auto _ : state) {
        saver.write(message);
        if (++n % 4096 == 0) {
            state.PauseTiming();
            io.restart();
            io.poll();
            state.ResumeTiming();
        }
    }
    io.restart();
    io.poll();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawDataSaverWrite400);

static void BM_RawDataDecode400(benchmark::State& state)
{
    const std::string message(400, 'm');
    std::string bytes;
    RawDataFormat::appendRecord(bytes, UTC(), message.data(), static_cast<uint32_t>(message.size()));
    for (auto _ : state) {
        RawDataRecord record;
        size_t used = 0;
        benchmark::DoNotOptimize(RawDataFormat::decode(&bytes[0], bytes.size(), record, used));
        benchmark::DoNotOptimize(record.time);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_RawDataDecode400);

static void BM_UTCToBeiJing3(benchmark::State& state)
{
    UTC t;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.toBeiJing3());
    }
}
BENCHMARK(BM_UTCToBeiJing3);
