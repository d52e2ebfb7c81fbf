#pragma once

#include <SarvikCore/IJsonSerialize.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

// JSON text of a test to an object; the text must be a valid object.
inline QJsonObject jsonObject(const char* text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

inline std::string jsonText(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// What a request record writes into an empty object.
inline QJsonObject written(const IJsonSerialize& record)
{
    QJsonObject json;
    record.objectToJson(json);
    return json;
}

#define EXPECT_WRITES(record, text) EXPECT_EQ(jsonText(written(record)), jsonText(jsonObject(text)))

// A fresh response record read from the JSON text.
template <typename T>
T readRecord(const char* text)
{
    T record;
    record.jsonToObject(jsonObject(text));
    return record;
}
