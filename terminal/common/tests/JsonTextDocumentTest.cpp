#include "RecordTestUtil.h"

#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/JsonTextArray.h>
#include <SarvikCommon/JsonTextDocument.h>
#include <SarvikCommon/JsonTextObject.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveSoption.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <QJsonArray>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// The fast parser accepts exactly what QJsonDocument accepts for the web answers' shapes.
TEST(JsonTextDocument, AcceptsWhatQJsonDocumentAccepts)
{
    const std::vector<std::string> texts = {
        "{}", " {\"a\" : [1, -2.5e3, true, false, null, \"x\"]} ", "[]", "[[[]]]", R"({"a":{"b":{"c":[]}}})",
        R"({"s":"\u00e9\ud83d\ude00\n\t\"\\\/"})", "{\"s\":\"caf\xc3\xa9\"}", R"({"n":-0})", R"({"n":1E2})",
        R"({"n":0.5e-3})",
        // malformed or unusual: the same verdict as QJsonDocument
        "", "{", "}", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "[1,]", "{\"a\":01}", "{\"a\":1.}", "{\"a\":.5}",
        "{\"a\":-}", "{\"a\":1e}", "{\"a\":+1}", "{\"a\":-.5}", "{\"a\":1.e5}", "{\"a\":\"\\\xc3\xa9\"}", "{\"a\":tru}", "{\"a\":nul}", "{\"a\":\"x}", "{\"a\":\"\\x\"}",
        "{\"a\":\"\\u12\"}", "{\"s\":\"\xff\"}", "{\"s\":\"\xc3\"}", "{\"s\":\"\xed\xa0\x80\"}", "{} x", "{'a':1}",
        "{\"a\":1e400}", "{\"a\" 1}",
        // runs of open brackets: more values than a valid text of this length can hold
        std::string(40, '[') + "1", "{\"a\":" + std::string(300, '[') + "{\"b\":" + std::string(300, '[') + "0,",
    };
    for (const std::string& text : texts) {
        const QByteArray bytes(text.data(), static_cast<int>(text.size()));
        QJsonParseError error;
        const QJsonDocument qt = QJsonDocument::fromJson(bytes, &error);
        JsonTextDocument doc;
        EXPECT_EQ(doc.parse(bytes), error.error == QJsonParseError::NoError) << text;
        EXPECT_EQ(doc.isObject(), qt.isObject()) << text;
    }
}

TEST(JsonTextDocument, StringsKeysAndNumbersReadAsQt)
{
    const QByteArray text = R"({"s":"\u00e9\ud83d\ude00\n\"\\/x","k\u0065y":"escaped key","a":1,"a":{"b":2},
        "big":9007199254740993,"half":2.5,"whole":2.0,"arr":[1,{"x":1},[2],"t"]})";
    JsonTextDocument doc;
    ASSERT_TRUE(doc.parse(text));
    const JsonTextObject obj = doc.root().toObject();
    const QJsonObject qt = QJsonDocument::fromJson(text).object();

    JsonTextValue v;
    ASSERT_TRUE(obj.find("s", v));
    EXPECT_EQ(v.toString(), qt.value("s").toString());
    ASSERT_TRUE(obj.find("key", v));
    EXPECT_EQ(v.toString(), "escaped key");
    ASSERT_TRUE(obj.find("a", v)); // the last of two equal keys
    EXPECT_TRUE(v.isObject());
    EXPECT_FALSE(obj.find("missing", v));
    ASSERT_TRUE(obj.find("big", v));
    qint64 n = 0;
    EXPECT_TRUE(v.toInteger(n));
    EXPECT_EQ(n, 9007199254740993LL);
    ASSERT_TRUE(obj.find("half", v));
    EXPECT_FALSE(v.toInteger(n));
    EXPECT_EQ(v.toInt(7), 7);
    ASSERT_TRUE(obj.find("whole", v));
    EXPECT_EQ(v.toInt(7), 2);
    ASSERT_TRUE(obj.find("arr", v));
    EXPECT_EQ(v.toArray().size(), 4);
    EXPECT_EQ(v.toObject().contains("x"), false);
    EXPECT_EQ(JsonTextValue().toString(), QString());
}

