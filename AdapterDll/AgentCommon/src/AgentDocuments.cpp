#include <QV/Agent/AgentDocuments.h>

#include <bson/bson.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

using K = AgentFieldKind;

const char* at(const void* record, std::size_t offset) { return static_cast<const char*>(record) + offset; }
char* at(void* record, std::size_t offset) { return static_cast<char*>(record) + offset; }

std::size_t textLength(const char* text, std::size_t size)
{
    const void* end = std::memchr(text, '\0', size);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size;
}

[[noreturn]] void fail(const char* key, const char* why)
{
    throw bson::BSONException(std::string("key ") + key + ": " + why);
}

// A list document of numbers, appended to `list` entry by entry.
template <class Number>
void readNumbers(const bson::BSONObj& doc, std::vector<Number>& list, bson::BSONType type, const char* wanted)
{
    const int length = agentListLength(doc);
    AgentListWalk walk(doc);
    for (int i = 0; i < length; ++i) {
        const std::string key = std::to_string(i);
        const bson::BSONElement e = walk.entry(i);
        if (e.eoo()) fail(key.c_str(), "missing");
        if (e.type() != type) fail(key.c_str(), wanted);
        list.push_back(static_cast<Number>(type == bson::NumberInt ? e.Int() : e.Double()));
    }
}


// Looks members up by walking the document alongside the table: writers send table order,
// so each lookup is usually the next element. Another order falls back to a search, after
// which the walk goes on from the element found. Documents reach us checked by the BSON library.
class Fields {
public:
    Fields(const uint8_t* data, uint32_t length)
    {
        if (!bson_init_static(&m_doc, data, length) || !bson_iter_init(&m_walk, &m_doc))
            throw bson::BSONException("not a document");
        m_more = bson_iter_next(&m_walk);
    }
    // Null when the key is absent.
    const bson_iter_t* find(const char* key, std::size_t)
    {
        if (m_more && std::strcmp(bson_iter_key(&m_walk), key) == 0) {
            m_current = m_walk;
        } else if (!bson_iter_init_find(&m_current, &m_doc, key)) {
            return nullptr;
        } else {
            m_walk = m_current;
        }
        m_more = bson_iter_next(&m_walk);
        return &m_current;
    }

private:
    bson_t m_doc;
    bson_iter_t m_walk;
    bson_iter_t m_current;
    bool m_more = false;
};

const bson_iter_t* need(Fields& fields, const AgentFieldDesc& f, std::size_t expected, bson_type_t type, const char* wanted)
{
    const bson_iter_t* it = fields.find(f.key, expected);
    if (!it) fail(f.key, "missing");
    if (bson_iter_type(it) != type) fail(f.key, wanted);
    return it;
}

void readNumberList(const bson_iter_t* it, AgentFieldKind kind, void* member)
{
    uint32_t len = 0;
    const uint8_t* sub = nullptr;
    bson_iter_document(it, &len, &sub);
    const bson::BSONObj doc(reinterpret_cast<const char*>(sub));
    if (kind == K::Int32List)
        readNumbers(doc, *static_cast<std::vector<int32_t>*>(member), bson::NumberInt, "not an int32");
    else
        readNumbers(doc, *static_cast<std::vector<double>*>(member), bson::NumberDouble, "not a double");
}

void readFields(const uint8_t* data, uint32_t length, const AgentRecordDesc& desc, void* record)
{
    Fields fields(data, length);
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        switch (f.kind) {
        case K::Int32: {
            const int32_t v = bson_iter_int32(need(fields, f, i, BSON_TYPE_INT32, "not an int32"));
            std::memcpy(at(record, f.offset), &v, sizeof v);
            break;
        }
        case K::Int64: {
            const int64_t v = bson_iter_int64(need(fields, f, i, BSON_TYPE_INT64, "not an int64"));
            std::memcpy(at(record, f.offset), &v, sizeof v);
            break;
        }
        case K::Double: {
            const double v = bson_iter_double(need(fields, f, i, BSON_TYPE_DOUBLE, "not a double"));
            std::memcpy(at(record, f.offset), &v, sizeof v);
            break;
        }
        case K::Bool: {
            // Any non-zero byte is true, whatever libbson would make of it.
            *at(record, f.offset) = bson_iter_bool(need(fields, f, i, BSON_TYPE_BOOL, "not a boolean")) ? 1 : 0;
            break;
        }
        case K::Text: {
            uint32_t len = 0;
            const char* s = bson_iter_utf8(need(fields, f, i, BSON_TYPE_UTF8, "not a string"), &len);
            copyTextCut(at(record, f.offset), f.size, s, textLength(s, len));
            break;
        }
        case K::Nested: {
            uint32_t len = 0;
            const uint8_t* sub = nullptr;
            bson_iter_document(need(fields, f, i, BSON_TYPE_DOCUMENT, "not an embedded document"), &len, &sub);
            readFields(sub, len, *f.nested, at(record, f.offset));
            break;
        }
        case K::Int32List:
        case K::DoubleList:
            readNumberList(need(fields, f, i, BSON_TYPE_DOCUMENT, "not a list document"), f.kind, at(record, f.offset));
            break;
        }
    }
}

