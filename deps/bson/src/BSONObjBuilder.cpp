#include <qvbson/BSONObjBuilder.h>

#include <bson/bson.h>

#include <cstring>
#include <vector>

namespace bson {

namespace {
int keyLen(const std::string& name)
{
    // A key ends at its first zero byte on the wire.
    return static_cast<int>(std::strlen(name.c_str()));
}

// A view of a trusted document as a libbson bson_t; false when it cannot be one.
bool asStatic(const BSONObj& obj, bson_t* out)
{
    return bson_init_static(out, reinterpret_cast<const uint8_t*>(obj.objdata()),
                            static_cast<std::size_t>(obj.objsize()));
}
// The header can only name the struct; libbson's typedef carries its real alignment.
bson_t* doc(_bson_t* p)
{
    return static_cast<bson_t*>(p);
}
} // namespace

BSONObjBuilder::BSONObjBuilder() : m_doc(bson_new()), m_stream(this) {}

BSONObjBuilder::~BSONObjBuilder()
{
    if (m_doc) bson_destroy(doc(m_doc));
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, int value)
{
    if (!m_finished) bson_append_int32(doc(m_doc), name.c_str(), keyLen(name), value);
    return *this;
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, unsigned int value)
{
    return append(name, static_cast<long long>(value));
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, long value)
{
    return append(name, static_cast<long long>(value));
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, unsigned long value)
{
    return append(name, static_cast<long long>(value));
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, long long value)
{
    if (!m_finished) bson_append_int64(doc(m_doc), name.c_str(), keyLen(name), value);
    return *this;
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, double value)
{
    if (!m_finished) bson_append_double(doc(m_doc), name.c_str(), keyLen(name), value);
    return *this;
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, const char* value)
{
    if (!value) value = "";
    if (!m_finished)
        bson_append_utf8(doc(m_doc), name.c_str(), keyLen(name), value, static_cast<int>(std::strlen(value)));
    return *this;
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, const std::string& value)
{
    // Texts are bytes here (peers may send GBK); no UTF-8 check on the way in or out.
    if (!m_finished)
        bson_append_utf8(doc(m_doc), name.c_str(), keyLen(name), value.data(), static_cast<int>(value.size()));
    return *this;
}

BSONObjBuilder& BSONObjBuilder::append(const std::string& name, const BSONObj& value)
{
    bson_t sub;
    if (!m_finished && asStatic(value, &sub)) bson_append_document(doc(m_doc), name.c_str(), keyLen(name), &sub);
    return *this;
}

BSONObjBuilder& BSONObjBuilder::appendArray(const std::string& name, const BSONObj& value)
{
    bson_t sub;
    if (!m_finished && asStatic(value, &sub)) bson_append_array(doc(m_doc), name.c_str(), keyLen(name), &sub);
    return *this;
}

BSONObjBuilder& BSONObjBuilder::append(const BSONElement& element)
{
    return appendAs(element, element.fieldName());
}

BSONObjBuilder& BSONObjBuilder::appendAs(const BSONElement& element, const std::string& name)
{
    if (m_finished || element.eoo()) return *this;
    // Wrap the element in a one-element document so libbson can copy it by type.
    std::vector<uint8_t> tmp(static_cast<std::size_t>(4 + element.size() + 1));
    std::uint32_t total = static_cast<std::uint32_t>(tmp.size());
    std::memcpy(tmp.data(), &total, 4);
    std::memcpy(tmp.data() + 4, element.rawdata(), static_cast<std::size_t>(element.size()));
    tmp.back() = 0;
    bson_t one;
    bson_iter_t it;
    if (bson_init_static(&one, tmp.data(), tmp.size()) && bson_iter_init(&it, &one) && bson_iter_next(&it))
        bson_append_iter(doc(m_doc), name.c_str(), keyLen(name), &it);
    return *this;
}

BSONObjBuilder& BSONObjBuilder::appendBool(const std::string& name, bool value)
{
    if (!m_finished) bson_append_bool(doc(m_doc), name.c_str(), keyLen(name), value);
    return *this;
}

BSONObjBuilder& BSONObjBuilder::appendNull(const std::string& name)
{
    if (!m_finished) bson_append_null(doc(m_doc), name.c_str(), keyLen(name));
    return *this;
}

BSONObjBuilder& BSONObjBuilder::appendBinData(const std::string& name, int len, BinDataType subtype,
                                              const void* data)
{
    if (m_finished || len < 0 || (len > 0 && !data)) return *this;
    static const uint8_t kNone = 0;
    bson_append_binary(doc(m_doc), name.c_str(), keyLen(name), static_cast<bson_subtype_t>(subtype),
                       len > 0 ? static_cast<const uint8_t*>(data) : &kNone, static_cast<uint32_t>(len));
    return *this;
}

BSONObjBuilder& BSONObjBuilder::appendElements(const BSONObj& other)
{
    bson_t src;
    if (!m_finished && asStatic(other, &src)) bson_concat(doc(m_doc), &src);
    return *this;
}

bool BSONObjBuilder::hasField(const std::string& name) const
{
    if (m_finished) return m_result.hasField(name);
    return BSONObj(reinterpret_cast<const char*>(bson_get_data(doc(m_doc)))).hasField(name);
}

BSONObjBuilderValueStream& BSONObjBuilder::operator<<(const std::string& name)
{
    m_stream.m_name = name;
    return m_stream;
}

BSONObj BSONObjBuilder::obj()
{
    if (m_finished) return m_result;
    m_finished = true;
    uint32_t len = 0;
    uint8_t* buf = bson_destroy_with_steal(doc(m_doc), true, &len);
    m_doc = nullptr;
    if (!buf) throw std::bad_alloc();
    std::shared_ptr<const char> holder(reinterpret_cast<const char*>(buf),
                                       [](const char* b) { bson_free(const_cast<char*>(b)); });
    m_result = BSONObj(reinterpret_cast<const char*>(buf), std::move(holder));
    return m_result;
}

} // namespace bson
