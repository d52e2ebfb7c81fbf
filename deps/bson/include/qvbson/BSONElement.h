#pragma once

#include <qvbson/BSONTypes.h>

#include <cstdint>
#include <memory>
#include <string>

namespace bson {

class BSONObj;

// One element of a checked document: a view of its bytes. An element taken from an
// owned document shares that document's buffer, so it (and the documents read from it)
// stay valid after the document object is gone. Any thread; not synchronised.
class BSONElement {
public:
    // The end-of-object element: eoo() is true, type() is EOO.
    BSONElement();

    BSONType type() const;
    bool eoo() const { return type() == EOO; }
    const char* fieldName() const;
    // Bytes of the whole element: type byte, name, value.
    int size() const { return m_totalSize; }
    const char* rawdata() const { return m_raw; }
    const char* value() const;
    int valuesize() const;

    bool isNull() const { return type() == jstNULL; }
    bool isNumber() const;
    bool isABSONObj() const { return type() == Object || type() == Array; }

    // Strict readers: raise BSONException when the element has another type.
    int Int() const;
    long long Long() const;
    double Double() const;
    bool Bool() const;
    std::string String() const;
    BSONObj Obj() const;

    // Lenient readers in the manner of the classic API: 0, false or "" when the type differs;
    // the number readers convert between the numeric types.
    int numberInt() const;
    long long numberLong() const;
    double numberDouble() const;
    double number() const { return numberDouble(); }
    bool boolean() const;
    bool trueValue() const;
    std::string str() const;
    // String, Code or Symbol: pointer to the characters and their count without the terminator.
    const char* valuestr() const;
    int valuestrsize() const;

    // Object or Array as a document; the empty document for any other type.
    BSONObj embeddedObject() const;
    // The same, but raises BSONException for any other type.
    BSONObj embeddedObjectUserCheck() const;

    // BinData: pointer to the bytes and their count; null and 0 for another type.
    const char* binData(int& len) const;
    BinDataType binDataType() const;

    // Text form, "name: value", or the value alone.
    std::string toString(bool includeFieldName = true) const;

private:
    friend class BSONObj;
    friend class BSONObjIterator;
    // raw points at the type byte of an element inside a checked document.
    BSONElement(const char* raw, int maxLen, std::shared_ptr<const char> holder);
    std::int32_t readInt32(int at) const;

    const char* m_raw;
    int m_fieldNameSize; // includes the terminator
    int m_totalSize;
    std::shared_ptr<const char> m_holder;
};

} // namespace bson
