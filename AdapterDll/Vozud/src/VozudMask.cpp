#include "VozudMask.h"

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
const char* const kHidden[] = {
    // secrets
    "password", "pwd", "old_pwd", "new_pwd", "bank_password", "bank_pwd",
    // personal data
    "name", "client_name", "chinese_name", "english_name", "big5_name", "gb_name", "eng_name",
    "id_code", "id_no", "id_number", "address", "addr", "addr1", "addr2", "addr3", "addr4",
    "phone", "mobile", "other_phone", "tel", "email", "bank_acc", "bank_acc_code", "bank_account",
    "bank_acc_no", "bank_account_id", "date_of_birth"};

bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}
} // namespace

bool VozudMask::isHidden(const std::string& element)
{
    for (const char* h : kHidden)
        if (element == h) return true;
    return false;
}

std::string VozudMask::mask(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t lt = text.find('<', i);
        if (lt == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        std::size_t e = lt + 1;
        while (e < text.size() && nameChar(text[e])) ++e;
        const std::string name = text.substr(lt + 1, e - lt - 1);
        const std::size_t gt = text.find('>', e);
        if (name.empty() || gt == std::string::npos || !isHidden(name) || text[gt - 1] == '/') {
            out.append(text, i, (gt == std::string::npos ? text.size() : e) - i);
            i = gt == std::string::npos ? text.size() : e;
            continue;
        }
        out.append(text, i, gt + 1 - i);
        const std::size_t close = text.find("</" + name, gt + 1);
        out += "***";
        // An element that never closes hides the rest of the text.
        i = close == std::string::npos ? text.size() : close;
    }
    return out;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
