#pragma once

#include <qvbson/BSONElement.h>
#include <qvbson/BSONTypes.h>

#include <cstddef>
#include <memory>
#include <string>

namespace bson {

// A BSON document: a view of checked document bytes, owned (shared buffer) or not. Copies
// share the bytes. Documents from outside enter only through fromBuffer, which checks them
// completely before any field is read. Any thread; a document is immutable.
class BSONObj {
public:
    // The empty document (5 bytes).
    BSONObj();
    // Trusted bytes, not owned: only for data already checked or built here.
    explicit BSONObj(const char* data);
    // Trusted bytes whose buffer `holder` keeps alive.
    BSONObj(const char* data, std::shared_ptr<const char> holder);

    // Checks the document at data (at most len bytes: declared length within len and the
    // cap, structure, nesting depth) and returns a view that does not own the bytes.
    // Raises BSONException when the bytes are not one valid document.
    static BSONObj fromBuffer(const void* data, std::size_t len);
    // The same check without raising; on success docLen receives the document's length.
    static bool validate(const void* data, std::size_t len, std::size_t* docLen = nullptr,
                         std::string* why = nullptr);

    const char* objdata() const { return m_data; }
    int objsize() const;
    bool isEmpty() const { return objsize() <= 5; }
    bool isValid() const;
    int nFields() const;

    bool isOwned() const { return static_cast<bool>(m_holder); }
    // This document when it owns its bytes, otherwise an owned copy.
    BSONObj getOwned() const;
    // Always a fresh owned copy.
    BSONObj copy() const;

    // The element named exactly name (case-sensitive); eoo() when absent.
    BSONElement getField(const std::string& name) const;
    BSONElement operator[](const std::string& name) const { return getField(name); }
    bool hasField(const std::string& name) const { return !getField(name).eoo(); }
    bool hasElement(const std::string& name) const { return hasField(name); }
    BSONElement firstElement() const;

    // Lenient field readers of the classic API.
    int getIntField(const std::string& name) const;
    bool getBoolField(const std::string& name) const;
    std::string getStringField(const std::string& name) const;
    BSONObj getObjectField(const std::string& name) const;

    bool binaryEqual(const BSONObj& other) const;

    // Text form, e.g. { errno: 2, errmsg: "RPC_ERROR_NO_THIS_CMD" }.
    std::string toString() const;
    std::string jsonString() const { return toString(); }

    const std::shared_ptr<const char>& holder() const { return m_holder; }

private:
    const char* m_data;
    std::shared_ptr<const char> m_holder;
};

// Walks the elements of a document in order.
class BSONObjIterator {
public:
    explicit BSONObjIterator(const BSONObj& obj);
    bool more() const;
    BSONElement next();

private:
    BSONObj m_obj;
    const char* m_pos;
    const char* m_end;
};

} // namespace bson
