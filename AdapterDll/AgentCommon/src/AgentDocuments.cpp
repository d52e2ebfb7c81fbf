#include <QV/Agent/AgentDocuments.h>

#include <cstdint>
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

void check(const bson::BSONElement& e, bson::BSONType type, const char* key, const char* wanted)
{
    if (e.eoo()) fail(key, "missing");
    if (e.type() != type) fail(key, wanted);
}

// Elements of one document in arrival order; writers send table order, so the lookup
// usually hits the expected position at once.
class Fields {
public:
    explicit Fields(const bson::BSONObj& obj)
    {
        bson::BSONObjIterator it(obj);
        while (it.more() && m_count < kMax) m_elements[m_count++] = it.next();
        m_complete = !it.more();
        m_obj = obj;
    }
    bson::BSONElement find(const char* key, std::size_t expected) const
    {
        if (expected < m_count && std::strcmp(m_elements[expected].fieldName(), key) == 0) return m_elements[expected];
        for (std::size_t i = 0; i < m_count; ++i)
            if (std::strcmp(m_elements[i].fieldName(), key) == 0) return m_elements[i];
        return m_complete ? bson::BSONElement() : m_obj.getField(key);
    }

private:
    static constexpr std::size_t kMax = 48;
    bson::BSONElement m_elements[kMax];
    std::size_t m_count = 0;
    bool m_complete = true;
    bson::BSONObj m_obj;
};

void readFields(const bson::BSONObj& obj, const AgentRecordDesc& desc, void* record)
{
    const Fields fields(obj);
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        const bson::BSONElement e = fields.find(f.key, i);
        switch (f.kind) {
        case K::Int32: {
            check(e, bson::NumberInt, f.key, "not an int32");
            const int32_t v = e.Int();
            std::memcpy(at(record, f.offset), &v, sizeof v);
            break;
        }
        case K::Int64: {
            check(e, bson::NumberLong, f.key, "not an int64");
            const int64_t v = e.Long();
            std::memcpy(at(record, f.offset), &v, sizeof v);
            break;
        }
        case K::Double: {
            check(e, bson::NumberDouble, f.key, "not a double");
            const double v = e.Double();
            std::memcpy(at(record, f.offset), &v, sizeof v);
            break;
        }
        case K::Bool:
            check(e, bson::Bool, f.key, "not a boolean");
            *at(record, f.offset) = e.Bool() ? 1 : 0;
            break;
        case K::Text: {
            check(e, bson::String, f.key, "not a string");
            const char* s = e.valuestr();
            copyTextCut(at(record, f.offset), f.size, s, textLength(s, static_cast<std::size_t>(e.valuestrsize())));
            break;
        }
        case K::Nested:
            check(e, bson::Object, f.key, "not an embedded document");
            readFields(e.embeddedObject(), *f.nested, at(record, f.offset));
            break;
        }
    }
}

void writeFields(bson::BSONObjBuilder& b, const AgentRecordDesc& desc, const void* record)
{
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        switch (f.kind) {
        case K::Int32: {
            int32_t v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            b.append(f.key, static_cast<int>(v));
            break;
        }
        case K::Int64: {
            int64_t v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            b.append(f.key, static_cast<long long>(v));
            break;
        }
        case K::Double: {
            double v;
            std::memcpy(&v, at(record, f.offset), sizeof v);
            b.append(f.key, v);
            break;
        }
        case K::Bool: b.appendBool(f.key, *at(record, f.offset) != 0); break;
        case K::Text: {
            const char* s = at(record, f.offset);
            b.append(f.key, std::string(s, textLength(s, f.size)));
            break;
        }
        case K::Nested: toBson(b, f.key, *f.nested, at(record, f.offset)); break;
        }
    }
}

void textFields(std::ostringstream& out, const AgentRecordDesc& desc, const void* record, bool& first)
{
    for (std::size_t i = 0; i < desc.count; ++i) {
        const AgentFieldDesc& f = desc.fields[i];
        if (f.secret) continue;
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
    bson::BSONObjBuilder sub;
    writeFields(sub, desc, record);
    builder.append(key, sub.obj());
}

void fromBson(const bson::BSONElement& element, const AgentRecordDesc& desc, void* record)
{
    if (element.eoo()) throw bson::BSONException(std::string(desc.name) + ": missing");
    if (element.type() != bson::Object)
        throw bson::BSONException(std::string("key ") + element.fieldName() + ": not an embedded document");
    readFields(element.embeddedObject(), desc, record);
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
