#pragma once

#include <SarvikCommon/Export.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QString>

class JsonTextArray;
class JsonTextObject;

// The user's profile, read from "user_info" of the login answer.
class SARVIKCOMMON_API ReceiveLoginUserInfoData final : public IJsonSerialize {
public:
    void objectToJson(QJsonObject& json) const override;
    void arrayToJson(QJsonArray& json) const override;
    void jsonToObject(const QJsonObject& json) override;
    void jsonToArray(const QJsonArray& json) override;
    // The same reading for an answer parsed by JsonTextDocument.
    void jsonToObject(const JsonTextObject& json);
    void jsonToArray(const JsonTextArray& json);

    QString user_name;
    QString nickname;
    QString photo_url;
    QString mobile_phone_number;
    QString area_country_code;
    int user_id = 0;
    int user_type = 0;
    int gender = 0;
    int birthday = 0;
    int stock_age = 0;
    int is_followed = 0;
    int follow_user_count = 0;
    int followed_user_count = 0;
    int available_gold_coin = 0;
    int month_ranking = 0;
    int quarter_ranking = 0;
    int total_gold_coin = 0;
    int month_gold_coin = 0;

private:
    template <typename Obj>
    void readKeys(const Obj& json);
};
