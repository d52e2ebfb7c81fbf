#include "StationTestSupport.h"

#include "app/CrashDump.h"
#include "app/CrashReport.h"
#include "app/CrashReportContext.h"

#include <QV/Testing/WebServer.h>

#include <SarvikCore/WebBasisSettings.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QV/Base/Common/WallClock.h>

namespace {

constexpr qint64 kLoginServerMs = 1765000000123LL;

SendNormalHeader userHeader()
{
    SendNormalHeader h;
    h.user_name = QStringLiteral("13800138000");
    h.key_code = QStringLiteral("kc-77");
    h.area_code = QStringLiteral("+86");
    h.user_password = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    h.imei = QStringLiteral("00:1A:2B:3C:4D:5E");
    return h;
}

// The stand-ins of the crash window and the log shipper write their arguments beside them.
void writeStandIn(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

QStringList readArgs(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A real null write: the sanitizers of a test build would stop the program before the fault.
__attribute__((no_sanitize("undefined", "address"))) void writeThroughNull(volatile int* p)
{
    *p = 1;
}

} // namespace

// Run only as the child of CrashPathTest: installs the handler as the terminal does after a
// login, then crashes in the way the environment names.
TEST(CrashChild, CrashesOnPurpose)
{
    const QByteArray kind = qgetenv("QV_CRASH_CHILD_KIND");
    if (kind.isEmpty()) GTEST_SKIP() << "only as the crash test's child";
    const QString dir = QString::fromLocal8Bit(qgetenv("QV_CRASH_CHILD_DIR"));
    WebBasisSettings::setExtraCaFile(qgetenv("QV_CRASH_CHILD_CA").toStdString());
    CrashReportContext::Settings s;
    s.dumpFolder = dir + QStringLiteral("/dumps");
    s.programDir = dir + QStringLiteral("/program");
    s.reporter = QStringLiteral(QV_STATION_REPORTER);
    auto* context = new CrashReportContext(s); // stays installed until the crash
    ASSERT_TRUE(context->active());
    context->setLogin(userHeader(), QString::fromLocal8Bit(qgetenv("QV_CRASH_CHILD_HOST")), kLoginServerMs,
                      QStringLiteral("13800138000"), dir + QStringLiteral("/user"));
    if (kind == "quiet") context->setQuiet(true);
    if (kind == "null" || kind == "quiet") {
        writeThroughNull(nullptr);
    } else if (kind == "forklock") {
        // A crash while a fork handler's lock is held (the allocator's, after a fault inside
        // free): a handler that waits for ever stands for it.
        ::pthread_atfork([] {
            for (;;) ::pause();
        }, nullptr, nullptr);
        writeThroughNull(nullptr);
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "throw") {
        [] { throw std::runtime_error("nobody catches this"); }();
    }
    FAIL() << "did not crash";
}

class CrashPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV::Testing::WebServer::Options options;
        options.tls = true;
        server = std::make_unique<QV::Testing::WebServer>(options);
        server->handle("/TorvexStock/log/exceptionReport", [](const QV::Testing::WebRequest&) {
            return QV::Testing::WebResponse::json(R"({"header":{"response_code":0}})");
        });
        ASSERT_TRUE(server->start());
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        writeStandIn(dir.filePath(QStringLiteral("program")), QStringLiteral("CrashReporter"));
        writeStandIn(dir.filePath(QStringLiteral("program")), QStringLiteral("LogShipper"));
    }

    // Runs the child; its exit status and how long it ran.
    QProcess::ExitStatus runChild(const char* kind, qint64& startedMs, qint64& endedMs)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_CRASH_CHILD_KIND"), QString::fromLatin1(kind));
        env.insert(QStringLiteral("QV_CRASH_CHILD_DIR"), dir.path());
        env.insert(QStringLiteral("QV_CRASH_CHILD_HOST"), QString::fromStdString(server->url()));
        env.insert(QStringLiteral("QV_CRASH_CHILD_CA"), QString::fromStdString(server->caFile()));
        // The sanitizers of a test build leave these signals to the program's own handler.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=0"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startedMs = QV::Base::Common::WallClock::nowMs();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CrashChild.CrashesOnPurpose"), QStringLiteral("--gtest_catch_exceptions=0")});
        EXPECT_TRUE(child.waitForFinished(120000));
        endedMs = QV::Base::Common::WallClock::nowMs();
        return child.exitStatus();
    }

    std::vector<QV::Testing::WebRequest> reports() const
    {
        std::vector<QV::Testing::WebRequest> out;
        for (const auto& r : server->received())
            if (r.target == "/TorvexStock/log/exceptionReport") out.push_back(r);
        return out;
    }

    QStringList dumps() const
    {
        return QDir(dir.filePath(QStringLiteral("dumps"))).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    }

    std::unique_ptr<QV::Testing::WebServer> server;
    QTemporaryDir dir;
};

