#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// Trading kind and flags of the instrument, read from "stock_info".
class SARVIKCOMMON_API StockInfo final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString sub_type;
    QString warrant_count;
    QString cbbc_count;
    QString tick_type;
    int time_status = 0;
    int is_support_option = 0;
    int is_option = 0;
    int margin = 0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
