#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCommon/JsonTextDocument.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// One value of a JsonTextDocument, answering as QJsonValue does: a number is whole when
// QJsonValue would keep it as an integer, toInt gives its default for a number that is no
// whole 32-bit value, toString an empty text for a value that is no string.
class SARVIKCOMMON_API JsonTextValue {
public:
    JsonTextValue() = default;
    JsonTextValue(const JsonTextDocument* doc, quint32 index) : m_doc(doc), m_index(index) {}

    bool isNull() const { return type() == JsonTextDocument::Null; }
    bool isBool() const { return type() == JsonTextDocument::Bool; }
    bool isDouble() const { return type() == JsonTextDocument::Number; }
    bool isString() const { return type() == JsonTextDocument::String; }
    bool isArray() const { return type() == JsonTextDocument::Array; }
    bool isObject() const { return type() == JsonTextDocument::Object; }

    bool toBool(bool defaultValue = false) const { return isBool() ? node().flag : defaultValue; }
    double toDouble(double defaultValue = 0) const
    {
        if (!isDouble())
            return defaultValue;
        qint64 integer = 0;
        double number = 0;
        return m_doc->numberValue(m_index, integer, number) ? static_cast<double>(integer) : number;
    }
    // A whole number within 64 bits, exactly as written when the text is an integer.
    bool toInteger(qint64& out) const;
    int toInt(int defaultValue = 0) const
    {
        qint64 n = 0;
        if (!toInteger(n) || n < -2147483647 - 1 || n > 2147483647)
            return defaultValue;
        return static_cast<int>(n);
    }
    QString toString() const
    {
        if (!isString())
            return QString();
        return node().flag ? unescapedString() : m_doc->plainString(m_index);
    }
    JsonTextObject toObject() const;
    JsonTextArray toArray() const;

    quint32 index() const { return m_index; }
    const JsonTextDocument* document() const { return m_doc; }

private:
    QString unescapedString() const;
    JsonTextDocument::Type type() const { return m_doc ? node().type : JsonTextDocument::Null; }
    const JsonTextDocument::Node& node() const { return m_doc->node(m_index); }

    const JsonTextDocument* m_doc = nullptr;
    quint32 m_index = 0;
};
