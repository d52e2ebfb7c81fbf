#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/JsonTextValue.h>

// An array of a JsonTextDocument, walked in order. An array made from a value that is no
// array is empty.
class SARVIKCOMMON_API JsonTextArray {
public:
    class const_iterator {
    public:
        const_iterator(const JsonTextDocument* doc, quint32 index) : m_doc(doc), m_index(index) {}
        JsonTextValue operator*() const { return JsonTextValue(m_doc, m_index); }
        const_iterator& operator++()
        {
            m_index = m_doc->node(m_index).end;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }

    private:
        const JsonTextDocument* m_doc;
        quint32 m_index;
    };

    JsonTextArray() = default;
    JsonTextArray(const JsonTextDocument* doc, quint32 index) : m_doc(doc), m_index(index) {}

    const_iterator begin() const { return m_doc ? const_iterator(m_doc, m_index + 1) : const_iterator(nullptr, 0); }
    const_iterator end() const { return m_doc ? const_iterator(m_doc, m_doc->node(m_index).end) : const_iterator(nullptr, 0); }
    int size() const;

private:
    const JsonTextDocument* m_doc = nullptr;
    quint32 m_index = 0;
};