TEST_F(CrashPathTest, CrashWritesDumpPostsReportAndStartsTheCrashWindow)
{
    for (const char* kind : {"null", "abort", "throw", "forklock"}) {
        SCOPED_TRACE(kind);
        QFile::remove(dir.filePath(QStringLiteral("program/CrashReporter.args")));
        QFile::remove(dir.filePath(QStringLiteral("program/LogShipper.args")));
        const std::size_t before = reports().size();
        qint64 started = 0, ended = 0;
        EXPECT_EQ(runChild(kind, started, ended), QProcess::CrashExit);

        // The reporter runs on after the crash: wait for its post and its starts.
        ASSERT_TRUE(StationTest::waitFor([&] { return reports().size() > before; }, 120000));
        ASSERT_TRUE(StationTest::waitFor(
            [&] { return QFile::exists(dir.filePath(QStringLiteral("program/LogShipper.args"))) &&
                         QFile::exists(dir.filePath(QStringLiteral("program/CrashReporter.args"))); },
            120000));
        EXPECT_FALSE(dumps().isEmpty());

        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(reports().back().body)).object();
        const QJsonObject header = body.value(QStringLiteral("header")).toObject();
        EXPECT_EQ(header.value(QStringLiteral("user_name")).toString(), QStringLiteral("13800138000"));
        EXPECT_EQ(header.value(QStringLiteral("key_code")).toString(), QStringLiteral("kc-77"));
        // The crash's time on the server clock: the login's server time plus the time since,
        // not the login's time.
        const qint64 crashMs = static_cast<qint64>(header.value(QStringLiteral("system_time")).toDouble());
        EXPECT_GT(crashMs, kLoginServerMs);
        EXPECT_LT(crashMs, kLoginServerMs + (ended - started) + 60000);
        const QJsonObject data = body.value(QStringLiteral("request_data")).toObject();
        // The same moment in whole seconds, and what crashed.
        EXPECT_EQ(static_cast<qint64>(data.value(QStringLiteral("report_time")).toDouble()), crashMs / 1000);
        const QString content = data.value(QStringLiteral("content")).toString();
        EXPECT_TRUE(content.startsWith(QStringLiteral("signal "))) << content.toStdString();
        if (std::string(kind) == "null") EXPECT_TRUE(content.startsWith(QStringLiteral("signal 11 (SIGSEGV)\n")));

        EXPECT_EQ(readArgs(dir.filePath(QStringLiteral("program/CrashReporter.args"))), QStringList{QStringLiteral("T214")});
        const QStringList shipper = readArgs(dir.filePath(QStringLiteral("program/LogShipper.args")));
        ASSERT_EQ(shipper.size(), 2);
        EXPECT_EQ(shipper[0], QStringLiteral("2"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Dump_1\\.2\\.52Beta_13800138000_\\d{6}$")).match(shipper[1]).hasMatch())
            << shipper[1].toStdString();
    }
    // The readable stack was written beside a dump.
    const QStringList texts = QDir(dir.filePath(QStringLiteral("dumps"))).entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_FALSE(texts.isEmpty());
    QFile text(dir.filePath(QStringLiteral("dumps/")) + texts.first());
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("#0 0x"));
    // The saved context is the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("user/crash-context"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CrashPathTest, CrashAfterTheExitPathWritesTheDumpOnly)
{
    qint64 started = 0, ended = 0;
    EXPECT_EQ(runChild("quiet", started, ended), QProcess::CrashExit);
    EXPECT_EQ(dumps().size(), 1);
    // The reporter would have been started before the child ended; nothing came of it.
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("program/CrashReporter.args"))));
}

