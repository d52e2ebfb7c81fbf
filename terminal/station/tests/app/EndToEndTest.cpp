// The terminal as a user runs it: SarvikStation started as a process under a virtual X server
// against the whole local backend, driven through its widgets by the test driver it loads.
#include "StationTestSupport.h"

#include <QV/Testing/Backend.h>

#include <PlatformOs/ProcessControl.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include <signal.h>
#include <unistd.h>
#include <QV/Base/Common/WallClock.h>

namespace {

// A virtual X server on a free display, for the life of the object.
class VirtualDisplay {
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        for (int n = 90 + ::getpid() % 400, tries = 0; tries < 50; ++n, ++tries) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            m_server.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_server.waitForStarted(10000)) return false;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 30000 && m_server.state() == QProcess::Running && !QFileInfo::exists(socket))
                m_server.waitForFinished(50); // returns at once when it ends; else a short wait for the socket
            if (m_server.state() == QProcess::Running && QFileInfo::exists(socket)) {
                m_display = QStringLiteral(":%1").arg(n);
                return true;
            }
            m_server.kill();
            m_server.waitForFinished(10000);
        }
        return false;
    }
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000)) m_server.kill();
            m_server.waitForFinished(10000);
        }
    }
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A program file of the test's own: hard links of the terminal and its reporter in a folder of
// the build tree, with the language and sound folders beside them. A terminal started without
// a restart word ends every other terminal of its program file, so the tests (which ctest may
// run at once) each run their own file.
QString isolatedProgram(const QString& name, const QString& programFile = QStringLiteral(QV_STATION_PROGRAM))
{
    const QFileInfo original(programFile);
    const QString folder = QDir::currentPath() + QStringLiteral("/e2e-programs/") + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString& file : {original.fileName(), QFileInfo(QStringLiteral(QV_STATION_REPORTER)).fileName()}) {
        const QString from = original.dir().filePath(file);
        const QString to = folder + QLatin1Char('/') + file;
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) QFile::copy(from, to);
    }
    for (const QString& sub : {QStringLiteral("Language"), QStringLiteral("Sounds")})
        QFile::link(original.dir().filePath(sub), folder + QLatin1Char('/') + sub);
    return folder + QLatin1Char('/') + original.fileName();
}

