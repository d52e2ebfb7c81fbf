#pragma once

#include <SarvikCore/IJsonSerialize.h>

#include <QJsonArray>
#include <QJsonObject>

// Request envelope of a web call: {"header": ..., "request_data": ...}. A part that
// writes nothing is left out, so a call without data carries no "request_data".
template <typename Header, typename Data>
class RequestJsonTemplate final : public IJsonSerialize {
public:
    RequestJsonTemplate() = default;
    RequestJsonTemplate(const Header& h, const Data& d)
    {
        header = h;
        data = d;
    }

    void objectToJson(QJsonObject& json) const override
    {
        QJsonObject h;
        header.objectToJson(h);
        if (!h.isEmpty())
            json.insert(QStringLiteral("header"), h);
        QJsonObject d;
        data.objectToJson(d);
        if (!d.isEmpty())
            json.insert(QStringLiteral("request_data"), d);
    }
    void arrayToJson(QJsonArray&) const override {}
    void jsonToObject(const QJsonObject&) override {}
    void jsonToArray(const QJsonArray&) override {}

    Header& getHeader() { return header; }
    const Header& getHeader() const { return header; }
    Data& getData() { return data; }
    const Data& getData() const { return data; }

    Header header;
    Data data;
};
