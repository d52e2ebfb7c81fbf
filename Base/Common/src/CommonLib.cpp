#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/ProgramLocale.h>
#include <QV/Base/Common/UTC.h>

#include <mutex>

namespace QV {
namespace Base {
namespace Common {

namespace {
std::recursive_mutex& libMutex()
{
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}
int g_refCount = 0;
} // namespace

void commonLibInit(const char* logConfigPath)
{
    std::lock_guard<std::recursive_mutex> lock(libMutex());
    if (++g_refCount == 1) {
        // Before log4cxx makes its character converter, which follows the locale.
        setProgramLocale();
        Log::init(logConfigPath);
        UTC::init();
    }
}

void commonLibUninit()
{
    std::lock_guard<std::recursive_mutex> lock(libMutex());
    if (g_refCount <= 0) return;
    if (--g_refCount == 0) {
        Log::uninit();
    }
}

} // namespace Common
} // namespace Base
} // namespace QV
