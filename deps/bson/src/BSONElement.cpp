#include <qvbson/BSONElement.h>
#include <qvbson/BSONObj.h>

#include <cstdio>
#include <cstring>

namespace bson {

namespace {
const char kEooElement[1] = {0};

std::int32_t le32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<std::int32_t>(v); // little-endian hosts only (x86-64, aarch64)
}

std::int64_t le64(const char* p)
{
    std::int64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

double leDouble(const char* p)
{
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

// Size of an element's value; -1 for a type we cannot size (never in a checked document,
// apart from types this library refuses when checking).
int valueSize(int type, const char* value, int avail)
{
    // 64-bit sums: a declared length near INT32_MAX must not overflow.
    auto need = [avail](long long n) { return n >= 0 && n <= avail ? static_cast<int>(n) : -1; };
    switch (type) {
    case EOO:
    case Undefined:
    case jstNULL:
    case MaxKey:
    case 0xFF: // MinKey
        return 0;
    case bson::Bool:
        return need(1);
    case NumberInt:
        return need(4);
    case NumberDouble:
    case Date:
    case Timestamp:
    case NumberLong:
        return need(8);
    case jstOID:
        return need(12);
    case NumberDecimal:
        return need(16);
    case String:
    case Code:
    case Symbol:
        if (avail < 4) return -1;
        return need(4LL + le32(value));
    case DBRef:
        if (avail < 4) return -1;
        return need(4LL + le32(value) + 12);
    case Object:
    case Array:
    case CodeWScope:
        if (avail < 4) return -1;
        return need(static_cast<long long>(le32(value)));
    case BinData:
        if (avail < 4) return -1;
        return need(5LL + le32(value));
    case RegEx: {
        const void* z1 = std::memchr(value, 0, static_cast<std::size_t>(avail));
        if (!z1) return -1;
        int n1 = static_cast<int>(static_cast<const char*>(z1) - value) + 1;
        const void* z2 = std::memchr(value + n1, 0, static_cast<std::size_t>(avail - n1));
        if (!z2) return -1;
        return static_cast<int>(static_cast<const char*>(z2) - value) + 1;
    }
    default:
        return -1;
    }
}

void appendEscaped(std::string& out, const char* s, int n)
{
    out += '"';
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}
} // namespace

BSONElement::BSONElement() : m_raw(kEooElement), m_fieldNameSize(0), m_totalSize(1) {}

BSONElement::BSONElement(const char* raw, int maxLen, std::shared_ptr<const char> holder)
    : m_raw(raw), m_fieldNameSize(0), m_totalSize(1), m_holder(std::move(holder))
{
    if (maxLen < 1 || raw[0] == EOO) {
        m_raw = kEooElement;
        m_holder.reset();
        return;
    }
    const void* z = std::memchr(raw + 1, 0, static_cast<std::size_t>(maxLen - 1));
    int vs = -1;
    if (z) {
        m_fieldNameSize = static_cast<int>(static_cast<const char*>(z) - (raw + 1)) + 1;
        int used = 1 + m_fieldNameSize;
        vs = valueSize(static_cast<unsigned char>(raw[0]), raw + used, maxLen - used);
        if (vs >= 0) m_totalSize = used + vs;
    }
    if (vs < 0) {
        // Cannot happen for a checked document; degrade to end-of-object rather than overrun.
        m_raw = kEooElement;
        m_fieldNameSize = 0;
        m_totalSize = 1;
        m_holder.reset();
    }
}

BSONType BSONElement::type() const
{
    signed char t = static_cast<signed char>(m_raw[0]);
    return static_cast<BSONType>(t);
}

const char* BSONElement::fieldName() const
{
    return eoo() ? "" : m_raw + 1;
}

const char* BSONElement::value() const
{
    return m_raw + 1 + m_fieldNameSize;
}

int BSONElement::valuesize() const
{
    return m_totalSize - 1 - m_fieldNameSize;
}

std::int32_t BSONElement::readInt32(int at) const
{
    return le32(value() + at);
}

bool BSONElement::isNumber() const
{
    switch (type()) {
    case NumberDouble:
    case NumberInt:
    case NumberLong:
        return true;
    default:
        return false;
    }
}

namespace {
[[noreturn]] void wrongType(const BSONElement& e, const char* wanted)
{
    throw BSONException(std::string("field '") + e.fieldName() + "' is not " + wanted);
}
} // namespace

int BSONElement::Int() const
{
    if (type() != NumberInt) wrongType(*this, "an int32");
    return readInt32(0);
}

long long BSONElement::Long() const
{
    if (type() != NumberLong) wrongType(*this, "an int64");
    return le64(value());
}

double BSONElement::Double() const
{
    if (type() != NumberDouble) wrongType(*this, "a double");
    return leDouble(value());
}

bool BSONElement::Bool() const
{
    if (type() != bson::Bool) wrongType(*this, "a bool");
    return value()[0] != 0;
}

std::string BSONElement::String() const
{
    if (type() != bson::String) wrongType(*this, "a string");
    return std::string(valuestr(), static_cast<std::size_t>(valuestrsize()));
}

BSONObj BSONElement::Obj() const
{
    return embeddedObjectUserCheck();
}

int BSONElement::numberInt() const
{
    switch (type()) {
    case NumberInt: return readInt32(0);
    case NumberLong: return static_cast<int>(le64(value()));
    case NumberDouble: {
        double d = leDouble(value());
        if (!(d == d)) return 0;
        if (d >= 2147483647.0) return 2147483647;
        if (d <= -2147483648.0) return -2147483647 - 1;
        return static_cast<int>(d);
    }
    default: return 0;
    }
}

long long BSONElement::numberLong() const
{
    switch (type()) {
    case NumberInt: return readInt32(0);
    case NumberLong: return le64(value());
    case NumberDouble: {
        double d = leDouble(value());
        if (!(d == d)) return 0;
        if (d >= 9223372036854775807.0) return 9223372036854775807LL;
        if (d <= -9223372036854775808.0) return -9223372036854775807LL - 1;
        return static_cast<long long>(d);
    }
    default: return 0;
    }
}

double BSONElement::numberDouble() const
{
    switch (type()) {
    case NumberInt: return readInt32(0);
    case NumberLong: return static_cast<double>(le64(value()));
    case NumberDouble: return leDouble(value());
    default: return 0;
    }
}

bool BSONElement::boolean() const
{
    return type() == bson::Bool && value()[0] != 0;
}

bool BSONElement::trueValue() const
{
    switch (type()) {
    case bson::Bool: return value()[0] != 0;
    case NumberInt:
    case NumberLong:
    case NumberDouble: return numberDouble() != 0;
    case EOO:
    case jstNULL:
    case Undefined: return false;
    default: return true;
    }
}

std::string BSONElement::str() const
{
    switch (type()) {
    case bson::String:
    case Code:
    case Symbol: return std::string(valuestr(), static_cast<std::size_t>(valuestrsize()));
    default: return std::string();
    }
}

const char* BSONElement::valuestr() const
{
    switch (type()) {
    case bson::String:
    case Code:
    case Symbol: return value() + 4;
    default: return "";
    }
}

int BSONElement::valuestrsize() const
{
    switch (type()) {
    case bson::String:
    case Code:
    case Symbol: {
        int n = readInt32(0);
        return n > 0 ? n - 1 : 0;
    }
    default: return 0;
    }
}

BSONObj BSONElement::embeddedObject() const
{
    if (!isABSONObj()) return BSONObj();
    return BSONObj(value(), m_holder);
}

BSONObj BSONElement::embeddedObjectUserCheck() const
{
    if (!isABSONObj()) wrongType(*this, "a document");
    return BSONObj(value(), m_holder);
}

const char* BSONElement::binData(int& len) const
{
    if (type() != BinData) {
        len = 0;
        return nullptr;
    }
    len = readInt32(0);
    return value() + 5;
}

BinDataType BSONElement::binDataType() const
{
    if (type() != BinData) return BinDataGeneral;
    return static_cast<BinDataType>(static_cast<unsigned char>(value()[4]));
}

std::string BSONElement::toString(bool includeFieldName) const
{
    std::string out;
    if (eoo()) return "EOO";
    if (includeFieldName) {
        out += fieldName();
        out += ": ";
    }
    char buf[64];
    switch (type()) {
    case NumberDouble:
        std::snprintf(buf, sizeof buf, "%.17g", leDouble(value()));
        out += buf;
        break;
    case NumberInt:
        out += std::to_string(readInt32(0));
        break;
    case NumberLong:
        out += std::to_string(le64(value()));
        break;
    case bson::String:
    case Symbol:
        appendEscaped(out, valuestr(), valuestrsize());
        break;
    case Code:
        out += "Code(";
        appendEscaped(out, valuestr(), valuestrsize());
        out += ")";
        break;
    case Object:
        out += embeddedObject().toString();
        break;
    case Array: {
        out += "[ ";
        bool first = true;
        BSONObjIterator it(embeddedObject());
        while (it.more()) {
            if (!first) out += ", ";
            first = false;
            out += it.next().toString(false);
        }
        out += first ? "]" : " ]";
        break;
    }
    case BinData: {
        int len = 0;
        const char* p = binData(len);
        std::snprintf(buf, sizeof buf, "BinData(%d, ", static_cast<int>(binDataType()));
        out += buf;
        static const char hex[] = "0123456789ABCDEF";
        for (int i = 0; i < len; ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        out += ")";
        break;
    }
    case bson::Bool:
        out += boolean() ? "true" : "false";
        break;
    case jstNULL:
        out += "null";
        break;
    case Undefined:
        out += "undefined";
        break;
    case Date:
        out += "new Date(" + std::to_string(le64(value())) + ")";
        break;
    case Timestamp:
        out += "Timestamp " + std::to_string(static_cast<unsigned long long>(le64(value())));
        break;
    case jstOID: {
        out += "ObjectId('";
        static const char hex[] = "0123456789abcdef";
        for (int i = 0; i < 12; ++i) {
            unsigned char c = static_cast<unsigned char>(value()[i]);
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        out += "')";
        break;
    }
    case MaxKey:
        out += "MaxKey";
        break;
    case MinKey:
        out += "MinKey";
        break;
    default:
        std::snprintf(buf, sizeof buf, "<type %d>", static_cast<int>(type()));
        out += buf;
    }
    return out;
}

} // namespace bson