// What a run wrote on stderr (the terminal and every copy it started share the file).
QStringList stderrLines(const QString& path)
{
    return readAll(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "<word> L T W H" lines of a driver log, in order.
std::vector<QRect> rects(const QString& lines, const QString& word)
{
    std::vector<QRect> out;
    const QRegularExpression re(QStringLiteral("\\] %1 (-?\\d+) (-?\\d+) (\\d+) (\\d+)$").arg(word),
                                QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(lines); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.emplace_back(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }
    return out;
}

// Files named `name` anywhere under the folder.
QStringList filesNamed(const QString& folder, const QString& name)
{
    QStringList out;
    for (QDirIterator it(folder, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        out << it.next();
    return out;
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.start()) GTEST_SKIP() << "no X server can start here";
        ASSERT_TRUE(home.isValid());
        program = isolatedProgram(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QV::Testing::Backend::Options options;
        options.marketOpen = true;
        backend = std::make_unique<QV::Testing::Backend>(options);
        ASSERT_TRUE(backend->start());
        // The offer is older than this build, so the start goes on to the login.
        QV::Testing::WebServices::VersionOffer offer;
        offer.versionName = "1.0.0";
        offer.internalVersion = 10000;
        backend->web().setVersionOffer(offer);

        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        // A desktop session has its private runtime folder.
        QDir().mkpath(home.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DISPLAY"), display.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_XCB_NO_XI2"), QStringLiteral("1"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_STATION_E2E_DRIVER));
        // A sanitizer build: the driver loads before the sanitizer's runtime; the exit code is
        // the program's own.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        env.insert(QStringLiteral("QV_E2E_SHOTS"), QDir::currentPath() + QStringLiteral("/screenshots"));
        const QV::Testing::Backend::DemoUser user = QV::Testing::Backend::demoUsers().front();
        env.insert(QStringLiteral("QV_E2E_ACCOUNT"), QString::fromStdString(user.phone));
        env.insert(QStringLiteral("QV_E2E_PASSWORD"), QString::fromStdString(user.password));

        // The terminal's settings point at the backend, written by the program scripts/run.sh uses.
        QProcess seed;
        QProcessEnvironment seedEnv = env;
        seedEnv.remove(QStringLiteral("LD_PRELOAD"));
        seed.setProcessEnvironment(seedEnv);
        seed.setProcessChannelMode(QProcess::ForwardedChannels);
        seed.start(QFileInfo(QStringLiteral(QV_STATION_PROGRAM)).dir().filePath(QStringLiteral("SarvikStationSeed")),
                   {QStringLiteral("--config-base"), QString::fromStdString(backend->configBaseUrl()), QStringLiteral("--ca"),
                    QString::fromStdString(backend->caFile())});
        ASSERT_TRUE(seed.waitForFinished(120000));
        ASSERT_EQ(seed.exitCode(), 0);
    }
    void TearDown() override
    {
        if (!program.isEmpty()) {
            PlatformOs::ProcessControl& processes = PlatformOs::ProcessControl::system();
            for (int pid : processes.sameProgram(program.toStdString(), true))
                processes.endProcess(pid, std::chrono::seconds(5), true);
        }
        if (backend) backend->stop();
    }

    // Starts the terminal with the driver's scenario; its log and stderr are files of the
    // home folder named after `name`.
    bool start(QProcess& station, const QString& scenario, const QString& name, const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("QV_E2E_SCENARIO"), scenario);
        e.insert(QStringLiteral("QV_E2E_LOG"), logOf(name));
        for (const QString& key : extra.keys()) e.insert(key, extra.value(key));
        station.setProcessEnvironment(e);
        station.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        station.setStandardErrorFile(stderrOf(name));
        station.setWorkingDirectory(home.path());
        station.start(program, QStringList());
        return station.waitForStarted(30000);
    }

    // The exit code of a started terminal (-1000 when it did not end, -1001 when it crashed).
    static int finish(QProcess& station, int limitMs = 240000)
    {
        if (!station.waitForFinished(limitMs)) {
            station.kill();
            station.waitForFinished(10000);
            return -1000;
        }
        return station.exitStatus() == QProcess::NormalExit ? static_cast<signed char>(station.exitCode()) : -1001;
    }

    // Runs the terminal with the driver's scenario to its end.
    int runStation(const QString& scenario, const QString& name)
    {
        QProcess station;
        if (!start(station, scenario, name)) return -1000;
        return finish(station);
    }

    // True when no copy of the test's crash reporter runs.
    bool reporterEnded() const
    {
        const std::string reporter =
            (QFileInfo(program).dir().filePath(QFileInfo(QStringLiteral(QV_STATION_REPORTER)).fileName())).toStdString();
        return PlatformOs::ProcessControl::system().sameProgram(reporter, true).empty();
    }

    bool logSays(const QString& name, const QString& text) const { return readAll(logOf(name)).contains(text); }
    QString logOf(const QString& name) const { return home.filePath(name + QStringLiteral(".log")); }
    QString stderrOf(const QString& name) const { return home.filePath(name + QStringLiteral(".stderr")); }

    // Waits until no copy of the test's program runs any more.
    bool allEnded()
    {
        PlatformOs::ProcessControl& processes = PlatformOs::ProcessControl::system();
        return StationTest::waitFor([&] { return processes.sameProgram(program.toStdString(), true).empty(); }, 120000);
    }

    // A normal run writes nothing on stderr: no warning of Qt (a missing picture), of the
    // logging (a record after its configuration is gone), of the program. One kind of line is
    // the test's own: without a window manager (a bare Xvfb) Qt activates a window by asking
    // the X server for the focus itself, which the server may refuse while a window is not
    // yet viewable; under a desktop the window manager is asked instead.
    void expectQuietStderr(const QString& name)
    {
        QStringList lines = stderrLines(stderrOf(name));
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString& line) {
                                       return line.startsWith(QStringLiteral("qt.qpa.xcb: QXcbConnection: XCB error: 8 (BadMatch)")) &&
                                              line.contains(QStringLiteral("(SetInputFocus)"));
                                   }),
                    lines.end());
        EXPECT_TRUE(lines.isEmpty()) << name.toStdString() << " wrote on stderr:\n"
                                     << lines.join(QLatin1Char('\n')).toStdString();
    }

    // Hands the code texted to `phone` to the driver once its log asks for it (after its last
    // start); true when written.
    bool handOverSms(const QString& lines, const std::string& phone, const QString& file)
    {
        const int lastStart = lines.lastIndexOf(QStringLiteral("] start "));
        if (lines.indexOf(QStringLiteral("sms requested"), std::max(0, lastStart)) < 0) return false;
        const std::string code = backend->web().lastSmsCode(phone);
        if (code.empty()) return false;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return false;
        return out.write(QByteArray::fromStdString(code)) == static_cast<qint64>(code.size());
    }

    // An Office Open XML workbook: a zip archive holding the workbook part and a sheet.
    static bool isWorkbook(const QString& path)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!python.isEmpty()) {
            QProcess check;
            check.start(python, {QStringLiteral("-c"),
                                 QStringLiteral("import sys, zipfile\n"
                                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                                "names = z.namelist()\n"
                                                "sys.exit(0 if z.testzip() is None and 'xl/workbook.xml' in names and "
                                                "any(n.startswith('xl/worksheets/') for n in names) else 1)"),
                                 path});
            return check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
        }
        const QByteArray bytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        return bytes.startsWith("PK\x03\x04") && bytes.contains("xl/workbook.xml");
    }

    VirtualDisplay display;
    QTemporaryDir home;
    QString program;
    std::unique_ptr<QV::Testing::Backend> backend;
    QProcessEnvironment env;
};

} // namespace

