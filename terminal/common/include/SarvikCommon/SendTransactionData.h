#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

// Request body of a run of deals of one instrument, from sequence number "order".
class SARVIKCOMMON_API SendTransactionData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;

    QString code;
    QString exchange;
    int query_num = 0;
    int order = 0;
    int transaction_pagetype = 0;
};
