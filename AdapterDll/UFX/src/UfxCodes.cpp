#include "UfxCodes.h"

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

std::string toUfxMarketNo(int exchange)
{
    switch (exchange) {
    case 1: return "4"; // CZCE
    case 2: return "7"; // CFFEX
    case 3: return "9"; // DCE
    case 4: return "3"; // SHFE
    case 5: return "1"; // SSE
    case 6: return "2"; // SZSE
    default: return std::string();
    }
}

int fromUfxMarketNo(const std::string& m)
{
    for (int e = 1; e <= 6; ++e)
        if (toUfxMarketNo(e) == m) return e;
    return 0;
}

std::string toUfxEntrustDirection(int direction, bool reverseRepo)
{
    switch (direction) {
    case 1: return reverseRepo ? "5" : "1";
    case 2: return reverseRepo ? "6" : "2";
    case 3: return "26";
    case 4: return "27";
    case 7: return "50";
    case 8: return "51";
    default: return std::string();
    }
}

int fromUfxEntrustDirection(const std::string& d)
{
    if (d == "1" || d == "5") return 1;
    if (d == "2" || d == "6") return 2;
    return 0;
}

char toUfxPriceType(int orderType, int exchange)
{
    if (orderType == 2) return '0';
    if (orderType != 1) return 0;
    if (exchange >= 1 && exchange <= 4) return '1';
    if (exchange == 5) return 'a';
    if (exchange == 6) return 'C';
    return 0;
}

int fromUfxEntrustState(char s)
{
    switch (s) {
    case '1': case '2': case '3': return 1;
    case '4': return 2;
    case '5': return 8;
    case '6': case '7': return 6;
    case '8': return 10;
    case '9': return 7;
    case 'c': return 8;
    case 'd': case 'D': case 'F': return 7;
    default: return 0;
    }
}

bool isFinalUfxEntrustState(char s, bool& known)
{
    known = true;
    switch (s) {
    case '5': case '7': case '8': case '9': return true;
    case '1': case '2': case '3': case '4': case '6': case 'a': return false;
    default: known = false; return false;
    }
}

bool isReverseRepoCode(const std::string& code)
{
    static const char* const codes[] = {"204001", "204002", "204003", "204004", "204007", "204014",
                                        "204028", "204091", "204182", "131810", "131811", "131800",
                                        "131809", "131801", "131802", "131803", "131805", "131806"};
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
