#include <qvbson/bson.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace bson;

namespace {
std::vector<char> bytes(std::initializer_list<int> list)
{
    std::vector<char> v;
    for (int b : list) v.push_back(static_cast<char>(b));
    return v;
}

void putLe32(std::vector<char>& v, std::size_t at, std::uint32_t n)
{
    std::memcpy(v.data() + at, &n, 4);
}

// {"a": {"a": {... depth levels ...}}}
std::vector<char> nested(int depth)
{
    std::vector<char> doc = bytes({5, 0, 0, 0, 0});
    for (int i = 0; i < depth; ++i) {
        std::vector<char> outer(4);
        outer.push_back(Object);
        outer.push_back('a');
        outer.push_back(0);
        outer.insert(outer.end(), doc.begin(), doc.end());
        outer.push_back(0);
        putLe32(outer, 0, static_cast<std::uint32_t>(outer.size()));
        doc.swap(outer);
    }
    return doc;
}
} // namespace

TEST(BSONObjBuilderTest, RoundTripsEveryAppendedType)
{
    BSONObjBuilder sub;
    sub.append("ret", 0);
    BSONObjBuilder b;
    b.append("i", 7)
        .append("l", 1LL << 40)
        .append("d", 2.5)
        .append("b", true)
        .append("s", std::string("ab\0c", 4))
        .append("c", "text")
        .append("o", sub.obj())
        .appendNull("n")
        .appendBinData("bin", 3, BinDataGeneral, "xyz")
        .appendBinData("empty", 0, BinDataGeneral, nullptr);
    BSONObj o = b.obj();

    ASSERT_TRUE(BSONObj::validate(o.objdata(), o.objsize()));
    EXPECT_TRUE(o.isOwned());
    EXPECT_EQ(10, o.nFields());
    EXPECT_EQ(7, o["i"].Int());
    EXPECT_EQ(1LL << 40, o["l"].Long());
    EXPECT_EQ(2.5, o["d"].Double());
    EXPECT_TRUE(o["b"].Bool());
    EXPECT_EQ(std::string("ab\0c", 4), o["s"].String());
    EXPECT_EQ("text", o["c"].str());
    EXPECT_EQ(0, o["o"].Obj()["ret"].Int());
    EXPECT_TRUE(o["n"].isNull());
    int len = 0;
    const char* bin = o["bin"].binData(len);
    ASSERT_EQ(3, len);
    EXPECT_EQ(0, std::memcmp(bin, "xyz", 3));
    o["empty"].binData(len);
    EXPECT_EQ(0, len);
    EXPECT_EQ("i", std::string(o.firstElement().fieldName()));
}

TEST(BSONObjBuilderTest, StreamFormAndMacroMatchAppend)
{
    BSONObj viaMacro = BSON("cmd" << "login" << "n" << 3 << "params" << BSON("x" << 1.5));
    BSONObjBuilder b;
    b.append("cmd", "login").append("n", 3).append("params", BSON("x" << 1.5));
    EXPECT_TRUE(viaMacro.binaryEqual(b.obj()));
    EXPECT_EQ("{ cmd: \"login\", n: 3, params: { x: 1.5 } }", viaMacro.toString());
}

TEST(BSONObjBuilderTest, CopiesElementsAndArrays)
{
    BSONObj src = BSON("a" << 1 << "b" << "two");
    BSONObjBuilder arr;
    arr.append("0", 10).append("1", 11);
    BSONObjBuilder b;
    b.append(src["b"]).appendAs(src["a"], "renamed").appendArray("list", arr.obj()).appendElements(src);
    BSONObj o = b.obj();
    EXPECT_EQ("two", o["b"].String());
    EXPECT_EQ(1, o["renamed"].Int());
    EXPECT_EQ(Array, o["list"].type());
    EXPECT_EQ(11, o["list"].embeddedObject()["1"].Int());
    EXPECT_EQ("{ b: \"two\", renamed: 1, list: [ 10, 11 ], a: 1, b: \"two\" }", o.toString());
    // Finished: later appends change nothing.
    b.append("late", 1);
    EXPECT_FALSE(b.obj().hasField("late"));
}

TEST(BSONObjTest, EmptyDocumentAndMissingFields)
{
    BSONObj empty;
    EXPECT_EQ(5, empty.objsize());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ("{}", empty.toString());
    BSONObj o = BSON("Cmd" << 1);
    EXPECT_TRUE(o["cmd"].eoo()); // names are case-sensitive
    EXPECT_FALSE(o.hasField("cmd"));
    EXPECT_EQ(0, o.getIntField("missing"));
    EXPECT_EQ("", o.getStringField("missing"));
    EXPECT_TRUE(o.getObjectField("Cmd").isEmpty());
}

TEST(BSONObjTest, StrictReadersRaiseOnWrongType)
{
    BSONObj o = BSON("d" << 1.0 << "s" << "x" << "i" << 3);
    EXPECT_THROW(o["d"].Int(), BSONException);
    EXPECT_THROW(o["i"].Double(), BSONException);
    EXPECT_THROW(o["i"].String(), BSONException);
    EXPECT_THROW(o["s"].Obj(), BSONException);
    EXPECT_THROW(o["missing"].Int(), BSONException);
    EXPECT_EQ(1, o["d"].numberInt());
    EXPECT_EQ(3.0, o["i"].numberDouble());
    EXPECT_TRUE(o["s"].embeddedObject().isEmpty());
}

