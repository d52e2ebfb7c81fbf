#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/JsonTextValue.h>

// An object of a JsonTextDocument. Where a key occurs twice the last one counts, as in
// QJsonObject. An object made from a value that is no object is empty.
class SARVIKCOMMON_API JsonTextObject {
public:
    JsonTextObject() = default;
    JsonTextObject(const JsonTextDocument* doc, quint32 index) : m_doc(doc), m_index(index) {}

    // The value under key (plain ASCII), when present.
    bool find(const char* key, JsonTextValue& out) const;
    // The document and the object's node (no document: an empty object).
    const JsonTextDocument* document() const { return m_doc; }
    quint32 index() const { return m_index; }
    bool contains(const char* key) const
    {
        JsonTextValue v;
        return find(key, v);
    }

private:
    const JsonTextDocument* m_doc = nullptr;
    quint32 m_index = 0;
    // Records ask for keys in about the order the answer holds them: the search of an
    // object with unique keys starts behind the last key found.
    mutable quint32 m_hint = 0;
};
