#include "RecordTestUtil.h"

#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikCommon/AppUserOptionPowerResponse.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/ReceiveVersionData.h>
#include <SarvikCommon/ReqCheckVerfyCodeData.h>
#include <SarvikCommon/ReqSearchUserCode.h>
#include <SarvikCommon/RespSearchUserCode.h>
#include <SarvikCommon/SendCountVerfyData.h>
#include <SarvikCommon/SendCrashData.h>
#include <SarvikCommon/SendModifyPasswdData.h>
#include <SarvikCommon/SendRegistData.h>
#include <SarvikCommon/SendTerminalData.h>
#include <SarvikCommon/SendVerfyCodeData.h>
#include <SarvikCommon/SendVersionData.h>

TEST(UserRecords, LoginAnswerReadsProfileAndFundsAccount)
{
    const auto login = readRecord<ReceiveLoginData>(R"({
        "user_info": {"user_name": "13800000000", "nickname": "Kai", "photo_url": "https://img/1.png",
                      "mobile_phone_number": "13800000000", "area_country_code": "86", "user_id": 123,
                      "user_type": 1, "gender": 2, "birthday": 19900101, "stock_age": 5, "is_followed": 0,
                      "follow_user_count": 3, "followed_user_count": 4, "available_gold_coin": 50,
                      "month_ranking": 9, "quarter_ranking": 8, "total_gold_coin": 70, "month_gold_coin": 20},
        "funds_info": {"name": "Kai", "phone_number": "13800000000", "funds_account": "880012", "type": "1"}})");
    EXPECT_EQ(login.user_info.nickname, "Kai");
    EXPECT_EQ(login.user_info.user_id, 123);
    EXPECT_EQ(login.user_info.birthday, 19900101);
    EXPECT_EQ(login.user_info.month_gold_coin, 20);
    EXPECT_EQ(login.funds_info.funds_account, "880012");
    EXPECT_EQ(login.funds_info.type, "1");

    const auto partial = readRecord<ReceiveLoginData>(R"({"user_info": {"user_id": "123"}, "funds_info": []})");
    EXPECT_EQ(partial.user_info.user_id, 0);
    EXPECT_TRUE(partial.funds_info.funds_account.isEmpty());
    EXPECT_TRUE(partial.funds_info.name.isEmpty());
}

TEST(UserRecords, DeviceReportWritesAllNineKeys)
{
    SendTerminalData data;
    data.vender = "Dell";
    data.model = "OptiPlex";
    data.os = 3;
    data.os_version = "12";
    data.imei = "a4:5e:60:d1:22:01";
    data.screen_density = 96;
    data.screen_width = 1920;
    data.screen_height = 1080;
    EXPECT_WRITES(data, R"({"vender":"Dell","model":"OptiPlex","os":3,"os_version":"12","imei":"a4:5e:60:d1:22:01",
        "imsi":"","screen_density":96,"screen_width":1920,"screen_height":1080})");
}

TEST(UserRecords, PreLoginBodiesWriteEveryKeyNumbersAsNumbers)
{
    SendVerfyCodeData code;
    code.area_id = "1";
    code.area_country_code = "86";
    code.mobile_phone_number = "13800000000";
    code.type = 2;
    EXPECT_WRITES(code, R"({"area_id":"1","area_country_code":"86","mobile_phone_number":"13800000000","type":2})");

    ReqCheckVerfyCodeData check;
    check.mobile_phone_number = "13800000000";
    check.phone_verify_code = "0042";
    check.type = 2;
    EXPECT_WRITES(check, R"({"mobile_phone_number":"13800000000","phone_verify_code":"0042","type":2})");

    SendRegistData regist;
    regist.mobile_phone_number = "13800000000";
    regist.user_type = 1;
    regist.phone_verify_code = "0042";
    regist.area_country_code = "86";
    regist.install_type = "1";
    EXPECT_WRITES(regist, R"({"mobile_phone_number":"13800000000","user_type":1,"phone_verify_code":"0042",
        "user_password":"","area_country_code":"86","install_type":"1"})");

    SendModifyPasswdData reset;
    reset.user_password = "e10adc3949ba59abbe56e057f20f883e";
    reset.user_type = 1;
    EXPECT_WRITES(reset, R"({"mobile_phone_number":"","user_password":"e10adc3949ba59abbe56e057f20f883e",
        "user_type":1,"area_country_code":""})");

    EXPECT_WRITES(SendCountVerfyData(), R"({"account":"","trade_adapter":""})");
}

TEST(UserRecords, VersionCheckRoundTrip)
{
    EXPECT_WRITES(SendVersionData(), R"({"os":3,"version_code":"1"})");

    const auto version = readRecord<ReceiveVersionData>(R"({"platform":3,"upgrade_cycle":7,"force_updateversion":2,
        "is_update":1,"force_update_symbol":0,"internal_version":320,"verion_name":"3.2.0",
        "version_name":"ignored","download_url":"https://dl/s.zip","apk_md5":"ab12","upgrade_documents":"fixes"})");
    EXPECT_EQ(version.force_updateversion, 2);
    EXPECT_EQ(version.internal_version, 320);
    EXPECT_EQ(version.verion_name, "3.2.0");
    EXPECT_EQ(version.download_url, "https://dl/s.zip");
    EXPECT_EQ(readRecord<ReceiveVersionData>(R"({"version_name":"3.2.0"})").verion_name, "");
}

TEST(UserRecords, RightsTakeOnlyTheirJsonType)
{
    const auto high = readRecord<AppUserHighPowerResponse>(R"({"us_option":true,"a_all":1,"hk_all":false})");
    EXPECT_TRUE(high.us_option);
    EXPECT_FALSE(high.a_all);
    EXPECT_FALSE(high.hk_all);
    EXPECT_FALSE(high.in_whitelist);

    const auto option = readRecord<AppUserOptionPowerResponse>(R"({"is_buylv2":1,"is_buylv2_hk":true})");
    EXPECT_EQ(option.is_buylv2, 1);
    EXPECT_EQ(option.is_buylv2_hk, 0);
    EXPECT_EQ(option.is_buylv2_us, 0);
}

TEST(UserRecords, UserCodeAndCrashReport)
{
    ReqSearchUserCode search;
    search.phone_number = "13800000000";
    EXPECT_WRITES(search, R"({"phone_number":"13800000000"})");
    EXPECT_EQ(readRecord<RespSearchUserCode>(R"({"id_info":{"id":"42"}})").id_info.id, "42");
    EXPECT_EQ(readRecord<RespSearchUserCode>(R"({"id_info":{"id":42}})").id_info.id, "");

    EXPECT_WRITES(SendCrashData(), R"({"report_time":0,"content":""})");
    SendCrashData crash;
    crash.report_time = 1717000000;
    crash.content = "SIGSEGV in KLineView";
    EXPECT_WRITES(crash, R"({"report_time":1717000000,"content":"SIGSEGV in KLineView"})");
}