TEST_F(EndToEndTest, LogsInLooksAroundLogsOutAndCloses)
{
    const int code = runStation(QStringLiteral("tour"), QStringLiteral("tour"));
    const QString lines = readAll(logOf(QStringLiteral("tour")));
    std::printf("%s", lines.toUtf8().constData());
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("ok main window"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("failed"))) << lines.toStdString();
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + QStringLiteral("/screenshots/e2e-main.png")));
    expectQuietStderr(QStringLiteral("tour"));

    const QString logout = QStringLiteral("logout");
    EXPECT_EQ(runStation(logout, logout), 100);
    // The new instance (started by the first with "switchrwhfuser") shows the login dialog;
    // its driver closes it, and it ends.
    ASSERT_TRUE(StationTest::waitFor([&] { return logSays(logout, QStringLiteral("ok close the login dialog")); }, 180000))
        << readAll(logOf(logout)).toStdString();
    EXPECT_TRUE(allEnded());
    std::printf("%s", readAll(logOf(logout)).toUtf8().constData());
    expectQuietStderr(logout);
}

// The single-stock page in the real terminal: opened, stocks picked, periods switched, an
// overlay and an own price, the four-chart window, F10 (recorded, not opened) and the lower
// tab area, each with its picture; closing then ends the program with 0.
TEST_F(EndToEndTest, SingleStockPageTour)
{
    const QString name = QStringLiteral("singlestock");
    // By hand, the terminal and driver of another build tree (a release build's figures).
    const QString otherTree = qEnvironmentVariable("QV_E2E_STATION_DIR");
    if (!otherTree.isEmpty()) {
        program = isolatedProgram(QStringLiteral("SingleStockOtherTree"), otherTree + QStringLiteral("/SarvikStation"));
        env.insert(QStringLiteral("LD_PRELOAD"), otherTree + QStringLiteral("/libSarvikStation_e2edriver.so"));
    }
    const int code = runStation(name, name);
    const QString lines = readAll(logOf(name));
    std::printf("%s", lines.toUtf8().constData());
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(lines.contains(QStringLiteral("failed"))) << lines.toStdString();
    for (const char* step : {"ok open the single-stock page", "ok time-share period", "ok overlay picker (F3)",
                             "ok own price (F12)", "ok four-chart window"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(step))) << step;
    EXPECT_TRUE(lines.contains(QStringLiteral("/f10/hk/keypoint?exchange="))) << "the F10 address was recorded";
    for (const char* picture : {"e2e-single-timeshare", "e2e-single-day", "e2e-single-fourcharts", "e2e-single-picker"})
        EXPECT_TRUE(QFile::exists(QDir::currentPath() + QStringLiteral("/screenshots/%1.png").arg(QLatin1String(picture))))
            << picture;
    EXPECT_TRUE(allEnded());
    expectQuietStderr(name);
}

