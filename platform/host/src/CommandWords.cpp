#include "CommandWords.h"

#include <QV/Base/Adapter/TextField.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace QV {
namespace Host {

namespace {

template <class E>
std::vector<std::string> namesOf(int first, int last)
{
    std::vector<std::string> names;
    for (int v = first; v <= last; ++v) {
        const char* name = A::toName(static_cast<E>(v));
        if (name && *name) names.emplace_back(name);
    }
    return names;
}

template <class E>
bool readName(const std::string& text, int first, int last, E& value)
{
    for (int v = first; v <= last; ++v) {
        const char* name = A::toName(static_cast<E>(v));
        if (name && *name && sameWord(text, name)) {
            value = static_cast<E>(v);
            return true;
        }
    }
    return false;
}

bool allDigits(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string lowerCase(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool sameWord(const std::string& a, const std::string& b) { return lowerCase(a) == lowerCase(b); }

bool readVolume(const std::string& text, int& volume, std::string& why)
{
    if (!allDigits(text)) {
        why = "not a volume: \"" + text + "\" (a whole number of shares or lots, e.g. 100)";
        return false;
    }
    const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    if (digits.empty()) {
        why = "the volume must be at least 1";
        return false;
    }
    if (digits.size() > 10 || std::strtoll(digits.c_str(), nullptr, 10) > INT_MAX) {
        why = "the volume " + text + " is too large (at most " + std::to_string(INT_MAX) + ")";
        return false;
    }
    volume = static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
    return true;
}

bool readPrice(const std::string& text, double& price, std::string& why)
{
    // Digits with at most one decimal point; the C library would also take exponents, hex,
    // "inf" and "nan", none of which is a price anyone means to type.
    std::size_t digits = 0, dots = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++dots;
        else digits = 0, dots = 2;
        if (dots > 1) break;
    }
    if (digits == 0 || dots > 1 || text.size() > 24) {
        why = "not a price: \"" + text + "\" (a decimal number such as 10.5, or market)";
        return false;
    }
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(value)) {
        why = "the price " + text + " is out of range";
        return false;
    }
    if (value <= 0.0) {
        why = "the price must be above 0 (or market)";
        return false;
    }
    price = value;
    return true;
}

bool readInstrument(const std::string& text, A::InstrumentKey& key, std::string& why)
{
    key = A::InstrumentKey{};
    const std::string::size_type dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) {
        why = "not an instrument: \"" + text + "\" (EXCHANGE.code, e.g. SSE.600000)";
        return false;
    }
    const std::string exchange = text.substr(0, dot);
    if (!readName(exchange, 1, static_cast<int>(A::Exchange::US), key.m_exchangeID)) {
        why = "unknown exchange \"" + exchange + "\" (see help)";
        return false;
    }
    const std::string code = text.substr(dot + 1);
    if (code.size() >= sizeof(key.m_instrumentID)) {
        why = "the instrument code " + code + " is longer than " + std::to_string(sizeof(key.m_instrumentID) - 1) +
              " characters";
        return false;
    }
    for (char c : code) {
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) {
            why = "the instrument code holds a control character";
            return false;
        }
    }
    A::setText(key.m_instrumentID, code);
    return true;
}

bool readDirection(const std::string& text, A::Direction& direction)
{
    return readName(text, 1, static_cast<int>(A::Direction::CollateralSell), direction);
}

bool readOffsetFlag(const std::string& text, A::OffsetFlag& flag)
{
    return readName(text, 1, static_cast<int>(A::OffsetFlag::CloseYesterday), flag);
}

std::vector<std::string> directionNames()
{
    return namesOf<A::Direction>(1, static_cast<int>(A::Direction::CollateralSell));
}

std::vector<std::string> offsetFlagNames()
{
    return namesOf<A::OffsetFlag>(1, static_cast<int>(A::OffsetFlag::CloseYesterday));
}

std::vector<std::string> exchangeNames() { return namesOf<A::Exchange>(1, static_cast<int>(A::Exchange::US)); }

} // namespace Host
} // namespace QV