TEST(JsonTextDocument, RejectsNestingBeyondItsDepth)
{
    const int limit = JsonTextDocument::maxDepth;
    JsonTextDocument doc;
    EXPECT_TRUE(doc.parse(QByteArray(limit + 1, '[') + QByteArray(limit + 1, ']')));
    EXPECT_FALSE(doc.parse(QByteArray(100000, '[') + QByteArray(100000, ']')));
    EXPECT_FALSE(doc.parse(QByteArray(100000, '[')));
}

// Both roads give the same records for the same answer.
TEST(JsonTextDocument, EnvelopeReadsAnswerTextLikeTheQtRoad)
{
    const QByteArray text = R"({"header":{"response_code":0,"error_message":"ok","system_time":1717000000123},
        "response_data":{"details":[
          {"code":"00700","orderqty":3000000000,"matchqty":2.5,"orderprice":385.2,"dir":1,"type":"0",
           "stock_info":{"stock_id":700,"financ":3,"last_time":0,"issue_price":12.5,"is_warning":1}},
          [], 7, {"code":"AAPL","stock_info":"x"}],
          "total_buy_amt":1200.5,"total_sale_amt":"300"},
        "response":{"total_sale_amt":300}})";
    ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData> fast;
    ASSERT_TRUE(fast.readAnswer(text));
    ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData> qt;
    qt.jsonToObject(QJsonDocument::fromJson(text).object());

    EXPECT_EQ(fast.header.response_code, 0);
    EXPECT_EQ(fast.header.error_message, qt.header.error_message);
    EXPECT_EQ(fast.header.system_time, qt.header.system_time);
    ASSERT_EQ(fast.data.details.size(), 3);
    ASSERT_EQ(qt.data.details.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const AppEntrustResponseData_Node& a = fast.data.details[i];
        const AppEntrustResponseData_Node& b = qt.data.details[i];
        EXPECT_EQ(a.code, b.code);
        EXPECT_EQ(a.orderqty, b.orderqty);
        EXPECT_EQ(a.matchqty, b.matchqty);
        EXPECT_EQ(a.orderprice, b.orderprice);
        EXPECT_EQ(a.stock_info.financ, b.stock_info.financ);
        EXPECT_EQ(a.stock_info.issue_price, b.stock_info.issue_price);
        EXPECT_EQ(a.stock_info.is_warning, b.stock_info.is_warning);
    }
    EXPECT_EQ(fast.data.details[0].orderqty, 3000000000LL);
    EXPECT_EQ(fast.data.total_sale_amt, 300.0);

    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveSoption> none;
    EXPECT_FALSE(none.readAnswer("[1]"));
    EXPECT_FALSE(none.readAnswer("not json"));
    EXPECT_EQ(none.header.response_code, -99999);
}

