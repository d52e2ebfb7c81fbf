#pragma once

#include <string>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

// A request text of key:value pieces joined by ",". Every value is checked before it is
// pasted: one holding ",", ":" or a control character would forge pieces of its own, and is
// refused; a text over kMaxText bytes is refused, not cut. Once refused, the text stays so.
class RequestText {
public:
    static constexpr std::size_t kMaxText = 511;

    // The first piece goes without a leading comma.
    RequestText& add(const char* key, const std::string& value);
    RequestText& add(const char* key, long long value);
    // A piece whose value is checked by the caller's format, e.g. a price.
    RequestText& addPrice(const char* key, double value);

    bool ok() const { return m_ok; }
    const std::string& text() const { return m_text; }
    // Why the text was refused (names the key, never the value).
    const std::string& error() const { return m_error; }

    // True when `value` may be pasted as it is.
    static bool safeValue(const std::string& value);
    // The text for a log line: the values of password and user_token left out.
    static std::string forLog(const std::string& text);

private:
    std::string m_text;
    std::string m_error;
    bool m_ok = true;
};

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
