#include <SarvikCommon/JsonTextValue.h>

#include <SarvikCommon/JsonTextArray.h>
#include <SarvikCommon/JsonTextObject.h>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

} // namespace

bool JsonTextValue::toInteger(qint64& out) const
{
    double number = 0;
    return isDouble() && m_doc->numberValue(m_index, out, number);
}

QString JsonTextValue::unescapedString() const
{
    const JsonTextDocument::Node& n = node();
    const char* text = m_doc->bytes() + n.start;

    // The parser checked every escape, so each has its full length here.
    QString result;
    result.reserve(static_cast<int>(n.length));
    quint32 run = 0;
    quint32 i = 0;
    while (i < n.length) {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        result.append(QString::fromUtf8(text + run, static_cast<int>(i - run)));
        const char e = text[i + 1];
        i += 2;
        switch (e) {
        case 'b': result.append(QChar('\b')); break;
        case 'f': result.append(QChar('\f')); break;
        case 'n': result.append(QChar('\n')); break;
        case 'r': result.append(QChar('\r')); break;
        case 't': result.append(QChar('\t')); break;
        case 'u': {
            const ushort unit = static_cast<ushort>((hexValue(text[i]) << 12) | (hexValue(text[i + 1]) << 8)
                                                    | (hexValue(text[i + 2]) << 4) | hexValue(text[i + 3]));
            result.append(QChar(unit)); // a pair of escapes makes its surrogate pair
            i += 4;
            break;
        }
        default: result.append(QLatin1Char(e)); break;
        }
        run = i;
    }
    result.append(QString::fromUtf8(text + run, static_cast<int>(n.length - run)));
    return result;
}

JsonTextObject JsonTextValue::toObject() const
{
    return isObject() ? JsonTextObject(m_doc, m_index) : JsonTextObject();
}

JsonTextArray JsonTextValue::toArray() const
{
    return isArray() ? JsonTextArray(m_doc, m_index) : JsonTextArray();
}
