#include <SarvikCommon/JsonTextDocument.h>
#include <SarvikCommon/JsonTextValue.h>

#include "JsonBytes.h"

#include <charconv>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstdint>
#include <cstring>
#include <new>

namespace {

using Node = JsonTextDocument::Node;
using Type = JsonTextDocument::Type;

inline bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

inline bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Bytes of a word that end the plain run of a string: a quote, a backslash or a byte of a
// multi-byte character; the lowest set bit marks the first of them.
inline std::uint64_t stringStops(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t backslash = w ^ (ones * '\\');
    return ((quote - ones) & ~quote & highs) | ((backslash - ones) & ~backslash & highs) | (w & highs);
}


// One pass over the text, writing the index into room the document reserved; every step
// checks the remaining length itself.
class Reader {
public:
    Reader(const char* text, quint32 size, std::unique_ptr<Node[]>& room, size_t& capacity)
        : m_begin(text), m_p(text), m_end(text + size), m_room(room), m_capacity(capacity), m_nodes(room.get())
    {
    }

    bool document()
    {
        space();
        if (!value(0))
            return false;
        space();
        return m_p == m_end;
    }
    quint32 count() const { return m_count; }

private:
    void space()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    quint32 offset(const char* at) const { return static_cast<quint32>(at - m_begin); }

    // Room for one more node. A valid text never outgrows what parse reserves, but a broken
    // one (a run of open brackets) can before it fails: the room then grows.
    bool room()
    {
        if (m_count < m_capacity)
            return true;
        const size_t capacity = m_capacity * 2 + 64;
        if (capacity > 0xFFFFFFFFu)
            return false;
        Node* larger = new (std::nothrow) Node[capacity];
        if (!larger)
            return false;
        std::memcpy(static_cast<void*>(larger), m_nodes, m_count * sizeof(Node));
        m_room.reset(larger);
        m_capacity = capacity;
        m_nodes = larger;
        return true;
    }

    quint32 add(Type type, const char* start, quint32 length, bool flag)
    {
        Node& n = m_nodes[m_count];
        n.start = offset(start);
        n.length = length;
        n.end = m_count + 1;
        n.type = type;
        n.flag = flag;
        return m_count++;
    }

    bool value(int depth);
    bool container(int depth, bool object);
    bool string();
    bool number();
    bool literal(const char* word, quint32 length, Type type, bool flag);
    bool uniqueKeys(quint32 object) const;

