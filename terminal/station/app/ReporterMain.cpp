// The crash reporter, started by the terminal's crash handler in a process of its own:
//   SarvikStationReporter --dump F --maps F --context F --signal N --steady-ns N --wall-ms N
// It turns the dump into a readable stack beside it ("<guid>.txt"), posts the crash report
// with the header saved at the login, and starts the crash window and the log shipper.
#include "app/CrashContextFile.h"
#include "app/CrashDump.h"
#include "app/CrashReport.h"

#include <SarvikCore/WebBasisSettings.h>

#include <QV/Base/Common/Log.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <string_view>
#include <QV/Base/Common/WallClock.h>

namespace {

constexpr qint64 kMaxDumpBytes = 64 * 1024;
constexpr qint64 kMaxMapsBytes = 8 * 1024 * 1024;

QByteArray readCapped(const QString& path, qint64 cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.read(cap);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString dump, maps, contextPath;
    qint64 steadyNs = 0, wallMs = 0;
    int signal = 0;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--dump")) dump = value;
        else if (key == QLatin1String("--maps")) maps = value;
        else if (key == QLatin1String("--context")) contextPath = value;
        else if (key == QLatin1String("--signal")) signal = value.toInt();
        else if (key == QLatin1String("--steady-ns")) steadyNs = value.toLongLong();
        else if (key == QLatin1String("--wall-ms")) wallMs = value.toLongLong();
    }
    if (dump.isEmpty()) {
        std::fprintf(stderr, "usage: SarvikStationReporter --dump F --maps F --context F --signal N --steady-ns N --wall-ms N\n");
        return 2;
    }

    const QByteArray frames = readCapped(dump, kMaxDumpBytes);
    const QByteArray mapText = readCapped(maps, kMaxMapsBytes);
    const std::string stack = CrashDump::describe(CrashDump::readFrames(frames.constData(), static_cast<std::size_t>(frames.size())),
                                                  CrashDump::readMaps(std::string_view(mapText.constData(), static_cast<std::size_t>(mapText.size()))));
    {
        QFile text(QFileInfo(dump).path() + QLatin1Char('/') + QFileInfo(dump).completeBaseName() + QStringLiteral(".txt"));
        if (text.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            text.write(QByteArray("signal ") + QByteArray::number(signal) + '\n');
            text.write(stack.data(), static_cast<qint64>(stack.size()));
        }
    }

    CrashContextFile context;
    if (!context.read(contextPath)) {
        std::fprintf(stderr, "SarvikStationReporter: no readable crash context\n");
        return 1;
    }
    // The web call logs, into the terminal's log (an unconfigured logger complains on stderr).
    const bool logging = !context.logConfig.isEmpty() && QFileInfo(context.logConfig).isFile();
    if (logging) QV::Base::Common::commonLibInit(QFile::encodeName(context.logConfig).constData());
    if (!context.caFile.isEmpty()) WebBasisSettings::setExtraCaFile(QFile::encodeName(context.caFile).toStdString());
    const qint64 crashMs = context.crashServerMs(steadyNs, wallMs);
    const int posted = CrashReport::post(context, crashMs, CrashReport::content(signal, QString::fromStdString(stack)));
    const QTime localTime = QDateTime::fromMSecsSinceEpoch(wallMs > 0 ? wallMs : QV::Base::Common::WallClock::nowMs()).time();
    CrashReport::startCompanions(context, CrashReport::dumpName(context.version, context.userName, localTime));
    if (logging) QV::Base::Common::commonLibUninit();
    if (posted != 0) std::fprintf(stderr, "SarvikStationReporter: the crash report was not delivered\n");
    return posted == 0 ? 0 : 1;
}
