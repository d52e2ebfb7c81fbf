// A downloaded "config.ini": read into the system state, and judged before it may replace the
// working copy.
#include <SarvikBLL/SystemSingleton.h>
#include <FuzzScratchFolder.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = QvFuzz::scratchFolder("ini");
    const std::string path = folder + "/download.ini";
    const std::string target = folder + "/config.ini";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SystemSingleton::getInstance()->loadConfig(QString::fromStdString(path));
    SystemSingleton::getInstance()->getAreaHost();
    SystemSingleton::installConfigIni(QString::fromStdString(path), QString::fromStdString(target));
    SystemSingleton::isWellFormedHost(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    return 0;
}