// BSON element types as they travel.
constexpr uint8_t kTypeDouble = 0x01;
constexpr uint8_t kTypeUtf8 = 0x02;
constexpr uint8_t kTypeDocument = 0x03;
constexpr uint8_t kTypeBool = 0x08;
constexpr uint8_t kTypeInt32 = 0x10;
constexpr uint8_t kTypeInt64 = 0x12;

void putLE32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putLE64(uint8_t* out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getLE32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}
uint64_t getLE64(const uint8_t* in) { return static_cast<uint64_t>(getLE32(in)) | static_cast<uint64_t>(getLE32(in + 4)) << 32; }

// Writes a document in BSON's own encoding, the bytes libbson writes for the same appends,
// straight into one buffer: no allocation for a record's document (a stack buffer first),
// no per-element checks of keys we wrote ourselves.
class DocWriter {
public:
    DocWriter() = default;
    DocWriter(const DocWriter&) = delete;
    DocWriter& operator=(const DocWriter&) = delete;

    const uint8_t* data() const { return m_data; }

    // Opens a document; end() closes it with its length.
    std::size_t begin()
    {
        const std::size_t at = m_size;
        room(4);
        m_size += 4;
        return at;
    }
    void end(std::size_t at)
    {
        room(1);
        m_data[m_size++] = 0;
        putLE32(m_data + at, static_cast<uint32_t>(m_size - at));
    }
    // Type byte and key (`length` bytes without the terminator); `more` bytes of value follow.
    uint8_t* element(uint8_t type, const char* key, std::size_t length, std::size_t more)
    {
        const std::size_t keyLength = length + 1;
        uint8_t* p = room(1 + keyLength + more);
        *p++ = type;
        std::memcpy(p, key, keyLength);
        m_size += 1 + keyLength + more;
        return p + keyLength;
    }
    void int32(const char* key, std::size_t k, int32_t v) { putLE32(element(kTypeInt32, key, k, 4), static_cast<uint32_t>(v)); }
    void int64(const char* key, std::size_t k, int64_t v) { putLE64(element(kTypeInt64, key, k, 8), static_cast<uint64_t>(v)); }
    void number(const char* key, std::size_t k, int32_t v) { int32(key, k, v); }
    void number(const char* key, std::size_t k, double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        putLE64(element(kTypeDouble, key, k, 8), bits);
    }
    void boolean(const char* key, std::size_t k, bool v) { *element(kTypeBool, key, k, 1) = v ? 1 : 0; }
    void text(const char* key, std::size_t k, const char* s, std::size_t length)
    {
        uint8_t* p = element(kTypeUtf8, key, k, 4 + length + 1);
        putLE32(p, static_cast<uint32_t>(length + 1));
        std::memcpy(p + 4, s, length);
        p[4 + length] = 0;
    }
    std::size_t document(const char* key, std::size_t k)
    {
        element(kTypeDocument, key, k, 0);
        return begin();
    }

private:
    uint8_t* room(std::size_t n)
    {
        if (m_capacity - m_size < n) grow(n);
        return m_data + m_size;
    }
    void grow(std::size_t n)
    {
        std::size_t capacity = m_capacity * 2;
        while (capacity - m_size < n) capacity *= 2;
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[capacity]);
        std::memcpy(bigger.get(), m_data, m_size);
        m_heap = std::move(bigger);
        m_data = m_heap.get();
        m_capacity = capacity;
    }

    uint8_t m_stack[2048];
    std::unique_ptr<uint8_t[]> m_heap;
    uint8_t* m_data = m_stack;
    std::size_t m_capacity = sizeof m_stack;
    std::size_t m_size = 0;
};

std::size_t keyLength(const AgentFieldDesc& f) { return f.keyLength ? f.keyLength : std::strlen(f.key); }

template <class Number>
void writeNumberList(DocWriter& w, const char* key, std::size_t k, const std::vector<Number>& list)
{
    const std::size_t at = w.document(key, k);
    w.int32("len", 3, static_cast<int32_t>(list.size()));
    char index[16];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int n = std::snprintf(index, sizeof index, "%u", static_cast<unsigned>(i));
        w.number(index, static_cast<std::size_t>(n), list[i]);
    }
    w.end(at);
}