// The market page as a user works it: markets, a block, its sort and scroll, the overflow,
// a stock added to the watch list, a watch-list row dragged (the order kept when the view
// comes back) and a stock removed, the folded order book; closing ends with 0. Then the user
// without rights: the notice bar and the purchase panel, the block file reloaded without the
// block on view, and logging out ends with 100 and a restart.
TEST_F(EndToEndTest, MarketPageChoosesSortsScrollsAndFolds)
{
    const QString name = QStringLiteral("market");
    const int code = runStation(name, name);
    const QString lines = readAll(logOf(name));
    std::printf("%s", lines.toUtf8().constData());
    EXPECT_EQ(code, 0);
    for (const char* step : {"ok choose the Hong Kong market", "ok add a stock to the watch list", "ok drag a watch-list row",
                             "ok the watch-list order is kept", "ok remove a stock from the watch list"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(step))) << step;
    EXPECT_FALSE(lines.contains(QStringLiteral("failed"))) << lines.toStdString();
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + QStringLiteral("/screenshots/e2e-market-hk.png")));
    expectQuietStderr(name);
    ASSERT_TRUE(allEnded());

    const QV::Testing::Backend::DemoUser plain = QV::Testing::Backend::demoUsers().back();
    const QString other = QStringLiteral("marketnorights");
    const QString flag = home.filePath(QStringLiteral("blocks.flag"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QV_E2E_ACCOUNT"), QString::fromStdString(plain.phone));
    extra.insert(QStringLiteral("QV_E2E_PASSWORD"), QString::fromStdString(plain.password));
    extra.insert(QStringLiteral("QV_E2E_BLOCK_FLAG"), flag);
    QProcess station;
    ASSERT_TRUE(start(station, other, other, extra));
    // The test stands in for the server's new block file: served once the driver asks.
    bool served = false;
    QElapsedTimer clock;
    clock.start();
    while (!station.waitForFinished(200) && clock.elapsed() < 300000) {
        if (!served && logSays(other, QStringLiteral("block file wanted"))) {
            backend->setBlockTreeVersion(2);
            QFile file(flag);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            served = true;
        }
    }
    const int ended = station.state() != QProcess::NotRunning ? finish(station, 10000)
                      : station.exitStatus() == QProcess::NormalExit ? static_cast<signed char>(station.exitCode())
                                                                     : -1001;
    EXPECT_EQ(ended, 100);
    // The restarted terminal shows its login dialog and closes it.
    EXPECT_TRUE(StationTest::waitFor([&] { return logSays(other, QStringLiteral("ok close the login dialog")); }, 180000));
    const QString otherLines = readAll(logOf(other));
    std::printf("%s", otherLines.toUtf8().constData());
    EXPECT_TRUE(served);
    for (const char* step : {"ok notice bar and purchase panel", "ok reload the block file", "ok the table is still there",
                             "ok log out"})
        EXPECT_TRUE(otherLines.contains(QString::fromLatin1(step))) << step;
    EXPECT_FALSE(otherLines.contains(QStringLiteral("failed"))) << otherLines.toStdString();
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + QStringLiteral("/screenshots/e2e-market-purchase.png")));
    EXPECT_TRUE(allEnded());
    expectQuietStderr(other);
}

