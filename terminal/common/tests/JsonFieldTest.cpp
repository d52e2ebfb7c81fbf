#include "JsonField.h"
#include "RecordTestUtil.h"

#include <SarvikCommon/JsonTextDocument.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <QJsonArray>
#include <QVariant>

#include <functional>
#include <map>

using namespace JsonField;

namespace {

// Each read code from a sentinel start value; the result tells what the code made of it.
// Every code runs on a QJsonObject and on a JsonTextDocument parse of the same text.
struct Code {
    const char* name;
    QVariant start;
    std::function<QVariant(const QJsonObject&)> read;
    std::function<QVariant(const JsonTextObject&)> readText;
};

template <typename T, typename Fn>
Code code(const char* name, T start, Fn fn)
{
    return {name, QVariant::fromValue(start),
            [start, fn](const QJsonObject& json) {
                T member = start;
                fn(json, member);
                return QVariant::fromValue(member);
            },
            [start, fn](const JsonTextObject& json) {
                T member = start;
                fn(json, member);
                return QVariant::fromValue(member);
            }};
}

#define CODE(name, start, fn) code(name, start, [](const auto& json, auto& member) { fn(json, "k", member); })

const std::vector<Code>& codes()
{
    static const std::vector<Code> all = {
        CODE("str", QString("old"), readStr),
        CODE("int", 7, readInt),
        CODE("wint", qint64(7), readWint),
        CODE("dbl", 7.0, readDbl),
        CODE("dbl0", 7.0, readDbl0),
        CODE("int64", qint64(7), readInt64),
        CODE("uint64", quint64(7), readUint64),
        CODE("vint", 7, readRoundedInt),
        CODE("dtr", 7, readTruncatedInt),
        CODE("bool", false, readBool),
        CODE("ibool", true, readIbool),
        CODE("sdbl", 7.0, readSdbl),
        CODE("sint", 7, readSint),
        CODE("nzint", 7, readNonZeroInt),
        CODE("nzdbl", 7.0, readNonZeroDouble),
    };
    return all;
}


struct Row {
    const char* value; // JSON text under the key, nullptr for a missing key
    std::map<std::string, QVariant> expect;
};

QVariant I(int v) { return QVariant::fromValue(v); }
QVariant L(qint64 v) { return QVariant::fromValue(v); }
QVariant U(quint64 v) { return QVariant::fromValue(v); }
QVariant D(double v) { return QVariant::fromValue(v); }
QVariant B(bool v) { return QVariant::fromValue(v); }
QVariant S(const char* v) { return QVariant::fromValue(QString(v)); }

// A code missing from a row's map leaves the member unchanged.
const std::vector<Row>& rows()
{
    static const std::vector<Row> all = {
        {"42", {{"int", I(42)}, {"wint", L(42)}, {"dbl", D(42)}, {"dbl0", D(42)}, {"int64", L(42)},
                {"uint64", U(42)}, {"vint", I(42)}, {"dtr", I(42)}, {"ibool", B(true)}, {"nzint", I(42)},
                {"nzdbl", D(42)}}},
        {"0", {{"int", I(0)}, {"wint", L(0)}, {"dbl", D(0)}, {"dbl0", D(0)}, {"int64", L(0)}, {"uint64", U(0)},
               {"vint", I(0)}, {"dtr", I(0)}, {"ibool", B(false)}}},
        {"2.5", {{"int", I(0)}, {"wint", L(0)}, {"dbl", D(2.5)}, {"dbl0", D(2.5)}, {"int64", L(3)},
                 {"uint64", U(3)}, {"vint", I(3)}, {"dtr", I(2)}, {"ibool", B(false)}, {"nzint", I(0)},
                 {"nzdbl", D(2.5)}}},
        {"-1.5", {{"int", I(0)}, {"wint", L(0)}, {"dbl", D(-1.5)}, {"dbl0", D(-1.5)}, {"int64", L(-1)},
                  {"uint64", U(0)}, {"vint", I(-1)}, {"dtr", I(-1)}, {"ibool", B(false)}, {"nzint", I(0)},
                  {"nzdbl", D(-1.5)}}},
        {"3000000000", {{"int", I(0)}, {"wint", L(3000000000LL)}, {"dbl", D(3e9)}, {"dbl0", D(3e9)},
                        {"int64", L(3000000000LL)}, {"uint64", U(3000000000ULL)}, {"vint", I(0)}, {"dtr", I(0)},
                        {"ibool", B(false)}, {"nzint", I(0)}, {"nzdbl", D(3e9)}}},
        // Beyond 2^53: exact when the parser kept the integer.
        {"9007199254740993", {{"int", I(0)}, {"wint", L(9007199254740993LL)}, {"dbl", D(9007199254740992.0)},
                              {"dbl0", D(9007199254740992.0)}, {"int64", L(9007199254740993LL)},
                              {"uint64", U(9007199254740993ULL)}, {"vint", I(0)}, {"dtr", I(0)},
                              {"ibool", B(false)}, {"nzint", I(0)}, {"nzdbl", D(9007199254740992.0)}}},
        // Beyond every integer range: 0, never a wrapped or undefined value.
        {"1e300", {{"int", I(0)}, {"wint", L(0)}, {"dbl", D(1e300)}, {"dbl0", D(1e300)}, {"int64", L(0)},
                   {"uint64", U(0)}, {"vint", I(0)}, {"dtr", I(0)}, {"ibool", B(false)}, {"nzint", I(0)},
                   {"nzdbl", D(1e300)}}},
        {"-5", {{"int", I(-5)}, {"wint", L(-5)}, {"dbl", D(-5)}, {"dbl0", D(-5)}, {"int64", L(-5)},
                {"uint64", U(0)}, {"vint", I(-5)}, {"dtr", I(-5)}, {"ibool", B(true)}, {"nzint", I(-5)},
                {"nzdbl", D(-5)}}},
        {"\"12.5\"", {{"str", S("12.5")}, {"sdbl", D(12.5)}, {"sint", I(0)}}},
        {"\"12\"", {{"str", S("12")}, {"sdbl", D(12)}, {"sint", I(12)}}},
        {"\"abc\"", {{"str", S("abc")}, {"sdbl", D(0)}, {"sint", I(0)}}},
        {"\"\"", {{"str", S("")}, {"sdbl", D(0)}, {"sint", I(0)}}},
        {"true", {{"bool", B(true)}}},
        {"false", {{"bool", B(false)}}},
        {"null", {}},
        {nullptr, {{"dbl0", D(0)}}},
        {"[1, 2]", {}},
        {"{\"k\": 1}", {}},
    };
    return all;
}

std::string objectText(const char* value)
{
    if (!value)
        return "{\"other\": 1}";
    return std::string("{\"k\": ") + value + "}";
}

} // namespace