void writeFields(DocWriter& w, const AgentRecordDesc& desc, const void* record)
{
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        const std::size_t k = keyLength(f);
        switch (f.kind) {
        case K::Int32: {
            int32_t v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            w.int32(f.key, k, v);
            break;
        }
        case K::Int64: {
            int64_t v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            w.int64(f.key, k, v);
            break;
        }
        case K::Double: {
            double v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            w.number(f.key, k, v);
            break;
        }
        case K::Bool: w.boolean(f.key, k, *at(record, f.offset) != 0); break;
        case K::Text: {
            const char* s = at(record, f.offset);
            w.text(f.key, k, s, textLength(s, f.size));
            break;
        }
        case K::Nested: {
            const std::size_t child = w.document(f.key, k);
            writeFields(w, *f.nested, at(record, f.offset));
            w.end(child);
            break;
        }
        case K::Int32List: writeNumberList(w, f.key, k, *reinterpret_cast<const std::vector<int32_t>*>(at(record, f.offset))); break;
        case K::DoubleList: writeNumberList(w, f.key, k, *reinterpret_cast<const std::vector<double>*>(at(record, f.offset))); break;
        }
    }
}

// The common case of reading: the document holds the table's keys in table order with the
// table's types, as every writer sends them. Each element gets the bounds checks libbson's
// iterator makes; at the first thing not expected (another key or type, a bound not met, a
// boolean byte other than 0 or 1, a list member) this gives up, having set only members the
// general read sets alike, and the general read runs from the start: it alone raises errors
// and appends to lists, so nothing is appended twice.
bool readInOrder(const uint8_t* data, std::size_t length, const AgentRecordDesc& desc, void* record)
{
    if (length < 5 || getLE32(data) != length || data[length - 1] != 0) return false;
    std::size_t o = 4;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        if (o >= length - 1) return false;
        const uint8_t type = data[o];
        // The key with its terminator.
        const std::size_t k = keyLength(f);
        if (k + 1 > length - 1 - (o + 1) || std::memcmp(data + o + 1, f.key, k + 1) != 0) return false;
        std::size_t v = o + 1 + k + 1;
        switch (f.kind) {
        case K::Int32: {
            if (type != kTypeInt32 || v + 4 >= length) return false;
            const int32_t x = static_cast<int32_t>(getLE32(data + v));
            std::memcpy(at(record, f.offset), &x, sizeof x);
            o = v + 4;
            break;
        }
        case K::Int64: {
            if (type != kTypeInt64 || v + 8 >= length) return false;
            const int64_t x = static_cast<int64_t>(getLE64(data + v));
            std::memcpy(at(record, f.offset), &x, sizeof x);
            o = v + 8;
            break;
        }
        case K::Double: {
            if (type != kTypeDouble || v + 8 >= length) return false;
            const uint64_t bits = getLE64(data + v);
            std::memcpy(at(record, f.offset), &bits, sizeof bits);
            o = v + 8;
            break;
        }
        case K::Bool: {
            if (type != kTypeBool || v + 1 >= length || data[v] > 1) return false;
            *at(record, f.offset) = static_cast<char>(data[v]);
            o = v + 1;
            break;
        }
        case K::Text: {
            if (type != kTypeUtf8 || v + 4 >= length) return false;
            const uint32_t l = getLE32(data + v);
            if (l == 0 || l > length - (v + 4) || v + 4 + l >= length || data[v + 4 + l - 1] != 0) return false;
            const char* s = reinterpret_cast<const char*>(data + v + 4);
            copyTextCut(at(record, f.offset), f.size, s, textLength(s, l - 1));
            o = v + 4 + l;
            break;
        }
        case K::Nested: {
            if (type != kTypeDocument || v + 4 >= length) return false;
            const uint32_t l = getLE32(data + v);
            if (l < 5 || l > length - v || v + l >= length) return false;
            if (!readInOrder(data + v, l, *f.nested, at(record, f.offset))) return false;
            o = v + l;
            break;
        }
        case K::Int32List:
        case K::DoubleList: return false;
        }
    }
    return true;
}

void textFields(std::ostringstream& out, const AgentRecordDesc& desc, const void* record, bool& first)
{
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        // Passwords and the number lists have no text form.
        if (f.secret || f.kind == K::Int32List || f.kind == K::DoubleList) continue;
        if (!first) out << ", ";
        first = false;
        out << f.key << ':';
        switch (f.kind) {
        case K::Int32: {
            int32_t v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            out << v;
            break;
        }
        case K::Int64: {
            int64_t v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            out << v;
            break;
        }
        case K::Double: {
            double v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            out << v;
            break;
        }
        case K::Bool: out << (*at(record, f.offset) != 0 ? 1 : 0); break;
        case K::Text: {
            const char* s = at(record, f.offset);
            out.write(s, static_cast<std::streamsize>(textLength(s, f.size)));
            break;
        }
        case K::Nested: {
            bool nestedFirst = true;
            textFields(out, *f.nested, at(record, f.offset), nestedFirst);
            break;
        }
        case K::Int32List:
        case K::DoubleList: break;
        }
    }
}

} // namespace

