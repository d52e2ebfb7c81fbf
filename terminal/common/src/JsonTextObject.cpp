#include <SarvikCommon/JsonTextObject.h>

#include "JsonBytes.h"

#include <cstring>

bool JsonTextObject::find(const char* key, JsonTextValue& out) const
{
    if (!m_doc)
        return false;
    const JsonTextDocument::Node& self = m_doc->node(m_index);
    const quint32 first = m_index + 1;
    const quint32 end = self.end;
    const char* const text = m_doc->bytes();

    if (self.flag) {
        // Unique plain keys: the first match is the only one. The place the key had in the
        // last object is tried first; a node there is this object's key when it names it.
        JsonTextDocument::KeyPlace& place = m_doc->keyPlace(key);
        quint32 length;
        if (place.key == key) {
            length = place.length;
            const quint32 at = first + place.place;
            if (at < end) {
                const JsonTextDocument::Node& k = m_doc->node(at);
                if (k.end == m_index && k.length == length && jsonSameBytes(text + k.start, key, length)) {
                    out = JsonTextValue(m_doc, at + 1);
                    m_hint = m_doc->node(at + 1).end;
                    return true;
                }
            }
        } else {
            length = static_cast<quint32>(std::strlen(key));
        }
        // Lengths and first bytes settle most keys without comparing the text.
        const auto plainEqual = [&](const JsonTextDocument::Node& k) {
            return k.length == length && (length == 0 || (text[k.start] == key[0] && jsonSameBytes(text + k.start, key, length)));
        };
        const quint32 start = m_hint > first && m_hint < end ? m_hint : first;
        for (int pass = 0; pass < 2; ++pass) {
            const quint32 from = pass == 0 ? start : first;
            const quint32 to = pass == 0 ? end : start;
            for (quint32 i = from; i < to; i = m_doc->node(i + 1).end) {
                if (plainEqual(m_doc->node(i))) {
                    out = JsonTextValue(m_doc, i + 1);
                    m_hint = m_doc->node(i + 1).end;
                    place.key = key;
                    place.length = length;
                    place.place = i - first;
                    return true;
                }
            }
        }
        return false;
    }

    // Every member is looked at: the last of equal keys counts.
    const quint32 length = static_cast<quint32>(std::strlen(key));
    bool found = false;
    for (quint32 i = first; i < end; i = m_doc->node(i + 1).end) {
        const JsonTextDocument::Node& k = m_doc->node(i);
        const bool equal = k.flag ? JsonTextValue(m_doc, i).toString() == QLatin1String(key, static_cast<int>(length))
                                  : k.length == length && std::memcmp(text + k.start, key, length) == 0;
        if (equal) {
            out = JsonTextValue(m_doc, i + 1);
            found = true;
        }
    }
    return found;
}
