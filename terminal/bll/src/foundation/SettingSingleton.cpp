#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SettingsFileCheck.h>

#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/AcountLoginBLL.h>
#include <SarvikBLL/AdpterUserStructBLL.h>
#include <SarvikBLL/StockNumberBLL.h>
#include <SarvikBLL/StockOverlayBLL.h>
#include <SarvikBLL/StockPriceLevelDBLL.h>
#include <SarvikBLL/StockSelfPriceBLL.h>
#include <SarvikBLL/TargetArgBLL.h>
#include <SarvikBLL/UserKeyValueBLL.h>

#include <PlatformOs/UserPaths.h>
#include <QV/Base/Common/Log.h>
#include <SarvikCore/QDirOrQFileHelper.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QRegularExpression>
#include <QFileInfo>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

fs::path toPath(const QString& path)
{
    return fs::path(path.toStdString());
}

// Removes a folder and what it holds without following any symbolic link: a link is removed
// as a link, and nothing outside the folder is reached.
void removeTree(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(st)) return;
    if (!fs::is_directory(st)) {
        fs::remove(folder, ec);
        return;
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) removeTree(it->path());
    fs::remove(folder, ec);
}

} // namespace

SettingSingleton::SettingSingleton()
    : m_dataVersion(QStringLiteral("2.0beta")),
      m_logConfigName(QStringLiteral("config.xml")),
      m_version(QStringLiteral("1.2.52Beta")),
      m_build(QStringLiteral("20240528_1600"))
{
    m_isRelease = !m_version.contains(QStringLiteral("Beta"), Qt::CaseSensitive);
}

QString SettingSingleton::baseFolder()
{
    // Qt places the user-scope ini settings of "RWHF"/"data" at <config>/RWHF/data.ini.
    return QString::fromStdString(PlatformOs::configHome()) + QStringLiteral("/RWHF");
}

QString SettingSingleton::userFolderName(const QString& userName)
{
    return QString::fromStdString(PlatformOs::safePathComponent(userName.toStdString()));
}

void SettingSingleton::Initialize()
{
    QCoreApplication::setOrganizationName(QStringLiteral("RWHF"));
    QCoreApplication::setApplicationName(QStringLiteral("data"));
    if (QCoreApplication::instance()) QDir::setCurrent(QCoreApplication::applicationDirPath());
    makDir();
    m_logLevel = m_version.contains(QStringLiteral("Beta"), Qt::CaseSensitive) ? QStringLiteral("debug") : QStringLiteral("fatal");
    creatLogConfigFile();
    // Once the log is up: a damaged file is reported there and kept aside.
    SettingsFileCheck::check(m_appIni);
    SettingsFileCheck::check(QString::fromStdString(PlatformOs::configHome()) + QStringLiteral("/QtProject.conf"));
    SettingsFileCheck::checkFolder(m_dataDir, false);
    SettingsFileCheck::checkFolder(m_logRoot + QStringLiteral("Log"), true);
    creatOverlayColor();
    removeOtherVersions();
    DelFile();
}

void SettingSingleton::makDir()
{
    const QString a = baseFolder();
    m_updateDir = a + QStringLiteral("/update");
    QDirOrQFileHelper::isDirExist(m_updateDir);
    m_rootDir = a + QLatin1Char('/') + m_version + QLatin1Char('/');
    m_baseDir = a + QLatin1Char('/');
    QDirOrQFileHelper::isDirExist(m_rootDir);
    m_dataDir = a + QLatin1Char('/') + m_dataVersion + QStringLiteral("/data/");
    QDirOrQFileHelper::isDirExist(m_dataDir);
    m_pictureDir = m_rootDir + QStringLiteral("Images/");
    QDirOrQFileHelper::isDirExist(m_pictureDir);
    m_dumpDir = m_rootDir + QStringLiteral("dump/");
    QDirOrQFileHelper::isDirExist(m_dumpDir);
    m_appIni = m_dataDir + QStringLiteral("app.ini");
    m_logRoot = m_rootDir;
}

QString SettingSingleton::logFolderVariable()
{
    return QStringLiteral("${%1}").arg(QLatin1String(kLogFolderVariable));
}

bool SettingSingleton::keepLogPathRelative(const QString& path, const QString& rootDir)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(in.readAll());
    in.close();
    // The log's own names written as absolute paths of a configuration folder of this version,
    // this one or the one it was copied from: "<...>/<version>/Log/log.log...".
    const QString version = QDir(rootDir).dirName();
    const QRegularExpression absolute(QStringLiteral("value=\"(/[^\"]*/%1/)(Log/log\\.log[^\"]*)\"")
                                          .arg(QRegularExpression::escape(version)));
    QString kept = text;
    kept.replace(absolute, QStringLiteral("value=\"%1\\2\"").arg(logFolderVariable()));
    if (kept == text) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(kept.toUtf8());
    return out.commit();
}

