#include <qvbson/BSONObj.h>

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

// Checks a document against the published format without recursion: every length within
// its enclosing document, strings terminated where their length says, embedded documents at
// least 5 bytes and ending in their terminator, the element list ending exactly at the
// document's last byte, known element types only, nesting within kMaxNestingDepth.
// libbson's own validation is laxer (it accepted an embedded document of length 0 followed
// by garbage), so this check is the one that decides.
bool strictCheck(const unsigned char* p, std::size_t declared, std::string* why)
{
    struct Frame {
        std::size_t pos; // next element
        std::size_t end; // offset of the document's terminating zero
    };
    Frame stack[kMaxNestingDepth];
    int depth = 1;
    stack[0] = {4, declared - 1};
    while (depth > 0) {
        Frame& f = stack[depth - 1];
        if (f.pos == f.end) {
            --depth;
            continue;
        }
        unsigned char type = p[f.pos++];
        if (type == 0) return fail(why, "element list ends before its document");
        const void* z = std::memchr(p + f.pos, 0, f.end - f.pos);
        if (!z) return fail(why, "unterminated field name");
        f.pos = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - p) + 1;
        const std::size_t avail = f.end - f.pos;
        // Both measure from the current position: a DBRef runs one after the other.
        auto fixed = [&](std::size_t n) {
            if (f.end - f.pos < n) return false;
            f.pos += n;
            return true;
        };
        auto string = [&]() {
            const std::size_t avail = f.end - f.pos;
            if (avail < 4) return false;
            std::int32_t n = le32(reinterpret_cast<const char*>(p + f.pos));
            if (n < 1 || static_cast<std::size_t>(n) > avail - 4) return false;
            if (p[f.pos + 4 + static_cast<std::size_t>(n) - 1] != 0) return false;
            f.pos += 4 + static_cast<std::size_t>(n);
            return true;
        };
        bool ok = false;
        switch (type) {
        case NumberDouble:
        case Date:
        case Timestamp:
        case NumberLong: ok = fixed(8); break;
        case jstOID: ok = fixed(12); break;
        case Bool: ok = fixed(1); break; // readers take any non-zero byte as true
        case NumberInt: ok = fixed(4); break;
        case NumberDecimal: ok = fixed(16); break;
        case Undefined:
        case jstNULL:
        case MaxKey:
        case 0xFF: ok = true; break; // MinKey
        case String:
        case Code:
        case Symbol: ok = string(); break;
        case DBRef: ok = string() && fixed(12); break;
        case BinData: {
            if (avail < 5) break;
            std::int32_t n = le32(reinterpret_cast<const char*>(p + f.pos));
            if (n < 0 || static_cast<std::size_t>(n) > avail - 5) break;
            f.pos += 5 + static_cast<std::size_t>(n);
            ok = true;
            break;
        }
        case RegEx: {
            const void* z1 = std::memchr(p + f.pos, 0, avail);
            if (!z1) break;
            std::size_t n1 = static_cast<std::size_t>(static_cast<const unsigned char*>(z1) - (p + f.pos)) + 1;
            const void* z2 = std::memchr(p + f.pos + n1, 0, avail - n1);
            if (!z2) break;
            f.pos = static_cast<std::size_t>(static_cast<const unsigned char*>(z2) - p) + 1;
            ok = true;
            break;
        }
        case Object:
        case Array: {
            if (avail < 4) break;
            std::int32_t n = le32(reinterpret_cast<const char*>(p + f.pos));
            if (n < 5 || static_cast<std::size_t>(n) > avail) break;
            if (p[f.pos + static_cast<std::size_t>(n) - 1] != 0) break;
            if (depth >= kMaxNestingDepth) return fail(why, "documents nested too deeply");
            Frame child = {f.pos + 4, f.pos + static_cast<std::size_t>(n) - 1};
            f.pos += static_cast<std::size_t>(n);
            stack[depth++] = child;
            ok = true;
            break;
        }
        case CodeWScope:
            // Deprecated; its scope would be a second way to nest documents.
            return fail(why, "code with scope is not accepted");
        default: return fail(why, "unknown element type");
        }
        if (!ok) return fail(why, "element value runs past its document");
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
    if (!strictCheck(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(declared), why))
        return false;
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