void copyTextCut(char* out, std::size_t size, const char* text, std::size_t length)
{
    if (size == 0) return;
    std::size_t n = length < size - 1 ? length : size - 1;
    if (n < length) {
        // Step back over continuation bytes so no character is left half.
        std::size_t start = n;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        n = start;
    }
    std::memcpy(out, text, n);
    std::memset(out + n, 0, size - n);
}

void toBson(bson::BSONObjBuilder& builder, const std::string& key, const AgentRecordDesc& desc, const void* record)
{
    DocWriter w;
    const std::size_t at = w.begin();
    writeFields(w, desc, record);
    w.end(at);
    builder.append(key, bson::BSONObj(reinterpret_cast<const char*>(w.data())));
}

void fromBson(const bson::BSONElement& element, const AgentRecordDesc& desc, void* record)
{
    if (element.eoo()) throw bson::BSONException(std::string(desc.name) + ": missing");
    if (element.type() != bson::Object)
        throw bson::BSONException(std::string("key ") + element.fieldName() + ": not an embedded document");
    const bson::BSONObj doc = element.embeddedObject();
    const auto* data = reinterpret_cast<const uint8_t*>(doc.objdata());
    const auto length = static_cast<uint32_t>(doc.objsize());
    if (!readInOrder(data, length, desc, record)) readFields(data, length, desc, record);
}

bson::BSONObj agentListDocument(const bson::BSONElement& element, int& length)
{
    if (element.eoo()) throw bson::BSONException("list: missing");
    if (element.type() != bson::Object)
        throw bson::BSONException(std::string("key ") + element.fieldName() + ": not a list document");
    const bson::BSONObj doc = element.embeddedObject();
    length = agentListLength(doc);
    return doc;
}

bson::BSONElement AgentListWalk::entry(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "%d", index);
    while (m_it.more()) {
        const bson::BSONElement e = m_it.next();
        if (std::strcmp(e.fieldName(), name) == 0) return e;
        if (std::strcmp(e.fieldName(), "len") != 0) break; // out of order: search
    }
    return m_doc.getField(name);
}

int agentListLength(const bson::BSONObj& doc)
{
    int length = 0;
    const bson::BSONElement len = doc.getField("len");
    if (len.eoo()) throw bson::BSONException("key len: missing");
    if (len.type() != bson::NumberInt) throw bson::BSONException("key len: not an int32");
    length = len.Int();
    // The entries must exist: a "len" above what the document holds fails before any row
    // is made (no billion empty rows for a hostile count).
    if (length > 0 && length > doc.nFields() - 1)
        throw bson::BSONException("key len: " + std::to_string(length) + " entries announced, fewer present");
    return length;
}

namespace {
template <class Number>
void readNumbers(const bson::BSONElement& element, std::vector<Number>& list, bson::BSONType type, const char* wanted)
{
    if (element.eoo()) throw bson::BSONException("list: missing");
    if (element.type() != bson::Object)
        throw bson::BSONException(std::string("key ") + element.fieldName() + ": not a list document");
    readNumbers(element.embeddedObject(), list, type, wanted);
}

template <class Number>
void writeNumbers(bson::BSONObjBuilder& builder, const std::string& key, const std::vector<Number>& list)
{
    bson::BSONObjBuilder doc;
    doc.append("len", static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) doc.append(std::to_string(i), list[i]);
    builder.append(key, doc.obj());
}
} // namespace

void fromBson(const bson::BSONElement& element, std::vector<int32_t>& list)
{
    readNumbers(element, list, bson::NumberInt, "not an int32");
}
void fromBson(const bson::BSONElement& element, std::vector<double>& list)
{
    readNumbers(element, list, bson::NumberDouble, "not a double");
}
void toBson(bson::BSONObjBuilder& builder, const std::string& key, const std::vector<int32_t>& list)
{
    writeNumbers(builder, key, list);
}
void toBson(bson::BSONObjBuilder& builder, const std::string& key, const std::vector<double>& list)
{
    writeNumbers(builder, key, list);
}

std::string toText(const AgentRecordDesc& desc, const void* record)
{
    std::ostringstream out;
    bool first = true;
    textFields(out, desc, record, first);
    return out.str();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