// The trading page as a user works it: opened from the navigation, the trade account logged
// in (the device bound with the texted code), orders placed, changed, cancelled and one filled
// by the order system, the messages, positions, assets and lending looked at, panels moved;
// the next start finds them where they were, the restore command gives the defaults back and
// logging out restarts the terminal.
TEST_F(EndToEndTest, TradingPageTradesAndKeepsItsLayout)
{
    const QV::Testing::Backend::DemoUser user = QV::Testing::Backend::demoUsers().front();
    const QString name = QStringLiteral("trading");
    const QString smsFile = home.filePath(QStringLiteral("sms.txt"));
    // By hand, the terminal and driver of another build tree (e.g. a release build's
    // terminal/station folder) run the same scenarios.
    const QString otherTree = qEnvironmentVariable("QV_E2E_STATION_DIR");
    if (!otherTree.isEmpty()) {
        program = isolatedProgram(QStringLiteral("TradingPageOtherTree"), otherTree + QStringLiteral("/SarvikStation"));
        env.insert(QStringLiteral("LD_PRELOAD"), otherTree + QStringLiteral("/libSarvikStation_e2edriver.so"));
    }
    const QString exports = home.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QV_E2E_TRADE_PASSWORD"), QString::fromStdString(user.tradePassword));
    extra.insert(QStringLiteral("QV_E2E_SMS_FILE"), smsFile);
    extra.insert(QStringLiteral("QV_E2E_EXPORT_DIR"), exports);
    QProcess station;
    ASSERT_TRUE(start(station, name, name, extra));
    // The test stands in for the user's phone and for the market: it hands over the texted
    // code and fills the order the driver names.
    bool smsWritten = false;
    QStringList filled;
    const QRegularExpression fill(QStringLiteral("fill order (\\S+) at ([0-9.]+) volume (\\d+)"));
    QElapsedTimer clock;
    clock.start();
    while (!station.waitForFinished(200) && clock.elapsed() < 400000) {
        const QString lines = readAll(logOf(name));
        if (!smsWritten) smsWritten = handOverSms(lines, user.phone, smsFile);
        for (auto it = fill.globalMatch(lines); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (filled.contains(m.captured(1))) continue;
            if (backend->oms().fill(m.captured(1).toStdString(), m.captured(3).toInt(), m.captured(2).toDouble()))
                filled << m.captured(1);
        }
    }
    const int code = station.state() != QProcess::NotRunning ? finish(station, 10000)
                     : station.exitStatus() == QProcess::NormalExit ? static_cast<signed char>(station.exitCode())
                                                                    : -1001;
    const QString lines = readAll(logOf(name));
    std::printf("%s", lines.toUtf8().constData());
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(lines.contains(QStringLiteral("failed"))) << lines.toStdString();
    for (const char* step : {"ok open the trading page", "ok log the trade account in", "ok confirm the limit order",
                             "ok today's orders shows it", "ok change its price in the row", "ok confirm the change",
                             "ok cancel it", "ok the test fills it", "ok message window", "ok lending dialog",
                             "ok borrow a lot", "ok cancel the loan", "ok query a year of history",
                             "ok export a history page", "ok export the positions"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(step))) << step;
    EXPECT_FALSE(lines.contains(QStringLiteral("] missing "))) << lines.toStdString();
    EXPECT_EQ(filled.size(), 1);
    for (const char* picture : {"e2e-trading-before-login", "e2e-trading-login", "e2e-trading-after-login",
                                "e2e-trading-orders", "e2e-trading-change-confirm", "e2e-trading-changed",
                                "e2e-trading-messages", "e2e-trading-history", "e2e-trading-moved"})
        EXPECT_TRUE(QFile::exists(QDir::currentPath() + QStringLiteral("/screenshots/%1.png").arg(QLatin1String(picture))))
            << picture;

    // The order system got the change the window confirmed, for the order the row named.
    const QRegularExpressionMatch changed =
        QRegularExpression(QStringLiteral("order (\\S+) changed to ([0-9.]+)")).match(lines);
    ASSERT_TRUE(changed.hasMatch()) << lines.toStdString();
    bool changeSent = false;
    for (const QV::Testing::ReceivedPackage& p : backend->oms().received()) {
        const QString summary = QString::fromStdString(p.summary);
        if (!summary.startsWith(QStringLiteral("change")) || !summary.contains(changed.captured(1))) continue;
        const QRegularExpressionMatch price = QRegularExpression(QStringLiteral(" price=([0-9.]+)")).match(summary);
        changeSent = price.hasMatch() && std::abs(price.captured(1).toDouble() - changed.captured(2).toDouble()) < 1e-6;
    }
    EXPECT_TRUE(changeSent) << "no change of " << changed.captured(1).toStdString() << " to " << changed.captured(2).toStdString();
    // The loan order pressed is the one just borrowed.
    const QRegularExpressionMatch loan = QRegularExpression(QStringLiteral("\\] loan order (\\S+)$"),
                                                            QRegularExpression::MultilineOption).match(lines);
    ASSERT_TRUE(loan.hasMatch()) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("of loan order %1 in row").arg(loan.captured(1)))) << lines.toStdString();

    // Each export is a workbook in the folder the dialog was given.
    const QStringList books = QDir(exports).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    EXPECT_EQ(books.filter(QStringLiteral("_position.xlsx")).size(), 1) << books.join(' ').toStdString();
    EXPECT_EQ(books.size(), 2) << books.join(' ').toStdString();
    for (const QString& book : books) EXPECT_TRUE(isWorkbook(QDir(exports).filePath(book))) << book.toStdString();
    expectQuietStderr(name);

    // The next start finds the layout; logging out restarts the terminal, where the other demo
    // user logs in, and its trade account.
    const QV::Testing::Backend::DemoUser other = QV::Testing::Backend::demoUsers().at(1);
    const QString again = QStringLiteral("tradingagain");
    const QString otherSms = home.filePath(QStringLiteral("sms-other.txt"));
    QProcessEnvironment otherEnv;
    otherEnv.insert(QStringLiteral("QV_E2E_OTHER_ACCOUNT"), QString::fromStdString(other.phone));
    otherEnv.insert(QStringLiteral("QV_E2E_OTHER_PASSWORD"), QString::fromStdString(other.password));
    otherEnv.insert(QStringLiteral("QV_E2E_OTHER_FUNDS"), QString::fromStdString(other.fundsAccount));
    otherEnv.insert(QStringLiteral("QV_E2E_TRADE_PASSWORD"), QString::fromStdString(other.tradePassword));
    otherEnv.insert(QStringLiteral("QV_E2E_SMS_FILE"), otherSms);
    QProcess first;
    ASSERT_TRUE(start(first, again, again, otherEnv));
    EXPECT_EQ(finish(first), 100);
    bool otherSmsWritten = false;
    ASSERT_TRUE(StationTest::waitFor([&] {
        const QString text = readAll(logOf(again));
        if (!otherSmsWritten) otherSmsWritten = handOverSms(text, other.phone, otherSms);
        return text.contains(QStringLiteral("ok close the main window")) || text.contains(QStringLiteral("] failed "));
    }, 300000)) << readAll(logOf(again)).toStdString();
    EXPECT_TRUE(allEnded());
    const QString second = readAll(logOf(again));
    std::printf("%s", second.toUtf8().constData());
    for (const char* panel : {"TradingPanel", "SelfStockList", "AppStockPanel", "AppTablePanel", "AssetArea"}) {
        const std::vector<QRect> moved = rects(lines, QStringLiteral("panel %1").arg(QLatin1String(panel)));
        const std::vector<QRect> restored = rects(second, QStringLiteral("panel %1").arg(QLatin1String(panel)));
        const std::vector<QRect> first = rects(lines, QStringLiteral("start %1").arg(QLatin1String(panel)));
        const std::vector<QRect> defaults = rects(second, QStringLiteral("default %1").arg(QLatin1String(panel)));
        ASSERT_FALSE(moved.empty() || restored.empty() || first.empty() || defaults.empty()) << panel;
        EXPECT_EQ(restored.front(), moved.back()) << panel << ": the layout comes back as it was left";
        EXPECT_EQ(defaults.front(), first.front()) << panel << ": the restore command gives the first start's layout";
    }
    EXPECT_FALSE(second.contains(QStringLiteral("] failed "))) << second.toStdString();
    const QString restarted = second.mid(second.indexOf(QStringLiteral("start tradingagain restarted")));
    for (const char* step : {"ok nothing listed before the trade login", "ok log the trade account in",
                             "ok the other account's tables", "ok the other account's messages"})
        EXPECT_TRUE(restarted.contains(QString::fromLatin1(step))) << step;
    EXPECT_TRUE(restarted.contains(QStringLiteral("trade login account %1").arg(QString::fromStdString(other.fundsAccount))))
        << restarted.toStdString();
    expectQuietStderr(again);
}

