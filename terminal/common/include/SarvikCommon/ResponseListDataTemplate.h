#pragma once

#include <SarvikCommon/JsonTextArray.h>
#include <SarvikCommon/JsonTextObject.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

// List record of the web answers: the list is the object itself. Only reading an array
// does anything; a list body that arrives as an object reads nothing.
template <typename T>
class ResponseListDataTemplate final : public IJsonSerialize, public QList<T> {
public:
    void objectToJson(QJsonObject&) const override {}
    void arrayToJson(QJsonArray&) const override {}
    void jsonToObject(const QJsonObject&) override {}
    void jsonToObject(const JsonTextObject&) {}

    // Appends behind what the list holds: an object entry is read into a new element, an
    // array entry adds a default element, any other entry is skipped.
    void jsonToArray(const QJsonArray& json) override { readEntries(json, json.size()); }
    void jsonToArray(const JsonTextArray& json) { readEntries(json, json.size()); }

private:
    template <typename Array>
    void readEntries(const Array& json, int count)
    {
        // Every element starts as a copy of one blank element: copying its constant texts
        // costs less than making and dropping a fresh one per entry of a long list. (The
        // records' defaults are constants, so each copy equals a fresh element.)
        static const T blank;
        QList<T>::reserve(QList<T>::size() + count);
        for (const auto entry : json) {
            if (entry.isObject()) {
                QList<T>::append(blank);
                QList<T>::last().jsonToObject(entry.toObject());
            } else if (entry.isArray()) {
                QList<T>::append(blank);
            }
        }
    }
};
