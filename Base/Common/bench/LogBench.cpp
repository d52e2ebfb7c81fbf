#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

using QV::Base::Common::Log;

namespace {
// Root at info, "QV" at warn: debug calls on either are disabled.
void configureOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    const std::string path = "/tmp/qv-log-bench-config.xml";
    std::ofstream(path) << R"(<?xml version="1.0"?>
<log4j:configuration xmlns:log4j="http://jakarta.apache.org/log4j/">
  <appender name="null" class="org.apache.log4j.FileAppender"><param name="File" value="/dev/null"/><layout class="org.apache.log4j.SimpleLayout"/></appender>
  <logger name="QV"><level value="warn"/></logger>
  <root><priority value="info"/><appender-ref ref="null"/></root>
</log4j:configuration>)";
    Log::init(path.c_str());
}
} // namespace

// The check every call site makes before formatting: what a disabled log call costs.
static void BM_DisabledLogCall(benchmark::State& state)
{
    configureOnce();
    int i = 0;
    for (auto _ : state) {
        QV_LOG_DEBUG("QV", "package %d of %s", ++i, "connection");
    }
}
BENCHMARK(BM_DisabledLogCall);
BENCHMARK(BM_DisabledLogCall)->Threads(2);

static void BM_DisabledLogCallRoot(benchmark::State& state)
{
    configureOnce();
    for (auto _ : state) {
        QV_LOG_DEBUG("", "value %f", 1.5);
    }
}
BENCHMARK(BM_DisabledLogCallRoot);

static void BM_FormatShortMessage(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Log::format("order %d price %.3f code %s", 42, 10.125, "600000"));
    }
}
BENCHMARK(BM_FormatShortMessage);

// An enabled line, root at info to a plain file appender: what a written record costs.
static void BM_EnabledInfoLine(benchmark::State& state)
{
    configureOnce();
    int i = 0;
    for (auto _ : state) {
        QV_LOG_INFO("", "order %d entered at %s", ++i, "10.50");
    }
}
BENCHMARK(BM_EnabledInfoLine);