// A change of language ends the terminal with 101 and starts it again; the new copy logs in
// and puts its main window where the first one was, inside the screen.
TEST_F(EndToEndTest, LanguageSwitchRestartsWithTheWindowWhereItWas)
{
    const QString name = QStringLiteral("language");
    EXPECT_EQ(runStation(name, name), 101);
    ASSERT_TRUE(StationTest::waitFor([&] { return logSays(name, QStringLiteral("ok close the main window")); }, 240000))
        << readAll(logOf(name)).toStdString();
    EXPECT_TRUE(allEnded());
    const QString lines = readAll(logOf(name));
    std::printf("%s", lines.toUtf8().constData());
    EXPECT_FALSE(lines.contains(QStringLiteral("failed"))) << lines.toStdString();

    const int restartAt = lines.indexOf(QStringLiteral("start language restarted"));
    ASSERT_GT(restartAt, 0);
    const std::vector<QRect> before = rects(lines.left(restartAt), QStringLiteral("geometry"));
    const std::vector<QRect> after = rects(lines.mid(restartAt), QStringLiteral("geometry"));
    const std::vector<QRect> area = rects(lines.mid(restartAt), QStringLiteral("available"));
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    ASSERT_FALSE(area.empty());
    EXPECT_EQ(after.front(), before.back());
    EXPECT_TRUE(area.front().contains(after.front())) << "the window reaches past the screen's available area";
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + QStringLiteral("/screenshots/e2e-main-restarted.png")));
    expectQuietStderr(name);
}

