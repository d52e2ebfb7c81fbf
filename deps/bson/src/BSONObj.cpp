#include <qvbson/BSONObj.h>

#include <bson/bson.h>

#include <cstdlib>
#include <cstring>

namespace bson {

namespace {
const char kEmptyDocument[5] = {5, 0, 0, 0, 0};

std::int32_t le32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<std::int32_t>(v);
}

bool fail(std::string* why, const char* text)
{
    if (why) *why = text;
    return false;
}

// Walks the nesting without recursion so that neither we nor libbson's recursive
// validator can be driven into deep recursion. Stops quietly at the first corrupt
// element: the full check that follows rejects it.
bool nestingWithinLimit(const bson_t* doc, std::string* why)
{
    // A fixed array: bson_iter_t is over-aligned, which heap containers do not honour.
    struct Slot {
        bson_iter_t it;
    };
    Slot slots[kMaxNestingDepth];
    int depth = 0;
    if (!bson_iter_init(&slots[0].it, doc)) return fail(why, "corrupt document");
    depth = 1;
    while (depth > 0) {
        bson_iter_t& it = slots[depth - 1].it;
        if (!bson_iter_next(&it)) {
            --depth;
            continue;
        }
        bson_type_t t = bson_iter_type(&it);
        if (t == BSON_TYPE_CODEWSCOPE) {
            // Deprecated; its scope document would be a second, unchecked way to nest.
            return fail(why, "code with scope is not accepted");
        }
        if (t == BSON_TYPE_DOCUMENT || t == BSON_TYPE_ARRAY) {
            if (depth >= kMaxNestingDepth) return fail(why, "documents nested too deeply");
            if (!bson_iter_recurse(&it, &slots[depth].it)) return fail(why, "corrupt embedded document");
            ++depth;
        }
    }
    return true;
}
} // namespace

BSONObj::BSONObj() : m_data(kEmptyDocument) {}

BSONObj::BSONObj(const char* data) : m_data(data ? data : kEmptyDocument) {}

BSONObj::BSONObj(const char* data, std::shared_ptr<const char> holder)
    : m_data(data ? data : kEmptyDocument), m_holder(data ? std::move(holder) : nullptr)
{
}

bool BSONObj::validate(const void* data, std::size_t len, std::size_t* docLen, std::string* why)
{
    if (!data || len < 5) return fail(why, "shorter than an empty document");
    const char* p = static_cast<const char*>(data);
    std::int32_t declared = le32(p);
    if (declared < 5) return fail(why, "declared length below 5");
    if (static_cast<std::size_t>(declared) > kMaxDocumentSize) return fail(why, "declared length above the cap");
    if (static_cast<std::size_t>(declared) > len) return fail(why, "declared length exceeds the bytes received");
    if (p[declared - 1] != 0) return fail(why, "missing terminator");
    bson_t doc;
    if (!bson_init_static(&doc, reinterpret_cast<const uint8_t*>(p), static_cast<std::size_t>(declared)))
        return fail(why, "corrupt document");
    if (!nestingWithinLimit(&doc, why)) return false;
    std::size_t offset = 0;
    if (!bson_validate(&doc, BSON_VALIDATE_NONE, &offset)) return fail(why, "corrupt document");
    if (docLen) *docLen = static_cast<std::size_t>(declared);
    return true;
}

BSONObj BSONObj::fromBuffer(const void* data, std::size_t len)
{
    std::string why;
    if (!validate(data, len, nullptr, &why)) throw BSONException("invalid BSON document: " + why);
    return BSONObj(static_cast<const char*>(data));
}

int BSONObj::objsize() const
{
    return le32(m_data);
}

bool BSONObj::isValid() const
{
    int n = objsize();
    return n >= 5 && validate(m_data, static_cast<std::size_t>(n));
}

int BSONObj::nFields() const
{
    int n = 0;
    BSONObjIterator it(*this);
    while (it.more()) {
        it.next();
        ++n;
    }
    return n;
}

BSONObj BSONObj::getOwned() const
{
    return isOwned() ? *this : copy();
}

BSONObj BSONObj::copy() const
{
    int n = objsize();
    char* buf = static_cast<char*>(std::malloc(static_cast<std::size_t>(n)));
    if (!buf) throw std::bad_alloc();
    std::memcpy(buf, m_data, static_cast<std::size_t>(n));
    std::shared_ptr<const char> holder(buf, [](const char* b) { std::free(const_cast<char*>(b)); });
    return BSONObj(buf, std::move(holder));
}

BSONElement BSONObj::getField(const std::string& name) const
{
    BSONObjIterator it(*this);
    while (it.more()) {
        BSONElement e = it.next();
        const char* fn = e.fieldName();
        if (static_cast<std::size_t>(e.m_fieldNameSize - 1) == name.size() &&
            std::memcmp(fn, name.data(), name.size()) == 0)
            return e;
    }
    return BSONElement();
}

BSONElement BSONObj::firstElement() const
{
    BSONObjIterator it(*this);
    return it.more() ? it.next() : BSONElement();
}

int BSONObj::getIntField(const std::string& name) const
{
    return getField(name).numberInt();
}

bool BSONObj::getBoolField(const std::string& name) const
{
    return getField(name).trueValue();
}

std::string BSONObj::getStringField(const std::string& name) const
{
    return getField(name).str();
}

BSONObj BSONObj::getObjectField(const std::string& name) const
{
    return getField(name).embeddedObject();
}

bool BSONObj::binaryEqual(const BSONObj& other) const
{
    int n = objsize();
    return n == other.objsize() && std::memcmp(m_data, other.m_data, static_cast<std::size_t>(n)) == 0;
}

std::string BSONObj::toString() const
{
    if (isEmpty()) return "{}";
    std::string out = "{ ";
    bool first = true;
    BSONObjIterator it(*this);
    while (it.more()) {
        if (!first) out += ", ";
        first = false;
        out += it.next().toString(true);
    }
    out += " }";
    return out;
}

BSONObjIterator::BSONObjIterator(const BSONObj& obj) : m_obj(obj)
{
    int n = m_obj.objsize();
    m_pos = m_obj.objdata() + 4;
    // The last byte is the document's terminator.
    m_end = m_obj.objdata() + (n >= 5 ? n - 1 : 4);
}

bool BSONObjIterator::more() const
{
    return m_pos < m_end && *m_pos != 0;
}

BSONElement BSONObjIterator::next()
{
    if (!more()) return BSONElement();
    BSONElement e(m_pos, static_cast<int>(m_end - m_pos), m_obj.holder());
    if (e.eoo()) {
        m_pos = m_end;
        return e;
    }
    m_pos += e.size();
    return e;
}

} // namespace bson
