#include <SarvikCommon/ReceiveLoginUserInfoData.h>

#include "JsonField.h"

using namespace JsonField;

void ReceiveLoginUserInfoData::objectToJson(QJsonObject&) const {}
void ReceiveLoginUserInfoData::arrayToJson(QJsonArray&) const {}

template <typename Obj>
void ReceiveLoginUserInfoData::readKeys(const Obj& json)
{
    readStr(json, "user_name", user_name);
    readStr(json, "nickname", nickname);
    readStr(json, "photo_url", photo_url);
    readStr(json, "mobile_phone_number", mobile_phone_number);
    readStr(json, "area_country_code", area_country_code);
    readInt(json, "user_id", user_id);
    readInt(json, "user_type", user_type);
    readInt(json, "gender", gender);
    readInt(json, "birthday", birthday);
    readInt(json, "stock_age", stock_age);
    readInt(json, "is_followed", is_followed);
    readInt(json, "follow_user_count", follow_user_count);
    readInt(json, "followed_user_count", followed_user_count);
    readInt(json, "available_gold_coin", available_gold_coin);
    readInt(json, "month_ranking", month_ranking);
    readInt(json, "quarter_ranking", quarter_ranking);
    readInt(json, "total_gold_coin", total_gold_coin);
    readInt(json, "month_gold_coin", month_gold_coin);
}

void ReceiveLoginUserInfoData::jsonToObject(const QJsonObject& json)
{
    readKeys(json);
}

void ReceiveLoginUserInfoData::jsonToObject(const JsonTextObject& json)
{
    readKeys(json);
}

void ReceiveLoginUserInfoData::jsonToArray(const QJsonArray&) {}
void ReceiveLoginUserInfoData::jsonToArray(const JsonTextArray&) {}
