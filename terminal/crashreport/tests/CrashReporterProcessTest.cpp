// The real program, started as the terminal's crash path starts it, driven through its
// buttons by a module loaded into it.
#include <SarvikBLL/SettingSingleton.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

namespace {

void writeScript(const QString& path, const QString& marker)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("#!/bin/sh\necho ran > '%1'\n").arg(marker).toUtf8());
    f.close();
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

bool waitForFile(const QString& path, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

struct ReporterRun {
    int exitCode = -1;
    bool normalExit = false;
    QString log;
};

// The terminal's settings, in a configuration folder of this suite: "app.ini" is written by
// the terminal's own code.
class CrashReporterProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        config = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
        SettingSingleton::getInstance()->Initialize();
    }
    static void TearDownTestSuite()
    {
        delete config;
        config = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* d : {"program/Language", "work", "bin", "marks"}) QDir().mkpath(root.filePath(QLatin1String(d)));
        programDir = root.filePath(QStringLiteral("program"));
        reporter = programDir + QStringLiteral("/CrashReporter");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QV_REPORTER_PROGRAM), reporter));
        for (const char* name : {"English.ini", "Sim_chinese.ini"})
            QFile::copy(QStringLiteral(QV_LANGUAGE_DIR "/") + QLatin1String(name),
                        programDir + QStringLiteral("/Language/") + QLatin1String(name));
        writeScript(programDir + QStringLiteral("/SarvikStation"), mark("terminal"));
        // Decoys where a bare program name would be found.
        for (const char* name : {"SarvikStation", "SarvikStation.exe"}) {
            writeScript(root.filePath(QStringLiteral("work/")) + QLatin1String(name), mark("decoy-work"));
            writeScript(root.filePath(QStringLiteral("bin/")) + QLatin1String(name), mark("decoy-path"));
        }
        setLanguage(1);
    }

    QString mark(const char* name) const { return root.filePath(QStringLiteral("marks/")) + QLatin1String(name); }

    static void setLanguage(const QVariant& lan)
    {
        QSettings settings(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Language"));
        if (lan.isValid()) settings.setValue(QStringLiteral("lan"), lan);
        else settings.remove(QStringLiteral("lan"));
        settings.endGroup();
        settings.sync();
    }

    ReporterRun run(const char* action, const QString& locale = QStringLiteral("en_US.UTF-8"), const QString& shot = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_REPORTER_DRIVER));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        env.insert(QStringLiteral("QV_REPORTER_DRIVE"), QLatin1String(action));
        env.insert(QStringLiteral("QV_REPORTER_LOG"), root.filePath(QStringLiteral("driver.log")));
        if (!shot.isEmpty()) env.insert(QStringLiteral("QV_REPORTER_SHOT"), shot);
        env.insert(QStringLiteral("PATH"), root.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root.filePath(QStringLiteral("work")));
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        QFile::remove(root.filePath(QStringLiteral("driver.log")));
        // The crash text the terminal passes; the window shows its own message.
        p.start(reporter, {QStringLiteral("SIGSEGV at 0x0")});
        ReporterRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.normalExit = p.exitStatus() == QProcess::NormalExit;
        r.exitCode = p.exitCode();
        QFile log(root.filePath(QStringLiteral("driver.log")));
        if (log.open(QIODevice::ReadOnly)) r.log = QString::fromUtf8(log.readAll());
        return r;
    }

    static inline QTemporaryDir* config = nullptr;
    QTemporaryDir root;
    QString programDir;
    QString reporter;
};

} // namespace

TEST_F(CrashReporterProcessTest, RestartStartsOnlyTheTerminalBesideIt)
{
    const ReporterRun r = run("restart");
    EXPECT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(waitForFile(mark("terminal"), 20000));
    QThread::msleep(200); // a wrongly started decoy would have had as long as the stand-in
    EXPECT_FALSE(QFile::exists(mark("decoy-work")));
    EXPECT_FALSE(QFile::exists(mark("decoy-path")));
}

TEST_F(CrashReporterProcessTest, CancelAndCloseEndWithZeroAndStartNothing)
{
    for (const char* action : {"cancel", "close"}) {
        const ReporterRun r = run(action);
        EXPECT_TRUE(r.normalExit) << action;
        EXPECT_EQ(r.exitCode, 0) << action;
        EXPECT_TRUE(r.log.contains(QStringLiteral("visible"))) << action;
    }
    for (const char* m : {"terminal", "decoy-work", "decoy-path"}) EXPECT_FALSE(QFile::exists(mark(m))) << m;
}

TEST_F(CrashReporterProcessTest, AFailedRestartWarnsAndEnds)
{
    QFile::remove(programDir + QStringLiteral("/SarvikStation"));
    const ReporterRun r = run("restart");
    EXPECT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.log.contains(QStringLiteral("warning Warning|The update could not be installed"))) << r.log.toStdString();
    for (const char* m : {"decoy-work", "decoy-path"}) EXPECT_FALSE(QFile::exists(mark(m))) << m;
}

TEST_F(CrashReporterProcessTest, LanguageFollowsTheTerminalSettingThenTheLocale)
{
    struct Case {
        QVariant lan;
        const char* locale;
        const char* restart;
    };
    const Case cases[] = {
        {1, "zh_CN.UTF-8", "Restart"},
        {0, "en_US.UTF-8", "重启"},
        {2, "en_US.UTF-8", "重启"},
        {QVariant(), "en_US.UTF-8", "Restart"},
        {QVariant(), "zh_CN.UTF-8", "重启"},
        {QVariant(), "de_DE.UTF-8", "重启"},
    };
    for (const Case& c : cases) {
        setLanguage(c.lan);
        const ReporterRun r = run("none", QLatin1String(c.locale));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.log.contains(QStringLiteral("text restartBtn ") + QString::fromUtf8(c.restart)))
            << c.lan.toString().toStdString() << " " << c.locale << "\n" << r.log.toStdString();
    }
}

TEST_F(CrashReporterProcessTest, ScreenshotsInBothLanguages)
{
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    for (int lan : {1, 0}) {
        setLanguage(lan);
        const QString shot = shots + (lan == 1 ? QStringLiteral("/crashreporter-english.png") : QStringLiteral("/crashreporter-chinese.png"));
        QFile::remove(shot);
        const ReporterRun r = run("none", QStringLiteral("en_US.UTF-8"), shot);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(QFile::exists(shot)) << shot.toStdString();
    }
}
