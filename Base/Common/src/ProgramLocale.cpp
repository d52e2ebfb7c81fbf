#include <QV/Base/Common/ProgramLocale.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace QV {
namespace Base {
namespace Common {

namespace {
// The C and POSIX locales read every byte above 0x7F as invalid.
bool plainAscii()
{
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0 ||
           std::strcmp(codeset, "US-ASCII") == 0;
}
} // namespace

const char* setProgramLocale()
{
    const char* set = std::setlocale(LC_CTYPE, "");
    if (set == nullptr || plainAscii()) {
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
    }
    return ::nl_langinfo(CODESET);
}

} // namespace Common
} // namespace Base
} // namespace QV
