#include "app/CrashReportContext.h"

#include "app/CrashHandler.h"

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>

namespace {

CrashReportContext::Settings terminalSettings()
{
    CrashReportContext::Settings s;
    s.dumpFolder = SettingSingleton::getInstance()->getDumpDir();
    s.programDir = QCoreApplication::applicationDirPath();
    // The file the business library configured this run's logging with.
    s.logConfig = SettingSingleton::getInstance()->getRootDir() + QStringLiteral("config.xml");
    return s;
}

} // namespace

CrashReportContext::CrashReportContext() : CrashReportContext(terminalSettings()) {}

CrashReportContext::CrashReportContext(const Settings& settings)
{
    const QString folder = settings.dumpFolder.isEmpty() ? QDir::tempPath() : settings.dumpFolder;
    QDir().mkpath(folder);
    m_contextPath = settings.contextFile.isEmpty() ? QDir(folder).filePath(QStringLiteral("crash-context"))
                                                   : settings.contextFile;
    m_firstContextPath = m_contextPath;
    m_context.programDir = settings.programDir;
    m_context.version = SettingSingleton::getInstance()->getVersions();
    m_context.crashText = LTranslater::getTranstext(214);
    m_context.caFile = QString::fromStdString(WebBasisSettings::extraCaFile());
    m_context.logConfig = settings.logConfig;
    writeContext();
    CrashHandler::Settings handler;
    handler.dumpFolder = QFile::encodeName(folder).toStdString();
    handler.reporter = QFile::encodeName(settings.reporter.isEmpty()
                                             ? QDir(settings.programDir).filePath(QStringLiteral("SarvikStationReporter"))
                                             : settings.reporter)
                           .toStdString();
    handler.contextFile = QFile::encodeName(m_contextPath).toStdString();
    m_active = CrashHandler::install(handler);
}

CrashReportContext::~CrashReportContext()
{
    if (m_active) CrashHandler::uninstall();
    // The context holds the user's header: it does not outlive the run.
    QFile::remove(m_contextPath);
    if (m_firstContextPath != m_contextPath) QFile::remove(m_firstContextPath);
}

void CrashReportContext::setLogin(const SendNormalHeader& header, const QString& host, qint64 loginServerMs,
                                  const QString& userName, const QString& userFolder)
{
    QJsonObject fields;
    header.objectToJson(fields);
    m_context.header = fields;
    m_context.host = host;
    m_context.loginServerMs = loginServerMs;
    m_context.loginSteadyNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    m_context.userName = userName;
    m_context.caFile = QString::fromStdString(WebBasisSettings::extraCaFile());
    if (!userFolder.isEmpty()) {
        QDir().mkpath(userFolder);
        m_contextPath = QDir(userFolder).filePath(QStringLiteral("crash-context"));
    }
    if (writeContext() && m_active) CrashHandler::setContextFile(QFile::encodeName(m_contextPath).toStdString());
    if (m_firstContextPath != m_contextPath) {
        // The first context stays as it was (no header), for a handler that still names it.
    }
}

void CrashReportContext::setQuiet(bool quiet)
{
    CrashHandler::setQuiet(quiet);
}

bool CrashReportContext::writeContext()
{
    return m_context.write(m_contextPath);
}
