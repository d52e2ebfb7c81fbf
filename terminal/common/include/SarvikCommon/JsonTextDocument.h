#pragma once

#include <SarvikCommon/Export.h>

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <vector>

class JsonTextValue;

// A parsed web answer that the records read in place: the text is checked against the JSON
// grammar once and indexed, and the records then take only the values they map. It reads
// what QJsonDocument::fromJson accepts, much faster, and keeps no copy of unread values.
//
// Limits: nesting deeper than maxDepth and texts of 2 GiB or more are rejected. One thread
// at a time; the views it hands out are valid while the document lives and is not parsed
// again.
class SARVIKCOMMON_API JsonTextDocument {
public:
    enum Type : quint8 { Null, Bool, Number, String, Array, Object };
    static constexpr int maxDepth = 512;

    // One value of the text: its bytes (a string's without the quotes) and the index behind
    // its last descendant. Object members are key and value, one after the other.
    struct Node {
        quint32 start;
        quint32 length;
        quint32 end;
        Type type;
        bool flag; // Bool: the value; String: holds escapes; Number: written as an integer;
                   // Object: its keys are plain and unique
    };

    // The value of a number node: as an integer when it is a whole number within 64 bits
    // (as QJsonValue keeps it), else as a double.
    bool numberValue(quint32 index, qint64& integer, double& number) const;

    // Parses text; false (and an empty document) when it is no valid JSON. The document
    // refers to text's bytes: text must outlive it unchanged.
    bool parse(const QByteArray& text);
    void clear();
    bool isObject() const;
    JsonTextValue root() const;

    const Node& node(quint32 index) const { return m_nodes[index]; }
    const char* bytes() const { return m_text; }

private:
    bool parseValue(int depth);
    bool parseString();
    bool parseNumber();
    bool parseLiteral(const char* word, int length, Type type, bool value);
    void skipSpace();
    void reserveNodes(size_t count);
    bool uniqueKeys(quint32 object) const;
    quint32 addNode(Type type, quint32 start);

    std::vector<Node> m_nodes;
    const char* m_text = nullptr;
    quint32 m_size = 0;
    quint32 m_pos = 0;
};