// SIGTERM (the desktop session ending) closes the terminal as its close button does: exit 0,
// and the user folder's crash context (it holds the login's header) is gone.
TEST_F(EndToEndTest, TerminateSignalClosesLikeTheCloseButton)
{
    const QString name = QStringLiteral("terminate");
    QProcess station;
    ASSERT_TRUE(start(station, QStringLiteral("idle"), name));
    ASSERT_TRUE(StationTest::waitFor([&] { return logSays(name, QStringLiteral("ok main window picture")); }, 240000))
        << readAll(logOf(name)).toStdString();
    const QString config = home.filePath(QStringLiteral("config"));
    ASSERT_FALSE(filesNamed(config, QStringLiteral("crash-context")).isEmpty());
    ASSERT_EQ(::kill(static_cast<pid_t>(station.processId()), SIGTERM), 0);
    EXPECT_EQ(finish(station), 0);
    std::printf("%s", readAll(logOf(name)).toUtf8().constData());
    EXPECT_EQ(filesNamed(config, QStringLiteral("crash-context")), QStringList());
    expectQuietStderr(name);
}

// A close while the web server holds its answers (a stopped server): the bottom bar's index
// refresh is under way and held, and so is the logout. The program ends within the logout's
// own short limit and its teardown, not after the refresh's limits and then the logout's.
TEST_F(EndToEndTest, ACloseWithTheServerHoldingItsAnswersEndsPromptly)
{
    const QString name = QStringLiteral("heldclose");
    const std::string refresh = "/TorvexStock/layout/getMarketIndexInfo";
    const std::string logout = "/TorvexStock/user/userlogout";
    QProcess station;
    ASSERT_TRUE(start(station, QStringLiteral("idle"), name));
    ASSERT_TRUE(StationTest::waitFor([&] { return logSays(name, QStringLiteral("ok main window picture")); }, 240000))
        << readAll(logOf(name)).toStdString();
    backend->web().holdAnswers(refresh);
    backend->web().holdAnswers(logout);
    const std::size_t asked = backend->web().received(refresh).size();
    // The next refresh comes by the bar's own timer.
    const bool underWay =
        StationTest::waitFor([&] { return backend->web().received(refresh).size() > asked; }, 60000);
    QElapsedTimer sinceClose;
    sinceClose.start();
    if (underWay) ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
    const int code = underWay ? finish(station, 60000) : -1000;
    const qint64 took = sinceClose.elapsed();
    backend->web().releaseAnswers(refresh);
    backend->web().releaseAnswers(logout);
    ASSERT_TRUE(underWay) << "no refresh came";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(backend->web().received(logout).size(), 1u) << "the logout was sent";
    // The refresh alone would hold the end for its ten seconds without an answer.
    EXPECT_LT(took, 8000) << "the close waited for the held calls";
}

// The server freezes after the device report answered: the version check that follows is
// held. The start-up's window shows within a second of the request, as for a held first
// try, and its Exit ends the start-up at once rather than after the check's limit.
TEST_F(EndToEndTest, AStartUpHeldAtTheVersionCheckShowsItsWindowAndExitEnds)
{
    struct Held {
        std::atomic<qint64> askedMs{0}; // on the monotonic clock
        std::atomic<bool> released{false};
    };
    const auto held = std::make_shared<Held>(); // the handler may outlive this function
    backend->web().handle("/TorvexStock/user/getclientlastversioninfo", [held](const QV::Testing::WebRequest&) {
        held->askedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
        QV::Testing::WebResponse r = QV::Testing::WebResponse::json(R"({"header":{"response_code":0}})");
        r.holdFor = std::chrono::minutes(2);
        r.released = [held] { return held->released.load(); };
        return r;
    });
    const QString name = QStringLiteral("heldstart");
    QProcess station;
    ASSERT_TRUE(start(station, name, name));
    const bool asked = StationTest::waitFor([&] { return held->askedMs.load() > 0; }, 240000);
    const bool shown =
        asked && StationTest::waitFor([&] { return logSays(name, QStringLiteral("ok outage window")); }, 10000);
    QElapsedTimer sinceExit;
    sinceExit.start();
    const int code = shown ? finish(station, 60000) : -1000;
    const qint64 took = sinceExit.elapsed();
    held->released = true;
    const QString lines = readAll(logOf(name));
    ASSERT_TRUE(asked) << "the version check was never asked\n" << lines.toStdString();
    ASSERT_TRUE(shown) << lines.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("outage window shown (\\d+)")).match(lines);
    ASSERT_TRUE(m.hasMatch()) << lines.toStdString();
    const qint64 shownAfter = m.captured(1).toLongLong() - held->askedMs.load();
    std::printf("window shown %lld ms after the version check was asked, the start-up ended %lld ms after it\n",
                static_cast<long long>(shownAfter), static_cast<long long>(took));
    EXPECT_GE(shownAfter, 0) << "the window showed before the version check was asked";
    EXPECT_LT(shownAfter, 1000) << "the window waited for the held version check";
    EXPECT_EQ(code, -1);
    EXPECT_LT(took, 3000) << "Exit waited for the version check's limit";
    expectQuietStderr(name);
}

