#pragma once

#include <SarvikCommon/JsonTextObject.h>
#include <SarvikCommon/JsonTextValue.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

// Looking a key up in either form of a parsed answer: a QJsonObject, or a JsonTextObject of
// the fast parser. The records and the envelopes read through it alike.
namespace JsonKey {

template <typename Obj> struct ValueOf;
template <> struct ValueOf<QJsonObject> { using type = QJsonValue; };
template <> struct ValueOf<JsonTextObject> { using type = JsonTextValue; };

// The value under `key`; false when the key is absent.
inline bool find(const QJsonObject& json, const char* key, QJsonValue& out)
{
    const auto it = json.constFind(QLatin1String(key));
    if (it == json.constEnd())
        return false;
    out = it.value();
    return true;
}

inline bool find(const JsonTextObject& json, const char* key, JsonTextValue& out)
{
    return json.find(key, out);
}

} // namespace JsonKey
