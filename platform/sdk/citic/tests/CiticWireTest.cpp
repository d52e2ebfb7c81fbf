// The stand-in helper's wire: what the service writes the helper reads back, GBK as UTF-8,
// and a frame that lies about its lengths is refused.
#include <QV/sdk/citic/CiticWire.h>

#include <gtest/gtest.h>

using namespace citic_wire;

namespace {

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string cell(const Table& t, std::size_t row, const char* name)
{
    const int c = t.column(name);
    if (c < 0) return "<no column>";
    const Cell& x = t.cells[row * t.names.size() + static_cast<std::size_t>(c)];
    return x.size == kAbsent ? "<absent>" : t.text.substr(x.offset, x.size);
}

} // namespace

TEST(CiticWire, AnswerRowsComeBackWithAbsentCellsUnreachableRowsAndUtf8)
{
    const std::string gbkError = utf8ToGbk("委托不存在");
    ASSERT_NE(gbkError, "委托不存在");
    std::vector<OutRow> rows{OutRow{{{"entrust_no", "1001"}, {"name", utf8ToGbk("测试")}}, true},
                             OutRow{{{"entrust_no", "1002"}}, false}};
    const std::string f = encodeAnswer(7, -64, gbkError, rows);
    Answer a;
    std::string why;
    ASSERT_TRUE(decodeAnswer(bytes(f) + 4, f.size() - 4, a, why)) << why;
    EXPECT_EQ(7u, a.reqNo);
    EXPECT_EQ(-64, a.code);
    EXPECT_EQ("委托不存在", a.error);
    ASSERT_EQ(2u, a.table.rows);
    EXPECT_EQ("测试", cell(a.table, 0, "name"));
    EXPECT_EQ("<absent>", cell(a.table, 1, "name"));
    EXPECT_EQ(1, a.table.reachable[0]);
    EXPECT_EQ(0, a.table.reachable[1]);
}

TEST(CiticWire, PushHeadAndRowsRoundTrip)
{
    const std::string f = encodePush(1, 620003, 5, 33011, -3, "x", true, {OutRow{{{"batch_no", "7"}}, true}});
    Push p;
    std::string why;
    ASSERT_TRUE(decodePush(bytes(f) + 4, f.size() - 4, p, why)) << why;
    EXPECT_EQ(1, p.flags);
    EXPECT_EQ(620003, p.funcId);
    EXPECT_EQ(5, p.reqNo);
    EXPECT_EQ(33011, p.issueType);
    EXPECT_EQ(-3, p.errorNo);
    EXPECT_TRUE(p.hasData);
    EXPECT_EQ("7", cell(p.table, 0, "batch_no"));
}

TEST(CiticWire, EveryCutOfAFrameIsRefused)
{
    const std::string f = encodeAnswer(1, 0, "", {OutRow{{{"a", "1"}, {"b", "22"}}, true}});
    const std::string body = f.substr(4);
    Answer a;
    std::string why;
    for (std::size_t n = 0; n < body.size(); ++n) EXPECT_FALSE(decodeAnswer(bytes(body), n, a, why)) << n;
    // A row count far beyond the bytes is refused before anything is sized by it.
    std::string lie = "A";
    putU32(lie, 1);
    putU32(lie, 0);
    putText(lie, "");
    putU32(lie, 1);
    putText(lie, "a");
    putU32(lie, 0x7FFFFFFF);
    EXPECT_FALSE(decodeAnswer(bytes(lie), lie.size(), a, why));
}

TEST(CiticWire, Utf8CutKeepsWholeCharacters)
{
    const std::string t = "ab测试";
    EXPECT_EQ(2u, utf8Cut(t.data(), t.size(), 3));
    EXPECT_EQ(2u, utf8Cut(t.data(), t.size(), 4));
    EXPECT_EQ(5u, utf8Cut(t.data(), t.size(), 5));
    EXPECT_EQ(t.size(), utf8Cut(t.data(), t.size(), 100));
}