// A crash after the login is reported with the time on the server's clock: the server time
// the terminal was told plus the time since, whatever the local clock says.
TEST_F(EndToEndTest, CrashReportCarriesTheServerClock)
{
    // The server's clock runs three days ahead of this machine's, in milliseconds.
    constexpr qint64 kAheadMs = 3LL * 24 * 3600 * 1000;
    struct Told {
        std::atomic<qint64> serverMs{0}, localMs{0};
    };
    const auto told = std::make_shared<Told>(); // the handler may outlive this function
    backend->web().handle("/TorvexStock/user/getclientlastversioninfo", [told](const QV::Testing::WebRequest&) {
        const qint64 local = QV::Base::Common::WallClock::nowMs();
        told->localMs = local;
        told->serverMs = local + kAheadMs;
        QJsonObject header;
        header.insert(QStringLiteral("response_code"), 0);
        header.insert(QStringLiteral("system_time"), static_cast<double>(local + kAheadMs));
        QJsonObject data;
        data.insert(QStringLiteral("verion_name"), QStringLiteral("1.0.0"));
        data.insert(QStringLiteral("internal_version"), 10000);
        data.insert(QStringLiteral("force_updateversion"), 1);
        QJsonObject root;
        root.insert(QStringLiteral("header"), header);
        root.insert(QStringLiteral("response_data"), data);
        return QV::Testing::WebResponse::json(QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString());
    });
    backend->web().handle("/TorvexStock/log/exceptionReport", [](const QV::Testing::WebRequest&) {
        return QV::Testing::WebResponse::json(R"({"header":{"response_code":0}})");
    });
    const QString name = QStringLiteral("crash");
    QProcessEnvironment crashEnv;
    // The sanitizers of a test build leave the crash to the program's own handler.
    crashEnv.insert(QStringLiteral("ASAN_OPTIONS"),
                    QStringLiteral("verify_asan_link_order=0:detect_leaks=0:handle_segv=0:handle_abort=0"));
    QProcess station;
    ASSERT_TRUE(start(station, QStringLiteral("idle"), name, crashEnv));
    ASSERT_TRUE(StationTest::waitFor([&] { return logSays(name, QStringLiteral("ok main window picture")); }, 240000))
        << readAll(logOf(name)).toStdString();
    ASSERT_GT(told->serverMs.load(), 0);
    const qint64 crashLocalMs = QV::Base::Common::WallClock::nowMs();
    ASSERT_EQ(::kill(static_cast<pid_t>(station.processId()), SIGSEGV), 0);
    EXPECT_EQ(finish(station), -1001);
    const std::string path = "/TorvexStock/log/exceptionReport";
    ASSERT_TRUE(StationTest::waitFor([&] { return !backend->web().received(path).empty(); }, 120000))
        << "stderr:\n" << readAll(stderrOf(name)).toStdString() << "dumps:\n"
        << filesNamed(home.filePath(QStringLiteral("config")), QStringLiteral("*.*")).join(QLatin1Char('\n')).toStdString();
    const QJsonObject body =
        QJsonDocument::fromJson(QByteArray::fromStdString(backend->web().received(path).back().body)).object();
    const qint64 reportedMs =
        static_cast<qint64>(body.value(QStringLiteral("header")).toObject().value(QStringLiteral("system_time")).toDouble());
    // The reporter (it shares the terminal's stderr) reports quietly too.
    EXPECT_TRUE(StationTest::waitFor([&] { return logSays(name, QStringLiteral("ok main window")) && reporterEnded(); }, 120000));
    expectQuietStderr(name);
    const qint64 expectedMs = told->serverMs.load() + (crashLocalMs - told->localMs.load());
    EXPECT_GE(reportedMs, told->serverMs.load());
    EXPECT_LT(std::llabs(reportedMs - expectedMs), 60000LL) << "reported " << reportedMs << ", expected about " << expectedMs;
}
