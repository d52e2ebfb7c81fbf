#include <SarvikCommon/JsonTextDocument.h>
#include <SarvikCommon/JsonTextValue.h>

#include <charconv>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstdint>
#include <cstring>
#include <new>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

bool JsonTextDocument::parse(const QByteArray& text)
{
    clear();
    m_text = text.constData();
    m_size = static_cast<quint32>(text.size());
    m_pos = 0;
    // QByteArray stays below 2 GiB, so every offset and node index fits 32 bits. No value
    // takes less than two bytes of text with its separator, so this room is never
    // outgrown; pages that stay unused are never touched.
    bool ok = false;
    try {
        reserveNodes(m_size / 2 + 2);
        skipSpace();
        ok = parseValue(0);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok) {
        skipSpace();
        ok = m_pos == m_size;
    }
    if (!ok) {
        clear();
        return false;
    }
    return true;
}

void JsonTextDocument::reserveNodes(size_t count)
{
    if (m_nodes.capacity() >= count)
        return;
    m_nodes.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A long answer touches many pages of the index at once; huge pages spare most of
    // the page faults. Only whole huge pages inside the buffer are advised.
    const size_t huge = size_t(2) << 20;
    const auto begin = reinterpret_cast<uintptr_t>(m_nodes.data());
    const uintptr_t first = (begin + huge - 1) & ~(uintptr_t(huge) - 1);
    const uintptr_t last = (begin + m_nodes.capacity() * sizeof(Node)) & ~(uintptr_t(huge) - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void JsonTextDocument::clear()
{
    m_nodes.clear(); // keeps its room for the next answer of this document
    m_text = nullptr;
    m_size = 0;
    m_pos = 0;
}

bool JsonTextDocument::isObject() const
{
    return !m_nodes.empty() && m_nodes[0].type == Object;
}

JsonTextValue JsonTextDocument::root() const
{
    return m_nodes.empty() ? JsonTextValue() : JsonTextValue(this, 0);
}

void JsonTextDocument::skipSpace()
{
    while (m_pos < m_size) {
        const char c = m_text[m_pos];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return;
        ++m_pos;
    }
}

quint32 JsonTextDocument::addNode(Type type, quint32 start)
{
    Node n;
    n.start = start;
    n.length = 0;
    n.end = 0;
    n.type = type;
    n.flag = false;
    m_nodes.push_back(n);
    return static_cast<quint32>(m_nodes.size() - 1);
}

bool JsonTextDocument::parseValue(int depth)
{
    if (m_pos >= m_size || depth > maxDepth)
        return false;
    const char c = m_text[m_pos];
    if (c == '{' || c == '[') {
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        const quint32 self = addNode(object ? Object : Array, m_pos);
        ++m_pos;
        skipSpace();
        if (m_pos < m_size && m_text[m_pos] == close) {
            ++m_pos;
        } else {
            for (;;) {
                if (object) {
                    if (m_pos >= m_size || m_text[m_pos] != '"' || !parseString())
                        return false;
                    skipSpace();
                    if (m_pos >= m_size || m_text[m_pos] != ':')
                        return false;
                    ++m_pos;
                    skipSpace();
                }
                if (!parseValue(depth + 1))
                    return false;
                skipSpace();
                if (m_pos >= m_size)
                    return false;
                if (m_text[m_pos] == ',') {
                    ++m_pos;
                    skipSpace();
                    continue;
                }
                if (m_text[m_pos] != close)
                    return false;
                ++m_pos;
                break;
            }
        }
        m_nodes[self].length = m_pos - m_nodes[self].start;
        m_nodes[self].end = static_cast<quint32>(m_nodes.size());
        if (object)
            m_nodes[self].flag = uniqueKeys(self);
        return true;
    }
    if (c == '"')
        return parseString();
    if (c == 't')
        return parseLiteral("true", 4, Bool, true);
    if (c == 'f')
        return parseLiteral("false", 5, Bool, false);
    if (c == 'n')
        return parseLiteral("null", 4, Null, false);
    if (c == '-' || c == '.' || isDigit(c))
        return parseNumber();
    return false;
}

bool JsonTextDocument::uniqueKeys(quint32 object) const
{
    // Pairwise, so only for the small objects of the records; larger ones are searched
    // in full each time.
    constexpr int maxMembers = 64;
    quint32 keys[maxMembers];
    int count = 0;
    const quint32 end = m_nodes[object].end;
    for (quint32 i = object + 1; i < end; i = m_nodes[i + 1].end) {
        const Node& k = m_nodes[i];
        if (count == maxMembers || k.flag)
            return false; // escaped keys are compared decoded: leave them to the full search
        for (int j = 0; j < count; ++j) {
            const Node& other = m_nodes[keys[j]];
            if (other.length == k.length && std::memcmp(m_text + other.start, m_text + k.start, k.length) == 0)
                return false;
        }
        keys[count++] = i;
    }
    return true;
}

bool JsonTextDocument::parseLiteral(const char* word, int length, Type type, bool value)
{
    if (m_size - m_pos < static_cast<quint32>(length) || std::memcmp(m_text + m_pos, word, length) != 0)
        return false;
    const quint32 self = addNode(type, m_pos);
    m_nodes[self].length = length;
    m_nodes[self].flag = value;
    m_nodes[self].end = self + 1;
    m_pos += length;
    return true;
}

bool JsonTextDocument::parseString()
{
    const quint32 start = ++m_pos; // behind the opening quote
    bool escapes = false;
    for (;;) {
        if (m_pos >= m_size)
            return false;
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '"')
            break;
        if (c == '\\') {
            escapes = true;
            if (++m_pos >= m_size)
                return false;
            const char e = m_text[m_pos];
            if (e == 'u') {
                if (m_size - m_pos < 5)
                    return false;
                for (int i = 1; i <= 4; ++i) {
                    if (!isHex(m_text[m_pos + i]))
                        return false;
                }
                m_pos += 5;
            } else if (static_cast<unsigned char>(e) < 0x80) {
                ++m_pos; // an unknown escape stands for its character, as QJsonDocument reads it
            } else {
                return false;
            }
            continue;
        }
        if (c < 0x80) {
            ++m_pos;
            continue;
        }
        // UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
        quint32 extra = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (m_size - m_pos <= extra)
            return false;
        const unsigned char second = static_cast<unsigned char>(m_text[m_pos + 1]);
        if (second < lo || second > hi)
            return false;
        for (quint32 i = 2; i <= extra; ++i) {
            if (!isContinuation(static_cast<unsigned char>(m_text[m_pos + i])))
                return false;
        }
        m_pos += extra + 1;
    }
    const quint32 self = addNode(String, start);
    m_nodes[self].length = m_pos - start;
    m_nodes[self].flag = escapes;
    m_nodes[self].end = self + 1;
    ++m_pos; // the closing quote
    return true;
}

bool JsonTextDocument::parseNumber()
{
    const quint32 start = m_pos;
    bool integerText = true;
    if (m_text[m_pos] == '-')
        ++m_pos;
    // As QJsonDocument reads numbers: digits may be missing before or after the point,
    // not on both sides; no leading zeros.
    bool digits = false;
    if (m_pos < m_size && m_text[m_pos] == '0') {
        ++m_pos;
        digits = true;
    } else {
        while (m_pos < m_size && isDigit(m_text[m_pos])) {
            ++m_pos;
            digits = true;
        }
    }
    if (m_pos < m_size && m_text[m_pos] == '.') {
        integerText = false;
        ++m_pos;
        while (m_pos < m_size && isDigit(m_text[m_pos])) {
            ++m_pos;
            digits = true;
        }
    }
    if (!digits)
        return false;
    bool negativeExponent = false;
    if (m_pos < m_size && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
        integerText = false;
        ++m_pos;
        if (m_pos < m_size && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
            negativeExponent = m_text[m_pos++] == '-';
        if (m_pos >= m_size || !isDigit(m_text[m_pos]))
            return false;
        while (m_pos < m_size && isDigit(m_text[m_pos]))
            ++m_pos;
    }
    // A leading zero followed by digits is no JSON number.
    if (m_pos < m_size && isDigit(m_text[m_pos]))
        return false;

    const quint32 self = addNode(Number, start);
    m_nodes[self].length = m_pos - start;
    m_nodes[self].end = self + 1;
    m_nodes[self].flag = integerText;
    // Only an exponent or a very long text can leave the double range, which
    // QJsonDocument rejects; the value itself is taken when a record reads it.
    if (!integerText || m_pos - start > 18) {
        double d = 0;
        const auto r = std::from_chars(m_text + start, m_text + m_pos, d);
        if (r.ec == std::errc::result_out_of_range && !negativeExponent)
            return false;
    }
    return true;
}

bool JsonTextDocument::numberValue(quint32 index, qint64& integer, double& number) const
{
    const Node& n = m_nodes[index];
    const char* first = m_text + n.start;
    const char* last = first + n.length;
    if (n.flag) {
        const auto r = std::from_chars(first, last, integer);
        if (r.ec == std::errc() && r.ptr == last)
            return true;
    }
    double d = 0;
    const auto r = std::from_chars(first, last, d);
    if (r.ec == std::errc::result_out_of_range)
        d = *first == '-' ? -0.0 : 0.0; // only an underflow passes the parse
    // Whole numbers within 64 bits are integers, as QJsonValue keeps them.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<double>(static_cast<qint64>(d)) == d) {
        integer = static_cast<qint64>(d);
        return true;
    }
    number = d;
    return false;
}
