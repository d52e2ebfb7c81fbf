#include <SarvikCommon/AppCancelConditionRequestData.h>

#include "JsonField.h"

#include <QJsonArray>

using namespace JsonField;

void AppCancelConditionRequestData::objectToJson(QJsonObject& json) const
{
    writeObj(json, "login", login);
    QJsonArray array;
    for (const AppCancelOrderRequestData_Node& node : seqs) {
        QJsonObject item;
        node.objectToJsonCondition(item);
        array.append(item);
    }
    json.insert(QLatin1String("seqs"), array);
}

void AppCancelConditionRequestData::arrayToJson(QJsonArray&) const {}
void AppCancelConditionRequestData::jsonToObject(const QJsonObject&) {}
void AppCancelConditionRequestData::jsonToArray(const QJsonArray&) {}
