// The terminal as a user runs it: SarvikStation started as a process under a virtual X server
// against the whole local backend, driven through its widgets by the test driver it loads.
#include "StationTestSupport.h"

#include <QV/Testing/Backend.h>

#include <PlatformOs/ProcessControl.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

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
                                  QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.start()) GTEST_SKIP() << "no X server can start here";
        ASSERT_TRUE(home.isValid());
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
        if (backend) backend->stop();
    }

    // Runs the terminal with the driver's scenario; its exit code (-1000 when it did not end).
    int runStation(const QString& scenario, const QString& log)
    {
        QProcess station;
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("QV_E2E_SCENARIO"), scenario);
        e.insert(QStringLiteral("QV_E2E_LOG"), log);
        station.setProcessEnvironment(e);
        station.setProcessChannelMode(QProcess::ForwardedChannels);
        station.setWorkingDirectory(home.path());
        station.start(QStringLiteral(QV_STATION_PROGRAM), QStringList());
        if (!station.waitForStarted(30000)) return -1000;
        if (!station.waitForFinished(300000)) {
            station.kill();
            station.waitForFinished(10000);
            return -1000;
        }
        return station.exitStatus() == QProcess::NormalExit ? static_cast<signed char>(station.exitCode()) : -1001;
    }

    VirtualDisplay display;
    QTemporaryDir home;
    std::unique_ptr<QV::Testing::Backend> backend;
    QProcessEnvironment env;
};

} // namespace

// One test, so that no two terminals of this program run at once (a terminal started without
// a restart word ends the others of its user).
TEST_F(EndToEndTest, LogsInLooksAroundLogsOutAndCloses)
{
    const QString tour = home.filePath(QStringLiteral("tour.log"));
    const int code = runStation(QStringLiteral("tour"), tour);
    const QString lines = readAll(tour);
    std::printf("%s", lines.toUtf8().constData());
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("ok main window"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("failed"))) << lines.toStdString();
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + QStringLiteral("/screenshots/e2e-main.png")));

    const QString logout = home.filePath(QStringLiteral("logout.log"));
    EXPECT_EQ(runStation(QStringLiteral("logout"), logout), 100);
    // The new instance (started by the first with "switchrwhfuser") shows the login dialog;
    // its driver closes it, and it ends.
    ASSERT_TRUE(StationTest::waitFor([&] { return readAll(logout).contains(QStringLiteral("ok close the login dialog")); },
                                     180000))
        << readAll(logout).toStdString();
    PlatformOs::ProcessControl& processes = PlatformOs::ProcessControl::system();
    const std::string program = QV_STATION_PROGRAM;
    EXPECT_TRUE(StationTest::waitFor([&] { return processes.sameProgram(program, true).empty(); }, 120000));
    for (int pid : processes.sameProgram(program, true)) processes.endProcess(pid, std::chrono::seconds(5), true);
    std::printf("%s", readAll(logout).toUtf8().constData());
}
