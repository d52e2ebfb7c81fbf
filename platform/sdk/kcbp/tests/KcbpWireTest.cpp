#include "KcbpWire.h"

#include <QV/sdk/kcbp/KCBPCli.h>
#include <QV/sdk/kcbp/KDEncodeCli.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kcbp_standin;

namespace {

std::string answerBody(uint32_t sets, const std::string& rest)
{
    std::string b = "x";
    putU32(b, 0);
    putU32(b, 100);
    putU32(b, sets);
    return b + rest;
}

bool decode(const std::string& body, Answer& a)
{
    std::string error;
    return decodeAnswer(reinterpret_cast<const uint8_t*>(body.data()), body.size(), a, error);
}

} // namespace

static std::string cellText(const Answer& a, const ResultSet& s, std::size_t row, int column)
{
    const Cell& c = s.cells[row * s.names.size() + static_cast<std::size_t>(column)];
    return c.size == kAbsent ? std::string("<absent>") : a.text.substr(c.offset, c.size);
}

TEST(KcbpWire, DecodesNamedColumnsAbsentCellsAndConvertsGbk)
{
    std::string rest;
    putU32(rest, 2); // columns
    putText(rest, "CODE");
    putText(rest, "MSG");
    putU32(rest, 2); // rows
    putText(rest, "0");
    putText(rest, "\xb3\xc9\xb9\xa6"); // GBK for the two characters of "success"
    putText(rest, "7");
    putU32(rest, kAbsent); // the second row lacks MSG
    putU32(rest, 0);       // a second set: no columns, no rows
    putU32(rest, 0);
    Answer a;
    a.text = "left from an earlier answer";
    ASSERT_TRUE(decode(answerBody(2, rest), a));
    EXPECT_EQ(a.openCode, 100);
    ASSERT_EQ(a.sets.size(), 2u);
    const ResultSet& s = a.sets[0];
    ASSERT_EQ(s.rows, 2u);
    EXPECT_EQ(Answer::column(s, "MSG", 0), 1);
    EXPECT_EQ(Answer::column(s, "MSG", 1), 1);
    EXPECT_EQ(Answer::column(s, "CODE", 1), 0);
    EXPECT_EQ(Answer::column(s, "LEVEL", 0), -1);
    EXPECT_EQ(cellText(a, s, 0, 0), "0");
    EXPECT_EQ(cellText(a, s, 0, 1), "\xe6\x88\x90\xe5\x8a\x9f");
    EXPECT_EQ(cellText(a, s, 1, 0), "7");
    EXPECT_EQ(cellText(a, s, 1, 1), "<absent>");
    EXPECT_EQ(a.sets[1].rows, 0u);
}

TEST(KcbpWire, ANameHoldingNulMatchesNoColumnAskedFor)
{
    std::string rest;
    putU32(rest, 2);
    putText(rest, std::string("CODE\0x", 6));
    putText(rest, "CODE");
    putU32(rest, 0);
    Answer a;
    ASSERT_TRUE(decode(answerBody(1, rest), a));
    EXPECT_EQ(Answer::column(a.sets[0], "CODE", 0), 1);
}

TEST(KcbpWire, RejectsCountsAndLengthsBeyondTheBytes)
{
    Answer a;
    EXPECT_FALSE(decode(answerBody(1000000, ""), a));
    std::string cut;
    putU32(cut, 1);
    putText(cut, "CODE");
    putU32(cut, 1);
    putU32(cut, 50); // a value of 50 bytes, none there
    EXPECT_FALSE(decode(answerBody(1, cut), a));
    std::string manyRows;
    putU32(manyRows, 1);
    putText(manyRows, "CODE");
    putU32(manyRows, 1000000); // rows whose cells are not there
    putText(manyRows, "0");
    EXPECT_FALSE(decode(answerBody(1, manyRows), a));
    std::string manyColumns;
    putU32(manyColumns, 1000000);
    EXPECT_FALSE(decode(answerBody(1, manyColumns), a));
    EXPECT_FALSE(decode(answerBody(0, "z"), a)); // trailing bytes
    EXPECT_FALSE(decode("x12", a));
    EXPECT_FALSE(decode("", a));
}

TEST(KcbpWire, GbkCutAndInvalidBytes)
{
    EXPECT_EQ(gbkToUtf8("ab\xff"), "ab?");
    EXPECT_EQ(gbkToUtf8("\xb3"), "?"); // a character cut at the end
    std::string u = "a\xe6\x88\x90";
    EXPECT_EQ(utf8Cut(u, 3), 1u);
    EXPECT_EQ(utf8Cut(u, 4), 4u);
}

TEST(KDEncode, EncodesWithKeyIntoHexAndRefusesOverlongText)
{
    unsigned char out[64];
    unsigned char pwd[] = "123456";
    char key[] = "410301";
    EXPECT_EQ(KDEncode(6, pwd, 6, out, 64, key, 6), 12);
    std::string a(reinterpret_cast<char*>(out));
    char key2[] = "000000012345";
    KDEncode(6, pwd, 6, out, 64, key2, 12);
    EXPECT_NE(a, std::string(reinterpret_cast<char*>(out)));
    unsigned char longPwd[40];
    std::memset(longPwd, 'a', sizeof longPwd);
    EXPECT_EQ(KDEncode(6, longPwd, 40, out, 64, key, 6), -1);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(KDEncode(5, pwd, 6, out, 64, key, 6), -1);
}
