#include "app/ConfigFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray kGoodBottom = "<root><AllIndex showType=\"area\" maxNumOnceShow=\"3\">"
                               "<i exchange=\"1\" code=\"HSI\" area=\"HK\"/></AllIndex></root>";
const QByteArray kOldBottom = "<root><AllIndex showType=\"area\"><i exchange=\"2\" code=\"DJI\"/></AllIndex></root>";
const QByteArray kGoodIni = "[Service]\nHttpsHost=https://web.example:8443\n";
const QByteArray kOldIni = "[Service]\nHttpsHost=https://old.example\n";

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(ConfigFilesTest, DownloadReplacesTheCopiesOnlyAfterItParsed)
{
    struct Case {
        const char* what;
        bool ini;               // config.ini, else BottomConfig.xml
        bool arrives;           // the download delivers a body
        QByteArray body;
        bool backupExists;
        ConfigFiles::Outcome outcome;
        QByteArray working;     // the working copy afterwards
        QByteArray backup;      // the last good copy afterwards
    };
    const Case cases[] = {
        {"fresh index", false, true, kGoodBottom, true, ConfigFiles::Outcome::Fresh, kGoodBottom, kGoodBottom},
        {"cut index", false, true, kGoodBottom.left(40), true, ConfigFiles::Outcome::FromBackup, kOldBottom, kOldBottom},
        {"html error page", false, true, "<html><body>502</body></html>", true, ConfigFiles::Outcome::FromBackup,
         kOldBottom, kOldBottom},
        {"no network", false, false, {}, true, ConfigFiles::Outcome::FromBackup, kOldBottom, kOldBottom},
        {"fresh ini", true, true, kGoodIni, true, ConfigFiles::Outcome::Fresh, kGoodIni, kGoodIni},
        {"empty ini", true, true, "", true, ConfigFiles::Outcome::FromBackup, kOldIni, kOldIni},
        {"bad host", true, true, "[Service]\nHttpsHost=https://bad_host/\n", true, ConfigFiles::Outcome::FromBackup, kOldIni,
         kOldIni},
        {"nothing at all", true, false, {}, false, ConfigFiles::Outcome::Missing, "<missing>", "<missing>"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString name = c.ini ? QStringLiteral("config.ini") : QStringLiteral("BottomConfig.xml");
        const QString working = dir.filePath(QStringLiteral("root/") + name);
        const QString backupFolder = dir.filePath(QStringLiteral("program/rwhf"));
        QDir().mkpath(dir.filePath(QStringLiteral("root")));
        QDir().mkpath(backupFolder);
        if (c.backupExists) put(backupFolder + QLatin1Char('/') + name, c.ini ? kOldIni : kOldBottom);
        const auto download = [&](const QString&, const QString& path) {
            if (!c.arrives) return false;
            put(path, c.body);
            return true;
        };
        const ConfigFiles::Outcome outcome =
            ConfigFiles::refresh(QStringLiteral("https://config.example/pc_config/") + name, working, backupFolder, download,
                                 c.ini ? ConfigFiles::Install(ConfigFiles::installConfigIni)
                                       : ConfigFiles::Install(ConfigFiles::installBottomConfig));
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(contents(working), c.working) << c.what;
        EXPECT_EQ(contents(backupFolder + QLatin1Char('/') + name), c.backup) << c.what;
        // Nothing half-written is left beside either copy.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("root"))).entryList(QDir::Files), c.outcome == ConfigFiles::Outcome::Missing ? QStringList() : QStringList{name})
            << c.what;
    }
}