TEST(CrashDumpTest, DamagedDumpsAndMapsReadSafely)
{
    const std::vector<std::uintptr_t> words = {0x401000, 0x7f0000001234, 0x401fff, 0, 0x999};
    const auto* bytes = reinterpret_cast<const char*>(words.data());
    struct Case {
        std::size_t size;
        std::size_t frames;
    };
    // Whole words up to the first zero word; a cut word is not read (nor, by the unwinder's
    // reading, a dump of a single word).
    const Case cases[] = {{0, 0}, {3, 0}, {8, 0}, {12, 0}, {16, 2}, {20, 2}, {24, 3}, {40, 3}};
    for (const Case& c : cases) EXPECT_EQ(CrashDump::readFrames(bytes, c.size).size(), c.frames) << c.size;
    EXPECT_TRUE(CrashDump::readFrames(nullptr, 100).empty());

    const std::string maps = "00400000-00402000 r-xp 00001000 08:01 123   /opt/station/SarvikStation\n"
                             "garbage line\n"
                             "7f0000000000-7f0000002000 r-xp 00000000 08:01 9 /usr/lib/libc.so.6\n"
                             "7f0000003000-7f0000001000 r-xp 00000000 08:01 9 /backwards\n"
                             "7ffd00000000-7ffd00001000 rw-p 00000000 00:00 0 [stack]\n"
                             "00500000-0050";
    const auto modules = CrashDump::readMaps(maps);
    ASSERT_EQ(modules.size(), 2u);
    const std::string text = CrashDump::describe(CrashDump::readFrames(bytes, 24), modules);
    EXPECT_NE(text.find("#0 0x401000 /opt/station/SarvikStation+0x2000"), std::string::npos) << text;
    EXPECT_NE(text.find("#1 0x7f0000001234 /usr/lib/libc.so.6+0x1234"), std::string::npos) << text;
    EXPECT_NE(text.find("#2 0x401fff /opt/station/SarvikStation+0x2fff"), std::string::npos) << text;
}

// The context file is outside input to the reporter (and its clocks come from a command line):
// hostile clock values give the crash's wall time, never an overflow.
TEST(CrashContextFileTest, HostileClocksGiveTheWallTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("crash-context"));
    constexpr qint64 kWallMs = 1765000099000LL;
    struct Case {
        const char* serverMs;
        const char* steadyNs;
        qint64 crashSteadyNs;
        qint64 expected;
    };
    const Case cases[] = {
        {"1765000000123", "5000000000", 9000000000LL, 1765000004123LL},           // a login 4 s before
        {"1765000000123", "-9223372036854775800", 9000000000LL, kWallMs},        // found by the fuzzer
        {"9223372036854775000", "1", 9223372036854775807LL, kWallMs},            // a sum past the range
        {"1765000000123", "5000000000", 4000000000LL, kWallMs},                  // a crash before the login
        {"-5", "5000000000", 9000000000LL, kWallMs},
        {"1765000000123", "five", 9000000000LL, kWallMs},                        // no steady time
        {"", "", 9000000000LL, kWallMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serverMs) + " / " + c.steadyNs);
        QJsonObject json;
        json.insert(QStringLiteral("host"), QStringLiteral("https://localhost"));
        json.insert(QStringLiteral("login_server_ms"), QString::fromLatin1(c.serverMs));
        json.insert(QStringLiteral("login_steady_ns"), QString::fromLatin1(c.steadyNs));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        f.write(QJsonDocument(json).toJson());
        f.close();
        CrashContextFile context;
        ASSERT_TRUE(context.read(path));
        EXPECT_EQ(context.crashServerMs(c.crashSteadyNs, kWallMs), c.expected);
    }
    // Fields set by code rather than read from a file are checked the same way.
    CrashContextFile context;
    context.loginServerMs = 1765000000123LL;
    context.loginSteadyNs = -9223372036854775800LL;
    EXPECT_EQ(context.crashServerMs(9000000000LL, kWallMs), kWallMs);
}

TEST(CrashReportTest, DumpNameAndReportTime)
{
    EXPECT_EQ(CrashReport::dumpName(QStringLiteral("1.2.52Beta"), QStringLiteral("13800138000"), QTime(9, 5, 7)),
              QStringLiteral("Dump_1.2.52Beta_13800138000_090507"));
    // The crash's time in whole seconds: two crashes 109.3 s apart are 109 apart, never negative.
    EXPECT_EQ(CrashReport::reportTime(kLoginServerMs), 1765000000);
    EXPECT_EQ(CrashReport::reportTime(kLoginServerMs + 109345) - CrashReport::reportTime(kLoginServerMs), 109);
    EXPECT_EQ(CrashReport::reportTime(-5), 0);
    EXPECT_EQ(CrashReport::reportTime(0x7fffffffLL * 1000 + 1000), 0);
    EXPECT_EQ(CrashReport::content(11, QStringLiteral("#0 KLineView::paint")),
              QStringLiteral("signal 11 (SIGSEGV)\n#0 KLineView::paint"));
    EXPECT_EQ(CrashReport::content(6, QString()), QStringLiteral("signal 6 (SIGABRT)"));
    EXPECT_EQ(CrashReport::content(11, QString(9000, QLatin1Char('x'))).size(), 4000);
}
