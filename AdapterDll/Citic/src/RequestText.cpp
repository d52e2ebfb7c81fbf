#include "RequestText.h"

#include <cstdio>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

bool RequestText::safeValue(const std::string& value)
{
    for (unsigned char c : value)
        if (c == ',' || c == ':' || c < 0x20 || c == 0x7F) return false;
    return true;
}

RequestText& RequestText::add(const char* key, const std::string& value)
{
    if (!m_ok) return *this;
    if (!safeValue(value)) {
        m_ok = false;
        m_error = std::string("the value of ") + key + " holds a separator or a control character";
        return *this;
    }
    const std::size_t size = m_text.size() + (m_text.empty() ? 0 : 1) + std::char_traits<char>::length(key) + 1 + value.size();
    if (size > kMaxText) {
        m_ok = false;
        m_error = "the request text is longer than 511 bytes";
        return *this;
    }
    if (!m_text.empty()) m_text += ',';
    m_text += key;
    m_text += ':';
    m_text += value;
    return *this;
}

RequestText& RequestText::add(const char* key, long long value) { return add(key, std::to_string(value)); }

RequestText& RequestText::addPrice(const char* key, double value)
{
    char b[64];
    const int n = std::snprintf(b, sizeof b, "%0.5f", value);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof b) {
        // A price too large for any order: refused rather than cut.
        if (m_ok) {
            m_ok = false;
            m_error = std::string("the value of ") + key + " is out of range";
        }
        return *this;
    }
    return add(key, std::string(b, static_cast<std::size_t>(n)));
}

std::string RequestText::forLog(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        const std::string piece = text.substr(at, comma - at);
        const std::size_t colon = piece.find(':');
        const std::string key = colon == std::string::npos ? piece : piece.substr(0, colon);
        if (at > 0) out += ',';
        if (key == "password" || key == "user_token")
            out += key + ":";
        else
            out += piece;
        at = comma + 1;
    }
    return out;
}

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