QByteArray SettingSingleton::logConfiguration(const QString& logRoot, const QString& level)
{
    // log4cxx's DOM configurator takes the log4j:configuration element as the document's root,
    // and log4cxx 1.0 rolls daily files with a time-based policy (it has no daily appender):
    // "log.log" is the active file, "log.log.yyyy-MM-dd.log" the files of past days.
    // The appenders write on the logging thread: log4cxx 1.0's AsyncAppender formats an event
    // after its thread may have ended and reads the thread's name from that thread's storage,
    // which crashes the process as soon as a short-lived thread has logged.
    // A log inside the configuration folder is named relative to it, through the variable the
    // terminal sets to that folder before logging starts: a copied or moved folder logs into
    // itself. A log root elsewhere is named as it is.
    const QString folder = logFolderVariable();
    const QString file = logRoot == QString::fromLocal8Bit(qgetenv(kLogFolderVariable))
                             ? folder + QStringLiteral("Log/log.log")
                             : xmlEscaped(logRoot + QStringLiteral("Log/log.log"));
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    xml += QStringLiteral("<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n");
    // The console is the program's standard error and carries warnings and errors only, at
    // their own level. Fatal is the level the terminal writes its always-kept records at (a
    // release file takes nothing below it): those are informational and stay in the file.
    xml += QStringLiteral(
        "  <appender name=\"Console\" class=\"org.apache.log4j.ConsoleAppender\">\n"
        "    <param name=\"Target\" value=\"System.err\"/>\n"
        "    <layout class=\"org.apache.log4j.PatternLayout\">\n"
        "      <param name=\"ConversionPattern\" value=\"%d{ISO8601} [%-5p] (%t) - %m%n\"/>\n"
        "    </layout>\n"
        "    <filter class=\"org.apache.log4j.varia.LevelRangeFilter\">\n"
        "      <param name=\"levelMin\" value=\"warn\"/>\n"
        "      <param name=\"levelMax\" value=\"error\"/>\n"
        "      <param name=\"AcceptOnMatch\" value=\"true\"/>\n"
        "    </filter>\n"
        "  </appender>\n");
    xml += QStringLiteral(
               "  <appender name=\"LocalFile\" class=\"org.apache.log4j.rolling.RollingFileAppender\">\n"
               "    <rollingPolicy class=\"org.apache.log4j.rolling.TimeBasedRollingPolicy\">\n"
               "      <param name=\"FileNamePattern\" value=\"%1.%d{yyyy-MM-dd}.log\"/>\n"
               "    </rollingPolicy>\n"
               "    <param name=\"File\" value=\"%1\"/>\n"
               "    <param name=\"Append\" value=\"true\"/>\n"
               "    <layout class=\"org.apache.log4j.PatternLayout\">\n"
               "      <param name=\"ConversionPattern\" value=\"%d{ISO8601} [%-5p] (%t) %c{2} (%l) - %m%n\"/>\n"
               "    </layout>\n"
               "    <filter class=\"org.apache.log4j.varia.LevelRangeFilter\">\n"
               "      <param name=\"levelMin\" value=\"%2\"/>\n"
               "      <param name=\"levelMax\" value=\"fatal\"/>\n"
               "      <param name=\"AcceptOnMatch\" value=\"true\"/>\n"
               "    </filter>\n"
               "  </appender>\n")
               .arg(file, xmlEscaped(level));
    // The network framework's logger ("QV") writes to the file only: its connection lines warn
    // of every closed link, the terminal's own at each logout and exit, and the terminal's own
    // records say when a link is lost.
    xml += QStringLiteral(
        "  <logger name=\"QV\" additivity=\"false\">\n"
        "    <appender-ref ref=\"LocalFile\"/>\n"
        "  </logger>\n");
    xml += QStringLiteral(
        "  <root>\n"
        "    <priority value=\"info\"/>\n"
        "    <appender-ref ref=\"LocalFile\"/>\n"
        "    <appender-ref ref=\"Console\"/>\n"
        "  </root>\n"
        "</log4j:configuration>\n");
    return xml.toUtf8();
}

void SettingSingleton::creatLogConfigFile()
{
    const QString path = m_rootDir + m_logConfigName;
    // The configuration folder, as the log's path names it.
    qputenv(kLogFolderVariable, m_rootDir.toLocal8Bit());
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(logConfiguration(m_logRoot, m_logLevel));
    } else {
        keepLogPathRelative(path, m_rootDir);
    }
    try {
        QV::Base::Common::commonLibInit(path.toUtf8().constData());
    } catch (...) {
        // Logging stays as the common library left it.
    }
}