// Rows of long lists are read in one walk over their members; rows whose keys repeat or hold
// escapes are looked up key by key. Either way the records equal those of the Qt road.
TEST(JsonTextDocument, RowsReadInOneWalkGiveTheRecordsOfTheQtRoad)
{
    const QByteArray text = R"({"header":{"response_code":0},"response_data":{"option_market_beans":[
        {"market":[
          {"delta":"0.55","gamma":"0.02","implied_volatility":"0.32","last_px":1.5,"lclose":"1.52",
           "maturity_date":"2024/07/19","premium":"0.02","rise_and_fall_rate":"-1.96","rise_and_fall_value":-0.02,
           "theta":"-0.05","total_volume_trade":3000000000,"unknown_key":[1,{"delta":"x"}],
           "us_opt_symbol_info":{"code":"AAPL240719C00100000","exchange":"NASDAQ","lot_size":100,
             "name":"AAPL C100","open_interest":1200,"strike":190.5,"sub_type":"Call"}},
          {"last_px":"2","total_volume_trade":1200.5,"delta":7,"premium":null,"us_opt_symbol_info":"x"},
          {"delta":"first","theta":"t","delta":"second","us_opt_symbol_info":{"code":"A","code":"B","lot_size":1.5}},
          {"d\u0065lta":"escaped","l\u0061st_px":3.25,"us_opt_symbol_info":{"n\u0061me":"escaped name"}},
          {}, {"us_opt_symbol_info":{}}, {"gamm":"no","gammas":"no","totalvolume_trade":5}]},
        {"market":[]}, {"market":{}}, {}]}})";
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveSoption> fast;
    ASSERT_TRUE(fast.readAnswer(text));
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveSoption> qt;
    qt.jsonToObject(QJsonDocument::fromJson(text).object());
    ASSERT_EQ(fast.data.option_market_beans.size(), qt.data.option_market_beans.size());
    int rows = 0;
    for (int b = 0; b < fast.data.option_market_beans.size(); ++b) {
        const auto& fm = fast.data.option_market_beans[b].market;
        const auto& qm = qt.data.option_market_beans[b].market;
        ASSERT_EQ(fm.size(), qm.size()) << b;
        for (int i = 0; i < fm.size(); ++i, ++rows) {
            const OptionMarket& f = fm[i];
            const OptionMarket& q = qm[i];
            const std::string at = std::to_string(b) + "/" + std::to_string(i);
            EXPECT_EQ(f.last_px, q.last_px) << at;
            EXPECT_EQ(f.rise_and_fall_value, q.rise_and_fall_value) << at;
            EXPECT_EQ(f.total_volume_trade, q.total_volume_trade) << at;
            for (auto m : {&OptionMarket::rise_and_fall_rate, &OptionMarket::lclose, &OptionMarket::premium,
                           &OptionMarket::implied_volatility, &OptionMarket::delta, &OptionMarket::gamma,
                           &OptionMarket::theta, &OptionMarket::maturity_date})
                EXPECT_EQ(f.*m, q.*m) << at;
            const SymbolInfo& fs = f.us_opt_symbol_info;
            const SymbolInfo& qs = q.us_opt_symbol_info;
            EXPECT_EQ(fs.strike, qs.strike) << at;
            EXPECT_EQ(fs.open_interest, qs.open_interest) << at;
            EXPECT_EQ(fs.lot_size, qs.lot_size) << at;
            for (auto m : {&SymbolInfo::code, &SymbolInfo::name, &SymbolInfo::exchange, &SymbolInfo::sub_type})
                EXPECT_EQ(fs.*m, qs.*m) << at;
        }
    }
    EXPECT_EQ(rows, 7);
    const OptionMarket& full = fast.data.option_market_beans[0].market[0];
    EXPECT_EQ(full.total_volume_trade, 3000000000LL);
    EXPECT_EQ(full.us_opt_symbol_info.lot_size, 100);
    EXPECT_EQ(full.delta, "0.55");
    EXPECT_EQ(fast.data.option_market_beans[0].market[2].delta, "second");
    EXPECT_EQ(fast.data.option_market_beans[0].market[2].us_opt_symbol_info.code, "B");
    EXPECT_EQ(fast.data.option_market_beans[0].market[3].delta, "escaped");
    EXPECT_EQ(fast.data.option_market_beans[0].market[3].us_opt_symbol_info.name, "escaped name");
}

// Sorted-list rows are read in one walk as well: full rows, wrong types, repeated and
// escaped keys and empty rows give the records of the Qt road.
TEST(JsonTextDocument, SortRowsReadInOneWalkGiveTheRecordsOfTheQtRoad)
{
    const QByteArray text = R"({"header":{"response_code":0},"response_data":[
        {"order":1,"code":"00700","exchange":"HKEX","name":"Tencent","last_px":385.2,"rise_and_fall_rate":"1.2"},
        {"order":"2","code":700,"exchange":null},
        {"order":3.5,"code":"A","code":"B","exchange":"X","exchange":"SESH"},
        {"ord\u0065r":4,"c\u006fde":"escaped"},
        {"order":3000000000,"codes":"no","exchang":"no"},
        {}, [], 5]})";
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>> fast;
    ASSERT_TRUE(fast.readAnswer(text));
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveStockSort>> qt;
    qt.jsonToObject(QJsonDocument::fromJson(text).object());
    ASSERT_EQ(fast.data.size(), 7);
    ASSERT_EQ(qt.data.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(fast.data[i].order, qt.data[i].order) << i;
        EXPECT_EQ(fast.data[i].code, qt.data[i].code) << i;
        EXPECT_EQ(fast.data[i].exchange, qt.data[i].exchange) << i;
    }
    EXPECT_EQ(fast.data[0].code, "00700");
    EXPECT_EQ(fast.data[2].code, "B");
    EXPECT_EQ(fast.data[2].exchange, "SESH");
    EXPECT_EQ(fast.data[3].order, 4);
    EXPECT_EQ(fast.data[3].code, "escaped");
}

