#pragma once

#include <SarvikCommon/TransportCode.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// Response envelope of a web call, read from "header", "response_data" and "response".
// The envelope does not judge the answer: callers take header's response_code 0 as
// success, and the initial -99999 of an unread header as failure.
template <typename Header, typename Data>
class ResponseJsonTemplate : public IJsonSerialize {
public:
    void objectToJson(QJsonObject&) const override {}
    void arrayToJson(QJsonArray&) const override {}
    void jsonToArray(const QJsonArray&) override {}

    // "response" is read after "response_data", so where both are present its values win.
    void jsonToObject(const QJsonObject& json) override
    {
        const auto h = json.constFind(QLatin1String("header"));
        if (h != json.constEnd() && h.value().isObject())
            header.jsonToObject(h.value().toObject());
        readData(json, QLatin1String("response_data"));
        readData(json, QLatin1String("response"));
    }

    Header& getHeader() { return header; }
    const Header& getHeader() const { return header; }
    Data& getData() { return data; }
    const Data& getData() const { return data; }

    Header header;
    Data data;

private:
    void readData(const QJsonObject& json, QLatin1String key)
    {
        const auto it = json.constFind(key);
        if (it == json.constEnd())
            return;
        const QJsonValue v = it.value();
        if (v.isArray())
            data.jsonToArray(v.toArray());
        else if (v.isObject())
            data.jsonToObject(v.toObject());
    }
};