    const char* const m_begin;
    const char* m_p;
    const char* const m_end;
    std::unique_ptr<Node[]>& m_room;
    size_t& m_capacity;
    Node* m_nodes;
    quint32 m_count = 0;
};

bool Reader::value(int depth)
{
    if (m_p >= m_end || depth > JsonTextDocument::maxDepth || !room())
        return false;
    switch (*m_p) {
    case '{': return container(depth, true);
    case '[': return container(depth, false);
    case '"': return string();
    case 't': return literal("true", 4, JsonTextDocument::Bool, true);
    case 'f': return literal("false", 5, JsonTextDocument::Bool, false);
    case 'n': return literal("null", 4, JsonTextDocument::Null, false);
    case '-':
    case '.':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        return number();
    default: return false;
    }
}

bool Reader::container(int depth, bool object)
{
    const char close = object ? '}' : ']';
    const char* const start = m_p;
    const quint32 self = add(object ? JsonTextDocument::Object : JsonTextDocument::Array, start, 0, false);
    ++m_p;
    space();
    if (m_p < m_end && *m_p == close) {
        ++m_p;
    } else {
        for (;;) {
            if (object) {
                if (m_p >= m_end || *m_p != '"' || !room() || !string())
                    return false;
                m_nodes[m_count - 1].end = self; // a key names its object
                space();
                if (m_p >= m_end || *m_p != ':')
                    return false;
                ++m_p;
                space();
            }
            if (!value(depth + 1))
                return false;
            space();
            if (m_p >= m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                space();
                continue;
            }
            if (*m_p != close)
                return false;
            ++m_p;
            break;
        }
    }
    Node& n = m_nodes[self];
    n.length = offset(m_p) - n.start;
    n.end = m_count;
    if (object)
        n.flag = uniqueKeys(self);
    return true;
}

bool Reader::uniqueKeys(quint32 object) const
{
    // Pairwise, so only for the small objects of the records; larger ones are searched
    // in full each time. A key's length and first bytes settle most pairs without a
    // comparison of the text.
    constexpr int maxMembers = 64;
    quint32 keys[maxMembers];
    std::uint64_t heads[maxMembers];
    int count = 0;
    const quint32 end = m_nodes[object].end;
    for (quint32 i = object + 1; i < end; i = m_nodes[i + 1].end) {
        const Node& k = m_nodes[i];
        if (count == maxMembers || k.flag)
            return false; // escaped keys are compared decoded: leave them to the full search
        const char* text = m_begin + k.start;
        const std::uint64_t head = jsonLoadPrefix(text, k.length); // the first bytes, zero-filled
        for (int j = 0; j < count; ++j) {
            if (heads[j] != head)
                continue;
            const Node& other = m_nodes[keys[j]];
            if (other.length == k.length && (k.length <= 8 || jsonSameBytes(m_begin + other.start + 8, text + 8, k.length - 8)))
                return false;
        }
        heads[count] = head;
        keys[count++] = i;
    }
    return true;
}

bool Reader::literal(const char* word, quint32 length, Type type, bool flag)
{
    if (static_cast<size_t>(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
        return false;
    add(type, m_p, length, flag);
    m_p += length;
    return true;
}

bool Reader::string()
{
    const char* const start = ++m_p; // behind the opening quote
    bool escapes = false;
    for (;;) {
        // Plain ASCII runs, a word at a time.
        while (m_end - m_p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, m_p, 8);
            const std::uint64_t stops = stringStops(w);
            if (stops != 0) {
                m_p += __builtin_ctzll(stops) / 8;
                break;
            }
            m_p += 8;
        }
        if (m_p >= m_end)
            return false;
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '"')
            break;
        if (c == '\\') {
            escapes = true;
            if (++m_p >= m_end)
                return false;
            const char e = *m_p;
            if (e == 'u') {
                if (m_end - m_p < 5)
                    return false;
                for (int i = 1; i <= 4; ++i) {
                    if (!isHex(m_p[i]))
                        return false;
                }
                m_p += 5;
            } else if (static_cast<unsigned char>(e) < 0x80) {
                ++m_p; // an unknown escape stands for its character, as QJsonDocument reads it
            } else {
                return false;
            }
            continue;
        }
        if (c < 0x80) {
            ++m_p;
            continue;
        }
        // UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
        int extra = 0;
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
        if (m_end - m_p <= extra)
            return false;
        const unsigned char second = static_cast<unsigned char>(m_p[1]);
        if (second < lo || second > hi)
            return false;
        for (int i = 2; i <= extra; ++i) {
            if (!isContinuation(static_cast<unsigned char>(m_p[i])))
                return false;
        }
        m_p += extra + 1;
    }
    add(JsonTextDocument::String, start, offset(m_p) - offset(start), escapes);
    ++m_p; // the closing quote
    return true;
}

bool Reader::number()
{
    const char* const start = m_p;
    bool integerText = true;
    if (*m_p == '-')
        ++m_p;
    // As QJsonDocument reads numbers: digits may be missing before or after the point,
    // not on both sides; no leading zeros.
    bool digits = false;
    if (m_p < m_end && *m_p == '0') {
        ++m_p;
        digits = true;
    } else {
        while (m_p < m_end && isDigit(*m_p)) {
            ++m_p;
            digits = true;
        }
    }
    if (m_p < m_end && *m_p == '.') {
        integerText = false;
        ++m_p;
        while (m_p < m_end && isDigit(*m_p)) {
            ++m_p;
            digits = true;
        }
    }
    if (!digits)
        return false;
    bool negativeExponent = false;
    const bool exponent = m_p < m_end && (*m_p == 'e' || *m_p == 'E');
    if (exponent) {
        integerText = false;
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            negativeExponent = *m_p++ == '-';
        if (m_p >= m_end || !isDigit(*m_p))
            return false;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    // A leading zero followed by digits is no JSON number.
    if (m_p < m_end && isDigit(*m_p))
        return false;

    const quint32 length = offset(m_p) - offset(start);
    add(JsonTextDocument::Number, start, length, integerText);
    // Only an exponent or a text of hundreds of digits can leave the double range (which
    // QJsonDocument rejects) or underflow; the value itself is taken when a record reads it.
    if (exponent || length > 300) {
        double d = 0;
        const auto r = std::from_chars(start, m_p, d);
        if (r.ec == std::errc::result_out_of_range && !negativeExponent)
            return false;
    }
    return true;
}

// The figures of web answers ("12.34", "-0.5"): at most 15 digits and 22 decimals without
// an exponent. Both the digits and the power of ten are then exact doubles, so their
// quotient is the correctly rounded value, the one from_chars gives, at a fraction of its
// cost. False for any other text.
bool shortDecimal(const char* first, const char* last, double& out)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = first < last && *first == '-';
    const char* p = negative ? first + 1 : first;
    if (last - p > 24)
        return false;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;
    for (; p < last; ++p) {
        const char c = *p;
        if (isDigit(c)) {
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false; // an exponent
        }
    }
    if (count == 0 || count > 15 || decimals > 22)
        return false;
    const double d = static_cast<double>(digits) / powers[decimals < 0 ? 0 : decimals];
    out = negative ? -d : d;
    return true;
}

} // namespace

