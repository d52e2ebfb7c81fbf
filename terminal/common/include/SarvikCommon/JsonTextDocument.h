#pragma once

#include <SarvikCommon/Export.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <memory>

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
    // its last descendant. Object members are key and value, one after the other; a key,
    // which has no descendants, holds in `end` the index of its object instead.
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

    // The text of a string node without escapes. Short texts met again (exchanges, kinds,
    // dates, figures of a long list) share one QString instead of allocating again.
    QString plainString(quint32 index) const;

private:
    friend class JsonTextObject;

    // Where a key was found in the last object that had it, counted from the object's
    // first member: objects of one list have their members in the same places.
    struct KeyPlace {
        const char* key = nullptr;
        quint32 length = 0;
        quint32 place = 0;
    };
    static constexpr quint32 keyPlaces = 64; // the top 6 bits of a hash
    KeyPlace& keyPlace(const char* key) const
    {
        if (!m_keyPlaces)
            m_keyPlaces.reset(new KeyPlace[keyPlaces]);
        // Literals sit next to each other: every bit of the address counts.
        const quint64 bits = static_cast<quint64>(reinterpret_cast<quintptr>(key)) * 0x9E3779B97F4A7C15ULL;
        return m_keyPlaces[bits >> 58];
    }

    struct SharedText {
        quint32 generation = 0;
        quint32 start = 0;
        quint32 length = 0;
        QString text;
    };
    static constexpr quint32 sharedSlots = 256;
    static constexpr quint32 sharedMaxLength = 24;

    // Room for `count` nodes: kept between answers of one document, and never initialised,
    // so pages the index does not reach are never touched.
    bool reserveNodes(size_t count);

    std::unique_ptr<Node[]> m_nodes;
    size_t m_capacity = 0;
    quint32 m_count = 0;
    const char* m_text = nullptr;
    quint32 m_size = 0;
    // Texts of this parse are those of the current generation.
    quint32 m_generation = 1;
    mutable std::unique_ptr<SharedText[]> m_shared;
    mutable std::unique_ptr<KeyPlace[]> m_keyPlaces;
};
