#include "app/CrashReport.h"

#include "app/SavedRequestHeader.h"

#include <SarvikBLL/WebCall.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/SendCrashData.h>

#include <PlatformOs/Companions.h>

#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdint>
#include <limits>

QString CrashReport::dumpName(const QString& version, const QString& userName, const QTime& localTime)
{
    return QStringLiteral("Dump_%1_%2_%3").arg(version, userName, localTime.toString(QStringLiteral("hhmmss")));
}

int CrashReport::reportTime(qint64 crashServerMs)
{
    const qint64 seconds = crashServerMs / 1000;
    if (seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<int>(seconds);
}

QString CrashReport::content(int signal, const QString& stack)
{
    constexpr int kMaxContent = 4000;
    const char* name = nullptr;
    switch (signal) {
    case SIGSEGV: name = "SIGSEGV"; break;
    case SIGABRT: name = "SIGABRT"; break;
    case SIGBUS: name = "SIGBUS"; break;
    case SIGFPE: name = "SIGFPE"; break;
    case SIGILL: name = "SIGILL"; break;
    default: break;
    }
    QString text = QStringLiteral("signal %1").arg(signal);
    if (name) text += QStringLiteral(" (%1)").arg(QLatin1String(name));
    if (!stack.isEmpty()) text += QLatin1Char('\n') + stack;
    return text.left(kMaxContent);
}

int CrashReport::post(const CrashContextFile& context, qint64 crashServerMs, const QString& content)
{
    RequestJsonTemplate<SavedRequestHeader, SendCrashData> request;
    request.header.fields = context.header;
    request.header.systemTime = crashServerMs;
    request.data.report_time = reportTime(crashServerMs);
    request.data.content = content;
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData> response;
    if (context.host.isEmpty()) return -1;
    WebCall::httpPost(context.host, QStringLiteral("/TorvexStock/log/exceptionReport"), request, response);
    return transportCode(response);
}

QStringList CrashReport::startCompanions(const CrashContextFile& context, const QString& dumpName)
{
    QStringList started;
    const auto start = [&](const char* name, const QStringList& arguments) {
        const QString program = QString::fromStdString(
            PlatformOs::companionProgram(context.programDir.toStdString(), name));
        const QFileInfo info(program);
        if (!info.isFile() || !info.isExecutable()) return;
        if (QProcess::startDetached(program, arguments, context.programDir)) started << program;
    };
    start("CrashReporter.exe", {context.crashText});
    start("LogShipper.exe", {QStringLiteral("2"), dumpName});
    return started;
}