// Decimals are read as QJsonDocument reads them, to the bit: around the digit and decimal
// counts where the reading changes method, signed zeros, and numbers without digits on one
// side of the point.
TEST(JsonTextDocument, NumbersReadToTheBitAsQt)
{
    std::vector<std::string> numbers = {"0.1", "-0.0", "0.0", "-0", "1.0", "2.5", "5.", ".5", "-.5",
        "123456789012345.6", "12345678901234.5", "1234567890123456.7", "0.0000000000000000000001",
        "0.00000000000000000000001", "0.1234567890123456789012", "9007199254740993.0", "9007199254740992.5",
        "0.30000000000000004", "1.7976931348623157", "99999999999999.9", "999999999999999.9", "1e3", "-2.5E-3",
        "4.35", "0.07", "17.85", "-1.96", "100000000000000000000000.0", "9223372036854775807.0",
        "-9223372036854775808.0", "9223372036854775808.0"};
    // A sweep of digit and decimal counts on both sides of the limits, from a fixed seed.
    std::uint64_t seed = 0x2545F4914F6CDD1DULL;
    for (int digits = 1; digits <= 18; ++digits) {
        for (int decimals = 0; decimals <= digits && decimals <= 24; ++decimals) {
            for (int k = 0; k < 6; ++k) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                std::string text = (seed >> 63) ? "-" : "";
                std::uint64_t bits = seed;
                for (int d = 0; d < digits; ++d) {
                    if (d == digits - decimals)
                        text += d == 0 ? "0." : ".";
                    const bool lead = d == 0 && digits - decimals > 1; // no leading zero
                    text += static_cast<char>(lead && bits % 10 == 0 ? '1' : '0' + (bits % 10));
                    bits = bits / 10 ^ (bits << 7);
                }
                numbers.push_back(text);
            }
        }
    }
    QByteArray text = "[";
    for (const std::string& n : numbers)
        text += QByteArray(n.data(), static_cast<int>(n.size())) + ",";
    text.back() = ']';
    QJsonParseError error;
    const QJsonArray qt = QJsonDocument::fromJson(text, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    JsonTextDocument doc;
    ASSERT_TRUE(doc.parse(text));
    int i = 0;
    for (const JsonTextValue v : doc.root().toArray()) {
        const double expected = qt.at(i).toDouble();
        const double read = v.toDouble();
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, &expected, 8);
        std::memcpy(&b, &read, 8);
        EXPECT_EQ(b, a) << numbers[i] << ": " << read << " against " << expected;
        qint64 whole = 0;
        EXPECT_EQ(v.toInteger(whole), qt.at(i).toVariant().userType() == QMetaType::LongLong) << numbers[i];
        ++i;
    }
    EXPECT_EQ(i, static_cast<int>(numbers.size()));
}

// Keys and short texts are compared a word at a time: ones of every length up to 40 bytes
// that differ in a single byte, wherever it falls, are told apart.
TEST(JsonTextDocument, KeysAndTextsDifferingInOneByteAreToldApart)
{
    for (int length = 1; length <= 40; ++length) {
        for (int at = 0; at < length; ++at) {
            const std::string key(length, 'k');
            std::string other(key);
            other[at] = 'q';
            const QByteArray k = QByteArray::fromStdString(key);
            const QByteArray o = QByteArray::fromStdString(other);
            const QByteArray text = "[{\"" + o + "\":1,\"" + k + "\":2},{\"" + k + "\":3,\"" + o + "\":4},\"" + k
                + "\",\"" + o + "\",\"" + k + "\",\"" + o + "\"]";
            JsonTextDocument doc;
            ASSERT_TRUE(doc.parse(text));
            std::vector<int> found;
            QStringList texts;
            for (const JsonTextValue v : doc.root().toArray()) {
                if (v.isObject()) {
                    JsonTextValue member;
                    for (const std::string& name : {key, other})
                        found.push_back(v.toObject().find(name.c_str(), member) ? member.toInt() : 0);
                } else {
                    texts << v.toString();
                }
            }
            EXPECT_EQ(found, std::vector<int>({2, 1, 3, 4})) << key << " / " << other;
            const QString a = QString::fromStdString(key);
            const QString b = QString::fromStdString(other);
            EXPECT_EQ(texts, QStringList({a, b, a, b})) << key << " / " << other;
        }
    }
}

