// Language files (ini texts with the numbered user-interface and error texts): any file is
// read or refused, and the look-ups answer from what was read.
#include <SharedGlobals/LTranslater.h>
#include <FuzzScratchFolder.h>

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString folder = QString::fromStdString(QvFuzz::scratchFolder("language"));
    // A new name each time: QSettings keeps files it has read in a cache keyed by name.
    static unsigned long run = 0;
    const QString path = folder + QStringLiteral("/lang%1.ini").arg(++run);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    if (LTranslater::loadFile(path)) {
        for (int number : {0, 1, 7, 12, 494, -1, 2147483647}) {
            LTranslater::getTranstext(number);
            LTranslater::errorMsg(number);
        }
    }
    QFile::remove(path);
    return 0;
}