void SettingSingleton::creatOverlayColor()
{
    m_overlayColors.clear();
    m_overlayColors << QColor(163, 215, 98) << QColor(244, 218, 255) << QColor(207, 102, 196) << QColor(11, 255, 82)
                    << QColor(33, 94, 198) << QColor(1, 162, 218) << QColor(229, 226, 207);
}

void SettingSingleton::removeOtherVersions()
{
    std::error_code ec;
    const fs::path base = toPath(m_baseDir);
    if (!fs::is_directory(fs::symlink_status(base, ec))) return;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == m_dataVersion.toStdString() || name == "update" || name == m_version.toStdString()) continue;
        // Only real folders: files and links (to folders or anywhere else) are left alone.
        if (!fs::is_directory(it->symlink_status(ec))) continue;
        DelDir(QString::fromStdString(it->path().string()) + QLatin1Char('/'));
    }
}

void SettingSingleton::DelDir(const QString& path)
{
    if (path.isEmpty()) return;
    // Only a folder directly inside the base folder may go, whatever links lie on the way.
    const QFileInfo target(QDir::cleanPath(path));
    const QString name = target.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return;
    const QString base = QFileInfo(m_baseDir).canonicalFilePath();
    if (base.isEmpty() || QFileInfo(target.absolutePath()).canonicalFilePath() != base) return;
    removeTree(toPath(base + QLatin1Char('/') + name));
}

void SettingSingleton::DelFile()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString logDir = m_logRoot + QStringLiteral("Log");
    if (!QFileInfo(logDir).isDir()) return;
    std::error_code ec;
    for (fs::directory_iterator it(toPath(logDir), ec), end; !ec && it != end; it.increment(ec)) {
        const QFileInfo info(QString::fromStdString(it->path().string()));
        if (info.lastModified().date().daysTo(now.date()) >= 3 && !info.isDir()) QFile::remove(info.absoluteFilePath());
    }
    if (!QCoreApplication::instance()) return;
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QFileInfo& info : program.entryInfoList({QStringLiteral("*.zip")}, QDir::Files | QDir::NoSymLinks)) {
        const QString name = info.fileName();
        if (name.contains(QStringLiteral("Log_")) || name.contains(QStringLiteral("Dump_")))
            QFile::remove(info.absoluteFilePath());
    }
}

void SettingSingleton::modiConfig(const QString& fileName, const QString& targetFolder, const QString& sourceFolder)
{
    const QDir source(sourceFolder);
    if (!source.exists()) return;
    for (const QFileInfo& info : source.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (info.fileName() != fileName) continue;
        const QString target = targetFolder + fileName;
        if (QFile::exists(target) && !QFile::remove(target)) return;
        QFile::copy(info.absoluteFilePath(), target);
        return;
    }
}

void SettingSingleton::InitializeCurrentUserData()
{
    IWebServices* web = IWebServices::instance();
    const QString userName = web ? web->userName() : QString();
    m_currentUserDir = m_dataDir + userFolderName(userName);
    QDirOrQFileHelper::isDirExist(m_currentUserDir);
    m_currentUserIni = m_currentUserDir + QStringLiteral("/config.ini");
    m_positionIni = m_currentUserDir + QStringLiteral("/possize3.ini");
    SettingsFileCheck::check(m_currentUserIni);
    SettingsFileCheck::check(m_positionIni);
    SettingsFileCheck::checkFolder(m_currentUserDir, false);
    creatDB();
    setUserConfig();
}

void SettingSingleton::creatDB()
{
    const std::string url = QStringLiteral("sqlite://file:///%1/setting.db").arg(m_currentUserDir).toStdString();
    LocalMemoryCache* cache = LocalMemoryCache::getInstance();
    cache->getStockSelfPriceBLL()->initSqlLite(url);
    cache->getStockOverlayBLL()->initSqlLite(url);
    cache->getAdpterUserStructBLL()->initSqlLite(url);
    cache->getTargetArgBLL()->initSqlLite(url);
    cache->getUserKeyValueBLL()->initSqlLite(url);
    cache->getAcountBLL()->initSqlLite(url);
    cache->GetStockNumberBLL()->initSqlLite(url);
    cache->GetStockPriceLevelDBLL()->initSqlLite(url);
    cache->getMess()->initSqlLite(url);
}

void SettingSingleton::setUserConfig()
{
    std::vector<TargetArgData> rows;
    LocalMemoryCache::getInstance()->getTargetArgBLL()->getAllTargetArgData(rows);
    LocalMemoryCache::getInstance()->setUserTargetArgs(rows);
}

void SettingSingleton::loadLoginData()
{
    const std::string url = QStringLiteral("sqlite://file:///%1/loginuser.db").arg(m_dataDir).toStdString();
    LocalMemoryCache::getInstance()->getUser()->initSqlLite(url);
}