// Strings are scanned a word at a time: quotes, escapes, multi-byte characters and bad bytes
// at every place of a word read (or are refused) as QJsonDocument reads them.
TEST(JsonTextDocument, StringsReadAsQtWhereverTheirSpecialBytesFall)
{
    const char* const specials[] = {"\\\"", "\\\\", "\\u00e9", "\xc3\xa9", "\xf0\x9f\x98\x80", "\xff", "\xe2\x82", "\\q"};
    for (const char* special : specials) {
        for (int before = 0; before <= 17; ++before) {
            for (int after : {0, 1, 7, 9}) {
                const QByteArray value = QByteArray(before, 'a') + special + QByteArray(after, 'b');
                const QByteArray text = "[\"" + value + "\",\"" + value + "\",1]";
                QJsonParseError error;
                const QJsonArray qt = QJsonDocument::fromJson(text, &error).array();
                JsonTextDocument doc;
                const bool ok = doc.parse(text);
                ASSERT_EQ(ok, error.error == QJsonParseError::NoError) << text.toStdString();
                if (!ok)
                    continue;
                const JsonTextArray array = doc.root().toArray();
                ASSERT_EQ(array.size(), 3);
                for (const JsonTextValue v : array) {
                    if (v.isString()) {
                        EXPECT_EQ(v.toString(), qt.at(0).toString()) << text.toStdString();
                    }
                }
            }
        }
    }
}

// Lookups start where the key sat in the previous object; objects of other shapes, where
// that place holds a value, an array element or a nested object's key equal to the key,
// still give their own member.
TEST(JsonTextDocument, ObjectsOfMixedShapesGiveTheirOwnMembers)
{
    const QByteArray text = R"([{"n":[],"a":1,"b":"x"},{"n":["a"],"a":2},{"n":{"a":7},"a":3},{"b":"a","a":4},
        {"a":5},{"c":[{"a":8}]},{"x":"a","y":"b","a":6,"b":"y"}])";
    JsonTextDocument doc;
    ASSERT_TRUE(doc.parse(text));
    const QJsonArray qt = QJsonDocument::fromJson(text).array();
    int i = 0;
    for (const JsonTextValue entry : doc.root().toArray()) {
        const JsonTextObject object = entry.toObject();
        const QJsonObject expected = qt.at(i++).toObject();
        for (int round = 0; round < 2; ++round) {
            for (const char* key : {"a", "b"}) {
                JsonTextValue v;
                const bool found = object.find(key, v);
                ASSERT_EQ(found, expected.contains(QLatin1String(key))) << i << key;
                if (found && v.isString()) {
                    EXPECT_EQ(v.toString(), expected.value(QLatin1String(key)).toString()) << i << key;
                } else if (found) {
                    EXPECT_EQ(v.toInt(-1), expected.value(QLatin1String(key)).toInt(-2)) << i << key;
                }
            }
        }
    }
}

// A document read again holds only the new answer: texts shared within the last answer are
// neither returned nor compared against the old, released text.
TEST(JsonTextDocument, ADocumentReadAgainGivesTheNewAnswersTexts)
{
    JsonTextDocument doc;
    {
        const QByteArray first = R"(["NASDAQ","NASDAQ","Call"])";
        ASSERT_TRUE(doc.parse(first));
        for (const JsonTextValue v : doc.root().toArray())
            v.toString();
    }
    const QByteArray second = R"(["NYSE","NASDAQ","Put","Put"])";
    ASSERT_TRUE(doc.parse(second));
    QStringList texts;
    for (const JsonTextValue v : doc.root().toArray())
        texts << v.toString();
    EXPECT_EQ(texts, QStringList({"NYSE", "NASDAQ", "Put", "Put"}));
}
