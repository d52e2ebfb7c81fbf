#include "RecordTestUtil.h"

#include <SarvikCommon/LinkModel.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/ReceiveTerminalHeader.h>
#include <SarvikCommon/SendLoginHeader.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCommon/SendNullData.h>
#include <SarvikCommon/SendRegistHeader.h>
#include <SarvikCommon/SendTerminalHeader.h>
#include <SharedGlobals/LTranslater.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

UAModel sampleUa()
{
    UAModel ua;
    ua.app_version = "3.2.1";
    ua.height = 1080;
    ua.width = 1920;
    ua.model = "debian";
    ua.os_version = "12";
    ua.platform = "pc_win";
    ua.trader = "pc_release_p";
    ua.channel = "pc";
    ua.language = "zh_CN";
    return ua;
}

const char* kSampleUa = R"({"app_version":"3.2.1","height":1080,"width":1920,"model":"debian","os_version":"12",
    "platform":"pc_win","trader":"pc_release_p","channel":"pc","language":"zh_CN"})";

std::string withUa(const char* head)
{
    return std::string(head) + R"("ua":)" + kSampleUa + "}";
}

} // namespace

TEST(HeaderRecords, NormalHeaderWritesEveryKeyWithItsUa)
{
    SendNormalHeader header;
    header.imei = "a4:5e:60:d1:22:01";
    header.key_code = "kc";
    header.user_name = "13800000000";
    header.auth_code = "auth";
    header.user_password = "";
    header.system_time = 1717000000;
    header.user_type = 1;
    header.version = 1;
    header.area_code = "86";
    header.setUa(sampleUa());
    EXPECT_WRITES(header, withUa(R"({"imei":"a4:5e:60:d1:22:01","key_code":"kc","user_name":"13800000000",
        "auth_code":"auth","user_password":"","system_time":1717000000,"user_type":1,"version":1,"area_code":"86",)")
                              .c_str());

    // A fresh header writes all ten keys, texts as "" and the ua with its nine keys.
    EXPECT_WRITES(SendNormalHeader(), R"({"imei":"","key_code":"","user_name":"","auth_code":"","user_password":"",
        "system_time":0,"user_type":0,"version":0,"area_code":"","ua":{"app_version":"","height":0,"width":0,
        "model":"","os_version":"","platform":"","trader":"","channel":"","language":""}})");
}

TEST(HeaderRecords, SetUaTradeChangesOnlyTraderUntilSetUaReplacesIt)
{
    SendNormalHeader header;
    header.setUa(sampleUa());
    header.setUaTrade("pc_beta_p");
    EXPECT_EQ(header.ua.trader, "pc_beta_p");
    EXPECT_EQ(header.ua.app_version, "3.2.1");
    header.setUa(sampleUa());
    EXPECT_EQ(header.ua.trader, "pc_release_p");
}

