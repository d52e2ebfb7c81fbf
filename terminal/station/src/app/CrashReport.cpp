#include "app/CrashReport.h"

#include "app/SavedRequestHeader.h"

#include <SarvikBLL/WebCall.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/SendCrashData.h>

#include <PlatformOs/Companions.h>

#include <QFileInfo>
#include <QProcess>

#include <cstdint>

QString CrashReport::dumpName(const QString& version, const QString& userName, const QTime& localTime)
{
    return QStringLiteral("Dump_%1_%2_%3").arg(version, userName, localTime.toString(QStringLiteral("hhmmss")));
}

int CrashReport::reportTime(qint64 crashServerMs)
{
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(crashServerMs))));
}

int CrashReport::post(const CrashContextFile& context, qint64 crashServerMs)
{
    RequestJsonTemplate<SavedRequestHeader, SendCrashData> request;
    request.header.fields = context.header;
    request.header.systemTime = crashServerMs;
    request.data.report_time = reportTime(crashServerMs);
    request.data.content = QStringLiteral("-1");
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
