// Start of the crash window: from the process start to the window being shown, as the
// reporter's own driver sees it (the program started as the terminal starts it).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

void BM_StartToVisibleWindow(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "CrashReporter_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("driver.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_REPORTER_DRIVER));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
    env.insert(QStringLiteral("QV_REPORTER_DRIVE"), QStringLiteral("none"));
    env.insert(QStringLiteral("QV_REPORTER_LOG"), log);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    double total = 0;
    for (auto _ : state) {
        QFile::remove(log);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        p.start(QStringLiteral(QV_REPORTER_PROGRAM), {QStringLiteral("crash")});
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            state.SkipWithError("the reporter did not end");
            return;
        }
        QFile f(log);
        double ms = -1;
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray first = f.readLine();
            if (first.startsWith("visible ")) ms = first.mid(8).trimmed().toDouble();
        }
        if (ms < 0) {
            state.SkipWithError("no start time");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    state.counters["visible_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToVisibleWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
