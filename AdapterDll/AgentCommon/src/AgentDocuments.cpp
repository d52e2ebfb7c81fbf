#include <QV/Agent/AgentDocuments.h>

#include <bson/bson.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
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

void appendNumber(bson_t* b, const char* key, int32_t v) { bson_append_int32(b, key, -1, v); }
void appendNumber(bson_t* b, const char* key, double v) { bson_append_double(b, key, -1, v); }

template <class Number>
void writeNumberList(bson_t* b, const char* key, const std::vector<Number>& list)
{
    bson_t child;
    bson_append_document_begin(b, key, -1, &child);
    bson_append_int32(&child, "len", -1, static_cast<int32_t>(list.size()));
    char index[16];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char* name = nullptr;
        bson_uint32_to_string(static_cast<uint32_t>(i), &name, index, sizeof index);
        appendNumber(&child, name, list[i]);
    }
    bson_append_document_end(b, &child);
}

void writeFields(bson_t* b, const AgentRecordDesc& desc, const void* record)
{
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        switch (f.kind) {
        case K::Int32: {
            int32_t v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            bson_append_int32(b, f.key, -1, v);
            break;
        }
        case K::Int64: {
            int64_t v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            bson_append_int64(b, f.key, -1, v);
            break;
        }
        case K::Double: {
            double v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            bson_append_double(b, f.key, -1, v);
            break;
        }
        case K::Bool: bson_append_bool(b, f.key, -1, *at(record, f.offset) != 0); break;
        case K::Text: {
            const char* s = at(record, f.offset);
            bson_append_utf8(b, f.key, -1, s, static_cast<int>(textLength(s, f.size)));
            break;
        }
        case K::Nested: {
            bson_t child;
            bson_append_document_begin(b, f.key, -1, &child);
            writeFields(&child, *f.nested, at(record, f.offset));
            bson_append_document_end(b, &child);
            break;
        }
        case K::Int32List: writeNumberList(b, f.key, *reinterpret_cast<const std::vector<int32_t>*>(at(record, f.offset))); break;
        case K::DoubleList: writeNumberList(b, f.key, *reinterpret_cast<const std::vector<double>*>(at(record, f.offset))); break;
        }
    }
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
    bson_t doc;
    bson_init(&doc);
    writeFields(&doc, desc, record);
    builder.append(key, bson::BSONObj(reinterpret_cast<const char*>(bson_get_data(&doc))));
    bson_destroy(&doc);
}

void fromBson(const bson::BSONElement& element, const AgentRecordDesc& desc, void* record)
{
    if (element.eoo()) throw bson::BSONException(std::string(desc.name) + ": missing");
    if (element.type() != bson::Object)
        throw bson::BSONException(std::string("key ") + element.fieldName() + ": not an embedded document");
    const bson::BSONObj doc = element.embeddedObject();
    readFields(reinterpret_cast<const uint8_t*>(doc.objdata()), static_cast<uint32_t>(doc.objsize()), desc, record);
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
