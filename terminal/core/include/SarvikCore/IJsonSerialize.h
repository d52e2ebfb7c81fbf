#pragma once

#include <SarvikCore/Export.h>

class QJsonArray;
class QJsonObject;

// Base of every JSON record of the web services and of their envelopes. Records are held
// by value and never deleted through this base: its destructor is protected (and not
// virtual, so the base adds no slot to the four operations), which makes deleting a
// record through a base pointer fail to compile.
class SARVIKCORE_API IJsonSerialize {
public:
    IJsonSerialize();
    IJsonSerialize(const IJsonSerialize& other);
    IJsonSerialize(IJsonSerialize&& other) noexcept;
    IJsonSerialize& operator=(const IJsonSerialize& other);
    IJsonSerialize& operator=(IJsonSerialize&& other) noexcept;

    virtual void objectToJson(QJsonObject& json) const = 0;
    virtual void arrayToJson(QJsonArray& json) const = 0;
    virtual void jsonToObject(const QJsonObject& json) = 0;
    virtual void jsonToArray(const QJsonArray& json) = 0;

    // Status of the post that filled a response envelope: 0 answered, -1 transport failed.
    int postResult = 0;

protected:
    ~IJsonSerialize();
};
