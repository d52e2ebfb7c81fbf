#include "RecordTestUtil.h"

#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/ReceiveSoption.h>
#include <SarvikCommon/ReceiveStockBasicInfo.h>
#include <SarvikCommon/RecSeStockProfile.h>
#include <SarvikCommon/RequestJsonTemplate.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCommon/SendNullData.h>
#include <SarvikCommon/SendStockProfile.h>
#include <SarvikCommon/TransportCode.h>

#include <QJsonArray>

TEST(Envelope, RequestLeavesOutPartsThatWriteNothing)
{
    SendNormalHeader header;
    header.user_name = "u";
    const RequestJsonTemplate<SendNormalHeader, SendNullData> empty(header, SendNullData());
    const QJsonObject json = written(empty);
    EXPECT_TRUE(json.contains("header"));
    EXPECT_FALSE(json.contains("request_data"));
    EXPECT_EQ(json.value("header").toObject().value("user_name").toString(), "u");

    SendStockProfile body;
    body.code = "00700";
    const RequestJsonTemplate<SendNormalHeader, SendStockProfile> request(header, body);
    body.code = "changed later";
    EXPECT_EQ(jsonText(written(request).value("request_data").toObject()), R"({"code":"00700","exchange":""})");
}

TEST(Envelope, ResponseReadsHeaderThenResponseDataThenResponse)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveStockBasicInfo> response;
    EXPECT_EQ(transportCode(response), 0);
    response.jsonToObject(jsonObject(R"({"header":{"response_code":0},
        "response_data":{"last_px":1.5,"close_px":2},"response":{"last_px":3}})"));
    EXPECT_EQ(response.getHeader().response_code, 0);
    EXPECT_EQ(response.getData().last_px, 3.0);
    EXPECT_EQ(response.getData().close_px, 2.0);

    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData> noHeader;
    noHeader.jsonToObject(jsonObject(R"({"header":"x","response_data":5})"));
    EXPECT_EQ(noHeader.header.response_code, -99999);
}

TEST(Envelope, ListBodyReadsOnlyAnArray)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveKLineData>> bars;
    bars.jsonToObject(jsonObject(R"({"header":{"response_code":0},"response_data":{"date":"2024/05/28"}})"));
    EXPECT_TRUE(bars.data.isEmpty());
    bars.jsonToObject(jsonObject(
        R"({"response_data":[{"date":"2024/05/28","close_px":1},[],7,{"date":"2024/05/29","close_px":2}]})"));
    ASSERT_EQ(bars.data.size(), 3);
    EXPECT_EQ(bars.data[0].close_px, 1.0);
    EXPECT_FALSE(bars.data[1].dateTime.isValid());
    EXPECT_EQ(bars.data[2].close_px, 2.0);
}

TEST(Envelope, TransportCodeIsThePostStatusAndTravelsWithCopies)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData> response;
    transportCode(response) = -1;
    EXPECT_EQ(response.postResult, -1);
    const auto copy = response;
    EXPECT_EQ(transportCode(copy), -1);
    EXPECT_EQ(transportCode(copy.header), 0); // reading never sets it inside the envelope
}

// Hostile answers: whatever the text, reading never crashes and never reads past the input.
TEST(Robustness, MalformedAndWrongTypedAnswersReadNothingHarmful)
{
    const char* texts[] = {
        "", "null", "[]", "{", "{\"header\":", "\"text\"", "{\"response_data\":[1,2,",
        R"({"header":{"response_code":1e400}})",
        R"({"response_data":{"details":[{"stock_info":[[[[]]]],"orderqty":-1e308,"matchqty":"9"}],
            "total_buy_amt":{"a":1}}})",
        R"({"response_data":{"details":{"0":{}},"total_sale_amt":[1]}})",
    };
    for (const char* text : texts) {
        ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData> response;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
        if (doc.isObject())
            response.jsonToObject(doc.object());
        EXPECT_LE(response.data.details.size(), 1) << text;
        EXPECT_TRUE(response.header.response_code == -99999 || response.header.response_code == 0) << text;
    }
}

TEST(Robustness, MillionEntryListsAreReadInFull)
{
    QJsonArray entries;
    for (int i = 0; i < 1000000; ++i)
        entries.append(i % 4 == 0 ? QJsonValue(QJsonArray()) : QJsonValue(i));
    ResponseListDataTemplate<RecBeans> beans;
    beans.jsonToArray(entries);
    EXPECT_EQ(beans.size(), 250000);

    QJsonObject answer;
    answer.insert("option_market_beans", entries);
    ReceiveSoption chain;
    chain.jsonToObject(answer);
    EXPECT_EQ(chain.option_market_beans.size(), 250000);
}
