#include "CqgNames.h"

namespace QV {
namespace Base {
namespace Adapter {
namespace CqgNames {

namespace {

const char* const kMonths[12][2] = {{"F", "01"}, {"G", "02"}, {"H", "03"}, {"J", "04"}, {"K", "05"}, {"M", "06"},
                                    {"N", "07"}, {"Q", "08"}, {"U", "09"}, {"V", "10"}, {"X", "11"}, {"Z", "12"}};

// Code prefix, the full name's beginning (tested in this order for names), the product symbol.
struct Product {
    const char* code;
    const char* prefix;
    const char* symbol;
};
const Product kNameOrder[] = {{"GC", "F.US.GCE", "GCE"}, {"CN", "F.US.CN", "CN"}, {"CU", "F.US.ZCY", "ZCY"}, {"UC", "F.US.ZUC", "ZUC"}};
const Product kCodeOrder[] = {{"UC", "F.US.ZUC", "ZUC"}, {"CU", "F.US.ZCY", "ZCY"}, {"CN", "F.US.CN", "CN"}, {"GC", "F.US.GCE", "GCE"}};

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

} // namespace

std::string monthCodeToNumber(const std::string& code)
{
    for (const auto& m : kMonths) {
        if (code == m[0]) return m[1];
    }
    return code;
}

std::string monthNumberToCode(const std::string& number)
{
    for (const auto& m : kMonths) {
        if (number == m[1]) return m[0];
    }
    return number;
}

std::string toLocalSymbol(const std::string& fullName)
{
    if (fullName.size() < 3) return std::string();
    const std::string year = fullName.substr(fullName.size() - 2);
    const std::string month = monthCodeToNumber(fullName.substr(fullName.size() - 3, 1));
    for (const auto& p : kNameOrder) {
        if (startsWith(fullName, p.prefix)) return std::string(p.code) + year + month;
    }
    return std::string();
}

std::string toCQGSymbol(const std::string& code)
{
    if (code.size() < 5) return "F.US.";
    const std::string year = code.substr(code.size() - 4, 2);
    const std::string month = monthNumberToCode(code.substr(code.size() - 2));
    for (const auto& p : kCodeOrder) {
        if (startsWith(code, p.code)) return std::string("F.US.") + p.symbol + month + year;
    }
    return "F.US.";
}

bool isTradableCode(const std::string& code)
{
    if (code.size() != 6) return false;
    bool product = false;
    for (const auto& p : kCodeOrder) product = product || startsWith(code, p.code);
    const std::string year = code.substr(2, 2), month = code.substr(4, 2);
    const bool digits = year.find_first_not_of("0123456789") == std::string::npos;
    return product && digits && monthNumberToCode(month) != month;
}

} // namespace CqgNames
} // namespace Adapter
} // namespace Base
} // namespace QV