TEST(BSONObjTest, OwnedCopyOutlivesSourceBuffer)
{
    BSONObj owned;
    BSONElement sub;
    {
        std::vector<char> buf;
        BSONObj built = BSON("k" << "value" << "o" << BSON("z" << 9));
        buf.assign(built.objdata(), built.objdata() + built.objsize());
        BSONObj view = BSONObj::fromBuffer(buf.data(), buf.size());
        EXPECT_FALSE(view.isOwned());
        owned = view.getOwned();
        sub = owned["o"];
        std::fill(buf.begin(), buf.end(), 0x55);
    }
    EXPECT_TRUE(owned.isOwned());
    EXPECT_EQ("value", owned["k"].String());
    // Elements and embedded documents share the owner's buffer.
    owned = BSONObj();
    EXPECT_EQ(9, sub.Obj()["z"].Int());
}

struct BadDocument {
    const char* name;
    std::vector<char> data;
};

TEST(BSONObjTest, RejectsMalformedDocuments)
{
    std::vector<char> stringPastEnd = bytes({17, 0, 0, 0, String, 's', 0, 100, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0});
    std::vector<char> innerTooLong = bytes({13, 0, 0, 0, Object, 'o', 0, 9, 0, 0, 0, 0, 0});
    std::vector<char> unknownType = bytes({8, 0, 0, 0, 0x42, 'x', 0, 0});
    std::vector<char> codeWScope = bytes({25, 0, 0, 0, CodeWScope, 'c', 0, 17, 0, 0, 0, 2, 0, 0, 0, 'x', 0,
                                          5, 0, 0, 0, 0, 0, 0, 0});
    std::vector<BadDocument> cases = {
        {"shorter than five bytes", bytes({5, 0, 0, 0})},
        {"declared length below five", bytes({4, 0, 0, 0, 0})},
        {"negative declared length", bytes({0, 0, 0, 0x80, 0})},
        {"declared length beyond bytes", bytes({6, 0, 0, 0, 0})},
        {"missing terminator", bytes({5, 0, 0, 0, 1})},
        {"string length past the end", stringPastEnd},
        {"embedded length past parent", innerTooLong},
        {"unknown element type", unknownType},
        {"code with scope", codeWScope},
        {"nesting deeper than the limit", nested(kMaxNestingDepth + 1)},
        // An embedded array of declared length 0, then bytes that are no element at all.
        {"embedded length zero", bytes({20, 0, 0, 0, Array, 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x9e, 0x8d, 0x04, 0})},
        {"terminator before the end", bytes({6, 0, 0, 0, 0, 0})},
        {"string without its zero", bytes({14, 0, 0, 0, String, 's', 0, 2, 0, 0, 0, 'a', 'b', 0})},
        {"embedded without its zero", bytes({13, 0, 0, 0, Object, 'o', 0, 5, 0, 0, 0, 1, 0})},
        // A DBRef whose 12 id bytes would run past the document once its name is read.
        {"reference id past the end", bytes({21, 0, 0, 0, DBRef, 'r', 0, 2, 0, 0, 0, 'x', 0, 1, 2, 3, 4, 5, 6, 7, 0})},
        {"negative binary length", bytes({13, 0, 0, 0, BinData, 'b', 0, 0xff, 0xff, 0xff, 0xff, 0, 0})},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(BSONObj::validate(c.data.data(), c.data.size(), nullptr, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_THROW(BSONObj::fromBuffer(c.data.data(), c.data.size()), BSONException) << c.name;
    }
    EXPECT_FALSE(BSONObj::validate(nullptr, 10));
}

TEST(BSONObjTest, AcceptsNestingAtLimitTrailingBytesAndAnyBoolByte)
{
    // Readers take any non-zero byte as true.
    std::vector<char> boolTwo = bytes({9, 0, 0, 0, Bool, 'b', 0, 2, 0});
    ASSERT_TRUE(BSONObj::validate(boolTwo.data(), boolTwo.size()));
    EXPECT_TRUE(BSONObj(boolTwo.data())["b"].Bool());
    std::vector<char> deep = nested(kMaxNestingDepth - 1);
    EXPECT_TRUE(BSONObj::validate(deep.data(), deep.size()));
    std::vector<char> withTail = bytes({5, 0, 0, 0, 0, 1, 2, 3});
    std::size_t docLen = 0;
    EXPECT_TRUE(BSONObj::validate(withTail.data(), withTail.size(), &docLen));
    EXPECT_EQ(5u, docLen);
}

TEST(BSONObjTest, CapsDeclaredSize)
{
    // A document one byte over the cap is refused even when every byte is present.
    std::vector<char> big(kMaxDocumentSize + 1, 0);
    BSONObjBuilder b;
    std::string filler(kMaxDocumentSize + 1 - 4 - 1 - 2 - 4 - 1 - 1, 'x');
    b.append("s", filler);
    BSONObj o = b.obj();
    ASSERT_EQ(static_cast<int>(kMaxDocumentSize) + 1, o.objsize());
    EXPECT_FALSE(BSONObj::validate(o.objdata(), o.objsize()));
    BSONObjBuilder atCap;
    atCap.append("s", filler.substr(1));
    BSONObj ok = atCap.obj();
    EXPECT_TRUE(BSONObj::validate(ok.objdata(), ok.objsize()));
}
