#pragma once

#include <SarvikCommon/JsonKey.h>
#include <SarvikCommon/JsonTextArray.h>
#include <SarvikCommon/JsonTextDocument.h>
#include <SarvikCommon/JsonTextObject.h>
#include <SarvikCommon/TransportCode.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>


// Response envelope of a web call, read from "header", "response_data" and "response".
// The envelope does not judge the answer: callers take header's response_code 0 as
// success, and the initial -99999 of an unread header as failure.
template <typename Header, typename Data>
class ResponseJsonTemplate final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject&) const override {}
    void arrayToJson(QJsonArray&) const override {}
    void jsonToArray(const QJsonArray&) override {}

    // "response" is read after "response_data", so where both are present its values win.
    void jsonToObject(const QJsonObject& json) override { readEnvelope(json); }
    void jsonToObject(const JsonTextObject& json) { readEnvelope(json); }

    // Reads a whole answer text as the web call does after parsing it: an object is read,
    // anything else (no JSON, an array) reads nothing. Parses with JsonTextDocument, which
    // is much faster than QJsonDocument on long lists. False when nothing was read.
    bool readAnswer(const QByteArray& text)
    {
        JsonTextDocument doc;
        if (!doc.parse(text) || !doc.isObject())
            return false;
        readEnvelope(doc.root().toObject());
        return true;
    }

    Header& getHeader() { return header; }
    const Header& getHeader() const { return header; }
    Data& getData() { return data; }
    const Data& getData() const { return data; }

    Header header;
    Data data;

private:
    template <typename Obj>
    void readEnvelope(const Obj& json)
    {
        typename JsonKey::ValueOf<Obj>::type v;
        if (JsonKey::find(json, "header", v) && v.isObject())
            header.jsonToObject(v.toObject());
        if (JsonKey::find(json, "response_data", v))
            readData(v);
        if (JsonKey::find(json, "response", v))
            readData(v);
    }

    template <typename V>
    void readData(const V& v)
    {
        if (v.isArray())
            data.jsonToArray(v.toArray());
        else if (v.isObject())
            data.jsonToObject(v.toObject());
    }
};