TEST(JsonField, EveryReadCodeHandlesEveryJsonType)
{
    for (const Row& row : rows()) {
        const std::string text = objectText(row.value);
        const QJsonObject json = jsonObject(text.c_str());
        const QByteArray bytes(text.c_str());
        JsonTextDocument doc;
        ASSERT_TRUE(doc.parse(bytes)) << text;
        const JsonTextObject textJson = doc.root().toObject();
        for (const Code& c : codes()) {
            const auto it = row.expect.find(c.name);
            const QVariant want = it == row.expect.end() ? c.start : it->second;
            for (const QVariant& got : {c.read(json), c.readText(textJson)}) {
                EXPECT_EQ(got.userType(), want.userType());
                EXPECT_EQ(got, want) << "code " << c.name << " value " << text << " got "
                                     << got.toString().toStdString();
            }
        }
    }
}

TEST(JsonField, NestedObjectAndListReadOnlyTheirOwnType)
{
    // obj: only an object reaches the nested record.
    ReceiveNomalHeader header;
    readObj(jsonObject(R"({"h": "text"})"), "h", header);
    readObj(jsonObject(R"({"h": [ {"response_code": 0} ]})"), "h", header);
    EXPECT_EQ(header.response_code, -99999);
    readObj(jsonObject(R"({"h": {"response_code": 0}})"), "h", header);
    EXPECT_EQ(header.response_code, 0);

    // list: only an array reaches the list, which appends.
    ResponseListDataTemplate<ReceiveOptionStockData> list;
    readList(jsonObject(R"({"l": {"last_px": 1}})"), "l", list);
    EXPECT_TRUE(list.isEmpty());
    readList(jsonObject(R"({"l": [{"last_px": 1}, [], 5, "x", null, {"last_px": 2}]})"), "l", list);
    readList(jsonObject(R"({"l": [{"last_px": 3}]})"), "l", list);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].last_px, 1.0);
    EXPECT_EQ(list[1].last_px, 0.0);
    EXPECT_EQ(list[2].last_px, 2.0);
    EXPECT_EQ(list[3].last_px, 3.0);

    // strlist: each element as its text, a non-string as an empty one.
    QList<QString> texts;
    readStrList(jsonObject(R"({"s": "2024/06/21"})"), "s", texts);
    EXPECT_TRUE(texts.isEmpty());
    readStrList(jsonObject(R"({"s": ["2024/06/21", 5, "2024/06/28"]})"), "s", texts);
    EXPECT_EQ(texts, (QList<QString>{"2024/06/21", "", "2024/06/28"}));
}

TEST(JsonField, WriteCodesGiveTheirJsonTypes)
{
    QJsonObject json;
    writeStr(json, "s", QString());
    writeInt(json, "i", -3);
    writeInt64(json, "l", 5000000000LL);
    writeLit(json, "t", "0");
    writeArr(json, "a", QList<ReceiveNomalHeader>{});
    EXPECT_EQ(jsonText(json), R"({"a":[],"i":-3,"l":5000000000,"s":"","t":"0"})");
}