TEST(HeaderRecords, OtherRequestHeadersWriteTheirOwnKeys)
{
    SendLoginHeader login;
    login.imei = "m";
    login.user_name = "u";
    login.area_code = "852";
    login.system_time = 5000000000LL; // beyond 32 bits stays a number
    login.user_type = 2;
    login.version = 1;
    login.setUa(sampleUa());
    EXPECT_WRITES(login, withUa(R"({"imei":"m","key_code":"","user_name":"u","auth_code":"","area_code":"852",
        "system_time":5000000000,"user_type":2,"version":1,)").c_str());

    SendRegistHeader regist;
    regist.user_name = "u";
    regist.setUa(sampleUa());
    EXPECT_WRITES(regist, withUa(R"({"imei":"","key_code":"","user_name":"u","area_code":"","system_time":0,
        "user_type":0,"version":0,)").c_str());

    const SendTerminalHeader terminal("m", 3, 1, 1717000000, sampleUa());
    EXPECT_WRITES(terminal, withUa(R"({"imei":"m","version":3,"user_type":1,"system_time":1717000000,)").c_str());
}

TEST(HeaderRecords, ResponseHeaderReadsOnlyNumbersAsNumbersAndTextsAsTexts)
{
    const auto header = readRecord<ReceiveNomalHeader>(R"({"user_name":"13800000000","imei":"m",
        "system_time":1717000000123,"version":3,"user_type":1,"response_code":0,"error_message":""})");
    EXPECT_EQ(header.user_name, "13800000000");
    EXPECT_EQ(header.system_time, 1717000000123.0);
    EXPECT_EQ(header.version, 3);
    EXPECT_EQ(header.response_code, 0);

    EXPECT_EQ(readRecord<ReceiveNomalHeader>("{}").response_code, -99999);
    EXPECT_EQ(readRecord<ReceiveNomalHeader>(R"({"response_code":"0"})").response_code, -99999);
    EXPECT_EQ(readRecord<ReceiveNomalHeader>(R"({"response_code":null})").response_code, -99999);
    EXPECT_EQ(readRecord<ReceiveNomalHeader>(R"({"version":2.5})").version, 0);
    EXPECT_EQ(readRecord<ReceiveNomalHeader>(R"({"system_time":60})").system_time, 60.0);

    // Reading does not clear: a second answer only overwrites what it carries right.
    ReceiveNomalHeader again;
    again.jsonToObject(jsonObject(R"({"version":3,"error_message":"first"})"));
    again.jsonToObject(jsonObject(R"({"version":true,"error_message":7})"));
    EXPECT_EQ(again.version, 3);
    EXPECT_EQ(again.error_message, "first");
}

TEST(HeaderRecords, DeviceReportHeaderWithoutCodeIsNoSuccess)
{
    EXPECT_EQ(ReceiveTerminalHeader().response_code, -99999);
    const auto header = readRecord<ReceiveTerminalHeader>(
        R"({"version":1,"imei":"m","key_code":"k","user_type":1,"system_time":5,"response_code":0})");
    EXPECT_EQ(header.response_code, 0);
    EXPECT_EQ(header.key_code, "k");
}

TEST(HeaderRecords, EmptyRecordsWriteAndReadNothing)
{
    QJsonObject json = jsonObject(R"({"keep":1})");
    SendNullData().objectToJson(json);
    ReceiveResponseEmptData().objectToJson(json);
    EXPECT_EQ(jsonText(json), R"({"keep":1})");
    EXPECT_TRUE(written(SendNullData()).isEmpty());
}

TEST(LinkModelTest, DisplayStateComesFromTranslatorTextsZeroToFive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("lang.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Text]\n0=Best\n1=Good\n5=Down\n6=Beyond\n");
    file.close();
    ASSERT_TRUE(LTranslater::loadFile(path));

    LinkModel line;
    const std::vector<std::pair<int, QString>> cases = {
        {1, "Best"}, {2, "Good"}, {6, "Down"}, {0, ""}, {7, ""}, {-1, ""}};
    for (const auto& c : cases) {
        line.setLinkState(c.first);
        EXPECT_EQ(line.getDisplayState(), c.second) << c.first;
    }
}

TEST(LinkModelTest, CopiesAreIndependentAndReferencesFollowTheObject)
{
    LinkModel line;
    EXPECT_EQ(line.getState(), 0);
    line.setLinkName("Line A");
    line.setLinkNameEn("Line A en");
    line.setLineIP("127.0.0.1:9000");
    line.setLinkState(2);

    LinkModel copy = line;
    copy.setLinkName("Line B");
    EXPECT_EQ(line.getLinekName(), "Line A");
    EXPECT_EQ(copy.getLinekNameEn(), "Line A en");
    EXPECT_EQ(copy.getLineIP(), "127.0.0.1:9000");
    EXPECT_EQ(copy.getState(), 2);

    const QString& ip = line.getLineIP();
    line.setLineIP("127.0.0.2:9000");
    EXPECT_EQ(ip, "127.0.0.2:9000");
}
