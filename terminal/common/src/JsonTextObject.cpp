#include <SarvikCommon/JsonTextObject.h>

#include <cstring>

bool JsonTextObject::find(const char* key, JsonTextValue& out) const
{
    if (!m_doc)
        return false;
    const quint32 length = static_cast<quint32>(std::strlen(key));
    const JsonTextDocument::Node& self = m_doc->node(m_index);
    const quint32 first = m_index + 1;
    const quint32 end = self.end;
    const auto plainEqual = [&](const JsonTextDocument::Node& k) {
        return k.length == length && std::memcmp(m_doc->bytes() + k.start, key, length) == 0;
    };

    if (self.flag) {
        // Unique plain keys: the first match is the only one.
        const quint32 start = m_hint > first && m_hint < end ? m_hint : first;
        for (int pass = 0; pass < 2; ++pass) {
            const quint32 from = pass == 0 ? start : first;
            const quint32 to = pass == 0 ? end : start;
            for (quint32 i = from; i < to; i = m_doc->node(i + 1).end) {
                if (plainEqual(m_doc->node(i))) {
                    out = JsonTextValue(m_doc, i + 1);
                    m_hint = m_doc->node(i + 1).end;
                    return true;
                }
            }
        }
        return false;
    }

    // Every member is looked at: the last of equal keys counts.
    bool found = false;
    for (quint32 i = first; i < end; i = m_doc->node(i + 1).end) {
        const JsonTextDocument::Node& k = m_doc->node(i);
        const bool equal = k.flag ? JsonTextValue(m_doc, i).toString() == QLatin1String(key, static_cast<int>(length))
                                  : plainEqual(k);
        if (equal) {
            out = JsonTextValue(m_doc, i + 1);
            found = true;
        }
    }
    return found;
}
