#pragma once

#include <qvbson/BSONElement.h>
#include <qvbson/BSONObj.h>
#include <qvbson/BSONTypes.h>

#include <memory>
#include <string>

struct _bson_t;

namespace bson {

class BSONObjBuilder;

// The value half of the stream form: builder << "name" << value.
class BSONObjBuilderValueStream {
public:
    explicit BSONObjBuilderValueStream(BSONObjBuilder* builder) : m_builder(builder) {}
    template <typename T>
    BSONObjBuilder& operator<<(const T& value);

private:
    friend class BSONObjBuilder;
    BSONObjBuilder* m_builder;
    std::string m_name;
};

// Builds one document, elements in append order. Not copyable; one thread at a time.
// After obj() the document is finished: further appends are ignored.
class BSONObjBuilder {
public:
    BSONObjBuilder();
    ~BSONObjBuilder();
    BSONObjBuilder(const BSONObjBuilder&) = delete;
    BSONObjBuilder& operator=(const BSONObjBuilder&) = delete;

    BSONObjBuilder& append(const std::string& name, bool value) { return appendBool(name, value); }
    BSONObjBuilder& append(const std::string& name, int value);
    BSONObjBuilder& append(const std::string& name, unsigned int value); // as int64
    BSONObjBuilder& append(const std::string& name, long value);         // as int64
    BSONObjBuilder& append(const std::string& name, long long value);    // as int64
    BSONObjBuilder& append(const std::string& name, unsigned long value); // as int64
    BSONObjBuilder& append(const std::string& name, double value);
    BSONObjBuilder& append(const std::string& name, const char* value);
    BSONObjBuilder& append(const std::string& name, const std::string& value);
    BSONObjBuilder& append(const std::string& name, const BSONObj& value); // embedded document
    // A copy of the element under its own name, or under another.
    BSONObjBuilder& append(const BSONElement& element);
    BSONObjBuilder& appendAs(const BSONElement& element, const std::string& name);

    BSONObjBuilder& appendBool(const std::string& name, bool value);
    BSONObjBuilder& appendNull(const std::string& name);
    BSONObjBuilder& appendNumber(const std::string& name, long long value) { return append(name, value); }
    BSONObjBuilder& appendBinData(const std::string& name, int len, BinDataType subtype, const void* data);
    // A document whose field names are "0", "1", ... stored as an array.
    BSONObjBuilder& appendArray(const std::string& name, const BSONObj& value);
    // Every element of another document, in order.
    BSONObjBuilder& appendElements(const BSONObj& other);

    bool hasField(const std::string& name) const;

    BSONObjBuilderValueStream& operator<<(const std::string& name);
    BSONObjBuilderValueStream& operator<<(const char* name) { return *this << std::string(name); }

    // Finishes the document and returns it, owned. Later calls return the same document.
    BSONObj obj();
    BSONObj done() { return obj(); }

private:
    _bson_t* m_doc;
    bool m_finished = false;
    BSONObj m_result;
    BSONObjBuilderValueStream m_stream;
};

template <typename T>
BSONObjBuilder& BSONObjBuilderValueStream::operator<<(const T& value)
{
    return m_builder->append(m_name, value);
}

} // namespace bson

// BSON("cmd" << "login" << "params" << doc)
#define BSON(x) ((::bson::BSONObjBuilder() << x).obj())