bool JsonTextDocument::parse(const QByteArray& text)
{
    clear();
    // QByteArray stays below 2 GiB, so every offset and node index fits 32 bits. A valid
    // text takes about two bytes per value with its separators, so this room is not
    // outgrown but by broken texts.
    const quint32 size = static_cast<quint32>(text.size());
    if (!reserveNodes(size_t(size) / 2 + 2))
        return false;
    Reader reader(text.constData(), size, m_nodes, m_capacity);
    if (!reader.document())
        return false;
    m_text = text.constData();
    m_size = size;
    m_count = reader.count();
    return true;
}

bool JsonTextDocument::reserveNodes(size_t count)
{
    if (m_capacity >= count)
        return true;
    m_nodes.reset();
    m_capacity = 0;
    Node* room = new (std::nothrow) Node[count];
    if (!room)
        return false;
    m_nodes.reset(room);
    m_capacity = count;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A long answer touches many pages of the index at once; huge pages spare most of
    // the page faults. Only whole huge pages inside the buffer are advised.
    const size_t huge = size_t(2) << 20;
    const auto begin = reinterpret_cast<uintptr_t>(room);
    const uintptr_t first = (begin + huge - 1) & ~(uintptr_t(huge) - 1);
    const uintptr_t last = (begin + count * sizeof(Node)) & ~(uintptr_t(huge) - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    return true;
}

QString JsonTextDocument::plainString(quint32 index) const
{
    const Node& n = m_nodes[index];
    const char* text = m_text + n.start;
    if (n.length == 0 || n.length > sharedMaxLength)
        return QString::fromUtf8(text, static_cast<int>(n.length));
    const std::uint64_t first = jsonLoadPrefix(text, n.length);
    const std::uint64_t last = n.length > 8 ? jsonLoadPrefix(text + n.length - 8, 8) : 0;
    const std::uint64_t hash = (first * 0x9E3779B97F4A7C15ULL) ^ (last * 0xC2B2AE3D27D4EB4FULL) ^ n.length;
    if (!m_shared)
        m_shared.reset(new SharedText[sharedSlots]);
    SharedText& slot = m_shared[(hash >> 32) % sharedSlots];
    if (slot.generation == m_generation && slot.length == n.length
        && jsonSameBytes(m_text + slot.start, text, n.length))
        return slot.text;
    slot.generation = m_generation;
    slot.start = n.start;
    slot.length = n.length;
    slot.text = QString::fromUtf8(text, static_cast<int>(n.length));
    return slot.text;
}

void JsonTextDocument::clear()
{
    ++m_generation; // the shared texts of the last answer no longer apply
    if (m_generation == 0 && m_shared) {
        for (quint32 i = 0; i < sharedSlots; ++i)
            m_shared[i] = SharedText();
        m_generation = 1;
    }
    m_count = 0; // keeps its room for the next answer of this document
    m_text = nullptr;
    m_size = 0;
}

bool JsonTextDocument::isObject() const
{
    return m_count != 0 && m_nodes[0].type == Object;
}

JsonTextValue JsonTextDocument::root() const
{
    return m_count == 0 ? JsonTextValue() : JsonTextValue(this, 0);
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
    if (!shortDecimal(first, last, d)) {
        const auto r = std::from_chars(first, last, d);
        if (r.ec == std::errc::result_out_of_range)
            d = *first == '-' ? -0.0 : 0.0; // only an underflow passes the parse
    }
    // Whole numbers within 64 bits are integers, as QJsonValue keeps them.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<double>(static_cast<qint64>(d)) == d) {
        integer = static_cast<qint64>(d);
        return true;
    }
    number = d;
    return false;
}
