// The reporter's reading of the crash context file and its crash-time arithmetic: a damaged or
// hostile file (and hostile clock arguments) must neither crash it nor overflow. The first 16
// bytes are the crash's steady and wall clocks, the rest the file.
#include "app/CrashContextFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>


namespace {

QString contextPath()
{
    // In memory where there is such a folder: the file is written for every input.
    static QTemporaryDir folder(QStringLiteral("/dev/shm/crash-context-fuzz.XXXXXX"));
    static QTemporaryDir fallback;
    if (folder.isValid()) return folder.filePath(QStringLiteral("crash-context"));
    if (!fallback.isValid()) std::abort();
    return fallback.filePath(QStringLiteral("crash-context"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::int64_t clocks[2] = {0, 0};
    const std::size_t head = size < sizeof clocks ? size : sizeof clocks;
    std::memcpy(clocks, data, head);
    {
        QFile file(contextPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(reinterpret_cast<const char*>(data + head), static_cast<qint64>(size - head));
    }
    CrashContextFile context;
    if (context.read(contextPath())) context.crashServerMs(clocks[0], clocks[1]);
    // The arithmetic alone, on every field value (the struct is filled by other code too).
    CrashContextFile raw;
    raw.loginServerMs = clocks[1];
    raw.loginSteadyNs = clocks[0];
    raw.crashServerMs(clocks[1] ^ clocks[0], clocks[0]);
    return 0;
}
